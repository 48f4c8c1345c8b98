/*
 * Draws a wrapped title, with icon, background and an optional marked part, into a memory surface
 * and copies one band of it to the screen. A paint with a stale cache goes from DrawControl to
 * BuildCache, which measures the title, sets the scroll bar's range, turns the bar's position into
 * a row offset and then draws. Mouse, wheel and scroll bar events change the hover state or the
 * position and ask for an update. Measuring and drawing share GetTextWidth and SetFormat, which
 * keeps their line breaks equal.
 */
#include "controls/standard/CTavText.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "controls/base/CTavScrollVertical.h"
#include "controls/base/IntRange.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"

namespace {

const int kIconGap = 5;      // between the icon and the title
const int kMarkGap = 2;      // between the parts of a marked line
const int kShadowShift = 1;  // the shadow lies this much right of and below the text

HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

}  // namespace

CTavText::CTavText(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  SetBitmapCount(1);
  m_scrollBar =
      new CTavScrollVertical(hWnd, this, kScrollBarId, CRect(-kDefaultScrollWidth, 0, 0, 0), TRUE);
  AddControl(m_scrollBar);  // the control list owns it
}

CTavText::~CTavText() = default;

LRESULT CTavText::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  OnControlMessage(id, code, wParam, lParam);
  return 0;
}

// A moved bar selects another band, but the cache's background covers the old one only, so the
// text is drawn again.
LRESULT CTavText::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id == kScrollBarId && code == NOTIFY_POSITION) UpdateControl(TRUE);
  return CControlBaseFont::OnControlMessage(id, code, wParam, lParam);
}

HRESULT CTavText::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  // The base class goes first: a name it accepts does not reach the comparisons below.
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"img-scroll") return OnAttributeScrollImage(value, loading);
  if (name == L"crhover") return OnAttributeHoverColor(value, loading);
  if (name == L"crshadow") return OnAttributeShadowColor(value, loading);
  if (name == L"crback") return OnAttributeBackColor(value, loading);
  if (name == L"crtext" || name == L"crmark") {
    (name == L"crtext" ? m_textColor : m_markColor) = ParseColorValue(value);
    return 1;
  }
  if (name == L"mask") {
    CString text = value;
    ReplaceStringKeys(text);
    m_markText = text;
    return 1;
  }
  if (name == L"scroll-width") {
    // Text without a number reads as 0, which is accepted; "-3" is logged and becomes 8. The bar's
    // own rectangle follows at the next SetControlRect.
    const int width = StrToIntW(value);
    if (width < 0) {
      TavSystem::LogEvent(4, L"Text %s: scroll-width=\"%s\" is negative, %d is used", m_name, value,
                          kDefaultScrollWidth);
    }
    m_scrollWidth = width < 0 ? kDefaultScrollWidth : width;
    return 1;
  }
  if (name == L"bk-transparent") {
    const int percent = StrToIntW(value);
    // "150" is stored as 100 and "-5" as 0; the log entry is written just when clamping changed
    // the number.
    m_bkTransparent = (std::max)(0, (std::min)(100, percent));
    if (percent != m_bkTransparent) {
      TavSystem::LogEvent(4, L"Text %s: bk-transparent=\"%s\" is not a percentage, %d is used",
                          m_name, value, m_bkTransparent);
    }
    return 1;
  }
  return E_FAIL;
}

// LoadByReferenceKind gets one callback for a file and one for a resource, and both load into the
// bar. A failure leaves m_scrollImageLoaded as it was. Once set, the flag makes SetControlRect
// place the bar and GetTextWidth leave room for it.
HRESULT CTavText::OnAttributeScrollImage(const CString& value, BOOL loading) {
  const CString reference =
      value.IsEmpty() ? CString() : TavSystem::Instance()->ResolveSkinReference(value);
  CTavScrollVertical* bar = m_scrollBar;
  const BOOL loaded = !reference.IsEmpty() &&
                      TavSystem::LoadByReferenceKind(
                          reference, [bar](const CString& file) { return bar->SetImageFile(file); },
                          [bar](UINT id, LPCWSTR type) { return bar->SetImageResource(id, type); });
  if (!loaded) {
    TavSystem::LogEvent(4, L"Text %s: scroll bar image \"%s\" could not be loaded", m_name, value);
    return E_FAIL;
  }
  m_scrollImageLoaded = TRUE;
  return LoadingResult(loading);
}

