// One poll of the port (CheckForData) at a small and at a full received
// view, with nothing waiting and with a whole poll's worth (256 bytes)
// waiting. The view at 64 000 lines is set against the view at 2.
//
// The time is that of CheckForData alone. What the message loop does after
// it (the view's repaint) is reported beside it as repaint_us, and the
// paint events it brought, a poll's share: paints_view on the received
// view's viewport, paints_window on any widget of the program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "support/PaintCounter.h"
#include "support/References.h"
#include "support/WindowOnPty.h"

namespace kv36::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;

constexpr std::int64_t kSmallView = 2;
constexpr std::int64_t kFullView = 64000;
constexpr std::int64_t kPollBytes = 256;
// Each poll that takes 256 bytes adds 8 lines to the view. A poll with data
// runs this many times at one view, which then holds at most 8 * 120 = 960
// lines more than it started with (64 000 + 960 stays below the limit of
// 65 000, past which the window clears its view).
constexpr int kPollsWithData = 120;
// The small view is built again once it has grown by this many lines.
constexpr int kSmallViewGrowth = 64;
// How long the far end's bytes are given to cross the pseudo-terminal
// before the poll; the poll then checks that it found them all.
constexpr useconds_t kCrossing = 1000;

std::string Key(std::int64_t lines, std::int64_t waiting) {
  return "Poll/" + std::to_string(lines) + "/" + std::to_string(waiting);
}

std::unique_ptr<WindowOnPty> WindowOf(std::uint16_t lines) {
  auto window = std::make_unique<WindowOnPty>();
  window->FillTo(lines);
  return window;
}

// state.range(0): the view's lines; state.range(1): the bytes waiting.
void BM_Poll(benchmark::State& state) {
  const auto lines = static_cast<std::uint16_t>(state.range(0));
  const auto waiting = static_cast<std::uint64_t>(state.range(1));
  const std::string data(waiting, 'x');
  std::unique_ptr<WindowOnPty> window = WindowOf(lines);
  int fewest = lines;
  int most = lines;
  int shortPolls = 0;
  double total = 0;
  double repaints = 0;
  auto viewPaints = std::make_unique<PaintCounter>(ReceivedViewport(*window));
  PaintCounter windowPaints(qApp);
  double paintsView = 0;
  double paintsWindow = 0;
  window->Settle();  // what building the view left to paint is no poll's
  for (auto _ : state) {
    if (waiting > 0) {
      if (lines == kSmallView && window->Inspect().LineCount() > lines + kSmallViewGrowth) {
        viewPaints.reset();
        window = WindowOf(lines);
        viewPaints = std::make_unique<PaintCounter>(ReceivedViewport(*window));
      }
      window->Line().Send(data);
      ::usleep(kCrossing);
    }
    const std::uint64_t before = window->BytesShown();
    const int viewPaintsBefore = viewPaints->Count();
    const int windowPaintsBefore = windowPaints.Count();
    const auto start = Clock::now();
    window->Inspect().CheckForData();
    const auto polled = Clock::now();
    window->Settle();
    const auto repainted = Clock::now();
    const double seconds = duration<double>(polled - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    repaints += duration<double>(repainted - polled).count();
    paintsView += viewPaints->Count() - viewPaintsBefore;
    paintsWindow += windowPaints.Count() - windowPaintsBefore;
    if (window->BytesShown() - before != waiting) ++shortPolls;
    fewest = std::min<int>(fewest, window->Inspect().LineCount());
    most = std::max<int>(most, window->Inspect().LineCount());
  }
  if (const std::string fault = window->Fault(); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  if (shortPolls > 0) {
    const std::string why = std::to_string(shortPolls) + " polls did not find exactly the bytes sent waiting";
    state.SkipWithError(why.c_str());
    return;
  }
  const double iterations = static_cast<double>(state.iterations());
  Remember(Key(lines, state.range(1)), total, state.iterations());
  if (lines != kSmallView) {
    if (auto small = Recall(Key(kSmallView, state.range(1)))) state.counters["x_2_line_view"] = (total / iterations) / *small;
  }
  state.counters["repaint_us"] = repaints / iterations * 1e6;
  state.counters["paints_view"] = paintsView / iterations;
  state.counters["paints_window"] = paintsWindow / iterations;
  state.SetLabel("view of " + std::to_string(fewest) + (most == fewest ? "" : " to " + std::to_string(most)) + " lines");
}

// The small view first, so that the full one can be set against it.
BENCHMARK(BM_Poll)
    ->ArgNames({"lines", "waiting"})
    ->Args({kSmallView, 0})
    ->Args({kFullView, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Poll)
    ->ArgNames({"lines", "waiting"})
    ->Args({kSmallView, kPollBytes})
    ->Args({kFullView, kPollBytes})
    ->Iterations(kPollsWithData)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv36::bench
