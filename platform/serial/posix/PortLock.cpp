// The exclusive hold on a port, taken twice over. TIOCEXCL makes the kernel
// refuse every later open of the tty except root's (CAP_SYS_ADMIN), and it
// cannot see a descriptor that was open before it. The advisory flock is
// refused to every second taker that asks for it, root and this process's
// own other handles included. Each covers what the other misses. The flock
// goes with the descriptor; TIOCEXCL stays with the tty for as long as it
// lives (for a pseudo-terminal, as long as its master is open), so it is
// cleared before every close.
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "serial/posix/PosixCommApi.h"
#include "serial/posix/SystemCalls.h"

namespace serial {

std::optional<PosixCommApi::OpenRefusal> PosixCommApi::lockExclusively(int fd, const std::string& device) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = posix::currentErrno();
    if (code == EWOULDBLOCK) {
      refuse("CreateFileA", EBUSY, device + " is held by another handle");
      return OpenRefusal::Held;
    }
    refuse("flock " + device, code, {});
    return OpenRefusal::Other;
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    fail("ioctl(TIOCEXCL)", device);
    return OpenRefusal::Other;
  }
  return std::nullopt;
}

bool PosixCommApi::releaseLock(int fd) { return ::ioctl(fd, TIOCNXCL) == 0; }

}  // namespace serial
