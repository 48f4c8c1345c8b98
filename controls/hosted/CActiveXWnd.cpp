#include "controls/hosted/CActiveXWnd.h"

#include "controls/hosted/CActiveXCtrl.h"
#include "controls/hosted/CTavActiveX.h"

LRESULT CActiveXWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& handled) {
  CTavActiveX* owner = m_site->GetOwner();
  IOleObject* object = owner ? owner->GetOleObject() : nullptr;
  DWORD misc = 0;
  if (object) object->GetMiscStatus(DVASPECT_CONTENT, &misc);
  if (misc & OLEMISC_NOUIACTIVATE) return 0;
  if (!m_site->IsInPlaceActive()) m_site->DoVerb(OLEIVERB_INPLACEACTIVATE);
  handled = FALSE;
  return 0;
}

LRESULT CActiveXWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  m_site->SetFocusFlag(true);
  // The focus also comes back here while the object leaves in-place activation (its own
  // window goes first); asking it to activate again then would undo the deactivation.
  if (m_site->IsInPlaceActive() && !m_site->IsUIActive()) m_site->DoVerb(OLEIVERB_UIACTIVATE);
  return 0;
}

LRESULT CActiveXWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  m_site->SetFocusFlag(false);
  return 0;
}

LRESULT CActiveXWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The object covers the window; erasing first would only flicker.
  if (!m_site->GetViewObject()) handled = FALSE;
  return 1;
}

LRESULT CActiveXWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT paint;
  ::BeginPaint(m_hWnd, &paint);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}
