/*
 * Ties a one-shot call to a thread timer. The timer callback receives only an id, so a shared map
 * leads from it to the object.
 */
#include "tests/support/ScheduledCall.h"

ScheduledCall::ScheduledCall(UINT delayMs, std::function<void()> call) : m_call(std::move(call)) {
  m_timerId = ::SetTimer(nullptr, 0, delayMs, &ScheduledCall::OnTimer);
  if (m_timerId) Pending()[m_timerId] = this;
}

ScheduledCall::~ScheduledCall() {
  if (!m_timerId) return;
  ::KillTimer(nullptr, m_timerId);
  Pending().erase(m_timerId);
}

std::map<UINT_PTR, ScheduledCall*>& ScheduledCall::Pending() {
  static std::map<UINT_PTR, ScheduledCall*> pending;
  return pending;
}

void CALLBACK ScheduledCall::OnTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  ::KillTimer(nullptr, timerId);
  auto found = Pending().find(timerId);
  if (found == Pending().end()) return;
  ScheduledCall* call = found->second;
  Pending().erase(found);
  // Settled before the call, which may run a message loop of its own; the destructor then has no
  // timer to kill.
  call->m_timerId = 0;
  call->m_ran = true;
  if (call->m_call) call->m_call();
}
