#pragma once
// A window's client-area DC, with the names and meanings of MFC's CClientDC: GetDC in the
// constructor, ReleaseDC in the destructor. A null window object gives the screen's DC.
#include <windows.h>

#include "platform/mfc/CDC.h"

class CWnd;

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 private:
  HWND m_hWnd = nullptr;
};
