/*
 * Hooks the calling thread's message retrieval and counts tick messages per window. The static
 * hook procedure has no object of its own, so it reaches the counts through s_active.
 */
#include "tests/support/TickMessageCounter.h"

#include "core/CTimer.h"

TickMessageCounter* TickMessageCounter::s_active = nullptr;

TickMessageCounter::TickMessageCounter() {
  // A second counter made meanwhile stays unhooked: its counts stay 0 and its destructor leaves
  // the first one's hook alone.
  if (s_active) return;
  m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, &TickMessageCounter::HookProc, nullptr,
                               ::GetCurrentThreadId());
  if (m_hook) s_active = this;
}

TickMessageCounter::~TickMessageCounter() {
  if (!m_hook) return;
  ::UnhookWindowsHookEx(m_hook);
  s_active = nullptr;
}

int TickMessageCounter::For(HWND window) const {
  auto found = m_counts.find(window);
  return found == m_counts.end() ? 0 : found->second;
}

void TickMessageCounter::Clear() {
  m_counts.clear();
}

LRESULT CALLBACK TickMessageCounter::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  // A peek that leaves the message in the queue sees it again later: only removals count.
  if (code == HC_ACTION && wParam == PM_REMOVE && s_active) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == CTimer::kTickMessage) ++s_active->m_counts[msg->hwnd];
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
