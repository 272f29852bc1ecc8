// The bytes the device has yet to send, oldest first.
//
// The queue itself sets no limit; the device loop bounds it by taking in
// received bytes only while the queue is short (see DeviceLoop.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vdev {

class OutputQueue {
 public:
  void append(std::string_view bytes);

  // Everything still queued, as one contiguous run. Valid until the next
  // append or drop.
  std::string_view pending() const;

  // Removes the first `count` queued bytes (at most size()).
  void drop(std::size_t count);

  std::size_t size() const;
  bool empty() const;

 private:
  std::string buffer_;
  std::size_t head_ = 0;  // bytes of buffer_ already sent
};

}  // namespace vdev
