/*
 * Turns encoded images into GDI+ images, GDI bitmaps and icons, measures text, and draws stretched
 * frames and alpha fades. Most loaders copy their source, be it memory, a file or a resource, into
 * a global block, wrap that in a stream and decode from it; a missing source travels on as a null
 * stream, which the decoding step turns into FALSE. The drawing functions split rectangles into
 * integer spans and hand each piece to GDI+ or AlphaBlend. No state is kept between calls, but
 * GDI+ must be running for whatever uses its objects.
 */
#include "core/ImageHelpers.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/OwnedHandle.h"
#include "platform/mfc/CWinApp.h"

namespace {

// A global memory block, owned until a stream takes it over.
class GlobalBlock {
 public:
  // CreateStreamOnHGlobal wants a movable block. Its handle is not a pointer, so the bytes are
  // reached through GlobalLockGuard.
  explicit GlobalBlock(SIZE_T size) : m_handle(GlobalAlloc(GMEM_MOVEABLE, size)) {}
  ~GlobalBlock() {
    if (m_handle) GlobalFree(m_handle);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;

  HGLOBAL Get() const { return m_handle; }
  // Gives the handle up without freeing it; the destructor then finds null and does nothing.
  HGLOBAL Release() {
    HGLOBAL handle = m_handle;
    m_handle = nullptr;
    return handle;
  }

 private:
  HGLOBAL m_handle = nullptr;
};

// Keeps a global block locked while its bytes are written.
class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(HGLOBAL handle) : m_handle(handle), m_data(GlobalLock(handle)) {}
  ~GlobalLockGuard() {
    if (m_data) GlobalUnlock(m_handle);
  }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

  BYTE* Data() const { return static_cast<BYTE*>(m_data); }

 private:
  HGLOBAL m_handle = nullptr;
  void* m_data = nullptr;
};

// Lets unique_ptr drop a COM reference instead of calling delete. No null check is needed, since
// unique_ptr skips its deleter for a null pointer.
struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
using StreamPtr = std::unique_ptr<IStream, ComRelease>;

// A stream that owns the block and frees it when its last reference goes. GDI+ keeps its own
// reference while an image decoded from the stream lives, so the caller's can be dropped at once.
StreamPtr StreamOverBlock(GlobalBlock& block, SIZE_T size) {
  IStream* stream = nullptr;
  // TRUE makes the stream free the block at its end. When the call fails, the block still belongs
  // to the caller's GlobalBlock, which frees it.
  if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, &stream)) || !stream) return StreamPtr();
  // From here on the stream owns the block; without this both would free it.
  block.Release();
  StreamPtr owner(stream);
  // The block may be larger than asked for; the decoder must not see the slack.
  ULARGE_INTEGER length;
  length.QuadPart = size;
  owner->SetSize(length);
  return owner;
}

StreamPtr StreamOverCopy(const void* bytes, SIZE_T size) {
  if (!bytes || size == 0) return StreamPtr();
  GlobalBlock block(size);
  if (!block.Get()) return StreamPtr();
  {
    // The inner scope unlocks the block before the stream takes it over.
    GlobalLockGuard lock(block.Get());
    if (!lock.Data()) return StreamPtr();
    std::memcpy(lock.Data(), bytes, size);
  }
  return StreamOverBlock(block, size);
}

// The file is read whole and closed again, so it is never kept open while the image lives.
StreamPtr StreamOverFile(LPCWSTR path) {
  if (!path || !*path) return StreamPtr();
  // Sharing for reading only keeps writers out, so the size asked for below stays true while the
  // bytes are read.
  OwnedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return StreamPtr();
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.get(), &length)) return StreamPtr();
  // An empty file holds no image, and a size beyond 32 bits would be cut by the cast to DWORD.
  if (length.QuadPart <= 0 || length.QuadPart > MAXDWORD) return StreamPtr();
  const DWORD size = static_cast<DWORD>(length.QuadPart);
  GlobalBlock block(size);
  if (!block.Get()) return StreamPtr();
  {
    GlobalLockGuard lock(block.Get());
    if (!lock.Data()) return StreamPtr();
    DWORD done = 0;
    // ReadFile may deliver less than asked for, so it is repeated from where it stopped. A read of
    // 0 bytes means the file ended early, and fails rather than looping for ever.
    while (done < size) {
      DWORD read = 0;
      if (!ReadFile(file.get(), lock.Data() + done, size - done, &read, nullptr) || read == 0) {
        return StreamPtr();
      }
      done += read;
    }
  }
  return StreamOverBlock(block, size);
}

