#pragma once
#include <windows.h>

// A 32-bit top-down DIB selected into a memory DC of its own: the target of the floors'
// drawing. Both are released with the object.
class DibSurface {
 public:
  DibSurface(int width, int height);
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  bool IsValid() const { return m_old != nullptr; }
  HDC GetDC() const { return m_dc; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  int m_width = 0;
  int m_height = 0;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
};
