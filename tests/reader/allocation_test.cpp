// Reading allocates nothing per line or per value: only the line buffer, once, and again only
// when one line does not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "driver/reader/memory_source.h"
#include "driver/reader/sample_reader.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GRAINMAP_THREAD_SANITIZER 1
#endif
#endif

#ifdef GRAINMAP_THREAD_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<long> allocations{0};

#ifdef GRAINMAP_THREAD_SANITIZER
// The thread sanitizer's runtime defines operator new itself, and a second definition does not
// link; its allocator reports every allocation, operator new's included, to a hook instead.
// Both hooks must be given.
void count_allocation(const volatile void*, std::size_t) { ++allocations; }
void ignore_release(const volatile void*) {}
const int kHooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_release);

}  // namespace
#else
void* counted_allocation(std::size_t size) {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = counted_allocation(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* memory = counted_allocation(size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocation(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace grainmap::testing {
namespace {

long allocations_while_reading(std::string_view file) {
  // The reader's own in-memory source: unlike the tests' MemorySource, it keeps no record of its
  // reads (that record would allocate).
  grainmap::MemorySource unread(file);
  RecordReader reader(unread.source());
  long during = 0;
  for (int call = 0; call < 100'000; ++call) {
    const long before = allocations.load();
    const SampleRead read = read_sample(reader);
    if (call > 0) during += allocations.load() - before;  // the first call sets up the buffer
    if (read.outcome.kind == ReadOutcome::EndOfFile) break;
  }
  return during;
}

TEST(Allocation, NoneForLinesOrValues) {
  std::string file;
  for (int i = 0; i < 2'000; ++i) {
    file += "40 20\r\n1.234567890123456789012345678e-40,3.4e38\n'a''b' 7\n2*(40,1)\n\n,,\n";
    file += "40\n20 99 /\nabc 20\n1e39 1\n.T 5*\n";
  }
  EXPECT_EQ(allocations_while_reading(file), 0);
}

TEST(Allocation, OnlyWhenALineDoesNotFit) {
  const std::string file = "40 20\n" + std::string(3 * kReadBlockSize, ' ') + "40 20\n50 10\n";
  // 8192 doubles twice to hold the long line.
  EXPECT_EQ(allocations_while_reading(file), 2);
}

}  // namespace
}  // namespace grainmap::testing