// An empty value fails before color and given are touched, so the earlier colour and its flag stay
// in force.
HRESULT CTavText::SetGivenColor(const CString& name, const CString& value, BOOL loading,
                                Gdiplus::ARGB& color, BOOL& given) {
  if (value.IsEmpty()) {
    TavSystem::LogEvent(4, L"Text %s: %s is empty, the colour is not set", m_name, name);
    return E_FAIL;
  }
  color = ParseColorValue(value);
  given = TRUE;
  return LoadingResult(loading);
}

HRESULT CTavText::OnAttributeHoverColor(const CString& value, BOOL loading) {
  return SetGivenColor(L"crhover", value, loading, m_hoverColor, m_hoverColorSet);
}

HRESULT CTavText::OnAttributeShadowColor(const CString& value, BOOL loading) {
  return SetGivenColor(L"crshadow", value, loading, m_shadowColor, m_shadowColorSet);
}

HRESULT CTavText::OnAttributeBackColor(const CString& value, BOOL loading) {
  // m_backColorSet is a BYTE and cannot bind to the BOOL reference, so a local flag carries the
  // answer over.
  BOOL given = FALSE;
  const HRESULT result = SetGivenColor(L"crback", value, loading, m_backColor, given);
  if (given) m_backColorSet = 1;
  return result;
}

void CTavText::SetControlRect(CRect rect) {
  CControlBaseFont::SetControlRect(rect);
  if (!m_scrollImageLoaded) return;
  // A bar wider than the text stops at the text's left edge.
  const long long left = static_cast<long long>(rect.right) - m_scrollWidth;
  // With the text from 10 to 200 and a width of 8 the bar runs from 192 to 200.
  m_scrollBar->SetRect(CRect(ClampToInt((std::max)(left, static_cast<long long>(rect.left))),
                             rect.top, rect.right, rect.bottom));
}

int CTavText::GetTextLeft() const {
  return m_image ? ClampToInt(static_cast<long long>(m_frameSize.cx) + kIconGap) : 0;
}

// The bar's width is taken off once it has an image, even while it is hidden: its visibility
// follows from the measured height, so a width that depended on it would be circular. A control
// 200 wide with a 16 pixel icon and an 8 pixel bar leaves 200 - 21 - 8 = 171.
int CTavText::GetTextWidth() const {
  long long width = static_cast<long long>(m_rect.Width()) - GetTextLeft();
  if (m_scrollImageLoaded) width -= m_scrollWidth;
  return ClampToInt((std::max)(0LL, width));
}

