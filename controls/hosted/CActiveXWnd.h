#pragma once
#include <windows.h>

#include "controls/hosted/CWindowWnd.h"

class CActiveXCtrl;

// The child window that holds a windowed hosted object, over the control's rectangle in the
// host window. It paints nothing itself and asks the object for activation when it is clicked
// or focused. Owned and deleted by its site.
class CActiveXWnd : public CWindowWnd {
 public:
  explicit CActiveXWnd(CActiveXCtrl* site) : m_site(site) {}

  LPCWSTR GetWindowClassName() const override { return L"ActiveXWnd"; }
  LRESULT OnMouseActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnEraseBkgnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

 private:
  CActiveXCtrl* m_site;  // not owned: the site owns this window object
};
