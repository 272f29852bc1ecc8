// ReadFile on Linux: the time limits with their Win32 meaning, and a hang-up
// told apart from a read of nothing.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "serial/posix/PosixCommApi.h"
#include "serial/posix/ReadTimeouts.h"
#include "serial/posix/SystemCalls.h"

namespace serial {

BOOL PosixCommApi::ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                            LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  constexpr const char* kCall = "ReadFile";
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  const Port* port = find(hFile);
  if (port == nullptr) return refuse(kCall, EBADF, "the handle is not an open port");
  if (lpNumberOfBytesRead == nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead > 0)) {
    return refuse(kCall, EINVAL, "no buffer or no count to fill");
  }
  if (lpOverlapped != nullptr) return refuse(kCall, EINVAL, "overlapped reads are not supported");
  if (!port->readable) return refuse(kCall, EBADF, "the port was not opened for reading");

  const posix::ReadPlan plan = posix::readPlanFor(port->timeouts, nNumberOfBytesToRead);
  const posix::Clock::time_point start = posix::Clock::now();
  const std::optional<posix::Clock::time_point> deadline =
      plan.total ? std::optional(start + *plan.total) : std::nullopt;
  auto* bytes = static_cast<unsigned char*>(lpBuffer);
  DWORD got = 0;
  posix::Clock::time_point latestByte{};
  bool firstLook = true;
  for (;;) {
    // How long this look may wait: not at all for a read that returns at
    // once, else until the nearer of the limits that apply (-1: no limit).
    int waitMs = -1;
    if (plan.ends == posix::ReadPlan::Ends::AtOnce || nNumberOfBytesToRead == 0) {
      waitMs = 0;
    } else {
      const auto nearer = [&waitMs](posix::Clock::time_point when) {
        const int ms = posix::millisecondsUntil(when);
        waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
      };
      if (deadline) nearer(*deadline);
      if (plan.interval && got > 0) nearer(latestByte + *plan.interval);
    }
    if (waitMs == 0 && !firstLook) return TRUE;
    firstLook = false;

    pollfd waiting{.fd = port->fd, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&waiting, 1, waitMs);
    if (ready < 0) {
      const int code = posix::currentErrno();
      if (code == EINTR) continue;
      return refuse("poll " + port->device, code, {});
    }
    // What came before a hang-up is handed on; the next read reports it.
    if ((waiting.revents & posix::kGone) != 0) {
      if (got > 0) return TRUE;
      return refuse(kCall, EIO, port->device + " has gone away (hang-up)");
    }
    if (ready == 0 || nNumberOfBytesToRead == 0) {
      if (waitMs == 0) return TRUE;
      continue;  // a limit has passed: the next round returns
    }

    const ssize_t took = ::read(port->fd, bytes + got, nNumberOfBytesToRead - got);
    if (took > 0) {
      got += static_cast<DWORD>(took);
      *lpNumberOfBytesRead = got;
      latestByte = posix::Clock::now();
      if (got == nNumberOfBytesToRead || plan.ends != posix::ReadPlan::Ends::WhenFull) return TRUE;
      continue;
    }
    if (took == 0) {
      if (got > 0) return TRUE;
      return refuse(kCall, EIO, port->device + " has hung up (end of file)");
    }
    const int code = posix::currentErrno();
    if (!posix::isRetryable(code)) {
      if (got > 0) return TRUE;
      return refuse("read " + port->device, code, {});
    }
    if (plan.ends == posix::ReadPlan::Ends::AtOnce) return TRUE;
  }
}

}  // namespace serial
