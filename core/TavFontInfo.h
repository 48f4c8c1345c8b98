#pragma once
#include "platform/mfc/CString.h"

// A named font of the UI package.
struct TavFontInfo {
  enum Style { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeout = 8 };

  CString name;
  CString face;
  int size = 0;
  int style = 0;  // Style bits
  CString os;     // comma-separated operating-system names; empty means any
};
