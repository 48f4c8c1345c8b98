// Hover: WM_MOUSEMOVE messages sent to the dialog's real window, against plain windows that do
// the least the same moves need. Three kinds of move: a fast pointer sweep along every row of
// buttons (4 pixels a message), moves within one button, and moves from each button to the
// next. Two floors: a procedure that tests the rectangles one by one and invalidates one of them
// at every move, and one that looks the point up in a grid of the rectangles and invalidates
// only when the rectangle under the point changes (the old and the new one). Nothing is painted
// in between.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/BenchDialog.h"
#include "bench/support/BenchSystem.h"
#include "bench/support/BenchTable.h"
#include "bench/support/FloorWindow.h"
#include "bench/support/MessagePump.h"
#include "bench/support/SamplingProfiler.h"
#include "bench/support/Stopwatch.h"
#include "controls/base/CControlBase.h"
#include "controls/base/HitGrid.h"
#include "windows/CDlgBase.h"

namespace {

const char* const kName = "Hover";
const char* const kWithinName = "HoverWithin";
const char* const kAcrossName = "HoverAcross";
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

// Inside one button in the middle of the list, a pixel apart, to and fro: the hot button never
// changes.
std::vector<POINT> WithinPoints(const std::vector<RECT>& rects) {
  const RECT& rect = rects[rects.size() / 2];
  std::vector<POINT> points;
  const LONG y = (rect.top + rect.bottom) / 2;
  for (LONG x = rect.left + 1; x < rect.right - 1; ++x) points.push_back({x, y});
  for (LONG x = rect.right - 2; x > rect.left + 1; --x) points.push_back({x, y});
  return points;
}

// The centre of every button in turn: every move leaves one button and enters another.
std::vector<POINT> AcrossPoints(const std::vector<RECT>& rects) {
  std::vector<POINT> points;
  for (const RECT& rect : rects) {
    points.push_back({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  }
  return points;
}

// The pointer is kept off the windows: moves of the real pointer would reach them as well.
void ParkPointer() {
  SetCursorPos(0, 0);
}

enum class Moves { kSweep, kWithin, kAcross };

struct Sweep {
  std::unique_ptr<BenchDialog> dialog;
  std::vector<RECT> rects;
  std::vector<POINT> points;
};

bool OpenSweep(benchmark::State& state, const BenchSystem& system, Moves moves, Sweep& sweep) {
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
  if (sweep.rects.empty()) {
    state.SkipWithError("the dialog has no buttons");
    return false;
  }
  switch (moves) {
    case Moves::kSweep:
      sweep.points = SweepPoints(sweep.rects, client.right);
      break;
    case Moves::kWithin:
      sweep.points = WithinPoints(sweep.rects);
      break;
    case Moves::kAcross:
      sweep.points = AcrossPoints(sweep.rects);
      break;
  }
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

// The indexed floor's procedure: the same rectangles in a grid; the topmost one under the point
// is the hit, and only a change of hit invalidates (the rectangle left and the one entered).
class IndexedFloor {
 public:
  explicit IndexedFloor(const std::vector<RECT>& rects) : m_rects(rects) { m_grid.Build(rects); }
  FloorWindow::MouseMove Procedure() {
    return [this](HWND hWnd, POINT point) {
      m_found.clear();
      m_grid.FindAt(point, m_found);
      const int hit = m_found.empty() ? -1 : m_found.back();
      if (hit == m_hit) return;
      if (m_hit >= 0) InvalidateRect(hWnd, &m_rects[m_hit], TRUE);
      if (hit >= 0) InvalidateRect(hWnd, &m_rects[hit], TRUE);
      m_hit = hit;
    };
  }

 private:
  const std::vector<RECT>& m_rects;
  HitGrid m_grid;
  std::vector<int> m_found;
  int m_hit = -1;
};

// One move sent and timed. The window is validated afterwards, untimed, as its paint would:
// an update region left to grow over thousands of moves makes every later invalidation slower.
double SendMove(HWND hWnd, POINT point) {
  Stopwatch watch;
  SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
  const double seconds = watch.Seconds();
  ValidateRect(hWnd, nullptr);
  return seconds;
}

// The same moves sent to a floor window as many times as the framework had them.
double TimeFloor(const RECT& place, FloorWindow::MouseMove procedure, const Sweep& sweep,
                 size_t messages) {
  FloorWindow floor(place, std::move(procedure));
  if (!floor.GetHwnd()) return -1;
  double seconds = 0;
  for (size_t i = 0; i < messages; ++i) {
    seconds += SendMove(floor.GetHwnd(), sweep.points[i % sweep.points.size()]);
  }
  return seconds;
}

void RunHover(benchmark::State& state, const char* name, Moves moves) {
  BenchSystem system;
  Sweep sweep;
  if (!OpenSweep(state, system, moves, sweep)) return;
  BenchTable::AddNote(name, system.DialogForm());
  const HWND hWnd = sweep.dialog->GetHwnd();
  // A dialog that took no hot control here would time messages it ignores.
  const RECT& first = sweep.rects.front();
  SendMessageW(hWnd, WM_MOUSEMOVE, 0,
               MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2));
  if (!sweep.dialog->Get()->GetHotControl()) {
    return state.SkipWithError("the dialog does not follow the mouse");
  }
  // The first move after a dialog is built reaches every control once; the sweep starts after.
  SendMove(hWnd, sweep.points.front());
  {
    SamplingProfiler::Phase timed(std::string(name) + "/" + std::to_string(state.range(0)));
    for (size_t next = 0; state.KeepRunning(); ++next) {
      state.SetIterationTime(SendMove(hWnd, sweep.points[next % sweep.points.size()]));
    }
  }
  const auto messages = static_cast<size_t>(state.iterations());

  RECT place;
  GetWindowRect(hWnd, &place);
  sweep.dialog.reset();
  MessagePump::Drain();
  IndexedFloor indexed(sweep.rects);
  const double indexedSeconds = TimeFloor(place, indexed.Procedure(), sweep, messages);
  if (indexedSeconds < 0) return state.SkipWithError("the floor window could not be made");
  if (moves != Moves::kSweep) {
    state.counters["floor"] = BenchTable::Side(indexedSeconds);
    return;
  }
  RECT last = sweep.rects.front();
  const double linearSeconds =
      TimeFloor(place, HitTestAndInvalidate(sweep.rects, last), sweep, messages);
  if (linearSeconds < 0) return state.SkipWithError("the floor window could not be made");
  state.counters["floor"] = BenchTable::Side(linearSeconds);
  state.counters["indexed"] = BenchTable::Side(indexedSeconds);
}

void Hover(benchmark::State& state) {
  RunHover(state, kName, Moves::kSweep);
}
void HoverWithin(benchmark::State& state) {
  RunHover(state, kWithinName, Moves::kWithin);
}
void HoverAcross(benchmark::State& state) {
  RunHover(state, kAcrossName, Moves::kAcross);
}

const bool kRegistered = [] {
  const std::pair<const char*, void (*)(benchmark::State&)> kinds[] = {
      {kName, &Hover}, {kWithinName, &HoverWithin}, {kAcrossName, &HoverAcross}};
  for (const auto& [name, function] : kinds) {
    for (int size : kSizes) {
      benchmark::RegisterBenchmark(name, function)
          ->Arg(size)
          ->Iterations(kMessages)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  BenchTable::AddTimeTarget(kWithinName, "10000", 10e-6);
  BenchTable::AddRatioTarget(kAcrossName, "10000", 1.2);
  BenchTable::AddNote(kName,
                      "time per WM_MOUSEMOVE sent (SendMessage) along the rows of buttons, 4 px a "
                      "message, the window validated (untimed) after each; floor: a plain window "
                      "whose procedure tests the same rectangles last to first and invalidates "
                      "one; indexed: one that finds the rectangle in a grid and invalidates only "
                      "when it changes");
  BenchTable::AddNote(kWithinName,
                      "moves a pixel apart inside one button; floor: the indexed floor");
  BenchTable::AddNote(kAcrossName,
                      "moves from the centre of each button to the next; floor: the indexed "
                      "floor (the rectangle left and the one entered invalidated)");
  return true;
}();

}  // namespace
