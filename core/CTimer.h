#pragma once
#include <windows.h>

#include <vector>

#include "platform/mfc/CString.h"

// One started timer, in the order the timers were started.
struct TimerInfo {
  UINT id = 0;  // as the system returned it; 0 for a start that failed
  CString name;
  BOOL appTimer = FALSE;
  UINT serial = 0;  // process-wide unique per start; tells this start from an earlier one
};

// Periodic multimedia timers for the dialogs and popups that carry this mix-in.
//
// The system calls back on its own timer thread, but everything a tick starts (the animation
// step of a control tree, the handlers, auto-close) belongs to the UI thread. So the callback
// only posts kTickMessage to the owner's window; the owner's window procedure hands that
// message to DispatchTick, which runs OnTimer on the UI thread. The posted message carries the
// timer id and the start's serial, never a pointer: a tick that outlives its timer (killed, or
// killed and started again under the same id) or its object finds no matching record and is
// dropped. While a tick of a timer waits in the queue, its later ticks are not posted, so a busy
// UI thread is not flooded (unless it has waited a second: it is then taken as lost).
//
// A class that also derives from CWnd inherits CWnd's SetTimer/KillTimer/OnTimer too, so it
// calls these as CTimer::SetTimer(...) and CTimer::KillTimer(...), or declares
// `using CTimer::SetTimer; using CTimer::KillTimer;` (which hides CWnd's), and overrides
// OnTimer(UINT) with `override`.
//
// Every member runs on the UI thread (the thread that owns the window) except TimerProc.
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

  // Starts a periodic timer; returns its id, or 0 when the system refused (logged; a record
  // with id 0 is kept all the same, one record per call).
  UINT SetTimer(UINT elapseMs, const CString& name, BOOL appTimer);
  // Kill the first timer with that id or name; return the number of records left.
  int KillTimer(UINT timerId);
  int KillTimer(const CString& name);
  void KillAllTimers();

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
  static void CALLBACK TimerProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                 DWORD_PTR reserved2);
  void HoldPeriod();
  void ReleasePeriod();
  std::vector<TimerInfo>::const_iterator FindById(UINT timerId) const;
  const TimerInfo* FindStart(UINT timerId, UINT serial) const;
  int KillRecord(std::vector<TimerInfo>::const_iterator record);

  std::vector<TimerInfo> m_timers;
  HWND m_window = nullptr;     // not owned: the owner's window
  BOOL m_holdsPeriod = FALSE;  // this object counts towards the process's begun period
};
