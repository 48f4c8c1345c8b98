#include "platform/mfc/CClientDC.h"

#include "platform/mfc/CWnd.h"

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
  Attach(::GetDC(m_hWnd));
}

// Detaching first leaves the base destructor no handle to let go.
CClientDC::~CClientDC() {
  HDC hDC = Detach();
  if (hDC) ::ReleaseDC(m_hWnd, hDC);
}
