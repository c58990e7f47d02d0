#pragma once
// Memory exhaustion on demand. The test program replaces the global operator new; while a
// large_allocations_fail object lives, every request of at least the given size fails with
// std::bad_alloc, as it would when memory runs out. Smaller requests (those of the test
// framework, for instance) still succeed.

#include <cstddef>

class large_allocations_fail {
  public:
    explicit large_allocations_fail(std::size_t smallest_failing_size);
    ~large_allocations_fail();
    large_allocations_fail(const large_allocations_fail&) = delete;
    large_allocations_fail& operator=(const large_allocations_fail&) = delete;
};
