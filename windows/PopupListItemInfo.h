#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

// One row of a popup list: what it shows and where the last layout put it.
struct PopupListItemInfo {
  int imageIndex = 0;  // a "PNG" resource, tried when no file gives a picture
  CString imageFile;
  std::unique_ptr<Gdiplus::Image> picture;  // null when none loaded
  CSize pictureSize;
  CString name;
  CString description;  // shown on the current row only
  CString value;
  CRect rect;  // content coordinates
  Gdiplus::ARGB textColor = Gdiplus::Color::MakeARGB(255, 0, 20, 35);
  Gdiplus::ARGB descColor = Gdiplus::Color::MakeARGB(255, 255, 255, 255);
};
