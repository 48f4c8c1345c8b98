#pragma once
#include <windows.h>

#include <map>

// Counts, per window, the timer ticks (CTimer::kTickMessage) that this thread's message loop
// takes from its queue while the object lives, through a message hook: a tick that is dropped
// on arrival still counts, since posting it already cost the round trips. One at a time.
class TickMessageCounter {
 public:
  TickMessageCounter();
  ~TickMessageCounter();
  TickMessageCounter(const TickMessageCounter&) = delete;
  TickMessageCounter& operator=(const TickMessageCounter&) = delete;

  bool IsHooked() const { return m_hook != nullptr; }
  int For(HWND window) const;
  void Clear();

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);

  HHOOK m_hook = nullptr;  // owned
  std::map<HWND, int> m_counts;
  static TickMessageCounter* s_active;  // not owned: the one counter hooked now
};
