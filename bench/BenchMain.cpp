// The main of the benchmarks: Qt's offscreen platform unless another is
// asked for, one application object as the program has, then Google
// Benchmark's runner. Flags that Google Benchmark does not take are left
// for Qt.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "toolkit/TApplication.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  benchmark::Initialize(&argc, argv);
  toolkit::TApplication app(argc, argv);
  app.SetTitle("KV36");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