StreamPtr StreamOverResource(UINT resourceId, LPCWSTR type) {
  // MAKEINTRESOURCEW keeps only the low 16 bits, so an id such as 0x10001 would otherwise find
  // resource 1.
  if (!type || resourceId == 0 || resourceId > 0xFFFF) return StreamPtr();
  HMODULE module = AfxGetResourceHandle();
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(resourceId), type);
  if (!info) return StreamPtr();
  const DWORD size = SizeofResource(module, info);
  HGLOBAL loaded = LoadResource(module, info);
  // The locked resource is memory of the module and is not freed here; the stream works on its own
  // copy.
  return StreamOverCopy(loaded ? LockResource(loaded) : nullptr, size);
}

// GDI+ hands back an object even for bytes that are not an image; only its status and its
// size tell.
bool IsDecoded(Gdiplus::Image* image) {
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return false;
  return image->GetWidth() > 0 && image->GetHeight() > 0;
}

// On failure image is null and the rejected GDI+ object is deleted by its unique_ptr; on success
// the caller must delete the image.
BOOL DecodeImage(IStream* stream, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image) {
  image = nullptr;
  if (!stream) return FALSE;
  std::unique_ptr<Gdiplus::Image> decoded(
      Gdiplus::Image::FromStream(stream, useEmbeddedColorManagement));
  if (!IsDecoded(decoded.get())) return FALSE;
  image = decoded.release();
  return TRUE;
}

// The bitmap and its size change only when every step has worked. Until then the new handle sits
// in a local CBitmap, which deletes it on an early return.
BOOL AttachBitmap(Gdiplus::Bitmap* decoded, CBitmap& bitmap, CSize& bitmapSize) {
  if (!IsDecoded(decoded)) return FALSE;
  HBITMAP handle = nullptr;
  // A GDI bitmap made this way is composed over a background colour: transparent parts come out on
  // opaque black.
  if (decoded->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &handle) != Gdiplus::Ok) return FALSE;
  CBitmap made;
  if (!made.Attach(handle)) return FALSE;
  BITMAP info = {};
  if (!made.GetBitmap(&info)) return FALSE;
  bitmap.Attach(made.Detach());
  bitmapSize.SetSize(info.bmWidth, info.bmHeight);
  return TRUE;
}

BOOL DecodeBitmap(IStream* stream, CBitmap& bitmap, CSize& bitmapSize) {
  if (!stream) return FALSE;
  // A null or failed result needs no check here, because AttachBitmap tests it with IsDecoded.
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream, FALSE));
  return AttachBitmap(decoded.get(), bitmap, bitmapSize);
}

bool HasFraction(Gdiplus::REAL value) {
  return value != std::floor(value);
}

// The value plus one of two margins, depending on whether it has a fractional part, truncated.
int PadAndTruncate(Gdiplus::REAL value, int fractionalMargin, int wholeMargin) {
  return static_cast<int>(value + (HasFraction(value) ? fractionalMargin : wholeMargin));
}

// Fonts are sized in pixels, where the resolution passed here makes no difference.
const Gdiplus::REAL kScreenDpi = 96.0f;

// The bounds of the text's path; empty when the text gives no path (for example "").
bool TextPathBounds(Gdiplus::Font* font, const Gdiplus::StringFormat* format, LPCWSTR text,
                    const Gdiplus::RectF* layout, Gdiplus::RectF& bounds) {
  bounds = Gdiplus::RectF();
  Gdiplus::FontFamily family;
  if (!font || font->GetFamily(&family) != Gdiplus::Ok) return false;
  if (!text || !*text) return true;
  Gdiplus::GraphicsPath path;
  const INT style = font->GetStyle();
  // The path is built at the size the font itself holds, so for a font sized in pixels the bounds
  // are in pixels too.
  const Gdiplus::REAL emSize = font->GetSize();
  const Gdiplus::Status added =
      layout ? path.AddString(text, -1, &family, style, emSize, *layout, format)
             : path.AddString(text, -1, &family, style, emSize, Gdiplus::PointF(0, 0), format);
  if (added != Gdiplus::Ok || path.GetBounds(&bounds) != Gdiplus::Ok) bounds = Gdiplus::RectF();
  return true;
}

