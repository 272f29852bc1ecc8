// Makes every pseudo-terminal slave behave as a real serial port's driver
// does: whatever it has received and not yet handed on is thrown away when
// a descriptor of it is closed. A pty keeps it, which would hide the loss a
// program causes by closing its port while the device talks.
//
// Loaded with LD_PRELOAD; it wraps close() alone.
#include <dlfcn.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  // A slave is a terminal that is not a master: ptsname() names the slave
  // of a master only.
  if (isatty(fd) && ptsname(fd) == nullptr) tcflush(fd, TCIFLUSH);
  return realClose(fd);
}
