#pragma once
// GDI bitmap holder with the names and meanings of MFC's CBitmap; owns its handle as
// CGdiObject does.
#include <windows.h>

#include "platform/mfc/CGdiObject.h"

class CBitmap : public CGdiObject {
 public:
  CBitmap() = default;

  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
  // Fills the bitmap's description; returns the bytes written, 0 without a handle.
  int GetBitmap(BITMAP* pBitMap) const;
};
