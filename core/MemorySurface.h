#pragma once
#include <windows.h>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"

// A memory DC with a bitmap of its own selected into it, for drawing off screen: compatible
// with a given DC, or a 32-bit DIB (bottom-up, for per-pixel alpha). The DC's state is saved
// on the way in and everything goes back in order on the way out, however a paint ends.
class MemorySurface {
 public:
  enum class Kind { kCompatible, kDib32 };

  MemorySurface(HDC like, int width, int height, Kind kind = Kind::kCompatible);
  ~MemorySurface();
  MemorySurface(const MemorySurface&) = delete;
  MemorySurface& operator=(const MemorySurface&) = delete;

  // FALSE when the DC or the bitmap could not be made (an empty size makes none).
  BOOL IsValid() const { return m_previous != nullptr; }
  // Null when not valid.
  HDC GetSafeHdc() const { return IsValid() ? m_dc.GetSafeHdc() : nullptr; }
  CDC& Dc() { return m_dc; }

 private:
  CBitmap m_bitmap;  // declared first: deleted after the DC that holds it
  CDC m_dc;
  int m_saved = 0;
  HGDIOBJ m_previous = nullptr;
};
