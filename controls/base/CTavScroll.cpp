/*
 * Turns a range, a position and a page into a thumb rectangle, and turns thumb movement back into
 * a position. CalcThumb goes from numbers to pixels after changes by code, layout or arrow;
 * MoveThumb goes from pixels to numbers for drags and track clicks. Both measure against the free
 * room, which is the track less the thumb, so they agree apart from rounding and clamping.
 * CalcThumb also decides m_thumbShown, which gates mouse input, arrow clicks and drawing, so it
 * must run after a change of range, page or rectangle. Painting fills a cache from the cells of
 * one image grid.
 */
#include "controls/base/CTavScroll.h"

#include <algorithm>
#include <climits>

#include "controls/base/IntRange.h"
#include "controls/standard/CImageButton.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"

namespace {

const int kCapBorder = 2;  // the nine-grid border of the caps

// Both values are non-negative, so they pass the "result >= 0" test by which SetAttribute
// recognises a handled attribute.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

}  // namespace

// CalcThumb is virtual, but during construction this class's version runs even for a derived bar.
CTavScroll::CTavScroll(HWND hWnd, CTavObject* parent, BOOL vertical)
    : CControlBaseFont(hWnd, parent), m_vertical(vertical) {
  CreateArrows();
  CalcThumb();
}

CTavScroll::CTavScroll(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible,
                       BOOL vertical)
    : CControlBaseFont(hWnd, parent, id, rect, CString(), visible, FALSE, TRUE, CString(), 12, 0),
      m_vertical(vertical) {
  CreateArrows();
  CalcThumb();
}

CTavScroll::~CTavScroll() = default;

// Runs while m_thumbShown is still FALSE and the arrow size is 0, so the arrows start hidden and
// without length. The bar is their parent, which is why their clicks arrive in OnMessage.
void CTavScroll::CreateArrows() {
  for (UINT id : {kFirstArrowId, kSecondArrowId}) {
    auto* arrow = new CImageButton(m_hWnd, this, id, CRect(), TRUE, CString(), TRUE, FALSE);
    arrow->SetTabStop(FALSE);
    AddControl(arrow);  // the control list owns it
    (id == kFirstArrowId ? m_firstArrow : m_secondArrow) = arrow;
  }
  LayoutArrows();
}

// The base gets the first try; a negative result from it means the name is still open. An unknown
// name or an empty number ends in E_FAIL.
HRESULT CTavScroll::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  struct NumberAttribute {
    LPCWSTR name;
    int CTavScroll::*field;
  };
  static const NumberAttribute kNumbers[] = {{L"maxrange", &CTavScroll::m_range},
                                             {L"curpos", &CTavScroll::m_position},
                                             {L"pagerange", &CTavScroll::m_page},
                                             {L"rowrange", &CTavScroll::m_row}};
  for (const NumberAttribute& number : kNumbers) {
    if (name != number.name) continue;
    if (value.IsEmpty()) return E_FAIL;
    // Text that is no number becomes 0; for "pagerange" that makes CalcThumb compute the page.
    this->*number.field = _wtoi(value);
    CalcThumb();
    return LoadingResult(loading);
  }
  return E_FAIL;
}

// An empty value or a failed load is logged and leaves the arrow size as it was. One successful
// image is enough to reserve room at both ends, since the two arrows share m_arrowSize.
HRESULT CTavScroll::OnAttributeArrowImage(CImageButton* arrow, const CString& value, BOOL loading) {
  const CString reference =
      value.IsEmpty() ? CString() : TavSystem::Instance()->ResolveSkinReference(value);
  const BOOL loaded =
      !reference.IsEmpty() &&
      TavSystem::LoadByReferenceKind(
          reference, [arrow](const CString& file) { return arrow->SetImageFile(file); },
          [arrow](UINT id, LPCWSTR type) { return arrow->SetImageResource(id, type); });
  if (!loaded) {
    TavSystem::LogEvent(4, L"Scroll bar %s: arrow image \"%s\" could not be loaded", m_name, value);
    return E_FAIL;
  }
  // The arrows take their room at the next layout.
  m_arrowSize = kArrowSize;
  return LoadingResult(loading);
}

