#pragma once
// Counts every allocation of the program, so a benchmark can show that its
// per-frame code allocates nothing. Include it in exactly one source file of
// a benchmark program: it replaces the global operator new and delete.
#include <atomic>
#include <cstdlib>
#include <new>

namespace vestrel::bench {
inline std::atomic<long long> allocatedBytes{0};
}  // namespace vestrel::bench

// GCC takes the malloc/free pair of these replacements for a mismatch with new/delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    vestrel::bench::allocatedBytes += static_cast<long long>(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
