// The soak: the main window as the program runs it (its own poll timer, the
// message loop), over the real serial layer, on a pseudo-terminal whose far
// end is a simulated device. The device first sends without a pause, as
// fast as the window takes its bytes in (the view fills and clears itself
// again and again), then at a 9600 baud line's rate, 960 bytes a second.
//
// It samples the process's resident size every second, times every poll,
// and checks that each byte the window took in is the one the device sent
// at its place and shows in the view in order (support/ShownCheck.h). It
// prints a summary; with --samples FILE the samples go there as CSV.
//
// usage: kv36_soak [--flood SECONDS] [--steady SECONDS] [--samples FILE]
// (600 and 600 by default). Run it with the consoles masked, as bench/soak
// does.
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DeviceText.h"
#include "support/Rss.h"
#include "support/ShownCheck.h"
#include "support/WindowOnPty.h"
#include "toolkit/TApplication.h"

namespace kv36::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double kLineRate = 960;  // bytes a second, 9600 baud 8N1
constexpr std::size_t kSteadyChunk = 8;
constexpr std::uint64_t kBuffer = 256;  // the window's read buffer
constexpr std::chrono::seconds kDrainLimit{10};

enum class Phase { Flood, Steady, Stop };

// The device: writes the stream to the pty's master on a thread of its own.
class Device {
 public:
  explicit Device(int master) : master_(master) {}
  ~Device() { Stop(); }

  void Start() { thread_ = std::thread([this] { Run(); }); }
  void SetPhase(Phase phase) { phase_ = phase; }
  void Stop() {
    phase_ = Phase::Stop;
    if (thread_.joinable()) thread_.join();
  }

  std::uint64_t Sent() const { return sent_.load(); }
  // Times the line could not take a steady chunk when it was due.
  std::uint64_t LateChunks() const { return late_.load(); }
  std::string Fault() const { return faulted_ ? fault_ : std::string(); }

 private:
  void Run() {
    std::vector<char> chunk;
    auto steadyStart = Clock::time_point{};
    std::uint64_t steadySent = 0;
    while (phase_ != Phase::Stop) {
      const Phase phase = phase_;
      std::size_t size = 4096;
      if (phase == Phase::Steady) {
        // Each chunk is due at its own time, so that the rate never drifts.
        if (steadyStart == Clock::time_point{}) steadyStart = Clock::now();
        const auto due = steadyStart + std::chrono::duration_cast<Clock::duration>(
                                           Seconds(static_cast<double>(steadySent) / kLineRate));
        std::this_thread::sleep_until(due);
        size = kSteadyChunk;
      }
      const std::uint64_t from = sent_.load();
      chunk.resize(size);
      for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<char>(NoiseByte(from + i));
      bool late = false;
      std::size_t done = 0;
      while (done < size && phase_ != Phase::Stop) {
        const ssize_t wrote = ::write(master_, chunk.data() + done, size - done);
        if (wrote > 0) {
          done += static_cast<std::size_t>(wrote);
          sent_ += static_cast<std::uint64_t>(wrote);
          continue;
        }
        if (wrote < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
          fault_ = std::string("write to the master failed: ") + std::strerror(errno);
          faulted_ = true;
          return;
        }
        late = true;
        pollfd writable{.fd = master_, .events = POLLOUT, .revents = 0};
        ::poll(&writable, 1, 10);
      }
      if (phase == Phase::Steady) {
        steadySent += done;
        if (late) ++late_;
      }
    }
  }

  int master_;
  std::thread thread_;
  std::atomic<Phase> phase_{Phase::Flood};
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<std::uint64_t> late_{0};
  std::atomic<bool> faulted_{false};
  std::string fault_;
};

// The polls of one phase: how many, how far apart, how long.
struct PollTimes {
  std::uint64_t polls = 0;
  // Polls that took nothing, less than a buffer, a buffer or more.
  std::uint64_t empty = 0;
  std::uint64_t partial = 0;
  std::uint64_t full = 0;
  double longestGap = 0;
  double longestPoll = 0;
  std::uint64_t takenAtStart = 0;
  std::uint64_t takenAtEnd = 0;
};

struct Sample {
  double seconds;
  double rssMiB;
  std::uint64_t clears;
  std::uint64_t taken;
  int lines;
};

