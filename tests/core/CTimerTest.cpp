// Timers: ticks reach the object on the UI thread through its window, stale ticks (killed,
// restarted, suspended or destroyed timers) are dropped, and a timer at rest wakes nothing.
#include "core/CTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/CTickClock.h"

namespace {

struct Tick {
  UINT id;
  CString name;
  BOOL named;  // the application-timer call
  DWORD thread;
};
using TickLog = std::vector<Tick>;

// The platform window class has timer members of the same names; the windows carry both.
class WndStandIn {
 public:
  UINT_PTR SetTimer(UINT_PTR id, UINT, TIMERPROC) { return id; }
  BOOL KillTimer(UINT_PTR) { return TRUE; }
  void OnTimer(UINT_PTR) {}
};

// Writes every tick into a log the test owns, so that a tick reaching a deleted object would
// show there.
class TimedWindow final : public WndStandIn, public CTimer {
 public:
  explicit TimedWindow(TickLog& log) : m_log(log) {}
  using CTimer::KillTimer;
  using CTimer::SetTimer;

 protected:
  void OnTimer(UINT timerId) override {
    m_log.push_back({timerId, CString(), FALSE, GetCurrentThreadId()});
  }
  void OnTimer(UINT timerId, const CString& name) override {
    m_log.push_back({timerId, name, TRUE, GetCurrentThreadId()});
  }

 private:
  TickLog& m_log;
};

// Runs its timers on demand: every tick counts and asks `step` whether more are wanted.
class OnDemandWindow final : public WndStandIn, public CTimer {
 public:
  using CTimer::SetTimer;
  std::function<BOOL()> step = [] { return FALSE; };
  int ticks = 0;

 protected:
  void OnTimer(UINT timerId) override {
    ++ticks;
    TickOnDemand(timerId, step);
  }
};

// A message-only window whose procedure hands tick messages to the CTimer it points at, as an
// owner's window procedure does.
class TickWindow {
 public:
  TickWindow() {
    static const ATOM windowClass = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &TickWindow::Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"CTimerTestWindow";
      return RegisterClassW(&wc);
    }();
    m_hwnd = CreateWindowExW(0, MAKEINTATOM(windowClass), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), this);
  }
  ~TickWindow() { Destroy(); }
  TickWindow(const TickWindow&) = delete;
  TickWindow& operator=(const TickWindow&) = delete;

  HWND hwnd() const { return m_hwnd; }
  void SetTarget(CTimer* target) { m_target = target; }
  void Destroy() {
    if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
  }

  int arrivals = 0;  // tick messages that reached the window, dropped or not

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TickWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg != CTimer::kTickMessage || self == nullptr) {
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    ++self->arrivals;
    if (self->m_target != nullptr) self->m_target->DispatchTick(wParam, lParam);
    return 0;
  }

  HWND m_hwnd = nullptr;
  CTimer* m_target = nullptr;  // not owned
};

// Runs the message loop until done() holds or the limit passes; the result is done().
template <typename Done>
bool PumpUntil(Done done, DWORD limitMs = 2000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= limitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

// Waits, dispatching nothing, until a tick is queued for the window, and reads it.
bool WaitForQueuedTick(HWND hwnd, MSG& tick) {
  const DWORD start = GetTickCount();
  while (!PeekMessageW(&tick, hwnd, CTimer::kTickMessage, CTimer::kTickMessage, PM_NOREMOVE)) {
    if (GetTickCount() - start >= 2000) return false;
    Sleep(5);
  }
  return true;
}

// The ticks of one timer: its plain calls, or its application-timer calls.
size_t CountTicks(const TickLog& log, UINT timerId, BOOL named) {
  return std::count_if(log.begin(), log.end(),
                       [&](const Tick& tick) { return tick.id == timerId && tick.named == named; });
}

}  // namespace

TEST(CTimer, NamedTimersTickOnTheUiThread) {
  TickLog log;
  TickWindow window;
  TimedWindow timed(log);
  window.SetTarget(&timed);
  const UINT animation = timed.SetTimer(30, L"", FALSE);
  const UINT clock = timed.SetTimer(100, L"clock", TRUE);
  ASSERT_NE(0u, animation);
  ASSERT_NE(0u, clock);
  EXPECT_NE(animation, clock);
  timed.SetTimerWindow(window.hwnd());  // after the starts: the running timers follow it

  EXPECT_TRUE(PumpUntil(
      [&] { return CountTicks(log, animation, FALSE) > 3 && CountTicks(log, clock, TRUE) >= 1; }));
  timed.KillAllTimers();

  EXPECT_EQ(0u, CountTicks(log, animation, TRUE));  // not an application timer
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(GetCurrentThreadId(), log[i].thread);
    if (!log[i].named) continue;
    EXPECT_EQ(CString(L"clock"), log[i].name);
    // The application-timer call follows the plain call of the same tick.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(clock, log[i - 1].id);
    EXPECT_FALSE(log[i - 1].named);
  }
}

