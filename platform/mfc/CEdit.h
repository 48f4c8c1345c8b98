#pragma once
// The system's edit control with the names and meanings of MFC's CEdit. Create makes the
// window and takes over its messages from the first one; what the object does not handle goes
// on to the edit class's own procedure.
#include <windows.h>

#include "platform/mfc/CWnd.h"

class CEdit : public CWnd {
 public:
  CEdit() = default;
  ~CEdit() override = default;

  // A child edit of the parent (ES_ styles with the window styles), with nID as its control
  // id. FALSE when the object has a window already or the system refuses the window.
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // Selects the characters from nStartChar up to nEndChar (-1: to the end) and, unless
  // bNoScroll, scrolls the caret into view.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  // The selection's start and end as the low and high words.
  DWORD GetSel() const;
  void SetPasswordChar(wchar_t ch);
  wchar_t GetPasswordChar() const;
  // The most characters the user can type; 0 is the system's largest.
  void SetLimitText(UINT nMax);
  void LimitText(int nChars = 0);
  UINT GetLimitText() const;
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
};
