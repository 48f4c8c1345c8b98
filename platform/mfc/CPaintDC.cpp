/*
 * Keeps a window's paint session open for the object's lifetime, and does nothing without a
 * window.
 */
#include "platform/mfc/CPaintDC.h"

#include "platform/mfc/CWnd.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
  if (!m_hWnd) return;
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  if (!m_hWnd) return;
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}
