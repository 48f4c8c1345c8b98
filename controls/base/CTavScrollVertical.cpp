/*
 * Sets up the shared scroll bar for the vertical direction by passing TRUE to the base, and adds
 * the images of its two end arrows.
 */
#include "controls/base/CTavScrollVertical.h"

CTavScrollVertical::CTavScrollVertical(HWND hWnd, CTavObject* parent)
    : CTavScroll(hWnd, parent, TRUE) {}

CTavScrollVertical::CTavScrollVertical(HWND hWnd, CTavObject* parent, UINT id, CRect rect,
                                       BOOL visible)
    : CTavScroll(hWnd, parent, id, rect, visible, TRUE) {}

CTavScrollVertical::~CTavScrollVertical() = default;

HRESULT CTavScrollVertical::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CTavScroll::SetAttribute(name, value, loading);
  // The base goes first; the arrow names are compared once it has refused with a negative result.
  if (result >= 0) return result;
  if (name == L"upimg") return OnAttributeArrowImage(GetFirstArrow(), value, loading);
  if (name == L"downimg") return OnAttributeArrowImage(GetSecondArrow(), value, loading);
  return E_FAIL;
}
