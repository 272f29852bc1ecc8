// Turns the signals that stop the device (SIGINT, SIGTERM, SIGHUP) into a
// readable descriptor, so that the device loop's poll() wakes on them and the
// loop can stop cleanly between two of its steps.
//
// Only one may exist at a time: the signal handler writes to a descriptor
// kept in a static. SIGPIPE is ignored while it exists, so that a closed
// standard output makes a write fail instead of killing the device.
#pragma once

#include <csignal>

namespace vdev {

class SignalPipe {
 public:
  // Installs the handlers. Throws DeviceError naming the call that failed.
  SignalPipe();
  // Puts the signals' earlier handling back.
  ~SignalPipe();

  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Becomes readable when a stop signal has arrived.
  int fd() const;

  // True if a stop signal has arrived since construction.
  bool stopRequested();

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  static constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

  int readFd_ = -1;
  int writeFd_ = -1;
  bool stopRequested_ = false;
  struct sigaction previous_[kSignalCount] = {};
};

}  // namespace vdev
