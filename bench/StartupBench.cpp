// Start-up: from the start of a process to the first paint of its window, for the browser
// (TavrinSurf.exe) against a bare program that starts GDI+ and paints one window
// (startup_floor.exe). A window counts as painted once it is visible and its update region is
// empty: its first WM_PAINT has been handled.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchTable.h"
#include "bench/support/LaunchedProgram.h"
#include "bench/support/Stopwatch.h"

namespace {

const char* const kName = "Startup";
const int kIterations = 5;
const double kTimeoutSeconds = 30;

// Seconds from the start of the program to its first painted window; 0 (and the error set)
// when it could not be measured.
double StartUntilPainted(const wchar_t* program, std::string& error) {
  Stopwatch watch;
  LaunchedProgram process(program);
  if (!process.IsStarted()) {
    error = "the program could not be started";
    return 0;
  }
  HWND painted = process.WaitForPaintedWindow(kTimeoutSeconds);
  const double seconds = watch.Seconds();
  if (!painted) {
    error = "no window was painted within 30 s";
    return 0;
  }
  if (!process.Close(painted)) {
    error = "the program did not end when its window was closed";
    return 0;
  }
  return seconds;
}

// The two programs alternate, so that both meet the same state of the Wine server.
void Startup(benchmark::State& state) {
  state.SetLabel("first paint");
  double floor = 0;
  std::string error;
  for (auto _ : state) {
    const double framework = StartUntilPainted(L"TavrinSurf.exe", error);
    if (framework <= 0) return state.SkipWithError(("TavrinSurf.exe: " + error).c_str());
    state.SetIterationTime(framework);
    const double bare = StartUntilPainted(L"startup_floor.exe", error);
    if (bare <= 0) return state.SkipWithError(("startup_floor.exe: " + error).c_str());
    floor += bare;
  }
  state.counters["floor"] = BenchTable::Side(floor);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark(kName, &Startup)
      ->Iterations(kIterations)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  BenchTable::AddNote(kName,
                      "from CreateProcess to a visible window with an empty update region; "
                      "framework: TavrinSurf.exe, floor: startup_floor.exe (GDI+ started, one "
                      "window painted)");
  return true;
}();

}  // namespace
