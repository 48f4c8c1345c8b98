#pragma once
#include <windows.h>

#include "controls/standard/CCheckControl.h"

// The check box: a click, its shortcut or Space on it toggles the check.
class CCheckButton : public CCheckControl {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"chkbtn")

 public:
  // The factory's constructor.
  CCheckButton(HWND hWnd, CTavObject* parent);
  ~CCheckButton() override;

  // "check": only exactly "true" checks; an empty value is refused.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

  // Refused while disabled; the check as it is afterwards.
  BOOL SetCheck(BOOL check);

 protected:
  void OnClickCheck() override;
  void OnKeyCheck() override;
};
