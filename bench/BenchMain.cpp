// The benchmark program: every benchmark registered by the files beside this one, printed as one
// table (benchmark, size, framework time, floor time, ratio). COM is started as the browser
// starts it; Google Benchmark's own flags pass through (--benchmark_filter and the others).
// With TAV_BENCH_PROFILE naming a file, the whole run is sampled into it (SamplingProfiler).
#include <windows.h>
#include <objbase.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/BenchTable.h"
#include "bench/support/SamplingProfiler.h"

namespace {
std::unique_ptr<SamplingProfiler> ProfilerFromEnvironment() {
  wchar_t file[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"TAV_BENCH_PROFILE", file, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return std::make_unique<SamplingProfiler>(std::wstring(file, length));
}
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  OleInitialize(nullptr);
  BenchTable table;
  size_t run = 0;
  {
    const std::unique_ptr<SamplingProfiler> profiler = ProfilerFromEnvironment();
    run = benchmark::RunSpecifiedBenchmarks(&table);
  }
  benchmark::Shutdown();
  OleUninitialize();
  return run > 0 ? 0 : 1;
}
