#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "platform/mfc/CString.h"

// One item of a combo box, as the box keeps it between openings of its list.
struct TavComboItemInfo {
  int imageIndex = 0;  // a "PNG" resource when no file is given
  CString imageFile;
  CString name;
  CString description;
  CString value;
  Gdiplus::ARGB textColor = Gdiplus::Color::MakeARGB(255, 0, 20, 35);
  Gdiplus::ARGB descColor = Gdiplus::Color::MakeARGB(255, 255, 255, 255);
};
