#pragma once
#include <windows.h>

#include "controls/base/CTavScroll.h"

// The vertical scroll bar ("scrollv"): the thumb moves down the bar, the up arrow at the top and
// the down arrow at the bottom. Its image is a grid of 4 columns (track, then the thumb's
// normal, hover and pressed looks) by 3 rows (top cap, middle, bottom cap).
class CTavScrollVertical : public CTavScroll {
  TAV_DECLARE_ELEMENT(CTavScroll, L"scrollv")

 public:
  // The factory's constructor.
  CTavScrollVertical(HWND hWnd, CTavObject* parent);
  // For bars that other controls build.
  CTavScrollVertical(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible = TRUE);
  ~CTavScrollVertical() override;

  // Adds "upimg" and "downimg", the arrows' images.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
};