TEST(CTimer, KilledTimerDropsTheTicksAlreadyPosted) {
  TickLog log;
  TickWindow window;
  TimedWindow timed(log);
  window.SetTarget(&timed);
  timed.SetTimerWindow(window.hwnd());
  const UINT fast = timed.SetTimer(10, L"fast", TRUE);
  MSG queued;
  ASSERT_TRUE(WaitForQueuedTick(window.hwnd(), queued));

  EXPECT_EQ(0, timed.KillTimer(fast));
  PostMessageW(window.hwnd(), CTimer::kTickMessage, queued.wParam, queued.lParam);
  PumpFor(200);

  EXPECT_GE(window.arrivals, 2);  // both stale ticks came ...
  EXPECT_TRUE(log.empty());       // ... and were dropped
  EXPECT_FALSE(timed.DispatchTick(queued.wParam, queued.lParam));
}

TEST(CTimer, RestartedTimerDropsTheEarlierStartsTicks) {
  TickLog log;
  TickWindow window;
  TimedWindow timed(log);
  window.SetTarget(&timed);
  timed.SetTimerWindow(window.hwnd());
  const UINT first = timed.SetTimer(10, L"step", FALSE);
  MSG stale;
  ASSERT_TRUE(WaitForQueuedTick(window.hwnd(), stale));
  timed.KillTimer(first);
  const UINT second = timed.SetTimer(10, L"step", FALSE);

  // The system may hand the same id out again; a tick of the first start then carries the new
  // id with the first start's serial.
  EXPECT_FALSE(timed.DispatchTick(second, stale.lParam));
  EXPECT_FALSE(timed.DispatchTick(stale.wParam, stale.lParam));
  EXPECT_TRUE(log.empty());

  ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));  // the queued stale tick goes too
  for (const Tick& tick : log) EXPECT_EQ(second, tick.id);
}

TEST(CTimer, NoTickReachesAnObjectAfterItsEnd) {
  struct Ending {
    const char* what;
    bool killAllAndDestroyWindow;  // the dialog's way; otherwise the destructor alone
  };
  for (const Ending& ending :
       {Ending{"window destroyed first", true}, Ending{"object deleted, window alive", false}}) {
    SCOPED_TRACE(ending.what);
    TickLog log;
    TickWindow window;
    auto timed = std::make_unique<TimedWindow>(log);
    window.SetTarget(timed.get());
    timed->SetTimerWindow(window.hwnd());
    timed->SetTimer(10, L"fade", FALSE);
    timed->SetTimer(15, L"clock", TRUE);
    MSG queued;
    ASSERT_TRUE(WaitForQueuedTick(window.hwnd(), queued));

    if (ending.killAllAndDestroyWindow) {
      timed->KillAllTimers();
      window.Destroy();
    }
    timed.reset();  // ticks still queued
    window.SetTarget(nullptr);
    PumpFor(100);  // what was queued arrives now and finds no object
    const int arrived = window.arrivals;
    PumpFor(200);

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(arrived, window.arrivals);  // the system timers are gone, not just ignored
  }
}

TEST(CTimer, StartsAreSeparateAndKillsTakeTheFirstMatch) {
  TickLog log;
  TimedWindow timed(log);  // no window: ticks are dropped before posting
  const UINT first = timed.SetTimer(1000, L"same", FALSE);
  const UINT second = timed.SetTimer(1000, L"same", TRUE);
  ASSERT_NE(0u, first);
  ASSERT_NE(0u, second);
  ASSERT_NE(first, second);
  const UINT unknown = std::max(first, second) + 1000;

  EXPECT_EQ(static_cast<CTimer*>(&timed), CTimer::FindTimerObject(first));
  EXPECT_EQ(2, timed.KillTimer(unknown));
  EXPECT_FALSE(timed.GetTimerAppFlag(first));
  EXPECT_TRUE(timed.GetTimerAppFlag(second));

  EXPECT_EQ(1, timed.KillTimer(L"same"));
  EXPECT_FALSE(timed.HasTimerId(first));
  EXPECT_TRUE(timed.HasTimerId(second));
  EXPECT_TRUE(timed.HasTimerName(L"same"));
  EXPECT_EQ(CString(L"same"), timed.GetTimerName(second));
  EXPECT_EQ(nullptr, CTimer::FindTimerObject(first));

  timed.KillAllTimers();
  EXPECT_FALSE(timed.HasTimerName(L"same"));
  EXPECT_EQ(CString(), timed.GetTimerName(second));
  EXPECT_EQ(nullptr, CTimer::FindTimerObject(second));
}

