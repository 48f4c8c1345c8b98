#pragma once
#include <windows.h>

#include <functional>
#include <map>

// Runs a function once, on the thread that made the object, when a message loop of that thread
// (a modal loop too) dispatches the thread timer set for it; if it has not run when the object
// goes, it never does. Tests use it to act from inside a modal run and to end a run whose
// expected end never comes, so that no wait lasts longer than the delay given.
class ScheduledCall {
 public:
  ScheduledCall(UINT delayMs, std::function<void()> call);
  ~ScheduledCall();
  ScheduledCall(const ScheduledCall&) = delete;
  ScheduledCall& operator=(const ScheduledCall&) = delete;

  bool HasRun() const { return m_ran; }

 private:
  static void CALLBACK OnTimer(HWND hWnd, UINT message, UINT_PTR timerId, DWORD time);
  static std::map<UINT_PTR, ScheduledCall*>& Pending();  // not owned; UI thread only

  std::function<void()> m_call;
  UINT_PTR m_timerId = 0;
  bool m_ran = false;
};
