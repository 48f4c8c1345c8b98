#pragma once
#include <windows.h>

#include <vector>

#include "controls/standard/CCheckControl.h"

// The radio button. Its group is every radio button of the same "group" name (compared
// exactly; no name is a group too) that shares its parent's list; checking one unchecks the
// others. Groups are found anew at every change: there is no group object.
//
// Every member counts, hidden and disabled ones too: skipping them would let two members be
// checked at once, and a group whose checked member is disabled would read as no choice.
class CTavRadioButton : public CCheckControl {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"radiobtn")

 public:
  // The factory's constructor.
  CTavRadioButton(HWND hWnd, CTavObject* parent);
  ~CTavRadioButton() override;

  // "group" and "value" take the string table's keys.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

  // Checking unchecks the group; unchecking checks no other member.
  BOOL SetCheck(BOOL check) override;
  // Stores the check without touching the group.
  void SetCheckState(BOOL check);
  // Unchecks every other member of the group.
  void UncheckGroup();
  // The value of the group's checked member, this one included; "" when none is checked.
  CString GetGroupValue();
  CString GetGroupName() const { return m_group; }
  CString GetValue() const { return m_value; }

 protected:
  void OnClickCheck() override;
  void OnKeyCheck() override;

 private:
  // The members of the group, this one included, in their list's order; empty without a
  // parent.
  std::vector<CTavRadioButton*> GroupMembers();
  // The list that holds this control among its siblings; null without one.
  std::vector<CControlBase*>* SiblingList() const;

  CString m_group;
  CString m_value;
};