TEST(CTimer, EveryKillGivesTheSystemTimerBack) {
  // A kill that left something running would pile up with every open and close of a window.
  TickLog log;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    TimedWindow timed(log);
    const UINT byId = timed.SetTimer(1000, L"a", FALSE);
    EXPECT_NE(0u, byId);
    timed.KillTimer(byId);
    EXPECT_NE(0u, timed.SetTimer(1000, L"b", FALSE));
    timed.KillTimer(L"b");
    EXPECT_NE(0u, timed.SetTimer(1000, L"c", FALSE));
    timed.KillAllTimers();
    EXPECT_NE(0u, timed.SetTimer(1000, L"d", FALSE));  // the destructor kills this one
  }
}

TEST(CTimer, FortyObjectsTickAtOnce) {
  // Far more than the system's multimedia timers (Wine: 16): every open menu, list and
  // sub-menu holds a timer.
  const size_t kObjects = 40;
  std::vector<TickLog> logs(kObjects);  // never resized: the objects keep references
  std::vector<std::unique_ptr<TickWindow>> windows;
  std::vector<std::unique_ptr<TimedWindow>> objects;
  for (size_t i = 0; i < kObjects; ++i) {
    windows.push_back(std::make_unique<TickWindow>());
    objects.push_back(std::make_unique<TimedWindow>(logs[i]));
    windows[i]->SetTarget(objects[i].get());
    objects[i]->SetTimerWindow(windows[i]->hwnd());
    ASSERT_NE(0u, objects[i]->SetTimer(30, L"", FALSE)) << i;
  }
  EXPECT_TRUE(PumpUntil(
      [&] {
        return std::all_of(logs.begin(), logs.end(),
                           [](const TickLog& log) { return log.size() >= 3; });
      },
      5000));
  for (size_t i = 0; i < kObjects; ++i) {
    EXPECT_GE(logs[i].size(), 3u) << i;
    for (const Tick& tick : logs[i]) EXPECT_EQ(GetCurrentThreadId(), tick.thread);
  }
}

TEST(CTimer, ASuspendedTimerKeepsItsRecordPostsNothingAndResumesUnderItsId) {
  TickLog log;
  TickWindow window;
  TimedWindow timed(log);
  window.SetTarget(&timed);
  timed.SetTimerWindow(window.hwnd());
  const UINT id = timed.SetTimer(10, L"fade", TRUE);
  ASSERT_NE(0u, id);
  MSG queued;
  ASSERT_TRUE(WaitForQueuedTick(window.hwnd(), queued));

  EXPECT_TRUE(timed.SuspendTimer(id));
  EXPECT_TRUE(timed.IsTimerSuspended(id));
  EXPECT_TRUE(timed.HasTimerId(id));
  EXPECT_EQ(CString(L"fade"), timed.GetTimerName(id));
  EXPECT_TRUE(timed.GetTimerAppFlag(id));
  EXPECT_EQ(static_cast<CTimer*>(&timed), CTimer::FindTimerObject(id));
  PumpFor(100);  // the tick queued before the suspension arrives now
  EXPECT_TRUE(log.empty()) << "a tick of a suspended timer is dropped";
  const int arrived = window.arrivals;
  PumpFor(200);
  EXPECT_EQ(arrived, window.arrivals) << "nothing is posted while suspended";

  EXPECT_TRUE(timed.ResumeTimer(id));
  EXPECT_FALSE(timed.IsTimerSuspended(id));
  EXPECT_FALSE(timed.DispatchTick(queued.wParam, queued.lParam)) << "nor after the resume";
  ASSERT_TRUE(PumpUntil([&] { return CountTicks(log, id, TRUE) >= 2; }));
  for (const Tick& tick : log) EXPECT_EQ(id, tick.id);
  EXPECT_TRUE(timed.ResumeTimer(id)) << "a running timer runs on";
}

