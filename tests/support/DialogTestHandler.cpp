#include "tests/support/DialogTestHandler.h"

void DialogTestHandler::OnInit() {
  ++inits;
  if (onInit) onInit(m_object);
}

LRESULT DialogTestHandler::OnTavMessage(UINT controlId, CString controlName, UINT msg,
                                        WPARAM wParam, LPARAM lParam) {
  // Every dialog asks the first handler for its stored background; that is not an event.
  if (controlName == L"skin.wnd") return 0;
  calls.push_back({controlId, controlName.GetString(), msg, wParam, lParam});
  return 0;
}

void DialogTestHandler::OnTimer(UINT timerId, CString timerName) {
  ticks.push_back({timerId, timerName.GetString(), GetCurrentThreadId()});
}
