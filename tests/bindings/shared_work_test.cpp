// Work shared among threads (bindings/shared_work.h) as the Python module shares it: every
// element worked once, the same results as one thread gives, in grainmap's own arithmetic
// whatever the caller's. The thread sanitizer runs these with the threads really started.
#include "bindings/shared_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "bindings/label_codes.h"
#include "bindings/report_labels.h"
#include "texture/classify_texture.h"

namespace grainmap::bindings {
namespace {

// Enough elements for the most threads, with a remainder that the last range takes.
constexpr std::size_t kManyElements = kElementsPerThread * kMostThreads * 2 + 5;

bool has_several_cores() { return std::thread::hardware_concurrency() > 1; }

// The threads that ran parts of one sharing.
class ThreadsSeen {
 public:
  void add() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ids_.insert(std::this_thread::get_id());
  }
  std::size_t count() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ids_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::thread::id> ids_;
};

TEST(ShareAmongThreads, WorksEveryElementExactlyOnce) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, kElementsPerThread - 1, kElementsPerThread * 2,
        kElementsPerThread * 3 + 7, kManyElements}) {
    // Plain words, not atomics: two threads given the same element race on it, where the thread
    // sanitizer sees it (it keeps the last few accesses to each 8 bytes).
    std::vector<std::uint64_t> visits(count, 0);
    share_among_threads(count, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    const auto not_once =
        std::find_if(visits.begin(), visits.end(), [](std::uint64_t times) { return times != 1; });
    if (not_once != visits.end()) {
      ADD_FAILURE() << "count " << count << ": element " << (not_once - visits.begin())
                    << " worked " << *not_once << " times";
    }
  }
}

// An allocation that failed in a worker thread once ended the process. From any part, a
// worker's or the caller's, it reaches the caller as itself once every thread has ended, and
// the other parts are worked all the same.
TEST(ShareAmongThreads, GivesTheCallerAnAllocationFailureOfAnyPart) {
  const std::size_t parts = threads_for(kManyElements);
  const auto part_begin = [parts](std::size_t part) {
    return part == parts ? kManyElements : kManyElements / parts * part;
  };
  for (std::size_t failing = 0; failing < parts; ++failing) {
    std::atomic<std::size_t> worked{0};
    const auto work = [&](std::size_t begin, std::size_t end) {
      if (begin == part_begin(failing)) throw std::bad_alloc();
      worked += end - begin;
    };
    EXPECT_THROW(share_among_threads(kManyElements, work), std::bad_alloc) << "part " << failing;
    EXPECT_EQ(worked.load(), kManyElements - (part_begin(failing + 1) - part_begin(failing)))
        << "part " << failing;
  }
}

// A grid over the whole square, outside the triangle too, at steps of 1/8 %.
struct Grid {
  std::vector<float> sand;
  std::vector<float> clay;
};

Grid square_grid() {
  constexpr int kSteps = 800;
  Grid grid;
  for (int s = 0; s <= kSteps; ++s) {
    for (int c = 0; c <= kSteps; ++c) {
      grid.sand.push_back(static_cast<float>(s) / 8.0f);
      grid.clay.push_back(static_cast<float>(c) / 8.0f);
    }
  }
  return grid;
}

// Classification as the module's classify does it: the rows of every point, then the longest
// of their report labels, each shared among threads.
TEST(ShareAmongThreads, ClassifiesAsOneThreadDoes) {
  const Grid grid = square_grid();
  const std::size_t count = grid.sand.size();
  ASSERT_GE(count, kManyElements);

  std::vector<ClassRows> alone(count);
  std::size_t longest_alone = 0;
  for (std::size_t i = 0; i < count; ++i) {
    alone[i] = class_memberships(grid.sand[i], grid.clay[i]);
    longest_alone = std::max(longest_alone, report_label(alone[i]).size());
  }

  ThreadsSeen threads;
  std::vector<ClassRows> shared(count);
  share_among_threads(count, [&](std::size_t begin, std::size_t end) {
    threads.add();
    for (std::size_t i = begin; i < end; ++i) {
      shared[i] = class_memberships(grid.sand[i], grid.clay[i]);
    }
  });
  std::atomic<std::size_t> longest{0};
  share_among_threads(count, [&](std::size_t begin, std::size_t end) {
    std::size_t here = 0;
    for (std::size_t i = begin; i < end; ++i) here = std::max(here, report_label(shared[i]).size());
    std::size_t seen = longest.load();
    while (here > seen && !longest.compare_exchange_weak(seen, here)) {
    }
  });

  if (has_several_cores()) {
    EXPECT_GT(threads.count(), 1u) << "the work was never shared";
  }
  std::size_t differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (shared[i] != alone[i] && ++differing <= 5) {
      ADD_FAILURE() << "(" << grid.sand[i] << ", " << grid.clay[i] << "): rows " << shared[i]
                    << " shared, " << alone[i] << " alone";
    }
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(longest.load(), longest_alone);
}