// A stretch along one axis; a rectangle is a pair of them, one for x and one for y.
struct Span {
  int offset;
  int length;
};

// Splits a total into two borders and what lies between them. Borders that together exceed the
// total are shrunk in proportion, so neither piece nor the middle can become negative.
struct Borders {
  int first;
  int last;
  int Middle(int total) const { return total - first - last; }
};

// Negative borders count as 0. Borders of 30 and 10 in a total of 20 become 20 * 30 / 40 = 15 and
// 20 - 15 = 5; taking the second as the remainder makes the two add up to the total exactly. The
// sum is held in 64 bits, as two large ints could overflow.
Borders FitBorders(int first, int last, int total) {
  first = (std::max)(first, 0);
  last = (std::max)(last, 0);
  const long long sum = static_cast<long long>(first) + last;
  if (sum <= total) return Borders{first, last};
  // The sum exceeds the total here, so with the positive totals the callers pass it cannot be
  // zero.
  const int fitted = static_cast<int>(static_cast<long long>(total) * first / sum);
  return Borders{fitted, total - fitted};
}

void DrawPiece(Gdiplus::Graphics* graphics, Gdiplus::Image* image, Span destX, Span destY,
               Span srcX, Span srcY) {
  // A border of 0, or a middle squeezed to nothing, simply drops out of the frame.
  if (destX.length <= 0 || destY.length <= 0 || srcX.length <= 0 || srcY.length <= 0) return;
  graphics->DrawImage(image, Gdiplus::Rect(destX.offset, destY.offset, destX.length, destY.length),
                      srcX.offset, srcY.offset, srcX.length, srcY.length, Gdiplus::UnitPixel);
}

void BlendConstant(HDC hdcDest, const RECT& dest, HDC hdcSrc, const RECT& src, BYTE alpha) {
  if (alpha == 0) return;
  // The last field, the alpha format, is 0: alpha values in the source pixels are ignored and the
  // constant alpha alone sets the strength.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
  AlphaBlend(hdcDest, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, hdcSrc,
             src.left, src.top, src.right - src.left, src.bottom - src.top, blend);
}

// Converting a double outside the range of BYTE is undefined, so both ends are cut first. What
// lies between is truncated, not rounded.
BYTE ClampAlpha(double value) {
  if (value <= 0) return 0;
  if (value >= 255) return 255;
  return static_cast<BYTE>(value);
}

// The source slice that lands on step index of count, when count steps cover length source
// pixels; never empty, so a narrow source is repeated rather than skipped.
Span SourceSlice(int index, int count, int length) {
  const int begin = static_cast<int>(static_cast<long long>(index) * length / count);
  const int end = static_cast<int>(static_cast<long long>(index + 1) * length / count);
  return Span{begin, (std::max)(end - begin, 1)};
}

}  // namespace

BOOL LoadImageFromMemory(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement,
                         Gdiplus::Image*& image) {
  StreamPtr stream = StreamOverCopy(bytes, size);
  return DecodeImage(stream.get(), useEmbeddedColorManagement, image);
}

BOOL LoadImageFromResource(UINT resourceId, LPCWSTR type, BOOL useEmbeddedColorManagement,
                           Gdiplus::Image*& image) {
  StreamPtr stream = StreamOverResource(resourceId, type);
  return DecodeImage(stream.get(), useEmbeddedColorManagement, image);
}

// On success the caller owns the image and can replace the file at once, since decoding uses a
// copy in memory.
BOOL LoadImageFromFile(LPCWSTR path, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image) {
  StreamPtr stream = StreamOverFile(path);
  return DecodeImage(stream.get(), useEmbeddedColorManagement, image);
}

