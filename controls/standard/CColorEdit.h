#pragma once
#include <windows.h>

#include "platform/mfc/CBrush.h"
#include "platform/mfc/CEdit.h"

class CDC;

// The native edit of an edit control with colours of its own: its parent hands the edit's
// colour question back to it, and it answers with its text colour and its own background brush.
class CColorEdit : public CEdit {
 public:
  // transparent: the text is written without a background of its own (the back colour's
  // alpha was 0).
  CColorEdit(COLORREF backColor, COLORREF textColor, BOOL transparent);
  ~CColorEdit() override;

  // The reflected WM_CTLCOLOR.
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  COLORREF GetBackColor() const { return m_backColor; }
  COLORREF GetTextColor() const { return m_textColor; }
  BOOL IsTransparent() const { return m_transparent; }
  HBRUSH GetBackBrush() const { return m_backBrush; }

  DECLARE_MESSAGE_MAP()

 private:
  COLORREF m_backColor;
  COLORREF m_textColor;
  CBrush m_backBrush;
  BOOL m_transparent;
};