// The order matters: CalcThumb needs the stored rectangle, and LayoutArrows reads the m_thumbShown
// that CalcThumb has just set.
void CTavScroll::SetControlRect(CRect rect) {
  CControlBaseFont::SetControlRect(rect);
  CalcThumb();
  LayoutArrows();
}

// Called only by CreateArrows and SetControlRect, so after a range change by code the arrows
// follow the thumb's visibility at the next SetControlRect.
void CTavScroll::LayoutArrows() {
  const int a = m_arrowSize;
  const CRect& r = m_rect;
  const CRect first = m_vertical ? CRect(r.left, r.top, r.right, r.top + a)
                                 : CRect(r.left, r.top, r.left + a, r.bottom);
  const CRect second = m_vertical ? CRect(r.left, r.bottom - a, r.right, r.bottom)
                                  : CRect(r.right - a, r.top, r.right, r.bottom);
  for (CImageButton* arrow : {m_firstArrow, m_secondArrow}) {
    if (!arrow) continue;
    // The negations reduce both BOOLs to 0 or 1, so two different non-zero values do not count as
    // a change.
    if (!arrow->GetVisible() != !m_thumbShown) arrow->SetVisible(m_thumbShown);
    arrow->SetRect(arrow == m_firstArrow ? first : second);
  }
}

LRESULT CTavScroll::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  // Arrow clicks step one row, as a user expects of arrows that light up under the mouse.
  if (code != NOTIFY_BUTTON_UP || (id != kFirstArrowId && id != kSecondArrowId)) return 0;
  if (!m_thumbShown || m_disabled) return 0;
  // At either end of the range nothing changes, so nothing is repainted or sent. ScrollRow itself
  // does neither, unlike MoveThumb, so both follow here.
  if (!ScrollRow(id == kFirstArrowId ? -1 : 1)) return 0;
  UpdateControl(TRUE);
  NotifyPosition();
  return 0;
}

LRESULT CTavScroll::OnControlMessage(UINT, UINT, WPARAM, LPARAM) {
  return 0;
}

// May be 0 or negative on a bar shorter than its two arrows; callers that divide by it or place a
// thumb check first. A bar of 300 with arrows of 20 has a track of 260.
int CTavScroll::TrackLength() const {
  return Far() - Near() - 2 * m_arrowSize;
}

int CTavScroll::ComputeThumbLength() const {
  const int track = TrackLength();
  if (m_range <= 0 || track <= 0) return 0;
  // The thumb takes the page's share of the track: page 300 of range 1000 on a track of 260 gives
  // 78, which the minimum below raises to 100.
  double x = static_cast<double>(m_page) / m_range * track;
  // A page beyond the range hides the thumb; the bound only keeps the conversion defined.
  x = (std::min)(x, static_cast<double>(track));
  const int halfArrow = m_arrowSize / 2;
  if (x < halfArrow) x = halfArrow;
  int length = static_cast<int>(x);
  // A track of 120 gives 70 here, while a track of 40 gives -10, which the next step lifts to 8.
  if (length < kShortThumb) length = (std::min)(track - 50, kShortThumb);
  // Tracks of 50 pixels or less would get no thumb at all, or an inverted one.
  length = (std::max)(length, (std::min)(track, kMinThumbLength));
  return (std::min)(length, track);
}

void CTavScroll::SetThumb(int start, int length) {
  m_thumbRect = m_vertical ? CRect(m_rect.left, start, m_rect.right, start + length)
                           : CRect(start, m_rect.top, start + length, m_rect.bottom);
}

