#pragma once
#include <windows.h>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"

// A dialog's background picture, prepared once per change: a copy of the picture on a
// surface of its own, whose right and bottom edges fade into the fill colour when the picture
// is smaller than the dialog, so that the window's colour continues it without a seam.
class DialogBackground {
 public:
  DialogBackground() = default;
  ~DialogBackground();
  DialogBackground(const DialogBackground&) = delete;
  DialogBackground& operator=(const DialogBackground&) = delete;

  // The widths of the fades of a picture in a dialog of the given minimum size: up to 100
  // pixels along an edge where the picture is narrower (lower) than the dialog less 2.
  static CSize FadeSize(CSize picture, CSize minSize);

  // Copies the picture, with its fades toward fill, onto a new surface compatible with
  // reference; FALSE (and nothing prepared) when the bitmap holds no picture.
  BOOL Prepare(HDC reference, CBitmap& picture, CSize pictureSize, CSize minSize, COLORREF fill);
  void Clear();
  BOOL IsPresent() const { return m_present; }
  CSize GetSize() const { return m_size; }
  // Copies the part of update that the picture covers, at the same coordinates. The picture's
  // first row and column stay with the fill colour, as the dialog has always drawn it.
  void CopyTo(HDC target, const CRect& update) const;

 private:
  void ReleaseSurface();

  BOOL m_present = FALSE;
  CSize m_size = CSize(100, 100);
  CDC m_dc;
  CBitmap m_bitmap;
  HGDIOBJ m_previous = nullptr;  // the surface DC's own bitmap while ours is selected
};