BOOL LoadBitmapFromMemory(const BYTE* bytes, DWORD size, CBitmap& bitmap, CSize& bitmapSize) {
  StreamPtr stream = StreamOverCopy(bytes, size);
  return DecodeBitmap(stream.get(), bitmap, bitmapSize);
}

BOOL LoadBitmapFromResource(UINT resourceId, CBitmap& bitmap, CSize& bitmapSize, LPCWSTR type) {
  StreamPtr stream = StreamOverResource(resourceId, type);
  return DecodeBitmap(stream.get(), bitmap, bitmapSize);
}

BOOL LoadBitmapFromFile(LPCWSTR path, CBitmap& bitmap, CSize& bitmapSize) {
  if (!path || !*path) return FALSE;
  // GDI+ opens the path itself here and holds the file until the decoded object goes, which is
  // when this function returns. The pixels have been copied into a GDI bitmap by then.
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromFile(path, FALSE));
  return AttachBitmap(decoded.get(), bitmap, bitmapSize);
}

// The icon is a new one made by GetHICON, which the caller must destroy. On failure the caller's
// handle keeps its value.
BOOL LoadIconFromMemory(const BYTE* bytes, DWORD size, HICON& icon) {
  StreamPtr stream = StreamOverCopy(bytes, size);
  if (!stream) return FALSE;
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.get(), FALSE));
  if (!IsDecoded(decoded.get())) return FALSE;
  HICON made = nullptr;
  if (decoded->GetHICON(&made) != Gdiplus::Ok || !made) return FALSE;
  icon = made;
  return TRUE;
}

BOOL LoadIconFromResource(UINT resourceId, HICON& icon) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  HICON loaded = app->LoadIcon(resourceId);
  if (!loaded) return FALSE;
  icon = loaded;
  return TRUE;
}

BOOL ExtractFileIcon(LPCWSTR path, HICON& icon) {
  if (!path || !*path) return FALSE;
  // The shell may write the path of the icon's source into the buffer.
  wchar_t buffer[MAX_PATH];
  const size_t length = wcslen(path);
  // The buffer takes at most 259 characters and the terminator; a longer path is refused rather
  // than cut, as a shortened one could name another file.
  if (length >= MAX_PATH) return FALSE;
  wmemcpy(buffer, path, length + 1);
  WORD index = 0;
  HICON found = ExtractAssociatedIconW(AfxGetInstanceHandle(), buffer, &index);
  if (!found) return FALSE;
  // The handle is the caller's to release with DestroyIcon.
  icon = found;
  return TRUE;
}

namespace {

// rowHeight: the height, negative for top-down rows.
HBITMAP CreateDibSection32(int width, int rowHeight, void** pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = rowHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

}  // namespace

// The positive height makes the rows bottom-up: the first row in memory is the lowest one of the
// picture. The caller owns the bitmap; an empty rectangle gives null.
HBITMAP CreateDib32(const CRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
  void* bits = nullptr;
  return CreateDibSection32(rect.Width(), rect.Height(), &bits);
}

// The pixels argument must point to a variable; it is set to null at the start and filled only on
// success. The address it receives is valid until the bitmap is deleted.
HBITMAP CreateTopDownDib32(int width, int height, void** pixels) {
  *pixels = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDibSection32(width, -height, &bits);
  if (bitmap && !bits) {
    DeleteObject(bitmap);
    return nullptr;
  }
  if (bitmap) *pixels = bits;
  return bitmap;
}

// Averages the top left part of the bitmap, as large as size but no larger than the bitmap itself.
// The color argument is written only on success.
BOOL GetBitmapAverageColor(CDC* pDC, CBitmap* pBitmap, const CSize& size, COLORREF& color) {
  BITMAP info = {};
  if (!pBitmap || !pBitmap->GetBitmap(&info)) return FALSE;
  const int width = (std::min)(static_cast<int>(size.cx), static_cast<int>(info.bmWidth));
  const int height = (std::min)(static_cast<int>(size.cy), static_cast<int>(info.bmHeight));
  if (width <= 0 || height <= 0) return FALSE;
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC)) return FALSE;
  // Read while selected nowhere: GetDIBits is documented for bitmaps outside any DC.
  BITMAPINFO request = {};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = info.bmWidth;
  request.bmiHeader.biHeight = -info.bmHeight;  // top-down: row 0 is the top row
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  // The whole bitmap is fetched even when only a part counts, so a row is always bmWidth pixels
  // after the one before it.
  std::vector<RGBQUAD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  const int rows =
      GetDIBits(memDC, *pBitmap, 0, info.bmHeight, pixels.data(), &request, DIB_RGB_COLORS);
  // A partial read would leave zeroed rows, which would darken the average.
  if (rows != info.bmHeight) return FALSE;
  unsigned long long red = 0, green = 0, blue = 0;
  for (int y = 0; y < height; ++y) {
    const RGBQUAD* row = &pixels[static_cast<size_t>(y) * info.bmWidth];
    for (int x = 0; x < width; ++x) {
      red += row[x].rgbRed;
      green += row[x].rgbGreen;
      blue += row[x].rgbBlue;
    }
  }
  const unsigned long long count = static_cast<unsigned long long>(width) * height;
  // The division drops fractions: one pixel of red 0 and one of 255 average to 127. The count is
  // not zero, as both sides were checked above.
  color = RGB(red / count, green / count, blue / count);
  return TRUE;
}

