// A burst: 65 000 lines of 34 bytes (2.2 MB) written to the port at once,
// as a device that dumps what it has stored, with the window running as the
// program runs it (its poll timer, the message loop).
//
// The time is from the first byte written until the view first paints
// after it took in the last byte; every byte is checked against what was
// sent and in the view, in order (support/ShownCheck.h). Meanwhile keys
// are typed into the send view, 1 to 5 ms apart (the burst lasts well
// under a tenth of a second), each timed from the key event, posted to the
// send view as the platform would, until its byte can be read at the far
// end. The key figures of the last repetition are those of all the keys of
// every repetition so far ("all_keys_..."), as a few keys a burst scatter.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "support/DeviceText.h"
#include "support/PaintCounter.h"
#include "support/ShownCheck.h"
#include "support/WindowOnPty.h"
#include "toolkit/qt/ControlImpl.h"

namespace kv36::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::uint64_t kLines = 65000;
constexpr std::uint64_t kBytes = kLines * kNumberedLineBytes;
constexpr std::chrono::seconds kLimit{120};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::max(1.0, std::ceil(fraction * static_cast<double>(values.size()))));
  return values[rank - 1];
}

// The far end during the burst: one thread writes the burst, one types and
// one reads what the window sends, each key's byte timed.
class BurstDevice {
 public:
  BurstDevice(int master, QWidget* sendView) : master_(master), sendView_(sendView) {}
  ~BurstDevice() {
    stop_ = true;
    for (std::thread* t : {&writer_, &typist_, &reader_}) {
      if (t->joinable()) t->join();
    }
  }

  void Start() {
    started_ = Clock::now();
    writer_ = std::thread([this] { Write(); });
    reader_ = std::thread([this] { Read(); });
    // A key event made anywhere needs the application's keyboard, which Qt
    // makes at the first one as a child of the application: made here, in
    // the window's thread, not in the typist's.
    QInputDevice::primaryKeyboard();
    typist_ = std::thread([this] { Type(); });
  }
  void StopTyping() { typing_ = false; }

  Clock::time_point Started() const { return started_; }
  std::uint64_t Written() const { return written_.load(); }
  // Each key's time from its event to its byte on the wire, in seconds.
  std::vector<double> KeyTimes() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> times;
    for (std::size_t i = 0; i < arrived_.size() && i < typed_.size(); ++i) {
      times.push_back(Seconds(arrived_[i] - typed_[i]).count());
    }
    return times;
  }
  std::size_t KeysTyped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return typed_.size();
  }
  std::size_t StrayBytes() const { return stray_.load(); }

 private:
  void Write() {
    std::vector<char> text(kBytes);
    for (std::uint64_t i = 0; i < kBytes; ++i) text[i] = static_cast<char>(NumberedLineByte(i));
    std::uint64_t done = 0;
    while (done < kBytes && !stop_) {
      const ssize_t wrote = ::write(master_, text.data() + done, kBytes - done);
      if (wrote > 0) {
        done += static_cast<std::uint64_t>(wrote);
        written_ = done;
        continue;
      }
      // EIO: the window has its port closed for a moment, during a send.
      if (wrote < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) return;
      pollfd writable{.fd = master_, .events = POLLOUT, .revents = 0};
      ::poll(&writable, 1, 1);
    }
  }

  void Type() {
    std::mt19937 chance(36);
    std::uniform_int_distribution<int> pause(1000, 5000);
    while (typing_ && !stop_) {
      std::this_thread::sleep_for(std::chrono::microseconds(pause(chance)));
      if (!typing_ || stop_) break;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        typed_.push_back(Clock::now());
      }
      QCoreApplication::postEvent(sendView_, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
      QCoreApplication::postEvent(sendView_, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
    }
  }

  void Read() {
    char buffer[256];
    while (!stop_) {
      pollfd readable{.fd = master_, .events = POLLIN, .revents = 0};
      ::poll(&readable, 1, 1);
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      const auto now = Clock::now();
      if (got <= 0) {
        // With the window's port closed for a moment the master reports a
        // hang-up at once; don't spin on it.
        if ((readable.revents & POLLHUP) != 0) ::usleep(20);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == 'a') {
          arrived_.push_back(now);
        } else {
          ++stray_;
        }
      }
    }
  }

  int master_;
  QWidget* sendView_;
  Clock::time_point started_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> typing_{true};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::size_t> stray_{0};
  std::mutex mutex_;
  std::vector<Clock::time_point> typed_;
  std::vector<Clock::time_point> arrived_;
  std::thread writer_;
  std::thread typist_;
  std::thread reader_;
};