TEST(CTimer, TheRestOperationsRefuseTimersThatDoNotExist) {
  TickLog log;
  TimedWindow timed(log);
  const UINT id = timed.SetTimer(1000, L"a", FALSE);
  ASSERT_NE(0u, id);
  for (UINT unknown : {0u, id + 1000}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(timed.SuspendTimer(unknown));
    EXPECT_FALSE(timed.ResumeTimer(unknown));
    EXPECT_FALSE(timed.IsTimerSuspended(unknown));
    timed.WakeTimer(unknown);
    timed.TickOnDemand(unknown, [] {
      ADD_FAILURE() << "no step for a timer that does not exist";
      return FALSE;
    });
  }
  EXPECT_FALSE(timed.IsTimerSuspended(id));
  timed.KillTimer(id);
  EXPECT_FALSE(timed.SuspendTimer(id)) << "killed";
}

TEST(CTimer, AnElapseOfZeroIsRefusedAndLeavesNoRecord) {
  TickLog log;
  TimedWindow timed(log);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0u, timed.SetTimer(0, L"never", FALSE));
  EXPECT_FALSE(timed.HasTimerName(L"never"));
  EXPECT_FALSE(timed.SuspendTimer(0));
  const UINT running = timed.SetTimer(30, L"running", FALSE);
  ASSERT_NE(0u, running);
  // The refused starts left nothing to kill: the one that runs is the only record.
  EXPECT_EQ(0, timed.KillTimer(running));
}

TEST(CTimer, AnOnDemandTimerRestsAfterATickThatWantsNoMoreUntilItIsWoken) {
  TickWindow window;
  OnDemandWindow timed;
  window.SetTarget(&timed);
  timed.SetTimerWindow(window.hwnd());
  int wanted = 3;
  timed.step = [&wanted] { return wanted-- > 0 ? TRUE : FALSE; };
  const UINT id = timed.SetTimer(10, L"", FALSE);
  ASSERT_NE(0u, id);

  // Three ticks that want more, then one that does not: the timer rests.
  ASSERT_TRUE(PumpUntil([&] { return timed.IsTimerSuspended(id); }));
  EXPECT_EQ(4, timed.ticks);
  PumpFor(150);
  EXPECT_EQ(4, timed.ticks);

  // A wake brings one tick, which wants nothing more.
  timed.WakeTimer(id);
  EXPECT_FALSE(timed.IsTimerSuspended(id));
  ASSERT_TRUE(PumpUntil([&] { return timed.IsTimerSuspended(id); }));
  EXPECT_EQ(5, timed.ticks);

  // A wake that comes while a tick runs keeps the timer going, though the tick wants nothing.
  bool wakeInStep = true;
  timed.step = [&] {
    if (wakeInStep) timed.WakeTimer(id);
    wakeInStep = false;
    return FALSE;
  };
  timed.WakeTimer(id);
  ASSERT_TRUE(PumpUntil([&] { return timed.IsTimerSuspended(id); }));
  EXPECT_EQ(7, timed.ticks);
  PumpFor(150);
  EXPECT_EQ(7, timed.ticks);
}

TEST(CTimer, TheClockWakesNoMoreOnceNoTimerRuns) {
  CTickClock* clock = CTickClock::Instance();
  ASSERT_NE(nullptr, clock);
  TickLog log;
  TickWindow window;
  TimedWindow timed(log);
  window.SetTarget(&timed);
  timed.SetTimerWindow(window.hwnd());
  const UINT suspended = timed.SetTimer(10, L"suspended", FALSE);
  const UINT killed = timed.SetTimer(15, L"killed", FALSE);
  ASSERT_TRUE(PumpUntil([&] {
    return CountTicks(log, suspended, FALSE) >= 2 && CountTicks(log, killed, FALSE) >= 2;
  }));
  timed.SuspendTimer(suspended);
  timed.KillTimer(killed);
  // The clock's last wait, planned before, ends with nothing to post.
  ASSERT_TRUE(PumpUntil([clock] { return clock->IsResting() != FALSE; }));
  const UINT wakes = clock->GetWakeCount();
  const int arrived = window.arrivals;
  PumpFor(300);
  EXPECT_EQ(wakes, clock->GetWakeCount());
  EXPECT_EQ(arrived, window.arrivals);
}

TEST(CTimer, ResolutionFollowsTheDevicesPeriodRange) {
  struct Case {
    UINT periodMin, periodMax, resolution;
  };
  const Case cases[] = {
      {0, 1000, 1},   // a minimum of 0 still gives 1
      {5, 1000, 5},   // the minimum when it is above 1
      {1, 65535, 1},  // what Wine reports
      {20, 10, 10},   // never above the maximum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.resolution, CTimer::ResolutionFromCaps(c.periodMin, c.periodMax))
        << c.periodMin << ".." << c.periodMax;
  }
}