BOOL GetBitmapSize(CBitmap& bitmap, CSize& size) {
  BITMAP info = {};
  if (!bitmap.GetBitmap(&info)) return FALSE;
  size.SetSize(info.bmWidth, info.bmHeight);
  return TRUE;
}

// A width of 40.5 and a font height of 15.5 give 41 x 19; 40 and 15 give 40 x 16. The height comes
// from the font alone, not from the shape of the text.
CSize RoundTextSize(Gdiplus::REAL boundsWidth, Gdiplus::REAL fontHeight) {
  return CSize(PadAndTruncate(boundsWidth, 1, 0), PadAndTruncate(fontHeight, 4, 1));
}

// The larger of the two heights wins, each with its own extra. A font height of 15.5 pads to 17
// and a bounds height of 30.5 to 32, so the result is 32 + 5 = 37. With bounds only 12 high,
// padded to 13, the font decides: 17 + 1 = 18.
CSize RoundTextSizeInWidth(Gdiplus::REAL boundsWidth, Gdiplus::REAL boundsHeight,
                           Gdiplus::REAL fontHeight) {
  const int font = PadAndTruncate(fontHeight, 2, 1);
  const int bounds = PadAndTruncate(boundsHeight, 2, 1);
  return CSize(PadAndTruncate(boundsWidth, 1, 0), font < bounds ? bounds + 5 : font + 1);
}

// An unusable font gives an empty size; empty text gives a width of 0 and the height of a line.
CSize GetTextSizeWithFormat(Gdiplus::Font* font, Gdiplus::StringFormat* format, LPCWSTR text) {
  Gdiplus::RectF bounds;
  if (!TextPathBounds(font, format, text, nullptr, bounds)) return CSize();
  return RoundTextSize(bounds.Width, font->GetHeight(kScreenDpi));
}

CSize GetTextSize(Gdiplus::Font* font, LPCWSTR text) {
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  return GetTextSizeWithFormat(font, &format, text);
}

CSize GetTextSizeInWidth(Gdiplus::Font* font, Gdiplus::StringFormat* format, int width,
                         LPCWSTR text) {
  const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(width), 0);
  Gdiplus::RectF bounds;
  if (!TextPathBounds(font, format, text, &layout, bounds)) return CSize();
  CSize size = RoundTextSizeInWidth(bounds.Width, bounds.Height, font->GetHeight(kScreenDpi));
  // Wine's path layout keeps only the first line of a wrapped text, so the height of the lines
  // as drawing lays them out is the least the text needs.
  Gdiplus::Bitmap pixel(1, 1, PixelFormat32bppARGB);
  Gdiplus::Graphics graphics(&pixel);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::RectF lines;
  // When measuring fails, the size taken from the path stands. The laid-out height can only raise
  // it, never lower it.
  if (graphics.MeasureString(text, -1, font, layout, format, &lines) == Gdiplus::Ok) {
    const double laidOut = std::ceil(static_cast<double>(lines.Height));
    if (laidOut > size.cy) {
      // Capped before the cast, since a double beyond the range of LONG has no defined conversion.
      size.cy = static_cast<LONG>((std::min)(laidOut, static_cast<double>(INT_MAX)));
    }
  }
  return size;
}

