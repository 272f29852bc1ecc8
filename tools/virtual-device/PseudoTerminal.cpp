#include "PseudoTerminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "DeviceError.h"

namespace vdev {
namespace {

void setFlags(int fd, int statusFlags, const std::string& what) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | statusFlags) != 0) throw systemError(what);
}

void setCloseOnExec(int fd, const std::string& what) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0 || fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) throw systemError(what);
}

// Raw, 8N1 at 9600 baud, no flow control: the line a program expects to
// find, and one on which the line discipline passes every byte through
// untouched in both directions.
void makeRaw(int fd, const std::string& path) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) throw systemError("cannot read the settings of " + path);
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, B9600) != 0 || cfsetospeed(&settings, B9600) != 0)
    throw systemError("cannot set 9600 baud for " + path);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) throw systemError("cannot make " + path + " raw");
}

// Sorts out a read() or write() result. `onZero` is what a count of 0 means:
// a read of nothing from a readable master is the line going down.
PseudoTerminal::Result classify(ssize_t count, PseudoTerminal::Status onZero, const char* what) {
  if (count > 0) return {PseudoTerminal::Status::kDone, static_cast<std::size_t>(count)};
  if (count == 0) return {onZero, 0};
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
    return {PseudoTerminal::Status::kWouldBlock, 0};
  if (errno == EIO) return {PseudoTerminal::Status::kHungUp, 0};
  throw systemError(what);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  try {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) throw systemError("cannot open a pseudo-terminal master");
    setCloseOnExec(master_, "cannot set close-on-exec on the pseudo-terminal master");
    if (grantpt(master_) != 0) throw systemError("cannot grant the pseudo-terminal slave");
    if (unlockpt(master_) != 0) throw systemError("cannot unlock the pseudo-terminal slave");
    const char* name = ptsname(master_);
    if (name == nullptr) throw systemError("cannot name the pseudo-terminal slave");
    slavePath_ = name;
    slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) throw systemError("cannot open " + slavePath_);
    setCloseOnExec(slave_, "cannot set close-on-exec on " + slavePath_);
    makeRaw(slave_, slavePath_);
    setFlags(master_, O_NONBLOCK, "cannot make the pseudo-terminal master non-blocking");
  } catch (...) {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    throw;
  }
}

PseudoTerminal::~PseudoTerminal() {
  close(slave_);
  close(master_);
}

const std::string& PseudoTerminal::slavePath() const {
  return slavePath_;
}

int PseudoTerminal::masterFd() const {
  return master_;
}

PseudoTerminal::Result PseudoTerminal::read(char* into, std::size_t capacity) {
  return classify(::read(master_, into, capacity), Status::kHungUp,
                  "cannot read from the pseudo-terminal");
}

PseudoTerminal::Result PseudoTerminal::write(std::string_view bytes) {
  return classify(::write(master_, bytes.data(), bytes.size()), Status::kWouldBlock,
                  "cannot write to the pseudo-terminal");
}

void PseudoTerminal::awaitRead(std::chrono::milliseconds limit) const {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + limit;
  // Bytes written to the master reach the slave's queue a moment later, so
  // the queue counts as read only once it has been seen empty twice.
  for (int seenEmpty = 0; seenEmpty < 2 && Clock::now() < end;) {
    int unread = 0;
    if (ioctl(slave_, FIONREAD, &unread) != 0) return;
    seenEmpty = unread == 0 ? seenEmpty + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace vdev
