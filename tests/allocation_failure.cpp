// The test program's global operator new and delete: malloc and free, with a size from which
// requests fail. Every non-aligned form is replaced, so that memory from one of them is never
// released by the library's (or a sanitizer's) own counterpart.

#include "tests/allocation_failure.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> smallest_failing_size{SIZE_MAX};

void* allocate(std::size_t size) noexcept {
    if (size >= smallest_failing_size.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    return std::malloc(size != 0 ? size : 1);
}

void* allocate_or_throw(std::size_t size) {
    void* memory = allocate(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

large_allocations_fail::large_allocations_fail(std::size_t size) {
    smallest_failing_size.store(size);
}

large_allocations_fail::~large_allocations_fail() {
    smallest_failing_size.store(SIZE_MAX);
}

void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
