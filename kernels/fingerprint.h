#pragma once
// The fingerprint of a suite's data space: the 64-bit FNV-1a hash of its bytes in memory
// order. Two runs that leave the same fingerprint left the same bits, so one 64-bit value
// stands for a whole kernel_space, whether it comes from a stored reference or from the
// other compiled instance.

#include "kernels/suite.h"

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::uint64_t fnv1a64_offset_basis = 0xcbf29ce484222325u;
constexpr std::uint64_t fnv1a64_prime = 0x100000001b3u;

inline std::uint64_t fnv1a64(std::span<const std::byte> bytes) {
    std::uint64_t hash = fnv1a64_offset_basis;
    for (const std::byte each : bytes) {
        hash ^= static_cast<std::uint64_t>(each);
        hash *= fnv1a64_prime;
    }
    return hash;
}

inline std::uint64_t kernel_space_fingerprint(const kernel_space& space) {
    return fnv1a64(std::as_bytes(std::span(&space, 1)));
}
