/*
 * Answers the reflected WM_CTLCOLOR with the colours fixed at construction: CtlColor prepares the
 * text colour and the background in the DC it is given, then returns m_backBrush, which this
 * object keeps owning.
 */
#include "controls/standard/CColorEdit.h"

#include "platform/mfc/CDC.h"

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorEdit::CColorEdit(COLORREF backColor, COLORREF textColor, BOOL transparent)
    : m_backColor(backColor),
      m_textColor(textColor),
      m_backBrush(backColor),
      m_transparent(transparent) {}

// The window goes before the brush it paints with.
CColorEdit::~CColorEdit() {
  DestroyWindow();
}

HBRUSH CColorEdit::CtlColor(CDC* pDC, UINT) {
  if (!pDC) return nullptr;
  // The brush is returned in both cases, so the edit's area takes the back colour even when the
  // text is written transparently.
  if (m_transparent) {
    pDC->SetBkMode(TRANSPARENT);
  } else {
    pDC->SetBkColor(m_backColor);
  }
  pDC->SetTextColor(m_textColor);
  return m_backBrush;
}
