#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// A select box's pick, passed by address with its pick notification and valid only during
// that call: a picture cell (kind 0, by index) or a colour cell (kind 1, with its colour).
struct TavSelectBoxPickInfo {
  static constexpr int kPicture = 0;
  static constexpr int kColor = 1;

  int kind = kPicture;
  Gdiplus::ARGB color = 0;  // kind 1 only, else 0
  int index = 0;            // kind 0 only
};
