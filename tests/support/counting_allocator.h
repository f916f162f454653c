// Replaces the global allocation functions with counting ones: include it in exactly one
// source file of a test binary of its own. Counting is on only while `counting` is set, so
// the test's own containers and the framework allocate freely. An allocation can be made to
// fail on purpose (refuse_above).
#pragma once

#include <cstdlib>
#include <new>

namespace {

bool counting = false;
long allocations = 0;
// Requests of more bytes than this fail with std::bad_alloc, as they would once memory runs out.
std::size_t refuse_above = static_cast<std::size_t>(-1);

void note_allocation() {
    if (counting) ++allocations;
}

void* allocate(std::size_t size) {
    if (size > refuse_above) throw std::bad_alloc();
    note_allocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// malloc itself is counted too where that is safe: with glibc, and without a sanitizer,
// which brings its own allocator. Every entry forwards to glibc's own allocator.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define MESHPANEL_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MESHPANEL_SANITIZED_ALLOCATOR 1
#endif

#if defined(__GLIBC__) && !defined(MESHPANEL_SANITIZED_ALLOCATOR)
constexpr bool counts_malloc = true;
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    note_allocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    note_allocation();
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#else
constexpr bool counts_malloc = false;
#endif

