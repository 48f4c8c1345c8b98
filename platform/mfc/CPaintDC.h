#pragma once
// The paint DC of a window's WM_PAINT, with the names and meanings of MFC's CPaintDC:
// BeginPaint in the constructor, EndPaint in the destructor, which validates the update
// region. Only for use inside the window's WM_PAINT handling.
#include <windows.h>

#include "platform/mfc/CDC.h"

class CWnd;

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps = {};  // m_ps.rcPaint: the update rectangle

 private:
  HWND m_hWnd = nullptr;
};
