/*
 * Decodes the bytes of a picture through GDI+ into a DIB selected into a memory DC, from which
 * Draw blends it onto a target at the size asked for. Decode is the one way to get an object, and
 * GDI+ must have been started before it is called.
 */
#include "platform/wke/PageImage.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include "platform/wke/TopDownDib.h"

namespace {

// Releases a COM stream when the decoding is done.
struct StreamHolder {
  IStream* stream = nullptr;
  ~StreamHolder() {
    if (stream) stream->Release();
  }
};

}  // namespace

std::unique_ptr<PageImage> PageImage::Decode(const std::string& bytes, long long maxPixels) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  // Declared before bitmap and so released after it: GDI+ may read from the stream for as long as
  // the bitmap lives.
  StreamHolder holder;
  holder.stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<UINT>(bytes.size()));
  if (!holder.stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(holder.stream));
  if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  const int width = static_cast<int>(bitmap->GetWidth());
  const int height = static_cast<int>(bitmap->GetHeight());
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (static_cast<long long>(width) * height > maxPixels) return nullptr;

  std::unique_ptr<PageImage> image(new PageImage());
  void* pixels = nullptr;
  image->m_bitmap = CreateTopDownDib(width, height, &pixels);
  if (!image->m_bitmap) return nullptr;
  image->m_dc = CreateCompatibleDC(nullptr);
  // On this and later failures the half-built image's destructor frees what has been made so far.
  if (!image->m_dc) return nullptr;
  image->m_original = SelectObject(image->m_dc, image->m_bitmap);
  image->m_width = width;
  image->m_height = height;

  // GDI+ writes the premultiplied pixels straight into the DIB.
  Gdiplus::BitmapData data = {};
  data.Width = width;
  data.Height = height;
  data.Stride = width * 4;
  data.PixelFormat = PixelFormat32bppPARGB;
  data.Scan0 = pixels;
  Gdiplus::Rect all(0, 0, width, height);
  // The user-input flag makes LockBits convert into Scan0, the DIB's memory, instead of a buffer
  // of its own.
  const Gdiplus::Status status =
      bitmap->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                       PixelFormat32bppPARGB, &data);
  if (status != Gdiplus::Ok) return nullptr;
  bitmap->UnlockBits(&data);
  GdiFlush();
  return image;
}

PageImage::~PageImage() {
  if (m_dc) {
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete one that is
    // still selected.
    SelectObject(m_dc, m_original);
    DeleteDC(m_dc);
  }
  if (m_bitmap) DeleteObject(m_bitmap);
}

void PageImage::Draw(HDC target, const RECT& rect) const {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  // The constant alpha of 255 leaves transparency to each pixel's own alpha, which AlphaBlend
  // expects to be premultiplied.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(target, rect.left, rect.top, width, height, m_dc, 0, 0, m_width, m_height, blend);
}
