// A test's side of the device's line, opened the way the program opens its
// port: one direction, non-blocking, exclusive (flock and TIOCEXCL), raw at
// 9600 baud 8N1 without flow control.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vdev::test {

class ClientPort {
 public:
  enum class Direction { kRead, kWrite, kBoth };

  // Opens `path`. Any failure fails the current test (check with
  // isOpen() or ASSERT_NO_FATAL_FAILURE).
  ClientPort(const std::string& path, Direction direction);
  // Gives up exclusivity (TIOCNXCL) and closes, as the program does.
  ~ClientPort();

  ClientPort(const ClientPort&) = delete;
  ClientPort& operator=(const ClientPort&) = delete;

  bool isOpen() const;

  // Writes all of `bytes`, failing the test if that takes over a second.
  void write(std::string_view bytes);

  // Reads until `count` bytes have arrived or `limit` has passed, and
  // returns what arrived.
  std::string readUpTo(std::size_t count, std::chrono::milliseconds limit);

  // Reads until `ending` has arrived (returns everything up to and including
  // it) or `limit` has passed (returns what arrived).
  std::string readThrough(std::string_view ending, std::chrono::milliseconds limit);

  // Takes whatever has already arrived, without waiting.
  std::string drain();

 private:
  int fd_ = -1;
};

}  // namespace vdev::test
