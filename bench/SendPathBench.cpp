// The send path: one keystroke's byte as the window sends it, against a
// bare write() of one byte on a port that is already open, and against the
// time the byte takes on the wire.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/FarEnd.h"
#include "support/References.h"
#include "support/WindowOnPty.h"

namespace kv36::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;

constexpr std::chrono::seconds kDrainLimit{2};

// The slave opened once and set raw 9600 8N1, as a program that keeps its
// port open would have it.
int OpenRawPort(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  termios line{};
  ::tcgetattr(fd, &line);
  ::cfmakeraw(&line);
  ::cfsetspeed(&line, B9600);
  line.c_cflag |= CLOCAL | CREAD;
  if (::tcsetattr(fd, TCSANOW, &line) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot set up " + path);
  }
  return fd;
}

void ReportAgainstTheWire(benchmark::State& state, double secondsPerByte) {
  state.counters["x_byte_on_wire"] = secondsPerByte / kByteOnWireSeconds;
}

void BM_BareWrite(benchmark::State& state) {
  FarEnd line;
  line.StartDraining();
  const int fd = OpenRawPort(line.SlavePath());
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const ssize_t wrote = ::write(fd, "a", 1);
    const double seconds = duration<double>(Clock::now() - start).count();
    if (wrote != 1) {
      state.SkipWithError("write() of one byte to the open port failed");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  ::close(fd);
  if (state.error_occurred()) return;
  if (!line.WaitDrained(state.iterations(), kDrainLimit)) {
    state.SkipWithError("bytes written never reached the far end");
    return;
  }
  const double mean = total / static_cast<double>(state.iterations());
  Remember("BareWrite", total, state.iterations());
  ReportAgainstTheWire(state, mean);
  state.SetLabel("write() of 1 byte on an open raw 9600 port");
}
BENCHMARK(BM_BareWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SendPath(benchmark::State& state) {
  WindowOnPty window;
  window.Line().StartDraining();
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    window.Inspect().SendString("a");
    const double seconds = duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    // What the message loop does between two keystrokes.
    window.Settle();
  }
  if (const std::string fault = window.Fault(); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  if (!window.Line().WaitDrained(state.iterations(), kDrainLimit)) {
    state.SkipWithError("bytes sent never reached the far end");
    return;
  }
  const double mean = total / static_cast<double>(state.iterations());
  ReportAgainstTheWire(state, mean);
  if (auto bare = Recall("BareWrite")) state.counters["x_bare_write"] = mean / *bare;
  state.SetLabel("SendString of 1 byte: one write on the port held open both ways");
}
BENCHMARK(BM_SendPath)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv36::bench