// The labels of a Categorical as the module makes them (label_codes.h), from rows shared among
// threads: the distinct labels in sorted order, and each point's code standing for its label.
TEST(ShareAmongThreads, MakesTheLabelCodesOfOneThread) {
  const Grid grid = square_grid();
  const std::size_t count = grid.sand.size();
  std::vector<ClassRows> rows(count);
  std::set<std::string_view> labels_alone;
  for (std::size_t i = 0; i < count; ++i) {
    rows[i] = class_memberships(grid.sand[i], grid.clay[i]);
    labels_alone.insert(report_label(rows[i]));
  }
  // Points whose rows the rest of the grid lacks, at either end: each part must tell its own.
  const std::size_t ends[] = {0, count - 1};
  for (const std::size_t end : ends) {
    rows[end] = static_cast<ClassRows>(1u << (end == 0 ? 3 : 7) | 1u << 8 | 1u << 10);
    ASSERT_TRUE(labels_alone.insert(report_label(rows[end])).second);
  }

  const LabelCodes codes = label_codes(rows.data(), count);
  std::vector<std::int8_t> coded(count);
  put_codes(codes, rows.data(), count, coded.data());

  EXPECT_EQ(std::vector<std::string_view>(labels_alone.begin(), labels_alone.end()), codes.labels);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int8_t code = coded[i];
    const bool right = code >= 0 && static_cast<std::size_t>(code) < codes.labels.size() &&
                       codes.labels[static_cast<std::size_t>(code)] == report_label(rows[i]);
    if (!right && ++differing <= 5) {
      ADD_FAILURE() << "point " << i << ": rows " << rows[i] << " given code " << int{code};
    }
  }
  EXPECT_EQ(differing, 0u);
}

// The calling thread's floating-point environment for the length of a test.
class CallerArithmetic {
 public:
  CallerArithmetic() { std::fegetenv(&saved_); }
  ~CallerArithmetic() { std::fesetenv(&saved_); }
  CallerArithmetic(const CallerArithmetic&) = delete;
  CallerArithmetic& operator=(const CallerArithmetic&) = delete;

 private:
  std::fenv_t saved_{};
};

#if defined(__x86_64__) || defined(__SSE2__)
constexpr unsigned kFlushModes = 0x8040;  // flush-to-zero and denormals-are-zero
#endif

// A caller that rounds downward and flushes subnormals (as a library built for speed may leave
// it): every part is still worked rounding to nearest with subnormals kept, and the caller's
// modes are as they were afterwards.
TEST(ShareAmongThreads, WorksInGrainmapsArithmeticWhateverTheCallers) {
  volatile float one = 1.0f;
  volatile float three = 3.0f;
  volatile float subnormal = 1e-40f;
  const float third = one / three;  // to nearest: the test starts in the default environment
  const float kept = subnormal * one;
  ASSERT_NE(kept, 0.0f);

  const CallerArithmetic restore;
  ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
#if defined(__x86_64__) || defined(__SSE2__)
  _mm_setcsr(_mm_getcsr() | kFlushModes);
#endif
  ASSERT_NE(one / three, third) << "rounding downward changes a third";

  ThreadsSeen threads;
  std::vector<float> thirds(kManyElements);
  std::vector<float> subnormals(kManyElements);
  share_among_threads(kManyElements, [&](std::size_t begin, std::size_t end) {
    threads.add();
    for (std::size_t i = begin; i < end; ++i) {
      thirds[i] = one / three;
      subnormals[i] = subnormal * one;
    }
  });

  EXPECT_EQ(std::fegetround(), FE_DOWNWARD) << "the caller's rounding is given back";
#if defined(__x86_64__) || defined(__SSE2__)
  EXPECT_EQ(_mm_getcsr() & kFlushModes, kFlushModes) << "the caller's flush modes are given back";
#endif
  if (has_several_cores()) {
    EXPECT_GT(threads.count(), 1u) << "the work was never shared";
  }
  EXPECT_EQ(std::count(thirds.begin(), thirds.end(), third), std::ptrdiff_t{kManyElements});
  EXPECT_EQ(std::count(subnormals.begin(), subnormals.end(), kept), std::ptrdiff_t{kManyElements});
}

}  // namespace
}  // namespace grainmap::bindings
