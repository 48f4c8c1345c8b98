#pragma once
#include <windows.h>

#include <map>

#include "platform/mfc/CCriticalSection.h"

// The one clock behind every CTimer of the process. A thread of its own waits until the
// earliest tick of the running starts falls due, posts that tick to the start's window and
// waits again; while nothing runs it waits without a time limit, so a program at rest is never
// woken by it. One clock rather than a system timer per start, because the system hands a
// process few multimedia timers (Wine: 16) and every dialog, popup, menu and list holds one.
//
// A tick is posted as CTimer::kTickMessage (wParam the timer id, lParam the start's serial).
// While a start's tick waits in its window's queue no other is posted for it, so a busy UI
// thread is not flooded; a tick that has waited a second is taken as lost (a message loop that
// dropped it) and the next one is posted after all, so folding can never silence a timer.
//
// Every member may be called from any thread. A start is named by a serial that is never used
// twice, so a tick can never be mistaken for one of a later start.
class CTickClock {
 public:
  // The process's clock, or null once the process has begun to end (its statics are going).
  static CTickClock* Instance();

  // Posts the start's ticks at origin + k * period, for every k >= 1 that lies after now, to
  // the window (nothing while it is null). FALSE when the clock's thread cannot run.
  BOOL Start(UINT serial, UINT timerId, UINT periodMs, ULONGLONG originUs, HWND window);
  // Once this returns, no tick of the start is posted any more.
  void Stop(UINT serial);
  // Later ticks go to the window; one still queued for the old window is given up.
  void SetWindow(UINT serial, HWND window);
  // The start's queued tick has been taken from the queue: the next may be posted.
  void Delivered(UINT serial);

  // How often the clock's thread has woken so far; it stands still while nothing runs.
  UINT GetWakeCount();
  // TRUE once the thread waits with no tick to come: it wakes again only for a new start.
  BOOL IsResting();

  // Microseconds on a clock that never goes back.
  static ULONGLONG NowUs();
  // The first origin + k * period (k >= 1) later than now.
  static ULONGLONG NextDue(ULONGLONG originUs, ULONGLONG periodUs, ULONGLONG nowUs);

 private:
  struct Route {
    UINT timerId = 0;
    HWND window = nullptr;  // not owned
    ULONGLONG periodUs = 0;
    ULONGLONG originUs = 0;
    ULONGLONG dueUs = 0;
    BOOL pending = FALSE;  // a tick is posted and not yet taken
    ULONGLONG postedUs = 0;
  };

  CTickClock();
  ~CTickClock();
  CTickClock(const CTickClock&) = delete;
  CTickClock& operator=(const CTickClock&) = delete;

  static unsigned __stdcall ThreadMain(void* clock);
  void Run();
  // Posts every tick that is due; returns when the next one falls due, kNever for none.
  ULONGLONG PostDueTicks(ULONGLONG nowUs);
  void Post(UINT serial, Route& route, ULONGLONG nowUs);
  // The system timer resolution sets how closely the thread's timed waits end; it is raised
  // only while a timed wait is to come, and given back before the thread waits for ever.
  void HoldPeriod(BOOL hold);
  BOOL StartThread();

  static const ULONGLONG kNever = ~0ULL;

  CCriticalSection m_lock;         // guards everything below
  std::map<UINT, Route> m_routes;  // by serial; only starts that run
  HANDLE m_wake = nullptr;         // owned, auto-reset: the routes changed
  HANDLE m_thread = nullptr;       // owned; null until the first start
  BOOL m_quit = FALSE;
  // When the thread's wait ends on its own; kNever while it waits without a limit. A start due
  // earlier wakes it, any other does not need to.
  ULONGLONG m_sleepUntilUs = kNever;
  UINT m_wakeCount = 0;
  // The thread's own (read and changed on it only).
  BOOL m_periodHeld = FALSE;
  UINT m_resolution = 1;
  BOOL m_capsRead = FALSE;
};
