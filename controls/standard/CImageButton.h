#pragma once
#include <windows.h>

#include "controls/standard/CTavButton.h"

// The button with the hover cross-fade on from the start (ten steps); the scroll bars build
// their arrow buttons from it.
class CImageButton : public CTavButton {
  TAV_DECLARE_ELEMENT(CTavButton, L"imgbtn")

 public:
  static const int kDefaultFadeSteps = 10;

  // The factory's constructor.
  CImageButton(HWND hWnd, CTavObject* parent);
  // For buttons that other controls build as their parts.
  CImageButton(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL animate,
               const CString& title, BOOL visible = TRUE, BOOL disabled = FALSE);
  ~CImageButton() override;
};
