// Hover: WM_MOUSEMOVE messages sent to the dialog's real window along every row of buttons, as a
// fast pointer sweep (4 pixels a message), against a plain window whose procedure tests the same
// rectangles one by one and invalidates one of them. Nothing is painted in between.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "bench/support/BenchDialog.h"
#include "bench/support/BenchSystem.h"
#include "bench/support/BenchTable.h"
#include "bench/support/FloorWindow.h"
#include "bench/support/MessagePump.h"
#include "bench/support/Stopwatch.h"
#include "controls/base/CControlBase.h"
#include "windows/CDlgBase.h"

namespace {

const char* const kName = "Hover";
const int kStep = 4;
const int kSizes[] = {100, 1000, 10000};
const int kMessages = 20000;

std::vector<RECT> RectsOf(const BenchDialog& dialog) {
  std::vector<RECT> rects;
  for (CControlBase* control : dialog.Leaves()) rects.push_back(control->GetRect());
  return rects;
}

// Left to right along the middle of every row of buttons.
std::vector<POINT> SweepPoints(const std::vector<RECT>& rects, int width) {
  std::set<LONG> rows;
  for (const RECT& rect : rects) rows.insert((rect.top + rect.bottom) / 2);
  std::vector<POINT> points;
  for (LONG y : rows) {
    for (LONG x = 0; x < width; x += kStep) points.push_back({x, y});
  }
  return points;
}

// The pointer is kept off the windows: moves of the real pointer would reach them as well.
void ParkPointer() {
  SetCursorPos(0, 0);
}

struct Sweep {
  std::unique_ptr<BenchDialog> dialog;
  std::vector<RECT> rects;
  std::vector<POINT> points;
};

bool OpenSweep(benchmark::State& state, const BenchSystem& system, Sweep& sweep) {
  if (!system.IsReady()) {
    state.SkipWithError("bench.ui is missing beside the program");
    return false;
  }
  ParkPointer();
  sweep.dialog = std::make_unique<BenchDialog>(system.DialogName(static_cast<int>(state.range(0))));
  if (!sweep.dialog->IsOpen()) {
    state.SkipWithError("the dialog could not be made");
    return false;
  }
  MessagePump::Drain();
  RECT client;
  GetClientRect(sweep.dialog->GetHwnd(), &client);
  sweep.rects = RectsOf(*sweep.dialog);
  sweep.points = SweepPoints(sweep.rects, client.right);
  if (sweep.points.empty()) {
    state.SkipWithError("the dialog has no buttons");
    return false;
  }
  return true;
}

// The floor's procedure: the last rectangle in order that holds the point wins, as in the
// control lists, and one rectangle is invalidated (the hit one, else the last one hit).
FloorWindow::MouseMove HitTestAndInvalidate(const std::vector<RECT>& rects, RECT& last) {
  return [&rects, &last](HWND hWnd, POINT point) {
    for (size_t i = rects.size(); i-- > 0;) {
      const RECT& rect = rects[i];
      if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
          point.y < rect.bottom) {
        last = rect;
        break;
      }
    }
    InvalidateRect(hWnd, &last, TRUE);
  };
}

// One move sent and timed. The window is validated afterwards, untimed, as its paint would:
// an update region left to grow over thousands of moves makes every later invalidation slower.
double SendMove(HWND hWnd, POINT point) {
  Stopwatch watch;
  SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
  const double seconds = watch.Seconds();
  ValidateRect(hWnd, nullptr);
  return seconds;
}

void Hover(benchmark::State& state) {
  BenchSystem system;
  Sweep sweep;
  if (!OpenSweep(state, system, sweep)) return;
  BenchTable::AddNote(kName, system.DialogForm());
  const HWND hWnd = sweep.dialog->GetHwnd();
  // A dialog that took no hot control here would time messages it ignores.
  const RECT& first = sweep.rects.front();
  SendMessageW(hWnd, WM_MOUSEMOVE, 0,
               MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2));
  if (!sweep.dialog->Get()->GetHotControl()) {
    return state.SkipWithError("the dialog does not follow the mouse");
  }
  for (size_t next = 0; state.KeepRunning(); ++next) {
    state.SetIterationTime(SendMove(hWnd, sweep.points[next % sweep.points.size()]));
  }
  const auto messages = static_cast<size_t>(state.iterations());

  RECT place;
  GetWindowRect(hWnd, &place);
  sweep.dialog.reset();
  MessagePump::Drain();
  RECT last = sweep.rects.front();
  FloorWindow floor(place, HitTestAndInvalidate(sweep.rects, last));
  if (!floor.GetHwnd()) return state.SkipWithError("the floor window could not be made");
  double seconds = 0;
  for (size_t i = 0; i < messages; ++i) {
    seconds += SendMove(floor.GetHwnd(), sweep.points[i % sweep.points.size()]);
  }
  state.counters["floor"] = BenchTable::Side(seconds);
}

const bool kRegistered = [] {
  for (int size : kSizes) {
    benchmark::RegisterBenchmark(kName, &Hover)
        ->Arg(size)
        ->Iterations(kMessages)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  BenchTable::AddTimeTarget(kName, "10000", 10e-6);
  BenchTable::AddNote(kName,
                      "time per WM_MOUSEMOVE sent (SendMessage) along the rows of buttons, 4 px a "
                      "message, the window validated (untimed) after each; floor: a plain window "
                      "whose procedure tests the same rectangles last to first and invalidates "
                      "one");
  return true;
}();

}  // namespace
