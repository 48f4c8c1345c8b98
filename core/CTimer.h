#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "platform/mfc/CString.h"

// One started timer, in the order the timers were started.
struct TimerInfo {
  UINT id = 0;  // unique in the process; 0 for a start that failed
  CString name;
  BOOL appTimer = FALSE;
  // Names the running start for its ticks; a new one after every resume, 0 while suspended.
  UINT serial = 0;
  UINT elapseMs = 0;
  ULONGLONG originUs = 0;  // the start's time, which its ticks keep their phase to
  BOOL suspended = FALSE;
  BOOL woken = FALSE;  // WakeTimer came since the last on-demand tick began
};

// Periodic timers for the dialogs and popups that carry this mix-in.
//
// All of them run on the process's one clock (CTickClock), whose thread posts each tick as
// kTickMessage to the owner's window; the owner's window procedure hands that message to
// DispatchTick, which runs OnTimer on the UI thread. The message carries the timer id and the
// start's serial, never a pointer: a tick that outlives its timer (killed, suspended, or its
// object gone) finds no matching record and is dropped.
//
// A timer can rest: a suspended timer keeps its record but posts nothing and wakes no thread;
// resumed, it ticks again in its old phase, as if it had never stopped. TickOnDemand builds the
// windows' animation timer on this: it suspends itself after a tick that moved nothing, and a
// control that starts to move wakes it.
//
// A class that also derives from CWnd inherits CWnd's SetTimer/KillTimer/OnTimer too, so it
// calls these as CTimer::SetTimer(...) and CTimer::KillTimer(...), or declares
// `using CTimer::SetTimer; using CTimer::KillTimer;` (which hides CWnd's), and overrides
// OnTimer(UINT) with `override`.
//
// Every member runs on the UI thread (the thread that owns the window).
class CTimer {
 public:
  // Posted to the timer window: wParam the timer id, lParam the start's serial.
  static const UINT kTickMessage = WM_APP + 0x100;

  CTimer();
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  // Where the ticks go; set once the owner's window exists. Ticks that fall due while no
  // window is set are dropped.
  void SetTimerWindow(HWND window);
  HWND GetTimerWindow() const { return m_window; }

  // Starts a periodic timer; returns its id, or 0 when it cannot run (logged, and no record is
  // kept). An elapse of 0 is refused.
  UINT SetTimer(UINT elapseMs, const CString& name, BOOL appTimer);
  // Kill the first timer with that id or name; return the number of records left.
  int KillTimer(UINT timerId);
  int KillTimer(const CString& name);
  // Kills the first timer, in starting order, that pick accepts; the number of records left.
  int KillTimerWhere(const std::function<bool(const TimerInfo&)>& pick);
  void KillAllTimers();

  // No ticks until ResumeTimer; the record stays. FALSE for an unknown id.
  BOOL SuspendTimer(UINT timerId);
  // Ticks again, at the times the timer would have ticked had it never been suspended; the
  // ticks queued before the suspension are dropped. TRUE when the timer runs afterwards.
  BOOL ResumeTimer(UINT timerId);
  BOOL IsTimerSuspended(UINT timerId) const;
  // Resumes the timer and marks it wanted for the on-demand tick under way, if any. Cheap
  // while the timer runs: no lock and no system call.
  void WakeTimer(UINT timerId);
  // One tick of a timer that runs only on demand: `step` does the work and answers whether it
  // wants further ticks; when it does not, and no WakeTimer came while it ran, the timer is
  // suspended until the next WakeTimer.
  void TickOnDemand(UINT timerId, const std::function<BOOL()>& step);

  CString GetTimerName(UINT timerId) const;
  BOOL GetTimerAppFlag(UINT timerId) const;
  BOOL HasTimerId(UINT timerId) const;
  BOOL HasTimerName(const CString& name) const;

  // The owner's window procedure calls this for kTickMessage. Runs OnTimer(id), then, for an
  // application timer still running, OnTimer(id, name). TRUE when the tick belonged to a
  // running timer of this object. The OnTimer overrides may kill timers, but must not delete
  // the object (post a message for that).
  BOOL DispatchTick(WPARAM wParam, LPARAM lParam);

  // The live object that has a timer with that id, or null.
  static CTimer* FindTimerObject(UINT timerId);

  // The resolution for the device's period range: the smaller of the maximum and the larger
  // of the minimum and 1.
  static UINT ResolutionFromCaps(UINT periodMin, UINT periodMax);

 protected:
  // Not virtual: the windows destroy this part as part of their own destruction, and nobody
  // deletes through a CTimer pointer.
  ~CTimer();

  // An application timer ticked.
  virtual void OnTimer(UINT timerId, const CString& name);
  // Any timer ticked.
  virtual void OnTimer(UINT timerId);

 private:
  std::vector<TimerInfo>::iterator FindById(UINT timerId);
  std::vector<TimerInfo>::const_iterator FindById(UINT timerId) const;
  const TimerInfo* FindStart(UINT timerId, UINT serial) const;
  // Hands the record's start to the clock under a new serial; FALSE (logged) when it cannot.
  BOOL Run(TimerInfo& record);
  static void Halt(TimerInfo& record);
  int KillRecord(std::vector<TimerInfo>::iterator record);

  std::vector<TimerInfo> m_timers;
  HWND m_window = nullptr;  // not owned: the owner's window
};
