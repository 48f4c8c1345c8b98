#pragma once
// Dialog window with the names and meanings of MFC's CDialog, made from a dialog template in
// the module of AfxGetResourceHandle(). The object takes over the window's messages before
// the first one (see CWnd), so every message and its return value pass through WindowProc;
// the dialog procedure only starts OnInitDialog.
#include <windows.h>

#include "platform/mfc/CWnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // A modeless dialog; the window shows only when the template or the object shows it.
  // FALSE when the object has a window already or the template cannot be made.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // Makes the window from the template with the parent's top-level window as owner, keeps
  // the owner disabled while the dialog runs, shows the dialog once its queue is idle, runs
  // the modal loop, then destroys the window. Returns the result the dialog ended with, -1
  // when the window could not be made or went without an end.
  virtual INT_PTR DoModal();

  // Ends the modal run (DoModal or a RunModalLoop of a Create'd dialog) with the result; a
  // dialog that runs no loop is hidden, as the system does for a modeless dialog.
  void EndDialog(int nResult);
  // The commands IDOK and IDCANCEL (Enter and Escape through the dialog keys) end the dialog
  // with IDOK and IDCANCEL.
  virtual void OnOK();
  virtual void OnCancel();

  // Keys for the dialog or one of its children get the system's dialog handling (Tab
  // between controls, Enter and Escape as IDOK and IDCANCEL).
  BOOL PreTranslateMessage(MSG* pMsg) override;

  DECLARE_MESSAGE_MAP()

 protected:
  // Called on WM_INITDIALOG, after the window and its controls exist; TRUE lets the system
  // give the focus to the first control.
  virtual BOOL OnInitDialog();

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND CreateFromTemplate(HWND hWndParent);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;  // not owned
};
