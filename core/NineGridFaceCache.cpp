/*
 * Draws nine-grid pictures by blending ready-made bitmaps onto a device context. Draw looks a face
 * up by image, source, border and size, renders and stores it on a miss, then selects its bitmap
 * into the one shared memory DC and blends from there. The list stays in order of use, so the
 * entry at its back is the one to drop when it is full. A bitmap has to leave the memory DC before
 * it is deleted, which is why DropOldest and Clear go through Select first.
 */
#include "core/NineGridFaceCache.h"

#include "core/ImageHelpers.h"

NineGridFaceCache::~NineGridFaceCache() {
  Clear();
}

BOOL NineGridFaceCache::Draw(HDC dc, const CRect& rect,
                             const std::shared_ptr<Gdiplus::Image>& image,
                             const Gdiplus::Rect& source, int border) {
  const CSize size(rect.Width(), rect.Height());
  if (!dc || !image || size.cx <= 0 || size.cy <= 0) return FALSE;
  // Multiplied in 64 bits, so two large sides cannot overflow an int. 256 x 256 just fits; 300 x
  // 300 is 90000, above 65536, and is left to the caller.
  if (static_cast<long long>(size.cx) * size.cy > kMaxFacePixels) return FALSE;
  Face* face = Find(image.get(), source, border, size);
  if (!face) {
    HBITMAP bitmap = Render(image.get(), source, border, size);
    if (!bitmap) return FALSE;
    // Room is made only once the new bitmap exists, so a failed render costs no cached face.
    if (m_faces.size() >= kMaxFaces) DropOldest();
    m_faces.push_front(Face{image, source, border, size, bitmap});
    face = &m_faces.front();
  }
  if (!Select(face->bitmap)) return FALSE;
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Source and target have the same size, so nothing is stretched, and the constant alpha of 255
  // leaves the per-pixel alpha alone to decide.
  return AlphaBlend(dc, rect.left, rect.top, size.cx, size.cy, m_faceDc, kMargin, kMargin, size.cx,
                    size.cy, blend);
}

void NineGridFaceCache::Clear() {
  Select(nullptr);
  if (m_faceDc) DeleteDC(m_faceDc);
  m_faceDc = nullptr;
  for (Face& face : m_faces) DeleteObject(face.bitmap);
  m_faces.clear();
}

void NineGridFaceCache::DropOldest() {
  if (m_faces.back().bitmap == m_selected) Select(nullptr);
  DeleteObject(m_faces.back().bitmap);
  m_faces.pop_back();
}

BOOL NineGridFaceCache::Select(HBITMAP bitmap) {
  if (bitmap == m_selected) return TRUE;
  if (!m_faceDc) {
    if (!bitmap) return TRUE;
    m_faceDc = CreateCompatibleDC(nullptr);
    if (!m_faceDc) return FALSE;
  }
  if (!bitmap) {
    SelectObject(m_faceDc, m_dcBitmap);
    m_selected = nullptr;
    return TRUE;
  }
  HGDIOBJ previous = SelectObject(m_faceDc, bitmap);
  if (!previous) return FALSE;
  // Only when no face was selected is the previous object the DC's own bitmap. Otherwise it is
  // another face, and keeping that would lose the bitmap to put back.
  if (!m_selected) m_dcBitmap = previous;
  m_selected = bitmap;
  return TRUE;
}

NineGridFaceCache::Face* NineGridFaceCache::Find(const Gdiplus::Image* image,
                                                 const Gdiplus::Rect& source, int border,
                                                 CSize size) {
  for (auto it = m_faces.begin(); it != m_faces.end(); ++it) {
    const Face& face = *it;
    if (face.image.get() != image || !face.source.Equals(source) || face.border != border ||
        face.size != size) {
      continue;
    }
    // splice relinks the node without copying it, so the face and its bitmap stay where they are
    // and only the order changes.
    m_faces.splice(m_faces.begin(), m_faces, it);
    return &m_faces.front();
  }
  return nullptr;
}

HBITMAP NineGridFaceCache::Render(Gdiplus::Image* image, const Gdiplus::Rect& source, int border,
                                  CSize size) {
  void* bits = nullptr;
  // The margin lies at the left and top only: a 20 x 10 face gets a 28 x 18 bitmap and fills it
  // from (8, 8).
  HBITMAP bitmap = CreateTopDownDib32(size.cx + kMargin, size.cy + kMargin, &bits);
  if (!bitmap) return nullptr;
  // The section's zeroed pixels are transparent, and GDI+ blends into a device context with
  // AlphaBlend, which leaves them premultiplied, as AlphaBlend takes them again. Drawn through
  // a device context, not a GDI+ bitmap, as the faces it stands for are: the pieces of the
  // grid meet on the same pixels.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(bitmap);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  {
    // The inner scope ends the Graphics before its DC loses the bitmap and is deleted.
    Gdiplus::Graphics graphics(dc);
    DrawImageFrame(&graphics, image, CRect(kMargin, kMargin, kMargin + size.cx, kMargin + size.cy),
                   source.X, source.Y, source.Width, source.Height, border);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  // GDI may batch its calls; the flush completes the drawing into the section before anyone uses
  // the pixels.
  GdiFlush();
  return bitmap;
}
