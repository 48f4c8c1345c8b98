#pragma once
#include <windows.h>

#include "controls/base/CTavScroll.h"

// The horizontal scroll bar ("scrollh"): the thumb moves along the bar, the left arrow at the
// left end and the right arrow at the right end. Its image is a grid of 3 columns (left cap,
// middle, right cap) by 4 rows (track, then the thumb's normal, hover and pressed looks).
class CTavScrollHorizontal : public CTavScroll {
  TAV_DECLARE_ELEMENT(CTavScroll, L"scrollh")

 public:
  // The factory's constructor.
  CTavScrollHorizontal(HWND hWnd, CTavObject* parent);
  // For bars that other controls build.
  CTavScrollHorizontal(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible = TRUE);
  ~CTavScrollHorizontal() override;

  // Adds "leftimg" and "rightimg", the arrows' images.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
};