// The flags are compared whole, so a value combined with other DT_ bits matches no case and leaves
// its axis at the start. Content larger than the box gives negative offsets: 15 in 10 yields -2
// when centred and -5 when aligned right.
CPoint CalcAlignOffset(int outerWidth, int outerHeight, int innerWidth, int innerHeight,
                       UINT horzAlign, UINT vertAlign) {
  CPoint offset;
  if (horzAlign == DT_CENTER) {
    offset.x = (outerWidth - innerWidth) / 2;
  } else if (horzAlign == DT_RIGHT) {
    offset.x = outerWidth - innerWidth;
  }
  if (vertAlign == DT_VCENTER) {
    offset.y = (outerHeight - innerHeight) / 2;
  } else if (vertAlign == DT_BOTTOM) {
    offset.y = outerHeight - innerHeight;
  }
  return offset;
}

CPoint CalcAlignPoint(const CRect& box, int innerWidth, int innerHeight, UINT horzAlign,
                      UINT vertAlign) {
  return box.TopLeft() +
         CalcAlignOffset(box.Width(), box.Height(), innerWidth, innerHeight, horzAlign, vertAlign);
}

// Draws in nine pieces: corners keep their size, edges stretch along one axis and the middle along
// both. A 30 pixel wide source with borders of 10 fills 100 pixels as 10, 80 and 10. In 12 pixels
// the borders shrink to 6 and 6 and the middle vanishes.
void DrawImageFrameMid(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const CRect& rcDest,
                       int srcX, int srcY, int srcWidth, int srcHeight, int left, int top,
                       int right, int bottom) {
  const int destWidth = rcDest.Width();
  const int destHeight = rcDest.Height();
  if (!graphics || !image || destWidth <= 0 || destHeight <= 0) return;
  if (srcWidth <= 0 || srcHeight <= 0) return;
  // The corners keep their size where they fit both the source and the destination.
  const Borders srcH = FitBorders(left, right, srcWidth);
  const Borders srcV = FitBorders(top, bottom, srcHeight);
  // Starts from the fitted source borders, not the ones asked for, so a corner is never drawn
  // larger than the piece it is taken from.
  const Borders destH = FitBorders(srcH.first, srcH.last, destWidth);
  const Borders destV = FitBorders(srcV.first, srcV.last, destHeight);

  // Right and bottom pieces are placed from the far edge, and the middle is what remains, so the
  // three spans of an axis meet without gap or overlap.
  const Span sLeft{srcX, srcH.first};
  const Span sMidX{srcX + srcH.first, srcH.Middle(srcWidth)};
  const Span sRight{srcX + srcWidth - srcH.last, srcH.last};
  const Span sTop{srcY, srcV.first};
  const Span sMidY{srcY + srcV.first, srcV.Middle(srcHeight)};
  const Span sBottom{srcY + srcHeight - srcV.last, srcV.last};
  const Span dLeft{rcDest.left, destH.first};
  const Span dMidX{rcDest.left + destH.first, destH.Middle(destWidth)};
  const Span dRight{rcDest.right - destH.last, destH.last};
  const Span dTop{rcDest.top, destV.first};
  const Span dMidY{rcDest.top + destV.first, destV.Middle(destHeight)};
  const Span dBottom{rcDest.bottom - destV.last, destV.last};

  DrawPiece(graphics, image, dLeft, dTop, sLeft, sTop);
  DrawPiece(graphics, image, dLeft, dMidY, sLeft, sMidY);
  DrawPiece(graphics, image, dLeft, dBottom, sLeft, sBottom);
  DrawPiece(graphics, image, dMidX, dTop, sMidX, sTop);
  DrawPiece(graphics, image, dRight, dTop, sRight, sTop);
  DrawPiece(graphics, image, dRight, dMidY, sRight, sMidY);
  DrawPiece(graphics, image, dRight, dBottom, sRight, sBottom);
  DrawPiece(graphics, image, dMidX, dBottom, sMidX, sBottom);
  DrawPiece(graphics, image, dMidX, dMidY, sMidX, sMidY);
}

