/*
 * Wraps the edit control's messages. No setting is cached here, so the window must exist before a
 * setter can have effect, and the getters ask the control itself.
 */
#include "platform/mfc/CEdit.h"

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, L"EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

// EM_SETSEL does not scroll by itself, so the caret is brought into view by a second message.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), static_cast<LPARAM>(nEndChar));
  if (!bNoScroll) ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
}

// Each position has only 16 bits in the result; the control answers -1 when one exceeds 65535.
DWORD CEdit::GetSel() const {
  return static_cast<DWORD>(::SendMessageW(m_hWnd, EM_GETSEL, 0, 0));
}

void CEdit::SetPasswordChar(wchar_t ch) {
  ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch), 0);
}

wchar_t CEdit::GetPasswordChar() const {
  return static_cast<wchar_t>(::SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0));
}

void CEdit::SetLimitText(UINT nMax) {
  ::SendMessageW(m_hWnd, EM_SETLIMITTEXT, static_cast<WPARAM>(nMax), 0);
}

void CEdit::LimitText(int nChars) {
  ::SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
}

UINT CEdit::GetLimitText() const {
  return static_cast<UINT>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
  return static_cast<BOOL>(::SendMessageW(m_hWnd, EM_SETREADONLY, bReadOnly, 0));
}
