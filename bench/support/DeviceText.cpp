#include "support/DeviceText.h"

namespace kv36::bench {

std::uint8_t NoiseByte(std::uint64_t place) {
  // One round of splitmix64: every place gets a well-mixed value.
  std::uint64_t z = place + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint8_t>(z ^ (z >> 31));
}

std::uint8_t NumberedLineByte(std::uint64_t place) {
  const std::uint64_t line = place / kNumberedLineBytes;
  const std::uint64_t column = place % kNumberedLineBytes;
  if (column == 32) return '\r';
  if (column == 33) return '\n';
  // "line 0000042 " and then letters that move on with the line, so that
  // no two neighbouring lines look alike.
  constexpr char kHead[] = "line ";
  if (column < 5) return static_cast<std::uint8_t>(kHead[column]);
  if (column < 12) {
    std::uint64_t digits = line;
    for (std::uint64_t i = 11; i > column; --i) digits /= 10;
    return static_cast<std::uint8_t>('0' + digits % 10);
  }
  if (column == 12) return ' ';
  return static_cast<std::uint8_t>('a' + (line + column) % 26);
}

}  // namespace kv36::bench
