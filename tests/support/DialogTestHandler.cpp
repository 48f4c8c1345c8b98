#include "tests/support/DialogTestHandler.h"

void DialogTestHandler::OnInit() {
  ++inits;
  if (onInit) onInit(m_object);
}

LRESULT DialogTestHandler::OnTavMessage(UINT controlId, CString controlName, UINT msg,
                                        WPARAM wParam, LPARAM lParam) {
  calls.push_back({controlId, controlName.GetString(), msg, wParam, lParam});
  return 0;
}

void DialogTestHandler::OnTimer(UINT timerId, CString timerName) {
  ticks.push_back({timerId, timerName.GetString(), GetCurrentThreadId()});
}
