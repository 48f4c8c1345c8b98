#pragma once
// Tooltip control with the names and meanings of MFC's CToolTipCtrl: a window of the common
// controls' tooltip class owned by the window it serves. Tools are rectangles of that window.
#include <windows.h>

#include "platform/mfc/CWnd.h"

class CToolTipCtrl : public CWnd {
 public:
  CToolTipCtrl() = default;

  // Makes the tooltip window owned by pParentWnd; a window this object had is destroyed first.
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // A rectangle of pWnd's client area that shows lpszText; nIDTool names it for DelTool.
  BOOL AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool);
  void Activate(BOOL bActivate);
  int SetMaxTipWidth(int iWidth);
  int GetToolCount() const;
  // Hands a mouse message of the tool's window to the tooltip, which shows and hides the tip.
  void RelayEvent(LPMSG lpMsg);
};
