/*
 * Keeps a dialog's picture ready on a memory DC, so that painting takes one BitBlt. Prepare lays
 * down the fill colour, then the opaque part of the picture, then the fading strips whose widths
 * FadeSize gives. It sets m_present only at its end, and CopyTo draws nothing while that is FALSE.
 * ReleaseSurface drops the old surface before each rebuild.
 */
#include "windows/DialogBackground.h"

#include <algorithm>

#include "core/ImageHelpers.h"

namespace {

const int kMaxFade = 100;

// Against a minimum of 300, a picture of 298 gets no fade, 250 gets the full 100 and 60 gets 58. A
// picture of 1 would give -1, raised to 0.
int FadeLength(LONG picture, LONG minimum) {
  if (picture >= minimum - 2) return 0;
  return (std::max)(0, (std::min)(static_cast<int>(picture) - 2, kMaxFade));
}

}  // namespace

DialogBackground::~DialogBackground() {
  ReleaseSurface();
}

CSize DialogBackground::FadeSize(CSize picture, CSize minSize) {
  return CSize(FadeLength(picture.cx, minSize.cx), FadeLength(picture.cy, minSize.cy));
}

void DialogBackground::ReleaseSurface() {
  // GDI does not delete a bitmap while it is selected into a DC, so the earlier one goes back
  // first.
  if (m_previous) m_dc.SelectObject(m_previous);
  m_previous = nullptr;
  m_bitmap.DeleteObject();
  m_dc.DeleteDC();
}

void DialogBackground::Clear() {
  ReleaseSurface();
  m_present = FALSE;
}

BOOL DialogBackground::Prepare(HDC reference, CBitmap& picture, CSize pictureSize, CSize minSize,
                               COLORREF fill) {
  if (!picture.GetSafeHandle() || pictureSize.cx <= 0 || pictureSize.cy <= 0) return FALSE;
  ReleaseSurface();
  m_present = FALSE;
  m_size = pictureSize;
  const int w = pictureSize.cx, h = pictureSize.cy;
  CDC referenceDC;
  referenceDC.Attach(reference);  // borrowed
  if (!m_dc.CreateCompatibleDC(&referenceDC) ||
      !m_bitmap.Attach(CreateCompatibleBitmap(reference, w, h))) {
    ReleaseSurface();
    return FALSE;
  }
  m_previous = m_dc.SelectObject(&m_bitmap);
  HBRUSH brush = CreateSolidBrush(fill);
  const RECT whole = {0, 0, w, h};
  FillRect(m_dc, &whole, brush);
  DeleteObject(brush);

  CDC source;
  if (!source.CreateCompatibleDC(&referenceDC)) {
    ReleaseSurface();
    return FALSE;
  }
  HGDIOBJ sourcePrevious = source.SelectObject(&picture);
  const CSize fade = FadeSize(pictureSize, minSize);
  const int fw = fade.cx, fh = fade.cy;
  if (fw > 0 && fh > 0) {
    // The shorter fade serves both edges, which keeps the corner square. For a picture of 250 x 60
    // and a minimum of 400 x 300 the fades are 100 and 58: f is 58 and the opaque copy covers 192
    // x 2.
    const int f = (std::min)(fw, fh);
    BitBlt(m_dc, 0, 0, w - f, h - f, source, 0, 0, SRCCOPY);
    DrawCornerAlpha(m_dc, source, CRect(0, 0, w, h), f);
    const CRect right(w - f, 0, w, h - f), bottom(0, h - f, w - f, h);
    DrawHorzAlphaGradient(m_dc, source, right, right, 0, 100);
    DrawVertAlphaGradient(m_dc, source, bottom, bottom, 0, 100);
  } else if (fw > 0) {
    BitBlt(m_dc, 0, 0, w - fw, h, source, 0, 0, SRCCOPY);
    const CRect right(w - fw, 0, w, h);
    DrawHorzAlphaGradient(m_dc, source, right, right, 0, 100);
  } else if (fh > 0) {
    BitBlt(m_dc, 0, 0, w, h - fh, source, 0, 0, SRCCOPY);
    const CRect bottom(0, h - fh, w, h);
    DrawVertAlphaGradient(m_dc, source, bottom, bottom, 0, 100);
  } else {
    BitBlt(m_dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
  }
  // Frees the caller's bitmap, which only one DC can hold at a time.
  source.SelectObject(sourcePrevious);
  referenceDC.Detach();
  m_present = TRUE;
  return TRUE;
}

void DialogBackground::CopyTo(HDC target, const CRect& update) const {
  if (!m_present || !m_dc.GetSafeHdc()) return;
  // Within the picture: reading past its last row and column would copy undefined pixels.
  const CRect picture(1, 1, m_size.cx, m_size.cy);
  CRect part;
  if (!part.IntersectRect(&update, &picture)) return;
  BitBlt(target, part.left, part.top, part.Width(), part.Height(), m_dc, part.left, part.top,
         SRCCOPY);
}
