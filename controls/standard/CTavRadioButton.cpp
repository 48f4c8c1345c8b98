/*
 * Gives a check control the radio rule: checking one button unchecks the others of its group. A
 * group is not stored anywhere; it is gathered on each use from the parent's control list by
 * comparing group names. SetCheck, clicks and keys clear the group before they store their own
 * check, and the others are cleared through SetCheckState, which does not come back to the group.
 */
#include "controls/standard/CTavRadioButton.h"

#include "core/TavSystem.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

CTavRadioButton::CTavRadioButton(HWND hWnd, CTavObject* parent) : CCheckControl(hWnd, parent) {}

CTavRadioButton::~CTavRadioButton() = default;

HRESULT CTavRadioButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CCheckControl::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"group" || name == L"value") {
    // Keys are replaced before storing, so groups are compared by the resulting text.
    CString text = value;
    ReplaceStringKeys(text);
    (name == L"group" ? m_group : m_value) = text;
    return 1;
  }
  return E_FAIL;
}

BOOL CTavRadioButton::SetCheck(BOOL check) {
  if (m_disabled) return m_check;
  // Any nonzero argument becomes TRUE, or the comparison with the stored state could miss.
  check = check ? TRUE : FALSE;
  if (check == m_check) return m_check;
  if (check) UncheckGroup();
  StoreCheck(check);
  return m_check;
}

void CTavRadioButton::SetCheckState(BOOL check) {
  // SetCheck would refuse a disabled member, so UncheckGroup comes here.
  StoreCheck(check);
}

void CTavRadioButton::UncheckGroup() {
  for (CTavRadioButton* member : GroupMembers()) {
    if (member != this) member->SetCheckState(FALSE);
  }
}

// An empty result means that no member is checked, or that the checked one has an empty value.
CString CTavRadioButton::GetGroupValue() {
  for (CTavRadioButton* member : GroupMembers()) {
    if (member->GetCheck()) return member->GetValue();
  }
  return CString();
}

void CTavRadioButton::OnClickCheck() {
  // A click on a checked button keeps it checked.
  if (m_check) return;
  UncheckGroup();
  StoreCheck(TRUE);
}

void CTavRadioButton::OnKeyCheck() {
  SetCheck(TRUE);
}

std::vector<CControlBase*>* CTavRadioButton::SiblingList() const {
  if (!m_parent) return nullptr;
  auto holds = [this](std::vector<CControlBase*>& list) {
    for (CControlBase* control : list) {
      if (control == this) return true;
    }
    return false;
  };
  std::vector<std::vector<CControlBase*>*> lists;
  if (auto* dialog = dynamic_cast<CDlgBase*>(m_parent)) {
    // Only one of a dialog's two lists is used, so equal group names in the other form a separate
    // group.
    lists = {&dialog->GetControls(), &dialog->GetBaseControls()};
  } else if (auto* popup = dynamic_cast<CDlgPopup*>(m_parent)) {
    lists = {&popup->GetControls()};
  } else if (auto* control = dynamic_cast<CControlBase*>(m_parent)) {
    lists = {&control->GetControls()};
  }
  for (std::vector<CControlBase*>* list : lists) {
    if (holds(*list)) return list;
  }
  // Still loading: the list is being filled and holds the siblings loaded before this one, so
  // a later "check" in the XML wins over an earlier one, as a later click would.
  return lists.empty() ? nullptr : lists.front();
}

std::vector<CTavRadioButton*> CTavRadioButton::GroupMembers() {
  std::vector<CTavRadioButton*> members;
  std::vector<CControlBase*>* list = SiblingList();
  bool listed = false;
  for (CControlBase* control : list ? *list : std::vector<CControlBase*>()) {
    if (control->IsDetached() || !control->IsClass(ElementName())) continue;
    auto* radio = dynamic_cast<CTavRadioButton*>(control);
    if (radio && radio->m_group == m_group) members.push_back(radio);
    listed = listed || radio == this;
  }
  // A button that is still loading or is detached was not found above, but still belongs to its
  // own group.
  if (!listed) members.push_back(this);
  return members;
}