// SetFormatFlags replaces the whole set of flags, so just these two are in force. Without NoWrap,
// text drawn in a box breaks into lines at its width.
void CTavText::SetFormat(Gdiplus::StringFormat& format) const {
  AlignFormat(format);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

// At a width of 400 the cap is 16777216 / 400 = 41943 rows. It is never below the control's
// height, since a paint copies that many rows.
int CTavText::MaxCacheHeight(int width, int height) const {
  if (width <= 0) return height;
  return ClampToInt((std::max)(static_cast<long long>(height), kMaxCachePixels / width));
}

int CTavText::MeasureTitle(int width) const {
  if (m_title.IsEmpty() || width <= 0) return 0;
  std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
  Gdiplus::StringFormat format;
  SetFormat(format);
  return (std::max)(0L, GetTextSizeInWidth(font.get(), &format, width, m_title).cy);
}

// In a control 100 high, a title of 250 shows the bar and gives range and content 250; a title of
// 40 hides it and gives range 40 and content 100.
int CTavText::CalcContentHeight() {
  const int height = (std::max)(0, m_rect.Height());
  // Measured in the width the title is drawn in, so that every drawn line can be scrolled to.
  int textHeight = MeasureTitle(GetTextWidth());
  const BOOL overflows = textHeight > height;
  // Only a change asks for a repaint: this runs while the text is being painted.
  if (!m_scrollBar->GetVisible() != !overflows) m_scrollBar->SetVisible(overflows);
  const int cap = MaxCacheHeight(m_rect.Width(), height);
  if (textHeight > cap) {
    if (!m_cacheCutLogged) {
      TavSystem::LogEvent(4, L"Text %s: the text is %d pixels high, only the first %d are shown",
                          m_name, textHeight, cap);
      m_cacheCutLogged = true;
    }
    textHeight = cap;
  }
  // Set after the cut, so the bar's range does not count rows that the surface lacks.
  m_scrollBar->SetScrollMaxRange(textHeight);
  m_contentHeight = (std::max)(textHeight, height);
  return m_contentHeight;
}

// For content 250, height 100 and range 250 the room is 150: position 125 gives 150 x 125 / 250 =
// 75, and position 250 gives 150, the last full band. The 64-bit product cannot overflow, and a
// position outside the range is held within the room.
int CTavText::CalcScrollOffset(int contentHeight, int height, int position, int range) {
  if (height <= 0 || range <= 0 || contentHeight <= height) return 0;
  const long long room = static_cast<long long>(contentHeight) - height;
  const long long offset = room * position / range;
  return static_cast<int>((std::max)(0LL, (std::min)(room, offset)));
}

int CTavText::GetScrollOffset() const {
  return CalcScrollOffset(m_contentHeight, m_rect.Height(), m_scrollBar->GetScrollCurrentPos(),
                          m_scrollBar->GetScrollMaxRange());
}

void CTavText::DrawControl(CDC& dc, CRect) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  if (!IsUpdateValid()) BuildCache(dc, width, height);
  if (!IsUpdateValid()) return;
  // m_cacheOffset, not the bar's present position, names the band that this cache was built for.
  BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), 0, m_cacheOffset, SRCCOPY);
}

void CTavText::BuildCache(CDC& dc, int width, int height) {
  // This must come first: it sets m_contentHeight and the bar's range, from which the offset and
  // the surface's height follow.
  CalcContentHeight();
  const int offset = GetScrollOffset();
  CreateMemDC(dc, width, m_contentHeight);
  if (!IsUpdateValid()) return;
  m_cacheOffset = offset;
  CDC& mem = GetMemDC();
  DrawBackground(dc, mem, width, height, offset);
  Gdiplus::Graphics graphics(mem.GetSafeHdc());
  DrawIcon(graphics, height);
  if (m_title.IsEmpty() || GetTextWidth() <= 0) return;
  std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
  Gdiplus::StringFormat format;
  SetFormat(format);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  // Takes the first occurrence at or after m_markStart; without one the title is drawn plain.
  const int markAt = m_markText.IsEmpty() ? -1 : m_title.Find(m_markText, m_markStart);
  if (markAt < 0) {
    DrawPlainText(graphics, font.get(), format, m_contentHeight);
  } else {
    DrawMarkedText(graphics, font.get(), format, markAt);
  }
}

void CTavText::DrawBackground(CDC& dc, CDC& mem, int width, int height, int offset) {
  // Only the band that the paint copies lies over the parent's background.
  const CRect band(0, offset, width, offset + height);
  if (m_backColorSet) {
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    // SourceCopy writes the colour as it stands, so a translucent one does not mix with what the
    // surface held.
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_backColor)};
    graphics.FillRectangle(&brush, band.left, band.top, width, height);
    return;
  }
  FillRect(mem, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawVertAlphaGradient(mem, dc, band, m_rect, m_bkTransparent, m_bkTransparent);
}

// Centred in the control's height, not the content's, and part of the surface, so the icon scrolls
// away with the text. In a height of 60, a 16 pixel frame starts at row 22.
void CTavText::DrawIcon(Gdiplus::Graphics& graphics, int height) {
  const int frameWidth = m_frameSize.cx;
  const int frameHeight = m_frameSize.cy;
  if (!m_image || frameWidth <= 0 || frameHeight <= 0) return;
  graphics.DrawImage(m_image.get(),
                     Gdiplus::Rect(0, (height - frameHeight) / 2, frameWidth, frameHeight), 0, 0,
                     frameWidth, frameHeight, Gdiplus::UnitPixel);
}

