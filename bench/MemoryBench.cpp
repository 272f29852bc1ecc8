// The memory of the program with a full received view: the resident size
// once 65 000 lines have come in through polls, and its growth over 10 000
// further polls at that size (with nothing waiting, since the next line
// would clear the view). The figures are reported, not judged; the time
// reported is that of filling the view.
#include <benchmark/benchmark.h>

#include <chrono>

#include "support/Rss.h"
#include "support/WindowOnPty.h"

namespace kv36::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kFullView = 65000;
constexpr int kIdlePolls = 10000;
constexpr double kMiB = 1024.0 * 1024.0;

void BM_FullViewMemory(benchmark::State& state) {
  for (auto _ : state) {
    WindowOnPty window;
    const double empty = static_cast<double>(ResidentBytes());
    const auto start = Clock::now();
    window.FillTo(kFullView);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    const double full = static_cast<double>(ResidentBytes());
    for (int i = 0; i < kIdlePolls; ++i) {
      window.Inspect().CheckForData();
      window.Settle();
    }
    const double after = static_cast<double>(ResidentBytes());
    if (const std::string fault = window.Fault(); !fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
    if (window.Inspect().LineCount() != kFullView) {
      state.SkipWithError("the view did not keep its size over the idle polls");
      return;
    }
    state.counters["rss_2_lines_MiB"] = empty / kMiB;
    state.counters["rss_65000_lines_MiB"] = full / kMiB;
    state.counters["view_MiB"] = (full - empty) / kMiB;
    state.counters["growth_10000_polls_KiB"] = (after - full) / 1024.0;
  }
  state.SetLabel("time: filling the view through 256-byte polls");
}
BENCHMARK(BM_FullViewMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv36::bench