double Mib(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

int Soak(int argc, char** argv) {
  double floodSeconds = 600;
  double steadySeconds = 600;
  std::string samplesPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--flood" && i + 1 < argc) {
      floodSeconds = std::atof(argv[++i]);
    } else if (arg == "--steady" && i + 1 < argc) {
      steadySeconds = std::atof(argv[++i]);
    } else if (arg == "--samples" && i + 1 < argc) {
      samplesPath = argv[++i];
    } else {
      std::fprintf(stderr, "usage: kv36_soak [--flood SECONDS] [--steady SECONDS] [--samples FILE]\n");
      return 2;
    }
  }

  WindowOnPty window;
  TKV36f1& form = window.Form();
  IntakeCheck intake(NoiseByte);
  ViewCheck betweenReads(form, window.Inspect(), intake);
  ViewCheck afterPolls(form, window.Inspect(), intake);
  window.Comm().beforeRead = [&] { betweenReads.Check(); };
  window.Comm().afterRead = [&](const char* bytes, std::size_t count) { intake.Read(bytes, count); };

  QEventLoop loop;
  Phase phase = Phase::Flood;
  PollTimes times[2];
  auto lastPoll = Clock::time_point{};
  const toolkit::TNotifyEvent poll = form.Timer1->OnTimer;
  form.Timer1->OnTimer = [&](toolkit::TObject* sender) {
    const std::uint64_t takenBefore = intake.Taken();
    const auto start = Clock::now();
    poll(sender);
    const auto end = Clock::now();
    afterPolls.Check();
    if (phase == Phase::Stop) return;
    PollTimes& now = times[phase == Phase::Flood ? 0 : 1];
    ++now.polls;
    const std::uint64_t took = intake.Taken() - takenBefore;
    ++(took == 0 ? now.empty : took < kBuffer ? now.partial : now.full);
    if (lastPoll != Clock::time_point{}) now.longestGap = std::max(now.longestGap, Seconds(start - lastPoll).count());
    now.longestPoll = std::max(now.longestPoll, Seconds(end - start).count());
    lastPoll = start;
  };

  Device device(window.Line().Master());
  std::vector<Sample> samples;
  const auto began = Clock::now();
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    samples.push_back({Seconds(Clock::now() - began).count(), Mib(ResidentBytes()), afterPolls.Clears(),
                       intake.Taken(), form.meRecd->Lines().Count()});
  });
  sampler.start(1000);

  times[0].takenAtStart = 0;
  QTimer::singleShot(std::chrono::milliseconds(static_cast<int>(floodSeconds * 1000)), [&] {
    device.SetPhase(Phase::Steady);
    phase = Phase::Steady;
    times[0].takenAtEnd = times[1].takenAtStart = intake.Taken();
  });
  bool drained = false;
  std::string windowFault;
  QTimer::singleShot(std::chrono::milliseconds(static_cast<int>((floodSeconds + steadySeconds) * 1000)), [&] {
    phase = Phase::Stop;
    times[1].takenAtEnd = intake.Taken();
    device.Stop();
    // The window takes in what the line still holds, then the run ends.
    const auto deadline = Clock::now() + kDrainLimit;
    auto* waiter = new QTimer(qApp);
    QObject::connect(waiter, &QTimer::timeout, [&, waiter, deadline] {
      if (intake.Taken() == device.Sent() || Clock::now() > deadline) {
        drained = intake.Taken() == device.Sent();
        windowFault = window.Fault();
        waiter->stop();
        // One more poll, so that the last byte has been laid out and checked.
        QTimer::singleShot(form.Timer1->Interval() + 50, [&loop] { loop.quit(); });
      }
    });
    waiter->start(50);
  });

  form.Timer1->SetEnabled(true);
  device.Start();
  loop.exec();
  form.Timer1->SetEnabled(false);
  afterPolls.Check();
  betweenReads.Check();

  if (!samplesPath.empty()) {
    std::ofstream out(samplesPath);
    out << "seconds,rss_mib,clears,bytes_taken_in,lines\n";
    for (const Sample& s : samples) {
      out << s.seconds << ',' << s.rssMiB << ',' << s.clears << ',' << s.taken << ',' << s.lines << '\n';
    }
  }

  // The resident size from the first clear on.
  double atFirstClear = 0, low = 1e9, high = 0, last = 0, floodEnd = 0;
  bool seenClear = false;
  for (const Sample& s : samples) {
    if (s.clears > 0 && !seenClear) {
      seenClear = true;
      atFirstClear = s.rssMiB;
    }
    if (seenClear) {
      low = std::min(low, s.rssMiB);
      high = std::max(high, s.rssMiB);
    }
    if (s.seconds <= floodSeconds) floodEnd = s.rssMiB;
    last = s.rssMiB;
  }
  const double firstClearAt = [&] {
    for (const Sample& s : samples) {
      if (s.clears > 0) return s.seconds;
    }
    return -1.0;
  }();

  std::printf("soak: %.0f s without a pause, then %.0f s at %.0f bytes a second\n", floodSeconds, steadySeconds,
              kLineRate);
  const char* names[] = {"without a pause", "at the line's rate"};
  const double lengths[] = {floodSeconds, steadySeconds};
  for (int i = 0; i < 2; ++i) {
    const PollTimes& t = times[i];
    const std::uint64_t bytes = t.takenAtEnd - t.takenAtStart;
    std::printf("%s: %llu bytes taken in (%.0f bytes a second), %llu polls (%llu took nothing, %llu less than "
                "%llu bytes, %llu more), longest gap between polls %.1f ms, longest poll %.2f ms\n",
                names[i], static_cast<unsigned long long>(bytes), static_cast<double>(bytes) / lengths[i],
                static_cast<unsigned long long>(t.polls), static_cast<unsigned long long>(t.empty),
                static_cast<unsigned long long>(t.partial), static_cast<unsigned long long>(kBuffer),
                static_cast<unsigned long long>(t.full), t.longestGap * 1e3, t.longestPoll * 1e3);
  }
  std::printf("steady chunks the line could not take when due: %llu\n",
              static_cast<unsigned long long>(device.LateChunks()));
  std::printf("bytes sent %llu, taken in %llu, all taken in at the end: %s\n",
              static_cast<unsigned long long>(device.Sent()), static_cast<unsigned long long>(intake.Taken()),
              drained ? "yes" : "no");
  std::printf("view clears: %llu, the first after %.0f s\n", static_cast<unsigned long long>(afterPolls.Clears()),
              firstClearAt);
  if (seenClear) {
    std::printf("resident size: %.2f MiB at the first clear; from then on %.2f to %.2f MiB; %.2f MiB at the end "
                "of the flood, %.2f MiB at the end\n",
                atFirstClear, low, high, floodEnd, last);
    // The view fills and clears over and over; its peaks show whether
    // anything builds up.
    std::printf("highest resident size in each minute from the first clear on (MiB):");
    double peak = 0;
    int minute = -1;
    for (const Sample& s : samples) {
      if (s.seconds < firstClearAt) continue;
      const int m = static_cast<int>((s.seconds - firstClearAt) / 60);
      if (m != minute && minute >= 0) std::printf(" %.2f", peak);
      if (m != minute) peak = 0;
      minute = m;
      peak = std::max(peak, s.rssMiB);
    }
    if (minute >= 0) std::printf(" %.2f", peak);
    std::printf("\n");
  } else {
    std::printf("resident size: the view never cleared; %.2f MiB at the end of the flood, %.2f MiB at the end\n",
                floodEnd, last);
  }
  struct Named {
    const char* name;
    const ViewCheck& check;
  };
  for (const Named& n : {Named{"between reads", betweenReads}, Named{"after each poll", afterPolls}}) {
    std::printf("view checked %s: %llu checks, %llu bytes confirmed in order, %llu taken in and gone with a "
                "clear before a check saw them%s%s\n",
                n.name, static_cast<unsigned long long>(n.check.Checks()),
                static_cast<unsigned long long>(n.check.Confirmed()),
                static_cast<unsigned long long>(n.check.Unseen()), n.check.Fault().empty() ? "" : "; FAULT: ",
                n.check.Fault().c_str());
  }
  const std::string faults[] = {intake.Fault(), device.Fault(), windowFault, window.Fault()};
  bool failed = !drained || !betweenReads.Fault().empty() || !afterPolls.Fault().empty();
  for (const std::string& fault : faults) {
    if (fault.empty()) continue;
    std::printf("FAULT: %s\n", fault.c_str());
    failed = true;
  }
  std::printf("soak: %s\n", failed ? "FAILED" : "every check passed");
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace kv36::bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  toolkit::TApplication app(argc, argv);
  app.SetTitle("KV36");
  return kv36::bench::Soak(argc, argv);
}