// Goes from the stored numbers to the thumb's place without repainting or notifying. The position
// is returned as stored, even when the thumb had to be held back.
int CTavScroll::CalcThumb() {
  NoteShiftChange();
  const int barLength = Far() - Near();
  // A page of 0 asks for an automatic one: the bar's length, or a tenth of the range if that is
  // more. A bar of 300 gets page 300 for range 1000 and page 500 for range 5000. The result stays
  // until something sets the page to 0 again.
  if (m_page == 0) {
    long long page = barLength;
    if (m_range > 10LL * page) page = m_range / 10;
    m_page = static_cast<int>(page);
    m_pageAutomatic = TRUE;
  }
  const int track = TrackLength();
  // A page that covers the whole range leaves nothing to scroll, so no thumb shows.
  m_thumbShown = m_page < m_range && m_range > 0 && track > 0;
  if (m_range <= 0 || track <= 0) {
    SetThumb(Near() + m_arrowSize, 0);
    return m_position;
  }
  const int length = ComputeThumbLength();
  const int start = Near() + m_arrowSize;
  // With range 1000, position 500, track 260 and thumb 100, the thumb starts 80 pixels into the
  // track, half of the 160 free ones.
  double y = start + static_cast<double>(m_position) / m_range * (track - length);
  if (y < start) y = start;
  // This limits where the thumb starts, not where it ends: half an arrow's length before the end
  // of the track.
  const double highest = Far() - m_arrowSize - m_arrowSize / 2;
  if (y > highest) y = highest;
  SetThumb(static_cast<int>(y), length);
  return m_position;
}

// The thumb leads and the position follows. CalcThumb is not called, so the thumb keeps its exact
// pixel instead of being placed again from a rounded position.
int CTavScroll::MoveThumb(int offset) {
  if (offset == 0 || !m_thumbShown) return 0;
  const int start = Near() + m_arrowSize;
  const int end = Far() - m_arrowSize;
  long long d = offset;
  // The offset is cut to what is left of the track, in 64 bits so that a large offset cannot
  // overflow the sums.
  if (d < 0 && ThumbNear() + d < start) d = start - ThumbNear();
  if (d > 0 && ThumbFar() + d > end) d = end - ThumbFar();
  if (d == 0) return 0;
  const int applied = static_cast<int>(d);
  if (m_vertical) {
    m_thumbRect.OffsetRect(0, applied);
  } else {
    m_thumbRect.OffsetRect(applied, 0);
  }
  const long long room = static_cast<long long>(TrackLength()) - ComputeThumbLength();
  const long long moved = static_cast<long long>(ThumbNear()) - start;
  // The inverse of CalcThumb: 80 pixels moved in a room of 160 with range 1000 give position 500.
  // A thumb that fills the track has no room, and the position becomes 0.
  m_position = room > 0 ? ClampToInt(moved * m_range / room) : 0;
  NoteShiftChange();
  UpdateControl(TRUE);
  NotifyPosition();
  return applied;
}

void CTavScroll::NoteShiftChange() {
  // Position and range shift what a panel's content shows under the mouse. Texts set their
  // range while they paint, so only a real change counts.
  if (m_position == m_notedPosition && m_range == m_notedRange) return;
  m_notedPosition = m_position;
  m_notedRange = m_range;
  NoteLayoutChange();
}

void CTavScroll::NotifyPosition() {
  SendMessage(NOTIFY_POSITION, static_cast<WPARAM>(m_position), 0);
}

BOOL CTavScroll::SetScrollMaxRange(int range) {
  m_range = range;
  // Only a computed page is dropped and derived again from the new range; a page set through
  // SetScrollValues or SetScrollPageRow stays.
  if (m_pageAutomatic) m_page = 0;
  CalcThumb();
  return TRUE;
}

BOOL CTavScroll::SetScrollCurrentPos(int position) {
  m_position = position;
  CalcThumb();
  return TRUE;
}

BOOL CTavScroll::ScrollRow(int rows) {
  // Widened before multiplying, so large steps are clamped rather than wrapped. From 995 in a
  // range of 1000, one row of 10 asks for 1005 and ends at 1000; the next call returns FALSE.
  const long long wanted = m_position + static_cast<long long>(rows) * m_row;
  const long long highest = (std::max)(m_range, 0);
  const int position = static_cast<int>((std::max)(0LL, (std::min)(highest, wanted)));
  const BOOL changed = position != m_position;
  m_position = position;
  CalcThumb();
  return changed;
}

