#include "core/CTavHandler.h"

LRESULT CTavHandler::OnTavMessage(UINT, CString, UINT, WPARAM, LPARAM) {
  return 0;
}

void CTavHandler::OnTimer(UINT, CString) {}
