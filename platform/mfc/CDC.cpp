/*
 * Holds one device context and a flag saying whether this object must delete it. Attach and
 * CreateCompatibleDC drop the former DC only once they have a valid new one.
 */
#include "platform/mfc/CDC.h"

CDC::~CDC() {
  DeleteDC();
}

BOOL CDC::Attach(HDC hDC) {
  if (!hDC) return FALSE;
  DeleteDC();
  m_hDC = hDC;
  m_owned = false;
  return TRUE;
}

HDC CDC::Detach() {
  HDC hDC = m_hDC;
  m_hDC = nullptr;
  m_owned = false;
  return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  HDC hDC = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
  if (!hDC) return FALSE;
  DeleteDC();
  m_hDC = hDC;
  m_owned = true;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // The flag is read before Detach, which resets it. The object is already empty when the system
  // call runs.
  const bool owned = m_owned;
  HDC hDC = Detach();
  return owned ? ::DeleteDC(hDC) : TRUE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
  if (!m_hDC || !hObject) return nullptr;
  return ::SelectObject(m_hDC, hObject);
}

// A null wrapper or an empty one ends as a null handle, which the other overload refuses.
HGDIOBJ CDC::SelectObject(CGdiObject* pObject) {
  return SelectObject(pObject ? pObject->m_hObject : nullptr);
}

int CDC::SetBkMode(int nBkMode) {
  return ::SetBkMode(m_hDC, nBkMode);
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
  return ::SetBkColor(m_hDC, crColor);
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
  return ::SetTextColor(m_hDC, crColor);
}