BOOL CTavScroll::SetScrollValues(int range, int position, int page, int row) {
  m_range = range;
  m_position = position;
  if (page != 0) {
    m_page = page;
    m_pageAutomatic = FALSE;
  }
  if (row != 0) m_row = row;
  CalcThumb();
  return TRUE;
}

// Unlike in SetScrollValues, a page of 0 is stored here, so CalcThumb replaces it with an
// automatic page. A row of 0 keeps the current row.
BOOL CTavScroll::SetScrollPageRow(int page, int row) {
  m_page = page;
  if (page != 0) m_pageAutomatic = FALSE;
  if (row != 0) m_row = row;
  CalcThumb();
  return TRUE;
}

BOOL CTavScroll::ChangeThumb(int state, BOOL overBar) {
  if (state == m_thumbState && !overBar == !m_overBar) return FALSE;
  m_thumbState = state;
  m_overBar = overBar;
  UpdateControl(TRUE);
  return TRUE;
}

BOOL CTavScroll::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_thumbShown || m_disabled) return FALSE;
  if (m_thumbRect.PtInRect(point)) {
    m_dragAnchor = Along(point);
    return ChangeThumb(kThumbPressed, m_overBar);
  }
  if (!m_rect.PtInRect(point)) return FALSE;
  // A shown thumb implies a range above 0, so the division is defined. Page 300 of range 1000 on a
  // track of 260 moves the thumb by 78 pixels.
  const int page = ClampToInt(static_cast<long long>(m_page) * TrackLength() / m_range);
  return MoveThumb(Along(point) < ThumbNear() ? -page : page) != 0;
}

BOOL CTavScroll::OnControlMouseMove(UINT, CPoint point) {
  if (!m_thumbShown || m_disabled) return FALSE;
  if (m_thumbState == kThumbPressed) {
    const long long wanted = static_cast<long long>(Along(point)) - m_dragAnchor;
    // The anchor advances only by what was applied. If the mouse runs 100 pixels past an anchor of
    // 100 but the thumb can move just 30, the anchor becomes 130, and the thumb stays at the end
    // until the mouse is back before 130.
    m_dragAnchor += MoveThumb(ClampToInt(wanted));
    return TRUE;
  }
  // While the button is held after a press elsewhere on the bar, the looks stay as they are.
  if (m_mouseDownInside) return FALSE;
  const BOOL over = m_rect.PtInRect(point);
  const int state = over && m_thumbRect.PtInRect(point) ? kThumbHover : kThumbNormal;
  // A move that changes neither the look nor the over-bar flag repaints nothing, even while the
  // cache waits for its rebuild: whoever made it stale asked for that repaint.
  if (state == m_thumbState && !over == !m_overBar) return FALSE;
  m_thumbState = state;
  m_overBar = over;
  SetUpdate(FALSE);
  UpdateControl(FALSE);
  return TRUE;
}

BOOL CTavScroll::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_thumbShown || m_disabled) return FALSE;
  m_dragAnchor = -1;
  // A release ends the pressed look wherever it happens; over the thumb it falls back to hover,
  // elsewhere to normal.
  return ChangeThumb(m_thumbRect.PtInRect(point) ? kThumbHover : kThumbNormal, m_overBar);
}

BOOL CTavScroll::SetImageFile(const CString& name) {
  return TakeCellImage(TavSystem::Instance()->LoadSharedImageFile(name, m_embeddedColorManagement));
}

BOOL CTavScroll::SetImageResource(UINT resourceId, LPCWSTR type) {
  Gdiplus::Image* image = nullptr;
  LoadImageFromResource(resourceId, type, m_embeddedColorManagement, image);
  // The shared pointer takes ownership of the loaded image; a null one is turned down by
  // TakeCellImage.
  return TakeCellImage(std::shared_ptr<Gdiplus::Image>(image));
}

