// The program allocates nothing on the heap once it runs: 100,000 frames on
// the scripted fake platform, with every key command, must make no call of
// operator new and, where the C allocator can be wrapped (not under the
// address sanitizer, which owns it), no call of malloc, calloc or realloc.
//
// This test program replaces the global allocation functions; counting is
// switched on by the fake's clock function once the run is past start-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "fake_platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define KAVORT_WRAP_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVORT_WRAP_MALLOC 0
#endif
#endif
#ifndef KAVORT_WRAP_MALLOC
#define KAVORT_WRAP_MALLOC 1
#endif

namespace {

bool counting = false;
uint64_t news = 0;
uint64_t mallocs = 0;

void* allocate(std::size_t size) {
    if (counting) ++news;
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocate_aligned(std::size_t size, std::align_val_t align) {
    if (counting) ++news;
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<std::size_t>(align), size ? size : 1) != 0) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++news;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++news;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return allocate_aligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocate_aligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if KAVORT_WRAP_MALLOC
// glibc's own entry points, under the names it exports for wrappers like these.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size) {
    if (counting) ++mallocs;
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    if (counting) ++mallocs;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    if (counting) ++mallocs;
    return __libc_realloc(p, size);
}
}
#endif

namespace {

constexpr uint64_t kReadingsPerFrame = 6;  // 1 ms a reading: the start, then 5 ms of wait
constexpr uint64_t kWarmUpFrames = 1000;
constexpr uint64_t kCountedFrames = 100'000;

int32_t counting_clock(uint64_t n) {
    if (n == kWarmUpFrames * kReadingsPerFrame) counting = true;
    if (n == (kWarmUpFrames + kCountedFrames) * kReadingsPerFrame) counting = false;
    return static_cast<int32_t>(n);
}

// The counters see what they should: otherwise a zero below would prove nothing.
TEST(Heap, CountersSeeAllocations) {
    news = mallocs = 0;
    counting = true;
    int* volatile p = new int(1);
    void* (*volatile c_alloc)(std::size_t) = std::malloc;
    void* volatile q = c_alloc(16);
    counting = false;
    delete p;
    std::free(q);
    EXPECT_EQ(news, 1u);
    if (KAVORT_WRAP_MALLOC) {
        EXPECT_GE(mallocs, 2u);  // operator new goes through malloc too
    }
}

TEST(Heap, NoAllocationWhileAnimating) {
    fake::reset();
    fake::set_log_limit(0);  // the fake records nothing, so it allocates nothing
    fake::set_clock(counting_clock);
    fake::set_clock_budget((kWarmUpFrames + kCountedFrames + 100) * kReadingsPerFrame);
    // Every command during the warm-up and again while counting; Space and f
    // read lines of standard input that are buffered before the run.
    const char commands[] = "ihvc5 f9i0hvc f";
    const uint64_t total = kWarmUpFrames + kCountedFrames;
    for (uint64_t f = 7, i = 0; f < total; f += 61, ++i) {
        fake::push_key_at_call(static_cast<unsigned char>(commands[i % (sizeof commands - 1)]),
                               f * kReadingsPerFrame + 2);
    }
    fake::push_key_at_call(27, total * kReadingsPerFrame);
    std::string input;
    for (int i = 0; i < 8000; ++i) input += "ab\n";
    fake::type("\n" + input);

    news = mallocs = 0;
    const int status = fake::run_program();
    counting = false;
    EXPECT_EQ(status, 0);
    EXPECT_GE(fake::count(fake::Call::clock_ms), total * kReadingsPerFrame);
    EXPECT_EQ(news, 0u) << "operator new calls while animating";
    EXPECT_EQ(mallocs, 0u) << "malloc, calloc or realloc calls while animating";
}

}  // namespace
