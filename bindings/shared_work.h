// Work on a large array shared among a few threads.
//
// Every element is worked out on its own, so the results do not depend on how the array is
// split: each thread takes one contiguous range of indices, in grainmap's own arithmetic
// (ieee_arithmetic.h). Arrays too small to repay a thread are worked in the calling thread.
// An exception that the work throws in any thread (an allocation that fails, say) ends the work
// of that range only; once every thread has ended, the first one thrown is thrown again in the
// calling thread, where the bindings turn it into their language's error (Python's MemoryError
// for std::bad_alloc, an R error). It never ends the process.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "common/ieee_arithmetic.h"

namespace grainmap::bindings {

// Below this many elements per thread, starting the thread costs more than it saves.
inline constexpr std::size_t kElementsPerThread = std::size_t{1} << 15;
inline constexpr std::size_t kMostThreads = 8;

// At most `most` threads (0 counts as 1).
inline std::size_t threads_for(std::size_t count, std::size_t most) {
  return std::clamp<std::size_t>(count / kElementsPerThread, 1, std::max<std::size_t>(most, 1));
}

inline std::size_t threads_for(std::size_t count) {
  const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  return threads_for(count, std::min(cores, kMostThreads));
}

// The first exception of the parts of one sharing, kept until every thread has ended.
class FirstFailure {
 public:
  void keep_current() noexcept {
    if (!taken_.exchange(true, std::memory_order_relaxed)) failure_ = std::current_exception();
  }
  // After every part has ended (the threads joined): throws the one kept, if any.
  void throw_kept() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::atomic<bool> taken_{false};
  std::exception_ptr failure_;
};

// Calls work(begin, end) for ranges that together cover [0, count) once, on at most
// `most_threads` threads, then throws the first exception a call threw. `work` must not touch
// Python objects: it runs without the interpreter lock.
template <typename Work>
void share_among_threads(std::size_t count, std::size_t most_threads, const Work& work) {
  const std::size_t threads = threads_for(count, most_threads);
  const auto range_begin = [count, threads](std::size_t part) { return count / threads * part; };
  const auto range_end = [&](std::size_t part) {
    return part + 1 == threads ? count : range_begin(part + 1);
  };
  FirstFailure failure;
  const auto work_part = [&](std::size_t part) noexcept {
    try {
      const IeeeArithmetic arithmetic;
      work(range_begin(part), range_end(part));
    } catch (...) {
      failure.keep_current();
    }
  };
  std::vector<std::thread> others;
  std::size_t part = 1;
  try {
    others.reserve(threads - 1);
    for (; part < threads; ++part) others.emplace_back(work_part, part);
  } catch (const std::system_error&) {
    // No more threads to be had: the calling thread works the parts left over.
  } catch (const std::bad_alloc&) {
  }
  for (std::size_t left = part; left < threads; ++left) work_part(left);
  work_part(0);
  for (std::thread& other : others) other.join();
  failure.throw_kept();
}

// As many threads as the cores, at most kMostThreads.
template <typename Work>
void share_among_threads(std::size_t count, const Work& work) {
  share_among_threads(count, threads_for(count), work);
}

}  // namespace grainmap::bindings
