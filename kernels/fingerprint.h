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
    // A plain index loop: unoptimized and sanitizer builds hash half a megabyte per call.
    const std::byte* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::uint64_t hash = fnv1a64_offset_basis;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<std::uint64_t>(data[i]);
        hash *= fnv1a64_prime;
    }
    return hash;
}

inline std::uint64_t kernel_space_fingerprint(const kernel_space& space) {
    return fnv1a64(std::as_bytes(std::span(&space, 1)));
}
