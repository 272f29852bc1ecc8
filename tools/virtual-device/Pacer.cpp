#include "Pacer.h"

#include <algorithm>
#include <stdexcept>

namespace vdev {
namespace {

constexpr std::int64_t kUnitsPerByte = 1'000'000'000;  // nanoseconds per second

}  // namespace

Pacer::Pacer(unsigned bytesPerSecond, unsigned burst, TimePoint start)
    : rate_(bytesPerSecond),
      capacity_(static_cast<std::int64_t>(burst) * kUnitsPerByte),
      credit_(capacity_),
      last_(start) {
  if (bytesPerSecond == 0 || burst == 0)
    throw std::invalid_argument("Pacer needs a rate and a burst of at least 1");
}

std::size_t Pacer::allowance(TimePoint now) {
  refill(now);
  return static_cast<std::size_t>(credit_ / kUnitsPerByte);
}

void Pacer::spend(std::size_t bytes) {
  auto cost = static_cast<std::int64_t>(bytes) * kUnitsPerByte;
  if (bytes > static_cast<std::size_t>(capacity_ / kUnitsPerByte) || cost > credit_)
    throw std::logic_error("Pacer::spend: more bytes than allowed");
  credit_ -= cost;
}

Pacer::TimePoint Pacer::whenAllowed(std::size_t bytes) const {
  auto wanted = static_cast<std::int64_t>(std::min<std::size_t>(bytes, capacity_ / kUnitsPerByte));
  std::int64_t missing = wanted * kUnitsPerByte - credit_;
  if (missing <= 0) return last_;
  std::int64_t waitNs = (missing + rate_ - 1) / rate_;
  return last_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(waitNs));
}

void Pacer::refill(TimePoint now) {
  if (now <= last_) return;
  auto elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
  // Compare before multiplying: after a long idle time the product would
  // overflow, and the credit is full anyway. Below the bound the product
  // fits in the room left.
  std::int64_t room = capacity_ - credit_;
  if (elapsedNs > room / rate_)
    credit_ = capacity_;
  else
    credit_ += elapsedNs * rate_;
  last_ = now;
}

}  // namespace vdev
