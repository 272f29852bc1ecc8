/*
 * A signal handler writes one byte into a non-blocking pipe, and normal code learns of the signal
 * by reading the other end. The constructor builds the pipe, then points the handlers at it; the
 * destructor undoes this in reverse. The handler shares only the write descriptor with the object.
 */
#include "SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "DeviceError.h"

namespace vdev {
namespace {

int gWriteFd = -1;

extern "C" void onStopSignal(int) {
  // Only async-signal-safe calls here; errno is kept for the interrupted
  // code. A full pipe already holds a wake-up, so a failed write is fine.
  int savedErrno = errno;
  char byte = 1;
  ssize_t written = ::write(gWriteFd, &byte, 1);
  (void)written;
  errno = savedErrno;
}

// The write end must not block inside the handler, and the read end must not block once drained.
void makeNonBlockingCloseOnExec(int fd) {
  int status = fcntl(fd, F_GETFL);
  int descriptor = fcntl(fd, F_GETFD);
  if (status < 0 || descriptor < 0 || fcntl(fd, F_SETFL, status | O_NONBLOCK) != 0 ||
      fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) != 0)
    throw systemError("cannot set up the signal pipe");
}

}  // namespace

SignalPipe::SignalPipe() {
  int fds[2];
  if (pipe(fds) != 0) throw systemError("cannot create the signal pipe");
  readFd_ = fds[0];
  writeFd_ = fds[1];
  int installed = 0;
  try {
    makeNonBlockingCloseOnExec(readFd_);
    makeNonBlockingCloseOnExec(writeFd_);
    // Set before the first sigaction, since a signal may arrive as soon as a handler is in place.
    gWriteFd = writeFd_;
    for (; installed < kSignalCount; ++installed) {
      struct sigaction action {};
      action.sa_handler = kSignals[installed] == SIGPIPE ? SIG_IGN : onStopSignal;
      sigemptyset(&action.sa_mask);
      // No SA_RESTART: a signal interrupts poll(), which then sees the pipe.
      action.sa_flags = 0;
      if (sigaction(kSignals[installed], &action, &previous_[installed]) != 0)
        throw systemError("cannot install the handler for signal " +
                          std::to_string(kSignals[installed]));
    }
  } catch (...) {
    // Only the handlers already replaced are put back: if the third call fails, installed is 2 and
    // entries 0 and 1 are restored.
    for (int i = 0; i < installed; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    gWriteFd = -1;
    close(readFd_);
    close(writeFd_);
    throw;
  }
}

SignalPipe::~SignalPipe() {
  // Handlers go first, so that none writes to a closed or reused descriptor.
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  gWriteFd = -1;
  close(readFd_);
  close(writeFd_);
}

int SignalPipe::fd() const {
  return readFd_;
}

// Empties the pipe so poll() can sleep again; the member keeps the answer true on later calls.
// With 20 bytes waiting, reads return 16, then 4, then fail, ending the loop.
bool SignalPipe::stopRequested() {
  char buffer[16];
  while (::read(readFd_, buffer, sizeof buffer) > 0) stopRequested_ = true;
  return stopRequested_;
}

}  // namespace vdev
