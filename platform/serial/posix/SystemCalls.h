// What the Linux backend's calls share when they talk to the system: the
// one reader of errno, and the waits on a descriptor.
#pragma once

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace serial::posix {

using Clock = std::chrono::steady_clock;

// errno as the latest system call left it. The one place in this backend
// that reads errno (PosixCommApi.cpp): call it right after the call that
// failed, before anything else can change it.
int currentErrno();

// A call that was interrupted, or would have blocked a non-blocking
// descriptor, and may be tried again.
inline bool isRetryable(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Whole milliseconds until `when`, rounded up so that a wait never ends
// before it; 0 once it has passed.
inline int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// What poll() says of a descriptor whose device has gone away.
constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

}  // namespace serial::posix