void BM_Burst(benchmark::State& state) {
  static std::vector<double> allKeys;
  for (auto _ : state) {
    WindowOnPty window;
    TKV36f1& form = window.Form();
    IntakeCheck intake(NumberedLineByte);
    ViewCheck betweenReads(form, window.Inspect(), intake);
    ViewCheck afterPolls(form, window.Inspect(), intake);
    window.Comm().beforeRead = [&] { betweenReads.Check(); };
    Clock::time_point lastTaken{};
    Clock::time_point shown{};
    window.Comm().afterRead = [&](const char* bytes, std::size_t count) {
      intake.Read(bytes, count);
      if (intake.Taken() >= kBytes && lastTaken == Clock::time_point{}) lastTaken = Clock::now();
    };

    // The checks of the port, from the timer's ticks and from the port's
    // own wake-ups.
    int polls = 0;
    int wakes = 0;
    const toolkit::TNotifyEvent poll = form.Timer1->OnTimer;
    form.Timer1->OnTimer = [&](toolkit::TObject* sender) {
      poll(sender);
      ++polls;
      afterPolls.Check();
    };
    toolkit::TNotifyEvent& onData = window.Inspect().OnPortData();
    const toolkit::TNotifyEvent wake = onData;
    onData = [&](toolkit::TObject* sender) {
      wake(sender);
      ++wakes;
      afterPolls.Check();
    };
    QEventLoop loop;
    PaintCounter paints(ReceivedViewport(window));
    paints.onPaint = [&] {
      if (lastTaken != Clock::time_point{} && shown == Clock::time_point{}) {
        shown = Clock::now();
        QTimer::singleShot(0, [&loop] { loop.quit(); });
      }
    };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&loop] { loop.quit(); });

    BurstDevice device(window.Line().Master(), form.meSend->Impl().widget.data());
    form.Timer1->SetEnabled(true);
    limit.start(kLimit);
    device.Start();
    loop.exec();
    device.StopTyping();
    form.Timer1->SetEnabled(false);

    if (shown == Clock::time_point{}) {
      const std::string why = "the view did not show the burst's last byte within " +
                              std::to_string(kLimit.count()) + " s: " + std::to_string(intake.Taken()) + " of " +
                              std::to_string(kBytes) + " bytes taken in";
      state.SkipWithError(why.c_str());
      return;
    }
    const double seconds = Seconds(shown - device.Started()).count();
    state.SetIterationTime(seconds);
    // The keys typed just before the end may still be on their way.
    for (int i = 0; i < 50 && device.KeyTimes().size() < device.KeysTyped(); ++i) {
      QApplication::processEvents();
      ::usleep(1000);
    }
    const std::vector<double> keys = device.KeyTimes();
    afterPolls.Check();
    std::string fault = intake.Fault();
    for (const std::string& f : {betweenReads.Fault(), afterPolls.Fault(), window.Fault()}) {
      if (fault.empty()) fault = f;
    }
    if (fault.empty() && keys.size() != device.KeysTyped()) fault = "a key typed during the burst never reached the wire";
    if (fault.empty() && device.StrayBytes() > 0) fault = "the window sent bytes that were not typed";
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
    state.counters["taken_in_s"] = Seconds(lastTaken - device.Started()).count();
    state.counters["MB_per_s"] = static_cast<double>(kBytes) / seconds / 1e6;
    state.counters["polls"] = polls;
    state.counters["wakes"] = wakes;
    state.counters["clears"] = static_cast<double>(afterPolls.Clears());
    state.counters["unseen_between_reads"] = static_cast<double>(betweenReads.Unseen());
    state.counters["unseen_after_polls"] = static_cast<double>(afterPolls.Unseen());
    state.counters["keys"] = static_cast<double>(keys.size());
    state.counters["key_median_ms"] = Percentile(keys, 0.5) * 1e3;
    state.counters["key_p95_ms"] = Percentile(keys, 0.95) * 1e3;
    state.counters["key_max_ms"] = Percentile(keys, 1.0) * 1e3;
    allKeys.insert(allKeys.end(), keys.begin(), keys.end());
    state.counters["all_keys"] = static_cast<double>(allKeys.size());
    state.counters["all_keys_median_ms"] = Percentile(allKeys, 0.5) * 1e3;
    state.counters["all_keys_p95_ms"] = Percentile(allKeys, 0.95) * 1e3;
  }
  state.SetLabel("65 000 lines of 34 bytes at once: until the last byte is shown");
}
BENCHMARK(BM_Burst)->Iterations(1)->Repetitions(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv36::bench
