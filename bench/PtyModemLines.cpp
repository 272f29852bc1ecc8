// A preload library that gives pseudo-terminals the modem lines of a
// serial port wired to a device that is always ready, so that a serial
// terminal that reads its port's lines can run on a pty.
//
// The Linux pty driver has no modem lines: TIOCMGET and its kin fail with
// ENOTTY. A terminal program that takes that failure for a broken port
// closes it. Loaded with LD_PRELOAD, this library answers those four calls
// on a pty slave only, and only once the kernel has refused them: TIOCMGET
// reports DSR, CTS and carrier up, plus whatever DTR and RTS the program
// last set; TIOCMSET, TIOCMBIS and TIOCMBIC set the program's own lines.
// Every other call, and every call on anything else, goes through as it
// was made.
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdarg>

namespace {

// Unix 98 pty slaves have majors 136 to 143.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;
constexpr int kDeviceLines = TIOCM_DSR | TIOCM_CTS | TIOCM_CAR;
constexpr int kOwnLines = TIOCM_DTR | TIOCM_RTS;

// The program's own lines, as it last set them: up, as the kernel raises
// them when a port opens.
int ownLines = kOwnLines;

bool IsPtySlave(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const unsigned major = ::major(status.st_rdev);
  return major >= kFirstPtySlaveMajor && major <= kLastPtySlaveMajor;
}

bool AnswerModemCall(unsigned long request, void* argument) {
  int* lines = static_cast<int*>(argument);
  switch (request) {
    case TIOCMGET:
      *lines = kDeviceLines | ownLines;
      return true;
    case TIOCMSET:
      ownLines = *lines & kOwnLines;
      return true;
    case TIOCMBIS:
      ownLines |= *lines & kOwnLines;
      return true;
    case TIOCMBIC:
      ownLines &= ~*lines;
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);

  using Ioctl = int (*)(int, unsigned long, ...);
  static const Ioctl real = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const int result = real(fd, request, argument);
  if (result == -1 && errno == ENOTTY && argument != nullptr && IsPtySlave(fd) &&
      AnswerModemCall(request, argument)) {
    errno = 0;
    return 0;
  }
  return result;
}
