// Spaces the device's output out at its line's rate.
//
// A token bucket: credit grows at `bytesPerSecond` up to `burst` bytes, and
// every byte sent spends one byte of credit. Over any interval of length T at
// most burst + bytesPerSecond * T bytes are allowed, and as long as bytes are
// waiting the full rate is allowed, so nothing is held back beyond the pace.
// A burst of one would be a strict byte-by-byte schedule; a few bytes of
// burst let a loop that wakes a little late catch up instead of losing line
// time.
//
// Time is passed in, never read, so tests drive the pacer with a fake clock.
// Times passed in must not go backwards; an earlier time counts as the latest
// one seen.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vdev {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  // Starts with full credit at `start`. Both numbers must be at least 1.
  Pacer(unsigned bytesPerSecond, unsigned burst, TimePoint start);

  // How many bytes may go out at `now` (0 to burst).
  std::size_t allowance(TimePoint now);

  // Records that `bytes` went out. Must not exceed the last allowance less
  // what has been spent since; throws std::logic_error if it does.
  void spend(std::size_t bytes);

  // The earliest time at which min(bytes, burst) bytes are allowed.
  TimePoint whenAllowed(std::size_t bytes) const;

 private:
  void refill(TimePoint now);

  // Credit is counted in billionths of a byte: each nanosecond adds exactly
  // `rate_` of them, so no rounding drifts however long the device runs.
  std::int64_t rate_;
  std::int64_t capacity_;
  std::int64_t credit_;
  TimePoint last_;
};

}  // namespace vdev
