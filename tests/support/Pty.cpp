/*
 * Creates the terminal pair in the constructor, publishes the slave's path through an environment
 * variable, and moves bytes over the non-blocking master with poll() and a deadline. The member
 * master_ is the shared state: once it is -1, reading returns what it has and writing throws. The
 * destructor puts the environment back before it closes the descriptors.
 */
#include "support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace kv36::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void throwError(const std::string& call, int code) {
  throw std::runtime_error("Pty: " + call + ": " + std::generic_category().message(code));
}

[[noreturn]] void throwSystemError(const std::string& call) { throwError(call, errno); }

// Rounds up, so 0.3 ms left becomes 1 and poll() sleeps instead of spinning on a zero timeout. A
// time already past gives 0, because poll() takes a negative timeout as waiting forever.
int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

}  // namespace

Pty::Pty(Slave slave, std::string variable) : variable_(std::move(variable)) {
  int slaveFd = -1;
  char name[256] = {};
  if (::openpty(&master_, &slaveFd, name, nullptr, nullptr) != 0) throwSystemError("openpty");
  slavePath_ = name;
  // A constructor that throws gets no destructor call, so both descriptors are closed here. errno
  // is saved first because close() may change it.
  const auto giveUp = [&](const std::string& call) {
    const int code = errno;
    ::close(slaveFd);
    ::close(master_);
    throwError(call, code);
  };
  // Close-on-exec keeps the descriptors out of programs a test starts; an inherited copy of the
  // master would stop closeMaster() from hanging up the slave.
  if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0 ||
      ::fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(slaveFd, F_SETFD, FD_CLOEXEC) != 0) {
    giveUp("fcntl");
  }
  // Copied before setenv(), which may invalidate the pointer from getenv(). An empty optional
  // means the variable was unset, which differs from set to an empty string.
  if (const char* old = std::getenv(variable_.c_str())) previousValue_ = old;
  if (::setenv(variable_.c_str(), slavePath_.c_str(), 1) != 0) giveUp("setenv " + variable_);
  if (slave == Slave::HeldOpen) {
    heldSlave_ = slaveFd;
  } else {
    ::close(slaveFd);
  }
}

Pty::~Pty() {
  if (previousValue_) {
    ::setenv(variable_.c_str(), previousValue_->c_str(), 1);
  } else {
    ::unsetenv(variable_.c_str());
  }
  if (heldSlave_ >= 0) ::close(heldSlave_);
  closeMaster();
}

std::string Pty::readMaster(std::size_t count, milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::string received;
  char buffer[4096];
  while (received.size() < count && master_ >= 0) {
    pollfd waiting{.fd = master_, .events = POLLIN, .revents = 0};
    if (::poll(&waiting, 1, millisecondsUntil(deadline)) < 0 && errno != EINTR) {
      throwSystemError("poll on the master");
    }
    // Asks for no more than is still wanted: with count 5 and 3 bytes received it reads at most 2,
    // and later bytes stay queued for the next call.
    const ssize_t got =
        ::read(master_, buffer, std::min(sizeof buffer, count - received.size()));
    if (got > 0) {
      received.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno != EAGAIN && errno != EIO && errno != EINTR) {
      throwSystemError("read from the master");
    }
    // Checked only after a read that brought nothing, so a limit of 0 still collects bytes already
    // waiting.
    if (Clock::now() >= deadline) break;
    // With no slave open, poll() returns at once (POLLHUP); don't spin.
    if ((waiting.revents & POLLHUP) != 0) std::this_thread::sleep_for(milliseconds(1));
  }
  return received;
}

void Pty::writeMaster(std::string_view bytes) {
  // One deadline covers the whole call; partial writes shorten the view but don't extend the time.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
  while (!bytes.empty()) {
    if (master_ < 0) throw std::runtime_error("Pty: write to a closed master");
    const ssize_t wrote = ::write(master_, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno != EAGAIN && errno != EINTR) throwSystemError("write to the master");
    if (Clock::now() >= deadline) {
      throw std::runtime_error("Pty: the slave took no more bytes within a second");
    }
    pollfd waiting{.fd = master_, .events = POLLOUT, .revents = 0};
    ::poll(&waiting, 1, millisecondsUntil(deadline));
  }
}

termios Pty::slaveSettings() const {
  termios settings{};
  if (::tcgetattr(master_, &settings) != 0) throwSystemError("tcgetattr on the master");
  return settings;
}

void Pty::closeMaster() {
  if (master_ >= 0) ::close(master_);
  // Makes a second call, or the destructor after an explicit close, do nothing instead of closing
  // a descriptor number that may since have been reused.
  master_ = -1;
}

}  // namespace kv36::test
