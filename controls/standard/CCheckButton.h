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

  BOOL SetCheck(BOOL check) override;

 protected:
  void OnClickCheck() override;
  void OnKeyCheck() override;
};
