/*
 * Adds construction, comparison and component-wise arithmetic to the Win32 SIZE, with no data of
 * its own. The compound operators change the object, while the others return a new size.
 */
#pragma once
// Extent with the names and meanings of MFC's CSize; starts at (0, 0).
#include <windows.h>

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
  CSize(SIZE initSize) : SIZE(initSize) {}
  // Explicit, so a point turns into an extent only where the caller asks for it.
  explicit CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}

  void SetSize(int CX, int CY) {
    cx = CX;
    cy = CY;
  }

  bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
  bool operator!=(SIZE size) const { return !(*this == size); }
  void operator+=(SIZE size) {
    cx += size.cx;
    cy += size.cy;
  }
  void operator-=(SIZE size) {
    cx -= size.cx;
    cy -= size.cy;
  }
  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};
