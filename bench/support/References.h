// Figures that one benchmark leaves for a later one to compare against,
// such as the bare write that the send path is set against. Benchmarks run
// in the order they are defined in a file, so the reference is defined
// first; when a filter leaves it out, the comparison is simply not made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv36::bench {

// Adds `iterations` that took `seconds` in all to the figures of the
// benchmark `name`; Recall gives the mean time of one iteration over every
// run remembered so far (repetitions included), in seconds.
void Remember(const std::string& name, double seconds, std::int64_t iterations);
std::optional<double> Recall(const std::string& name);

// One byte on the wire at 9600 baud, 8N1: a start bit, 8 data bits and a
// stop bit.
constexpr double kByteOnWireSeconds = 10.0 / 9600.0;

}  // namespace kv36::bench
