/*
 * Toggles the check on a click or key; SetCheck leaves a disabled box as it is and answers the
 * check in force.
 */
#include "controls/standard/CCheckButton.h"

CCheckButton::CCheckButton(HWND hWnd, CTavObject* parent) : CCheckControl(hWnd, parent) {}

CCheckButton::~CCheckButton() = default;

BOOL CCheckButton::SetCheck(BOOL check) {
  if (!m_disabled) StoreCheck(check);
  return m_check;
}

void CCheckButton::OnClickCheck() {
  StoreCheck(!m_check);
}

void CCheckButton::OnKeyCheck() {
  SetCheck(!m_check);
}