void CTavText::DrawPlainText(Gdiplus::Graphics& graphics, Gdiplus::Font* font,
                             Gdiplus::StringFormat& format, int layoutHeight) {
  const auto x0 = static_cast<Gdiplus::REAL>(GetTextLeft());
  const auto width = static_cast<Gdiplus::REAL>(GetTextWidth());
  const auto boxHeight = static_cast<Gdiplus::REAL>(layoutHeight);
  const int length = m_title.GetLength();
  // The shadow goes first, so that the text covers it. Its box is shifted but equally wide, so its
  // lines break at the same places.
  if (m_shadowColorSet) {
    Gdiplus::SolidBrush shadow{Gdiplus::Color(m_shadowColor)};
    const Gdiplus::RectF box(x0 + kShadowShift, kShadowShift, width, boxHeight);
    graphics.DrawString(m_title, length, font, box, &format, &shadow);
  }
  const bool hover = m_hoverState == kHover && m_hoverColorSet;
  Gdiplus::SolidBrush brush{Gdiplus::Color(hover ? m_hoverColor : m_textColor)};
  graphics.DrawString(m_title, length, font, Gdiplus::RectF(x0, 0, width, boxHeight), &format,
                      &brush);
}

// Draws the three parts from points, so they do not wrap at the control's width as plain text
// does. For "one two three" with the mark "two", markAt is 4, before is "one " and rest is "
// three". If the first two parts are 30 and 25 wide and there is no icon, the parts start at 0, 32
// and 59. The space ending "one " counts because SetFormat measures trailing spaces.
void CTavText::DrawMarkedText(Gdiplus::Graphics& graphics, Gdiplus::Font* font,
                              Gdiplus::StringFormat& format, int markAt) {
  const CString before = m_title.Left(markAt);
  const CString rest = m_title.Mid(markAt + m_markText.GetLength());
  const long long beforeWidth = GetTextSizeWithFormat(font, &format, before).cx;
  const long long markWidth = GetTextSizeWithFormat(font, &format, m_markText).cx;
  const long long x0 = GetTextLeft();
  DrawPart(graphics, font, format, before, ClampToInt(x0), m_textColor);
  DrawPart(graphics, font, format, m_markText, ClampToInt(x0 + beforeWidth + kMarkGap),
           m_markColor);
  DrawPart(graphics, font, format, rest, ClampToInt(x0 + beforeWidth + markWidth + 2 * kMarkGap),
           m_textColor);
}

void CTavText::DrawPart(Gdiplus::Graphics& graphics, Gdiplus::Font* font,
                        Gdiplus::StringFormat& format, const CString& text, int x,
                        Gdiplus::ARGB color) {
  if (text.IsEmpty()) return;
  const auto left = static_cast<Gdiplus::REAL>(x);
  if (m_shadowColorSet) {
    Gdiplus::SolidBrush shadow{Gdiplus::Color(m_shadowColor)};
    graphics.DrawString(text, text.GetLength(), font,
                        Gdiplus::PointF(left + kShadowShift, kShadowShift), &format, &shadow);
  }
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  graphics.DrawString(text, text.GetLength(), font, Gdiplus::PointF(left, 0), &format, &brush);
}

BOOL CTavText::ChangeHoverState(int state) {
  if (state == m_hoverState) return FALSE;
  m_hoverState = state;
  // The colour is part of the cached drawing: it shows once the cache is drawn again.
  UpdateControl(FALSE);
  return TRUE;
}

// A pressed control stays pressed while the mouse moves, even outside the rectangle, until
// OnControlLButtonUp.
BOOL CTavText::OnControlMouseMove(UINT, CPoint point) {
  if (m_disabled || m_hoverState == kPressed) return FALSE;
  return ChangeHoverState(m_rect.PtInRect(point) ? kHover : kNormal);
}

BOOL CTavText::OnControlLButtonDown(UINT, CPoint point) {
  if (m_disabled || !m_rect.PtInRect(point)) return FALSE;
  return ChangeHoverState(kPressed);
}

BOOL CTavText::OnControlLButtonUp(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  return ChangeHoverState(m_rect.PtInRect(point) ? kHover : kNormal);
}

// The wheel counts as used whenever the bar is shown, even when ScrollRow returns FALSE.
BOOL CTavText::OnControlScroll(BOOL, BOOL down, CPoint) {
  if (!m_scrollBar->GetVisible()) return FALSE;
  if (m_scrollBar->ScrollRow(down ? 1 : -1)) UpdateControl(TRUE);
  return TRUE;
}