void DrawImageFrame(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const CRect& rcDest,
                    int srcX, int srcY, int srcWidth, int srcHeight, int border) {
  DrawImageFrameMid(graphics, image, rcDest, srcX, srcY, srcWidth, srcHeight, border, border,
                    border, border);
}

// The percentages are transparency: 0 gives alpha 255 and 100 gives 0. From 0 to 100 in 4 steps
// the alphas are 255, 191, 127 and 63; the end value itself is not reached, because the last index
// is count - 1.
BYTE GradientAlpha(int index, int count, int startPercent, int endPercent) {
  if (count <= 0) return 0;
  const double percent =
      startPercent + static_cast<double>(endPercent - startPercent) * index / count;
  // 255 × (1 - p / 100), written so that whole percentages give exact products.
  return ClampAlpha(255.0 * (100.0 - percent) / 100.0);
}

// Alpha falls evenly with the distance from (0, 0), from 255 there to 0 at the radius and beyond.
// For radius 10 the pixel (3, 4) is 5 away and gets 127.5, cut to 127.
BYTE CornerFadeAlpha(int i, int j, int radius) {
  if (radius <= 0) return 0;
  const double distance = std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j);
  // In floating point: with an integer 255 / radius, radii above 255 would not fade at all.
  return ClampAlpha(255.0 - 255.0 / radius * (std::min)(static_cast<double>(radius), distance));
}

// Blends one destination column at a time, each with its own constant alpha, because a single
// AlphaBlend call knows only one. SourceSlice scales across the width, and AlphaBlend stretches
// each column to the full height.
void DrawHorzAlphaGradient(HDC hdcDest, HDC hdcSrc, const CRect& rcDest, const CRect& rcSrc,
                           int startPercent, int endPercent) {
  const int count = rcDest.Width();
  if (!hdcDest || !hdcSrc || count <= 0 || rcDest.Height() <= 0) return;
  if (rcSrc.Width() <= 0 || rcSrc.Height() <= 0) return;
  for (int i = 0; i < count; ++i) {
    const Span slice = SourceSlice(i, count, rcSrc.Width());
    const RECT dest = {rcDest.left + i, rcDest.top, rcDest.left + i + 1, rcDest.bottom};
    const RECT src = {rcSrc.left + slice.offset, rcSrc.top,
                      rcSrc.left + slice.offset + slice.length, rcSrc.bottom};
    BlendConstant(hdcDest, dest, hdcSrc, src, GradientAlpha(i, count, startPercent, endPercent));
  }
}

// The same fade turned by a quarter: one blend per row, with the alpha running from top to bottom.
void DrawVertAlphaGradient(HDC hdcDest, HDC hdcSrc, const CRect& rcDest, const CRect& rcSrc,
                           int startPercent, int endPercent) {
  const int count = rcDest.Height();
  if (!hdcDest || !hdcSrc || count <= 0 || rcDest.Width() <= 0) return;
  if (rcSrc.Width() <= 0 || rcSrc.Height() <= 0) return;
  for (int j = 0; j < count; ++j) {
    const Span slice = SourceSlice(j, count, rcSrc.Height());
    const RECT dest = {rcDest.left, rcDest.top + j, rcDest.right, rcDest.top + j + 1};
    const RECT src = {rcSrc.left, rcSrc.top + slice.offset, rcSrc.right,
                      rcSrc.top + slice.offset + slice.length};
    BlendConstant(hdcDest, dest, hdcSrc, src, GradientAlpha(j, count, startPercent, endPercent));
  }
}

