#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <list>
#include <memory>

#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"

// Nine-grid faces drawn once and blended many times. A dialog of thousands of buttons holds
// few distinct faces (one strip, a few sizes, a few states), and under Wine every nine-grid
// draw is nine GDI+ image draws, each converting and resampling its source: drawn per button,
// they make a window of 20 000 buttons take seconds to appear. Here a face is drawn once into
// a premultiplied 32-bit picture and blended onto each button's background with AlphaBlend.
//
// Holds at most kMaxFaces faces, the last used kept, and one memory DC; each face keeps its
// picture alive. Must be emptied while GDI+ still runs. UI thread only.
class NineGridFaceCache {
 public:
  static constexpr size_t kMaxFaces = 32;
  // Faces larger than this are drawn straight: they are few, and each would hold its memory.
  static constexpr long long kMaxFacePixels = 256 * 256;

  NineGridFaceCache() = default;
  ~NineGridFaceCache();
  NineGridFaceCache(const NineGridFaceCache&) = delete;
  NineGridFaceCache& operator=(const NineGridFaceCache&) = delete;

  // The face of the source rectangle of image, cut nine-grid with border, blended over dc at
  // rect. FALSE (nothing drawn) when it could not be, for the caller to draw it itself.
  BOOL Draw(HDC dc, const CRect& rect, const std::shared_ptr<Gdiplus::Image>& image,
            const Gdiplus::Rect& source, int border);
  size_t GetCount() const { return m_faces.size(); }
  void Clear();

 private:
  struct Face {
    std::shared_ptr<Gdiplus::Image> image;
    Gdiplus::Rect source;
    int border = 0;
    CSize size;
    HBITMAP bitmap = nullptr;  // owned: a top-down premultiplied 32-bit DIB section
  };

  void DropOldest();
  // Puts the face bitmap into the DC (null: the DC's own bitmap back); FALSE when it cannot.
  BOOL Select(HBITMAP bitmap);
  // Where a face is drawn in its picture. At the picture's edge, Wine's GDI+ leaves a seam of
  // one pixel between the grid's stretched and unstretched pieces, which a face drawn in place
  // away from its surface's edge does not show.
  static constexpr int kMargin = 8;
  Face* Find(const Gdiplus::Image* image, const Gdiplus::Rect& source, int border, CSize size);
  static HBITMAP Render(Gdiplus::Image* image, const Gdiplus::Rect& source, int border,
                        CSize size);

  std::list<Face> m_faces;  // the last used first
  // One memory DC for every blend, holding the face blended last: thousands of buttons of one
  // face select it once. Owned; made at the first blend.
  HDC m_faceDc = nullptr;
  HBITMAP m_selected = nullptr;  // the face bitmap m_faceDc holds, not owned
  HGDIOBJ m_dcBitmap = nullptr;  // the DC's own bitmap, put back before the DC goes
};
