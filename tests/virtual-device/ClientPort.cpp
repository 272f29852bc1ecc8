/*
 * Opens a terminal device as a client and exchanges raw bytes with it under time limits. The
 * constructor stores the descriptor only once the port is locked and configured, so a non-negative
 * fd_ means a port ready for use. Since the descriptor does not block, writing and reading try
 * first and poll only when the line has no room or no data. Errors become test failures, not
 * exceptions, and the reads return what they have so far.
 */
#include "ClientPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace vdev::test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as "wait forever".
int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

ClientPort::ClientPort(const std::string& path, Direction direction) {
  int access = direction == Direction::kRead    ? O_RDONLY
               : direction == Direction::kWrite ? O_WRONLY
                                                : O_RDWR;
  // O_NOCTTY keeps the device from becoming the process's controlling terminal, and O_NONBLOCK
  // keeps open from waiting for a carrier.
  int fd = open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ADD_FAILURE() << "cannot open " << path << ": " << std::strerror(errno);
    return;
  }
  termios settings{};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 ||
      tcgetattr(fd, &settings) != 0) {
    ADD_FAILURE() << "cannot take " << path << ": " << std::strerror(errno);
    close(fd);
    return;
  }
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  // Without HUPCL, closing leaves the modem lines up; with software flow control off, the bytes
  // 0x11 and 0x13 pass as data.
  settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    ADD_FAILURE() << "cannot set up " << path << ": " << std::strerror(errno);
    close(fd);
    return;
  }
  fd_ = fd;
}

ClientPort::~ClientPort() {
  if (fd_ < 0) return;
  // Exclusive mode belongs to the terminal, not to this descriptor, so it could outlast the close
  // while another descriptor holds the device open. The flock goes with the close.
  ioctl(fd_, TIOCNXCL);
  close(fd_);
}

bool ClientPort::isOpen() const {
  return fd_ >= 0;
}

void ClientPort::write(std::string_view bytes) {
  ASSERT_TRUE(isOpen());
  auto deadline = Clock::now() + std::chrono::seconds(1);
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      // A write may be partial: if 4 of 10 bytes are accepted, the next round sends the other 6.
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    ASSERT_TRUE(written < 0 && errno == EAGAIN) << "write failed: " << std::strerror(errno);
    ASSERT_GT(remainingMs(deadline), 0) << "write did not finish within a second";
    pollfd pfd{fd_, POLLOUT, 0};
    poll(&pfd, 1, remainingMs(deadline));
  }
}

std::string ClientPort::readUpTo(std::size_t count, std::chrono::milliseconds limit) {
  std::string received;
  if (!isOpen()) return received;
  auto deadline = Clock::now() + limit;
  while (received.size() < count) {
    // Takes all that is waiting, so the result can be longer than count. Draining before the
    // deadline check also picks up bytes that arrive during the last wait.
    received += drain();
    if (received.size() >= count) break;
    int wait = remainingMs(deadline);
    if (wait == 0) break;
    pollfd pfd{fd_, POLLIN, 0};
    poll(&pfd, 1, wait);
  }
  return received;
}

std::string ClientPort::readThrough(std::string_view ending, std::chrono::milliseconds limit) {
  std::string received;
  if (!isOpen()) return received;
  auto deadline = Clock::now() + limit;
  for (;;) {
    // Byte by byte, so that nothing after `ending` is taken from the line.
    char byte;
    ssize_t count = ::read(fd_, &byte, 1);
    if (count == 1) {
      received += byte;
      if (received.ends_with(ending)) return received;
      continue;
    }
    if (count < 0 && errno != EAGAIN) {
      ADD_FAILURE() << "read failed: " << std::strerror(errno);
      return received;
    }
    int wait = remainingMs(deadline);
    // Running out of time is no failure here: the caller gets the partial text and must check for
    // the ending itself.
    if (wait == 0) return received;
    pollfd pfd{fd_, POLLIN, 0};
    poll(&pfd, 1, wait);
  }
}

std::string ClientPort::drain() {
  std::string received;
  if (!isOpen()) return received;
  char buffer[256];
  ssize_t count;
  while ((count = ::read(fd_, buffer, sizeof buffer)) > 0)
    received.append(buffer, static_cast<std::size_t>(count));
  if (count < 0 && errno != EAGAIN) ADD_FAILURE() << "read failed: " << std::strerror(errno);
  return received;
}

}  // namespace vdev::test
