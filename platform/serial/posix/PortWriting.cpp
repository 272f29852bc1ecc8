// WriteFile on Linux: every byte handed to the driver and the output queue
// drained, all within the write limit, or a failure that says how far it got.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <thread>

#include "serial/posix/PosixCommApi.h"
#include "serial/posix/SystemCalls.h"

namespace serial {

// The time a write may take: its limit, or, without one, kStallLimit from
// the latest progress.
class PosixCommApi::WriteClock {
 public:
  WriteClock(const COMMTIMEOUTS& timeouts, DWORD count)
      : limited_(timeouts.WriteTotalTimeoutMultiplier != 0 ||
                 timeouts.WriteTotalTimeoutConstant != 0) {
    // Limits beyond INT_MAX ms (24 days) are cut to it, so that the
    // deadline cannot overflow the clock.
    const std::uint64_t asked =
        std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} * count +
        timeouts.WriteTotalTimeoutConstant;
    const auto total = std::chrono::milliseconds(std::min<std::uint64_t>(asked, INT_MAX));
    deadline_ = posix::Clock::now() + (limited_ ? total : kStallLimit);
  }
  void progressed() {
    if (!limited_) deadline_ = posix::Clock::now() + kStallLimit;
  }
  bool expired() const { return posix::Clock::now() >= deadline_; }
  int remainingMs() const { return posix::millisecondsUntil(deadline_); }
  const char* why() const {
    return limited_ ? "within the write limit" : "before the line stalled for too long";
  }

 private:
  bool limited_;
  posix::Clock::time_point deadline_;
};

BOOL PosixCommApi::WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                             LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  constexpr const char* kCall = "WriteFile";
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  const Port* port = find(hFile);
  if (port == nullptr) return refuse(kCall, EBADF, "the handle is not an open port");
  if (lpNumberOfBytesWritten == nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite > 0)) {
    return refuse(kCall, EINVAL, "no buffer or no count to fill");
  }
  if (lpOverlapped != nullptr) return refuse(kCall, EINVAL, "overlapped writes are not supported");
  if (!port->writable) return refuse(kCall, EBADF, "the port was not opened for writing");

  WriteClock clock(port->timeouts, nNumberOfBytesToWrite);
  const auto* bytes = static_cast<const unsigned char*>(lpBuffer);
  if (sendAll(*port, bytes, nNumberOfBytesToWrite, *lpNumberOfBytesWritten, clock) &&
      awaitDrained(*port, clock)) {
    return TRUE;
  }
  // Whatever is still queued would make the next close() wait until it has
  // gone out, for as long as the driver's closing wait (30 s by default).
  // The failure is already recorded; a flush that fails on a device that
  // has gone away changes nothing.
  ::tcflush(port->fd, TCOFLUSH);
  return FALSE;
}

BOOL PosixCommApi::sendAll(const Port& port, const unsigned char* bytes, DWORD count,
                           DWORD& sent, WriteClock& clock) {
  while (sent < count) {
    const ssize_t wrote = ::write(port.fd, bytes + sent, count - sent);
    if (wrote > 0) {
      sent += static_cast<DWORD>(wrote);
      clock.progressed();
      continue;
    }
    if (wrote < 0) {
      const int code = posix::currentErrno();
      if (!posix::isRetryable(code)) return refuse("write " + port.device, code, {});
    }
    if (!awaitWritable(port, clock, sent, count)) return FALSE;
  }
  return TRUE;
}

BOOL PosixCommApi::awaitWritable(const Port& port, const WriteClock& clock, DWORD sent,
                                 DWORD count) {
  for (;;) {
    if (clock.expired()) {
      return refuse("WriteFile", ETIMEDOUT,
                    "only " + std::to_string(sent) + " of " + std::to_string(count) +
                        " bytes went to " + port.device + " " + clock.why());
    }
    pollfd waiting{.fd = port.fd, .events = POLLOUT, .revents = 0};
    const int ready = ::poll(&waiting, 1, clock.remainingMs());
    if (ready < 0) {
      const int code = posix::currentErrno();
      if (code == EINTR) continue;
      return refuse("poll " + port.device, code, {});
    }
    if ((waiting.revents & posix::kGone) != 0) {
      return refuse("WriteFile", EIO, port.device + " has gone away (hang-up)");
    }
    if ((waiting.revents & POLLOUT) != 0) return TRUE;
  }
}

BOOL PosixCommApi::awaitDrained(const Port& port, WriteClock& clock) {
  // Linux has no drain with a time limit (tcdrain() waits for as long as it
  // takes), so the output queue is watched until it is empty.
  constexpr std::chrono::milliseconds kCheckEvery{2};
  int before = INT_MAX;
  for (;;) {
    int queued = 0;
    if (::ioctl(port.fd, TIOCOUTQ, &queued) != 0) return fail("ioctl(TIOCOUTQ)", port.device);
    if (queued == 0) return TRUE;
    if (queued < before) clock.progressed();
    before = queued;
    if (clock.expired()) {
      return refuse("WriteFile", ETIMEDOUT,
                    std::to_string(queued) + " bytes had not yet gone out of " + port.device +
                        " " + clock.why());
    }
    std::this_thread::sleep_for(std::min(kCheckEvery, std::chrono::milliseconds(clock.remainingMs())));
  }
}

}  // namespace serial
