// What a simulated device sends, as a function of the byte's place in the
// stream, so that a checker can tell the byte any place should hold without
// keeping what was sent.
#pragma once

#include <cstdint>
#include <functional>

namespace kv36::bench {

// The byte at a 0-based place in the stream.
using DeviceText = std::function<std::uint8_t(std::uint64_t)>;

// Bytes of every value, control bytes and line breaks included, in an order
// that never repeats with the view's line length.
std::uint8_t NoiseByte(std::uint64_t place);

// Lines of 34 bytes: 32 printable ones that carry the line's number, then
// CR LF.
std::uint8_t NumberedLineByte(std::uint64_t place);
constexpr std::uint64_t kNumberedLineBytes = 34;

}  // namespace kv36::bench
