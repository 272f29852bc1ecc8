// The pseudo-terminal the device answers on: the master is the device's end
// of the line, the slave is the port a program opens.
//
// On Linux, while no process has the slave open, reads on the master fail
// with EIO and poll() reports POLLHUP. A program that closes its port and
// opens it again (kv36 after a failed read, other programs around every
// write) would leave the master in that state between its opens, so this
// object keeps its own slave descriptor open for its whole life. That descriptor is never read from and never locked: it only keeps
// the line up, and it holds the line's settings (raw, 9600 baud) from the
// start, so that the greeting is not echoed back by the line discipline and
// input is not held for a newline before a program has opened the port.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace vdev {

class PseudoTerminal {
 public:
  // Opens a new pseudo-terminal. Throws DeviceError naming the step that
  // failed.
  PseudoTerminal();
  ~PseudoTerminal();

  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The slave's path, such as /dev/pts/3.
  const std::string& slavePath() const;

  // The master's descriptor, non-blocking, for poll().
  int masterFd() const;

  enum class Status {
    kDone,        // `bytes` bytes were moved (at least one)
    kWouldBlock,  // nothing now; poll() says when to try again
    kHungUp,      // the line is down for now (EIO); try again later
  };
  struct Result {
    Status status;
    std::size_t bytes;
  };

  // Takes up to `capacity` bytes that the other side has written.
  // Throws DeviceError on any failure other than the two above.
  Result read(char* into, std::size_t capacity);

  // Sends bytes to the other side; may send only some of them.
  // Throws DeviceError on any failure other than the two above.
  Result write(std::string_view bytes);

  // Waits, for `limit` at most, until the program on the slave has read
  // what was sent to it: closing the master throws away whatever it has not
  // read yet.
  void awaitRead(std::chrono::milliseconds limit) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace vdev
