#include "DeviceLoop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <string>

#include "CommandInterpreter.h"
#include "DeviceError.h"
#include "OutputQueue.h"
#include "Pacer.h"
#include "PseudoTerminal.h"
#include "SignalPipe.h"

namespace vdev {
namespace {

using Clock = Pacer::Clock;
using std::chrono::milliseconds;

// Received bytes are interpreted only while fewer than this many bytes wait
// to go out; until then they stay unread in the pseudo-terminal, and a
// program writing faster than the line runs is slowed down by the full
// buffer instead of the queue growing. The queue therefore never holds more
// than this plus one answer (the longest, `bytes`, is 260 bytes).
constexpr std::size_t kQueueLimit = 4096;

// A running stream is kept only this far ahead of the line, so that the
// echo of a key that stops it goes out at once.
constexpr std::size_t kStreamLead = 64;

// The most bytes taken from the pseudo-terminal at once.
constexpr std::size_t kReadChunk = 256;

// How long a line that is down is left alone before the next try.
constexpr milliseconds kHangUpPause{100};

// A blocked write waits for POLLOUT, and tries again after this at the latest.
constexpr milliseconds kBlockedWriteRetry{50};

class Log {
 public:
  explicit Log(bool verbose) : verbose_(verbose) {}

  void transfer(const char* direction, std::string_view bytes) const {
    if (!verbose_) return;
    std::cerr << "kv36-virtual-device: " << direction << ' ' << bytes.size() << " bytes:";
    static const char kHex[] = "0123456789abcdef";
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      std::cerr << ' ' << kHex[byte >> 4] << kHex[byte & 0xF];
    }
    std::cerr << '\n';
  }

  void note(const std::string& text) const {
    if (verbose_) std::cerr << "kv36-virtual-device: " << text << '\n';
  }

 private:
  bool verbose_;
};

int pollTimeoutMs(Clock::time_point now, Clock::time_point wakeAt) {
  if (wakeAt <= now) return 0;
  // Rounded up, so that the loop never wakes before there is work to do.
  auto wait = std::chrono::ceil<milliseconds>(wakeAt - now);
  return static_cast<int>(std::min<milliseconds::rep>(wait.count(), 60'000));
}

}  // namespace

void runDevice(PseudoTerminal& terminal, SignalPipe& signals, bool verbose) {
  const Log log(verbose);
  CommandInterpreter interpreter;
  OutputQueue output;
  Pacer pacer(kLineBytesPerSecond, kLineBurstBytes, Clock::now());

  std::string received;       // read from the line, not yet interpreted
  std::size_t interpreted = 0;  // how much of `received` has been
  bool writeBlocked = false;
  Clock::time_point lineDownUntil{};

  output.append(CommandInterpreter::greeting());

  for (;;) {
    while (interpreted < received.size() && output.size() < kQueueLimit)
      output.append(interpreter.receive(static_cast<unsigned char>(received[interpreted++])));
    if (interpreted == received.size()) {
      received.clear();
      interpreted = 0;
    }
    while (interpreter.streaming() && output.size() < kStreamLead)
      output.append(interpreter.nextStreamPiece());

    auto now = Clock::now();
    bool lineDown = now < lineDownUntil;
    if (!output.empty() && !writeBlocked && !lineDown) {
      std::size_t count = std::min(output.size(), pacer.allowance(now));
      if (count > 0) {
        auto result = terminal.write(output.pending().substr(0, count));
        switch (result.status) {
          case PseudoTerminal::Status::kDone:
            log.transfer("sent", output.pending().substr(0, result.bytes));
            pacer.spend(result.bytes);
            output.drop(result.bytes);
            break;
          case PseudoTerminal::Status::kWouldBlock:
            writeBlocked = true;
            break;
          case PseudoTerminal::Status::kHungUp:
            log.note("the line is down; waiting");
            lineDownUntil = now + kHangUpPause;
            lineDown = true;
            break;
        }
      }
    }

    bool wantInput = received.empty() && output.size() < kQueueLimit;
    pollfd fds[2] = {{signals.fd(), POLLIN, 0}, {terminal.masterFd(), 0, 0}};
    if (lineDown) {
      // poll() would report the hang-up at once, again and again.
      fds[1].fd = -1;
    } else {
      if (wantInput) fds[1].events |= POLLIN;
      if (writeBlocked) fds[1].events |= POLLOUT;
    }

    int timeoutMs = -1;
    if (lineDown) {
      timeoutMs = pollTimeoutMs(now, lineDownUntil);
    } else if (writeBlocked) {
      timeoutMs = static_cast<int>(kBlockedWriteRetry.count());
    } else if (!output.empty()) {
      timeoutMs = pollTimeoutMs(now, pacer.whenAllowed(1));
    }

    if (poll(fds, 2, timeoutMs) < 0) {
      // A signal's byte is in the pipe; the next poll() sees it.
      if (errno == EINTR) continue;
      throw systemError("cannot wait for the pseudo-terminal");
    }
    if ((fds[0].revents & POLLIN) && signals.stopRequested()) break;
    if (lineDown) continue;

    short events = fds[1].revents;
    if (events & (POLLOUT | POLLHUP | POLLERR)) writeBlocked = false;
    if (events & POLLIN) {
      char buffer[kReadChunk];
      auto result = terminal.read(buffer, sizeof buffer);
      if (result.status == PseudoTerminal::Status::kDone) {
        received.assign(buffer, result.bytes);
        log.transfer("received", received);
      } else if (result.status == PseudoTerminal::Status::kHungUp) {
        log.note("the line is down; waiting");
        lineDownUntil = Clock::now() + kHangUpPause;
      }
    } else if (events & (POLLHUP | POLLERR)) {
      log.note("the line is down; waiting");
      lineDownUntil = Clock::now() + kHangUpPause;
    }
  }
  log.note("stopping");
}

}  // namespace vdev
