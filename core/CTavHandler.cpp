/*
 * Gives event handlers default reactions that do nothing, and access by name or id to the controls
 * of the object they are attached to. The lookups start at that object and tolerate a missing
 * attachment, so a handler can call them before it is attached. Changes to a control go through a
 * typed lookup that skips objects of the wrong class.
 */
#include "core/CTavHandler.h"

#include "controls/base/CControlBaseFont.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {
// Null covers three cases alike: no root, no such name, or an object that is not a T.
template <class T>
T* Named(CTavObject* root, LPCWSTR name) {
  return root ? dynamic_cast<T*>(TavSystem::FindControl(root, name)) : nullptr;
}
}  // namespace

LRESULT CTavHandler::OnTavMessage(UINT, CString, UINT, WPARAM, LPARAM) {
  return 0;
}

void CTavHandler::OnTimer(UINT, CString) {}

CTavObject* CTavHandler::GetControl(LPCWSTR name) const {
  return m_object ? TavSystem::FindControl(m_object, name) : nullptr;
}

CTavObject* CTavHandler::GetControl(UINT id) const {
  return m_object ? TavSystem::FindControlById(m_object, id) : nullptr;
}

CDlgBase* CTavHandler::GetControlDialog(UINT id) const {
  CTavObject* found = GetControl(id);
  if (!found) return nullptr;
  // The id may belong to a dialog itself, which is then its own answer; only other controls are
  // asked for their parent.
  if (found->IsClass(L"dlg")) return static_cast<CDlgBase*>(found);
  auto* control = dynamic_cast<CControlBase*>(found);
  return control ? control->GetParentDialog(TRUE) : nullptr;
}

CString CTavHandler::GetControlTitle(LPCWSTR name) const {
  CControlBaseFont* control = Named<CControlBaseFont>(m_object, name);
  return control ? control->GetTitle() : CString();
}

void CTavHandler::SetControlTitle(LPCWSTR name, const CString& title) {
  if (CControlBaseFont* control = Named<CControlBaseFont>(m_object, name)) {
    control->SetControlTitle(title);
  }
}

void CTavHandler::SetControlDisable(LPCWSTR name, BOOL disable) {
  if (CControlBase* control = Named<CControlBase>(m_object, name)) control->SetDisable(disable);
}

void CTavHandler::SetControlVisible(LPCWSTR name, BOOL visible) {
  if (CControlBase* control = Named<CControlBase>(m_object, name)) control->SetVisible(visible);
}