// Fades the source into the bottom right corner, strongest at the point one radius in from both
// edges. Source and destination use the same coordinates, so both DCs must share one layout. Each
// pixel takes its own blend, so the cost grows with the square of the radius.
void DrawCornerAlpha(HDC hdcDest, HDC hdcSrc, const CRect& rect, int radius) {
  if (!hdcDest || !hdcSrc || radius <= 0) return;
  const int originX = static_cast<int>(rect.right) - radius;
  const int originY = static_cast<int>(rect.bottom) - radius;
  // Skips what would fall outside a rectangle smaller than the radius. With left 0, right 10 and
  // radius 15 the origin is -5, so i starts at 5 and the first column drawn is 0.
  const int firstI = (std::max)(0, static_cast<int>(rect.left) - originX);
  const int firstJ = (std::max)(0, static_cast<int>(rect.top) - originY);
  for (int j = firstJ; j < radius; ++j) {
    for (int i = firstI; i < radius; ++i) {
      const RECT pixel = {originX + i, originY + j, originX + i + 1, originY + j + 1};
      BlendConstant(hdcDest, pixel, hdcSrc, pixel, CornerFadeAlpha(i, j, radius));
    }
  }
}

// Builds a white face with a black outline in memory, then blends it on in layers: a vertical fade
// over one half, then the edge strips, then the corners.
void DrawButtonFrame(HDC hdc, const CRect& rect, BOOL upperHalf, int startPercent, int endPercent) {
  const int width = rect.Width();
  const int height = rect.Height();
  if (!hdc || width <= 0 || height <= 0) return;
  CDC target;
  target.Attach(hdc);  // borrowed: the caller's DC
  // The face is declared before its DC, so the DC goes first and the bitmap is never deleted
  // while still selected.
  CBitmap face;
  if (!face.Attach(CreateDib32(CRect(0, 0, width, height)))) return;
  CDC faceDC;
  if (!faceDC.CreateCompatibleDC(&target)) return;
  faceDC.SelectObject(&face);
  const RECT whole = {0, 0, width, height};
  FillRect(faceDC, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(faceDC, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  // For an odd height the lower half gets the extra row: 25 splits into 12 and 13. At height 1 the
  // upper half is empty and the gradient draws nothing.
  const int middle = height / 2;
  const CRect half = upperHalf ? CRect(0, 0, width, middle) : CRect(0, middle, width, height);
  // The face starts at (0, 0) while the target starts at the rectangle's corner, so only the
  // destination is shifted.
  CRect destHalf = half;
  destHalf.OffsetRect(rect.left, rect.top);
  DrawVertAlphaGradient(hdc, faceDC, destHalf, half, startPercent, endPercent);

  // In a rectangle 1 pixel wide or high the edge shrinks to 1, which keeps the strips inside it.
  const int edge = (std::min)(2, (std::min)(width, height));
  const RECT strips[] = {{0, 0, edge, height},
                         {width - edge, 0, width, height},
                         {0, 0, width, edge},
                         {0, height - edge, width, height}};
  const RECT corners[] = {{0, 0, edge, edge},
                          {width - edge, 0, width, edge},
                          {0, height - edge, edge, height},
                          {width - edge, height - edge, width, height}};
  auto blend = [&](const RECT& piece, BYTE alpha) {
    RECT dest = piece;
    OffsetRect(&dest, rect.left, rect.top);
    BlendConstant(hdc, dest, faceDC, piece, alpha);
  };
  // The strips cross in the corners, so those pixels are blended twice here and once more by the
  // weak corner pass.
  for (const RECT& strip : strips) blend(strip, 100);
  for (const RECT& corner : corners) blend(corner, 12);
}

CString FormatThousands(int value) {
  const long long number = value;
  // Widened to 64 bits before the sign is turned, since the positive of the smallest int does not
  // fit an int: it comes out as -2,147,483,648.
  const unsigned long long magnitude = number < 0 ? -number : number;
  const std::wstring digits = std::to_wstring(magnitude);
  std::wstring text = number < 0 ? L"-" : L"";
  for (size_t k = 0; k < digits.size(); ++k) {
    // A comma goes before a digit when the number of digits left is a multiple of 3: in 1234567 at
    // k = 1 with 6 left and k = 4 with 3 left, giving 1,234,567. The test on k keeps 123456 from
    // starting with a comma.
    if (k > 0 && (digits.size() - k) % 3 == 0) text += L',';
    text += digits[k];
  }
  return CString(text.c_str());
}
