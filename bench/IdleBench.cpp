// Idle: the CPU time the browser (TavrinSurf.exe) uses over 10 s with its main window open and
// nothing moving, as a share of one core, against the bare program that paints one window
// (startup_floor.exe). Read from outside the process, from its threads' times, once it has
// painted and settled; once with the pointer away from the window and once with it resting
// over the window, where the platform's tracking of the pointer comes in.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchTable.h"
#include "bench/support/LaunchedProgram.h"
#include "bench/support/ProcessCpuTime.h"
#include "bench/support/Stopwatch.h"

namespace {

const char* const kName = "Idle";
const double kTimeoutSeconds = 30;
const DWORD kSettleMs = 1500;  // start-up work still finishing after the first paint
const DWORD kIdleMs = 10000;
const double kTargetShare = 0.005;

struct Placement {
  const char* label;
  bool pointerOver;
};
const Placement kPlacements[] = {{"1 window", false}, {"1 window, pointer on it", true}};

// Puts the pointer in the middle of the window, or in a screen corner the window leaves free.
void PlacePointer(HWND hWnd, bool over) {
  RECT rect = {};
  GetWindowRect(hWnd, &rect);
  if (over) {
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return;
  }
  const int right = GetSystemMetrics(SM_CXSCREEN) - 1;
  const int bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
  for (const POINT corner :
       {POINT{0, 0}, POINT{right, 0}, POINT{0, bottom}, POINT{right, bottom}}) {
    if (!PtInRect(&rect, corner)) {
      SetCursorPos(corner.x, corner.y);
      return;
    }
  }
}

// The program's CPU seconds per second over the idle time; negative (and the error set) when
// it could not be measured.
double IdleShare(const wchar_t* program, bool pointerOver, std::string& error) {
  LaunchedProgram process(program);
  if (!process.IsStarted()) {
    error = "the program could not be started";
    return -1;
  }
  HWND painted = process.WaitForPaintedWindow(kTimeoutSeconds);
  if (!painted) {
    error = "no window was painted within 30 s";
    return -1;
  }
  // Placed once the window has taken the pointer's arrival: a move still queued from before
  // would put the pointer back where it was, as the system sees it.
  Sleep(kSettleMs);
  PlacePointer(painted, pointerOver);
  Sleep(kSettleMs);
  double before = 0, after = 0;
  if (!ProcessCpuTime::Read(process.GetId(), before, error)) return -1;
  Stopwatch watch;
  Sleep(kIdleMs);
  if (!ProcessCpuTime::Read(process.GetId(), after, error)) return -1;
  const double share = (after - before) / watch.Seconds();
  if (!process.Close(painted)) {
    error = "the program did not end when its window was closed";
    return -1;
  }
  return share;
}

void Idle(benchmark::State& state, const Placement& placement) {
  state.SetLabel(placement.label);
  double floor = 0;
  std::string error;
  for (auto _ : state) {
    const double framework = IdleShare(L"TavrinSurf.exe", placement.pointerOver, error);
    if (framework < 0) return state.SkipWithError(("TavrinSurf.exe: " + error).c_str());
    state.SetIterationTime(framework);
    const double bare = IdleShare(L"startup_floor.exe", placement.pointerOver, error);
    if (bare < 0) return state.SkipWithError(("startup_floor.exe: " + error).c_str());
    floor += bare;
  }
  state.counters["floor"] = BenchTable::Side(floor);
}

const bool kRegistered = [] {
  for (const Placement& placement : kPlacements) {
    benchmark::RegisterBenchmark(kName,
                                 [&placement](benchmark::State& state) { Idle(state, placement); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    BenchTable::AddTimeTarget(kName, placement.label, kTargetShare);
  }
  BenchTable::ShowAsShareOfCore(kName);
  BenchTable::AddNote(kName,
                      "CPU time over 10 s with the main window open and nothing moving, as a "
                      "share of one core: the sum of the process's thread times, read from "
                      "outside, 3 s after the first paint; framework: TavrinSurf.exe, floor: "
                      "startup_floor.exe; the Wine server's and the X server's time are not "
                      "counted, and Wine counts thread time in steps of 10 ms (0.10 % here)");
  BenchTable::AddNote(kName,
                      "1 window: the pointer in a screen corner away from it; pointer on it: "
                      "the pointer resting over the window's middle");
  return true;
}();

}  // namespace
