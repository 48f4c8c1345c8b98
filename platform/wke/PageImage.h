#pragma once
#include <windows.h>

#include <memory>
#include <string>

// A picture of a page, decoded once with GDI+ into premultiplied 32-bit pixels of a DIB of its
// own, then drawn with GDI (AlphaBlend) at any size.
class PageImage {
 public:
  // Larger pictures are refused rather than decoded: their pixels alone would be over 64 MB.
  static constexpr int kMaxSide = 4096;

  // Null for bytes that are no picture GDI+ can read, or a picture too large or of more than
  // maxPixels pixels (known from its header, before its pixels are decoded).
  static std::unique_ptr<PageImage> Decode(const std::string& bytes,
                                           long long maxPixels = 1LL << 62);
  ~PageImage();
  PageImage(const PageImage&) = delete;
  PageImage& operator=(const PageImage&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void Draw(HDC target, const RECT& rect) const;

 private:
  PageImage() = default;

  int m_width = 0;
  int m_height = 0;
  HDC m_dc = nullptr;          // owned, holds m_bitmap
  HBITMAP m_bitmap = nullptr;  // owned
  HGDIOBJ m_original = nullptr;
};
