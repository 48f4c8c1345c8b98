/*
 * Sets up the shared scroll bar for the horizontal direction by passing FALSE to the base, and
 * adds the images of its two end arrows.
 */
#include "controls/base/CTavScrollHorizontal.h"

CTavScrollHorizontal::CTavScrollHorizontal(HWND hWnd, CTavObject* parent)
    : CTavScroll(hWnd, parent, FALSE) {}

CTavScrollHorizontal::CTavScrollHorizontal(HWND hWnd, CTavObject* parent, UINT id, CRect rect,
                                           BOOL visible)
    : CTavScroll(hWnd, parent, id, rect, visible, FALSE) {}

CTavScrollHorizontal::~CTavScrollHorizontal() = default;

HRESULT CTavScrollHorizontal::SetAttribute(const CString& name, const CString& value,
                                           BOOL loading) {
  HRESULT result = CTavScroll::SetAttribute(name, value, loading);
  // A result of 0 or more means the base took the attribute, so the arrow names are tried after it
  // refuses.
  if (result >= 0) return result;
  if (name == L"leftimg") return OnAttributeArrowImage(GetFirstArrow(), value, loading);
  if (name == L"rightimg") return OnAttributeArrowImage(GetSecondArrow(), value, loading);
  return E_FAIL;
}