BOOL CTavScroll::TakeCellImage(std::shared_ptr<Gdiplus::Image> image) {
  if (!image) return FALSE;
  m_image = std::move(image);
  // Along one side of the grid lie the track and the three thumb states, along the other the near
  // cap, the middle and the far cap; horizontal bars swap the two. A vertical image of 40 by 60
  // gives cells of 10 by 20.
  const UINT columns = m_vertical ? 4 : 3;
  const UINT rows = m_vertical ? 3 : 4;
  m_frameSize = CSize(static_cast<int>(m_image->GetWidth() / columns),
                      static_cast<int>(m_image->GetHeight() / rows));
  UpdateControl(TRUE);
  return TRUE;
}

void CTavScroll::DrawControl(CDC& dc, CRect) {
  DrawThroughCache(dc, [this](CDC& cache, int width, int height) {
    if (!m_thumbShown || !m_image || m_frameSize.cx <= 0 || m_frameSize.cy <= 0) return;
    Gdiplus::Graphics graphics(cache.GetSafeHdc());
    const int a = m_arrowSize;
    if (m_overBar) {
      DrawPart(graphics,
               m_vertical ? CRect(0, a, width, height - a) : CRect(a, 0, width - a, height), 0);
    }
    CRect thumb = m_thumbRect;
    // The cache has its origin at the bar's corner, while the thumb is kept in client coordinates.
    thumb.OffsetRect(-m_rect.left, -m_rect.top);
    // Cell 0 is the track, so the states follow from 1: a pressed thumb uses cell 3.
    DrawPart(graphics, thumb, 1 + m_thumbState);
  });
}

// The caps keep their cell length along the axis and only the middle stretches. A vertical thumb
// of 100 with cells 20 high has caps at 0 to 20 and 80 to 100, and its middle fills 20 to 80.
void CTavScroll::DrawPart(Gdiplus::Graphics& graphics, const CRect& dest, int cell) {
  if (dest.IsRectEmpty()) return;
  const int cw = m_frameSize.cx;
  const int ch = m_frameSize.cy;
  Gdiplus::Image* image = m_image.get();
  // Stretched cells would otherwise blend in their neighbours' edge pixels.
  Gdiplus::ImageAttributes attributes;
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  auto stretch = [&](const CRect& to, int sx, int sy) {
    // Caps that meet or overlap leave the middle no length, so it is skipped.
    if (to.Width() <= 0 || to.Height() <= 0) return;
    graphics.DrawImage(image, Gdiplus::Rect(to.left, to.top, to.Width(), to.Height()), sx, sy, cw,
                       ch, Gdiplus::UnitPixel, &attributes);
  };
  const CRect& d = dest;
  // Caps of a thumb shorter than two cells must not spill past its ends.
  graphics.SetClip(Gdiplus::Rect(d.left, d.top, d.Width(), d.Height()));
  if (m_vertical) {
    const int sx = cell * cw;
    DrawImageFrame(&graphics, image, CRect(d.left, d.top, d.right, d.top + ch), sx, 0, cw, ch,
                   kCapBorder);
    stretch(CRect(d.left, d.top + ch, d.right, d.bottom - ch), sx, ch);
    DrawImageFrame(&graphics, image, CRect(d.left, d.bottom - ch, d.right, d.bottom), sx, 2 * ch,
                   cw, ch, kCapBorder);
    graphics.ResetClip();
    return;
  }
  const int sy = cell * ch;
  DrawImageFrame(&graphics, image, CRect(d.left, d.top, d.left + cw, d.bottom), 0, sy, cw, ch,
                 kCapBorder);
  stretch(CRect(d.left + cw, d.top, d.right - cw, d.bottom), cw, sy);
  DrawImageFrame(&graphics, image, CRect(d.right - cw, d.top, d.right, d.bottom), 2 * cw, sy, cw,
                 ch, kCapBorder);
  graphics.ResetClip();
}
