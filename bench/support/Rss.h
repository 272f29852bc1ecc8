// The resident memory of this process.
#pragma once

#include <cstdint>

namespace kv36::bench {

// Resident set size in bytes, from /proc/self/statm; throws if it cannot
// be read.
std::uint64_t ResidentBytes();

}  // namespace kv36::bench
