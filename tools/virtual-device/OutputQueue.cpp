#include "OutputQueue.h"

#include <algorithm>

namespace vdev {

void OutputQueue::append(std::string_view bytes) {
  // Sent bytes are discarded only once they are the larger part, so that a
  // steady trickle of small sends does not move the whole queue every time.
  if (head_ > 0 && head_ >= buffer_.size() - head_) {
    buffer_.erase(0, head_);
    head_ = 0;
  }
  buffer_.append(bytes);
}

std::string_view OutputQueue::pending() const {
  return std::string_view(buffer_).substr(head_);
}

void OutputQueue::drop(std::size_t count) {
  head_ += std::min(count, buffer_.size() - head_);
  if (head_ == buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  }
}

std::size_t OutputQueue::size() const {
  return buffer_.size() - head_;
}

bool OutputQueue::empty() const {
  return size() == 0;
}

}  // namespace vdev
