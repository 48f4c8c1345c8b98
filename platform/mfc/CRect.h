/*
 * Adds construction, measuring, moving, resizing and set operations to the Win32 RECT without data
 * of its own, so the four inherited edges are the whole state. The moves all end in OffsetRect,
 * and the deflations in InflateRect with negated amounts. Nothing here keeps left <= right or top
 * <= bottom, so Width and Height can be negative until NormalizeRect is called.
 */
#pragma once
// Rectangle with the names and meanings of MFC's CRect; starts empty at (0, 0). The set
// operations use the Win32 rectangle functions, so they behave exactly as those do.
#include <windows.h>

#include <utility>

#include "platform/mfc/CPoint.h"
#include "platform/mfc/CSize.h"

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& srcRect) : RECT(srcRect) {}
  CRect(LPCRECT lpSrcRect) : RECT(lpSrcRect ? *lpSrcRect : RECT{0, 0, 0, 0}) {}
  CRect(POINT point, SIZE size) : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight)
      : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // Copies: MFC hands out references into the rectangle, which would need type punning.
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // The division truncates toward zero, so edges -3 and 0 have their centre at -1, not -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  // True for a zero or negative width or height, wherever the rectangle lies: (5, 5, 5, 9) is
  // empty but not null, as IsRectNull wants all four edges zero.
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not.
  BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }
  BOOL EqualRect(LPCRECT lpRect) const { return lpRect && ::EqualRect(this, lpRect); }

  void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
  void SetRect(POINT topLeft, POINT bottomRight) {
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() { ::SetRectEmpty(this); }

  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  // Shifting by the distance to the target keeps the size: (10, 20, 30, 50) moved to (0, 0) is
  // offset by (-10, -20) and becomes (0, 0, 20, 30).
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
  void MoveToX(int x) { OffsetRect(x - left, 0); }
  void MoveToY(int y) { OffsetRect(0, y - top); }

  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  // Positive amounts move each edge outward: (10, 10, 20, 20) with 1, 2, 3, 4 becomes (9, 8, 23,
  // 24).
  void InflateRect(int l, int t, int r, int b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  void InflateRect(LPCRECT lpRect) {
    if (lpRect) InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) { DeflateRect(size.cx, size.cy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void DeflateRect(LPCRECT lpRect) {
    if (lpRect) DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }

  // Either source may be this rectangle. A null source counts as an empty rectangle.
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) {
    const RECT empty = {0, 0, 0, 0};
    return ::IntersectRect(this, lpRect1 ? lpRect1 : &empty, lpRect2 ? lpRect2 : &empty);
  }
  // An empty source adds nothing to the union: (0, 0, 0, 0) with (5, 5, 9, 9) gives (5, 5, 9, 9),
  // not a rectangle stretched to the origin.
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) {
    const RECT empty = {0, 0, 0, 0};
    return ::UnionRect(this, lpRect1 ? lpRect1 : &empty, lpRect2 ? lpRect2 : &empty);
  }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }

  bool operator==(const RECT& rect) const { return EqualRect(&rect) != FALSE; }
  bool operator!=(const RECT& rect) const { return !(*this == rect); }
  // Points at this object itself, so a Win32 function that fills a RECT writes straight into it.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};
