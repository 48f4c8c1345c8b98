#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/wke/DisplayList.h"
#include "platform/wke/FontSet.h"
#include "platform/wke/PageImage.h"

// The view's own picture of the visible part of a page: a 32-bit top-down DIB that GDI draws
// the display list into, strip by strip as they change, and that is copied out to the
// program's buffer. Its rows are a ring, so that scrolling moves no pixel.
class PageCanvas {
 public:
  PageCanvas() = default;
  ~PageCanvas();
  PageCanvas(const PageCanvas&) = delete;
  PageCanvas& operator=(const PageCanvas&) = delete;

  // A new size drops the picture; false when the DIB cannot be made (nothing is drawn then).
  bool Resize(int width, int height);
  bool IsValid() const { return m_pixels != nullptr; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Draws the part of the page under area (view coordinates) with the page scrolled by
  // scrollY. transparent: pixels the page does not cover become fully transparent.
  void Draw(const DisplayList& list, FontSet& fonts,
            const std::vector<std::unique_ptr<PageImage>>& images, int scrollY, const RECT& area,
            bool transparent, int pressedLink);
  // Moves the picture up by dy pixels (down when negative); the uncovered rows keep stale
  // pixels until they are drawn. Costs nothing: the rows are kept as a ring.
  void Shift(int dy);
  // width x height pixels into rows of pitch bytes (0: width * 4).
  void CopyTo(void* bits, int pitch) const;

 private:
  void Release();
  // Draws into DIB rows clip.top..clip.bottom, page row y landing on DIB row y - scrollY.
  void DrawBand(const DisplayList& list, FontSet& fonts,
                const std::vector<std::unique_ptr<PageImage>>& images, int scrollY,
                const RECT& clip, bool transparent, int pressedLink);
  void DrawPictures(const DisplayList& list, const std::vector<std::unique_ptr<PageImage>>& images,
                    int scrollY, const RECT& clip);
  void DrawTexts(const DisplayList& list, FontSet& fonts, int scrollY, const RECT& clip,
                 int pressedLink);
  void SetAlpha(const RECT& area, bool transparent, COLORREF background);

  HDC m_dc = nullptr;          // owned
  HBITMAP m_bitmap = nullptr;  // owned, selected into m_dc
  HGDIOBJ m_originalBitmap = nullptr;
  HGDIOBJ m_originalFont = nullptr;
  DWORD* m_pixels = nullptr;  // m_bitmap's
  int m_width = 0;
  int m_height = 0;
  int m_origin = 0;             // the DIB row holding the view's top row
  std::vector<INT> m_advances;  // scratch for one run's character positions
};
