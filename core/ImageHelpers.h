#pragma once
// The image and drawing helpers every control shares: images, bitmaps and icons from bytes,
// resources and files; text measured the way the controls lay it out; alignment; the nine-grid
// frame that stretches a skin image over any rectangle; constant-alpha fades. None keeps state.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

// Loading. Images are decoded from memory copies, never from open files, so skin files can be
// replaced while the program runs. Bytes that do not decode to an image of at least one pixel
// are a failure. What comes out belongs to the caller: images are deleted with delete, bitmaps
// by their CBitmap, icons with DestroyIcon (except the shared ones of LoadIconFromResource).
//
// The image loaders give a null image on every failure.
BOOL LoadImageFromMemory(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement,
                         Gdiplus::Image*& image);
// The resource of that 16-bit integer id and type in the module that holds the application's
// resources (AfxGetResourceHandle).
BOOL LoadImageFromResource(UINT resourceId, LPCWSTR type, BOOL useEmbeddedColorManagement,
                           Gdiplus::Image*& image);
BOOL LoadImageFromFile(LPCWSTR path, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image);

// The bitmap loaders make an opaque GDI bitmap (transparent parts on black). On success the
// new handle replaces, and deletes, the one the CBitmap held, and the size is the new bitmap's;
// on failure both are left as they were.
BOOL LoadBitmapFromMemory(const BYTE* bytes, DWORD size, CBitmap& bitmap, CSize& bitmapSize);
BOOL LoadBitmapFromResource(UINT resourceId, CBitmap& bitmap, CSize& bitmapSize, LPCWSTR type);
BOOL LoadBitmapFromFile(LPCWSTR path, CBitmap& bitmap, CSize& bitmapSize);

// The icon loaders leave the icon as it was on failure.
BOOL LoadIconFromMemory(const BYTE* bytes, DWORD size, HICON& icon);
// The application object's icon of that id: a shared icon, never destroyed by the caller.
// FALSE without an application object.
BOOL LoadIconFromResource(UINT resourceId, HICON& icon);
// The icon the shell associates with the file.
BOOL ExtractFileIcon(LPCWSTR path, HICON& icon);

// A DIB section of the rectangle's size, 32 bits per pixel, bottom-up rows; null for an empty
// rectangle. The caller owns it.
HBITMAP CreateDib32(const CRect& rect);
// The same with top-down rows (row 0 at the top), for code that writes the pixels itself, which
// it gets through pixels; null, with pixels null and nothing left behind, for an empty size or
// when the section or its pixels cannot be made.
HBITMAP CreateTopDownDib32(int width, int height, void** pixels);
// The mean red, green and blue over the top-left size of the bitmap (cut to the bitmap's own
// size), each an integer quotient. FALSE without a bitmap, for an empty size, or when the
// pixels cannot be read.
BOOL GetBitmapAverageColor(CDC* pDC, CBitmap* pBitmap, const CSize& size, COLORREF& color);
// FALSE without a handle.
BOOL GetBitmapSize(CBitmap& bitmap, CSize& size);

// Text measurement: the text is laid out as a GDI+ path with the font's family, style and em
// size, and the path's bounds are rounded up to whole pixels. A null font measures (0, 0).
CSize GetTextSizeWithFormat(Gdiplus::Font* font, Gdiplus::StringFormat* format, LPCWSTR text);
// One line: near alignment, no wrapping, trailing spaces measured.
CSize GetTextSize(Gdiplus::Font* font, LPCWSTR text);
// Wrapped at the width; at least as tall as the lines GDI+ lays out for drawing.
CSize GetTextSizeInWidth(Gdiplus::Font* font, Gdiplus::StringFormat* format, int width,
                         LPCWSTR text);
// The rounding rules of the measurements, apart so that they can be checked exactly.
CSize RoundTextSize(Gdiplus::REAL boundsWidth, Gdiplus::REAL fontHeight);
CSize RoundTextSizeInWidth(Gdiplus::REAL boundsWidth, Gdiplus::REAL boundsHeight,
                           Gdiplus::REAL fontHeight);

// Alignment flags are the text-drawing format values: horizontal DT_CENTER (1) or DT_RIGHT (2),
// anything else left; vertical DT_VCENTER (4) or DT_BOTTOM (8), anything else top.
CPoint CalcAlignOffset(int outerWidth, int outerHeight, int innerWidth, int innerHeight,
                       UINT horzAlign, UINT vertAlign);
CPoint CalcAlignPoint(const CRect& box, int innerWidth, int innerHeight, UINT horzAlign,
                      UINT vertAlign);

// Nine-grid: the source rectangle (srcX, srcY, srcWidth, srcHeight) of the image is cut by the
// border widths into nine pieces; the corners are drawn at their size into the destination's
// corners, the edges and the centre stretched between them. Borders that do not fit the source
// or the destination are shrunk in proportion, so every piece keeps a size of 0 or more. Null
// graphics or image, or an empty source or destination, draw nothing.
void DrawImageFrameMid(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const CRect& rcDest,
                       int srcX, int srcY, int srcWidth, int srcHeight, int left, int top,
                       int right, int bottom);
void DrawImageFrame(Gdiplus::Graphics* graphics, Gdiplus::Image* image, const CRect& rcDest,
                    int srcX, int srcY, int srcWidth, int srcHeight, int border);

// Alpha effects, blended with a constant source alpha (the source's own alpha is ignored).
// The gradients copy the source rectangle onto the destination one column (one row) at a time;
// the share of the destination that shows through runs from startPercent at the first column
// (row) toward endPercent: 0 copies the source, 100 leaves the destination as it was. An empty
// rectangle draws nothing.
void DrawHorzAlphaGradient(HDC hdcDest, HDC hdcSrc, const CRect& rcDest, const CRect& rcSrc,
                           int startPercent, int endPercent);
void DrawVertAlphaGradient(HDC hdcDest, HDC hdcSrc, const CRect& rcDest, const CRect& rcSrc,
                           int startPercent, int endPercent);
// Blends the radius x radius block at the rectangle's bottom-right corner from the same place
// of the source: opaque at the block's top-left pixel, fading to nothing at the distance of
// the radius. Nothing for a radius of 0 or less; pixels outside the rectangle are left alone.
void DrawCornerAlpha(HDC hdcDest, HDC hdcSrc, const CRect& rect, int radius);
// A white face with a black border, faded over the upper or lower half of the rectangle, then
// its two-pixel border strips and corners laid over the whole rectangle faintly.
void DrawButtonFrame(HDC hdc, const CRect& rect, BOOL upperHalf, int startPercent, int endPercent);
// The alpha rules of the effects, apart so that they can be checked exactly.
BYTE GradientAlpha(int index, int count, int startPercent, int endPercent);
BYTE CornerFadeAlpha(int i, int j, int radius);

// The number with ',' between groups of three digits, for example "-1,234,567".
CString FormatThousands(int value);
