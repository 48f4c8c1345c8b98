/*
 * Paints a button from a strip of frames lying side by side in the memory surface. DrawControl
 * rebuilds the strip when it is stale or the size changed, BuildCache lets the subclass lay out
 * its content, and DrawFrame has it draw the frame that is then copied. Mouse input moves m_state
 * between normal, hover and pressed, which picks the frame of an enabled button. A release over
 * the hit area after a press goes to OnClick.
 */
#include "controls/standard/CTextDrawnButton.h"

#include <climits>

#include "core/ImageHelpers.h"
#include "core/ValueFormats.h"

CTextDrawnButton::CTextDrawnButton(HWND hWnd, CTavObject* parent, Gdiplus::ARGB hoverColor)
    : CControlBaseFont(hWnd, parent), m_hoverColor(hoverColor) {}

CTextDrawnButton::~CTextDrawnButton() = default;

HRESULT CTextDrawnButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  Gdiplus::ARGB* colour = name == L"crtext"      ? &m_textColor
                          : name == L"crhover"   ? &m_hoverColor
                          : name == L"crpush"    ? &m_pushColor
                          : name == L"crdisable" ? &m_disableColor
                                                 : nullptr;
  if (!colour) return E_FAIL;
  *colour = ParseColorValue(value);
  // The colours are drawn into the cached frames, so a new one needs an update to show.
  UpdateControl(TRUE);
  return 1;
}

// A title box from (10, 5) to (60, 20) in a control at (100, 50) gives (110, 55) to (160, 70).
CRect CTextDrawnButton::GetTitleRect() const {
  if (m_titleBox.IsRectEmpty()) return CRect();
  CRect rect = m_titleBox;
  // Kept inside the frame, so a move of the control moves the hit area with it.
  rect.OffsetRect(m_rect.TopLeft());
  return rect;
}

int CTextDrawnButton::GetPaintFrame() const {
  return m_disabled ? GetDisabledFrame() : m_state;
}

Gdiplus::ARGB CTextDrawnButton::StateColour(int frame) const {
  switch (frame) {
    case kHover:
      return m_hoverColor;
    case kPressed:
      return m_pushColor;
    case 3:
      return m_disableColor;
    default:
      return m_textColor;
  }
}

void CTextDrawnButton::PrepareFormat(Gdiplus::StringFormat& format, BOOL aligned) const {
  // A new format is near both ways already.
  if (aligned) AlignFormat(format);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

// The font is made by BuildCache, so before the first cache the size is 0 by 0.
CSize CTextDrawnButton::MeasureText(const CString& text, BOOL aligned) const {
  if (text.IsEmpty() || !m_font) return CSize(0, 0);
  Gdiplus::StringFormat format;
  PrepareFormat(format, aligned);
  return GetTextSizeWithFormat(m_font.get(), &format, text);
}

void CTextDrawnButton::DrawText(Gdiplus::Graphics& graphics, const CString& text,
                                const Gdiplus::RectF& box, Gdiplus::ARGB colour,
                                BOOL aligned) const {
  if (text.IsEmpty() || !m_font || box.Width <= 0 || box.Height <= 0) return;
  Gdiplus::StringFormat format;
  PrepareFormat(format, aligned);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  const Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  graphics.DrawString(text, text.GetLength(), m_font.get(), box, &format, &brush);
}

void CTextDrawnButton::DrawControl(CDC& dc, CRect) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  // A cache of another size (the control was resized) is made again.
  const bool sameSize = m_strip.GetFrameSize() == CSize(width, height);
  if ((!IsUpdateValid() || !sameSize) && !BuildCache(dc, width, height)) return;
  int frame = GetPaintFrame();
  // A frame that the strip lacks falls back to 0 for both the drawing and the copy.
  if (frame < 0 || frame >= m_strip.GetCount()) frame = 0;
  DrawFrame(frame);
  // With a width of 80, frame 2 is copied from x = 160.
  BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), frame * width, 0, SRCCOPY);
}

BOOL CTextDrawnButton::BuildCache(CDC& dc, int width, int height) {
  if (!LayStripCache(dc, m_strip, GetFrameCount(), width, height)) return FALSE;
  // The font comes before LayOut, which may call MeasureText. The box is emptied first, so a
  // LayOut that sets none leaves no old one behind.
  m_font = CreateTitleFont();
  m_titleBox.SetRectEmpty();
  LayOut(width, height);
  return TRUE;
}

void CTextDrawnButton::DrawFrame(int frame) {
  if (!IsUpdateValid() || !m_strip.BeginFrame(GetMemDC(), frame)) return;
  Gdiplus::Graphics graphics(GetMemDC().GetSafeHdc());
  const CRect rect = m_strip.FrameRect(frame);
  // Nothing one frame draws may reach the next one.
  graphics.SetClip(Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height()));
  DrawFrameContent(graphics, frame, rect.left);
}

BOOL CTextDrawnButton::ChangeState(int state) {
  if (state == m_state) return FALSE;
  m_state = state;
  return TRUE;
}

BOOL CTextDrawnButton::HitTest(CPoint point) const {
  return m_rect.PtInRect(point);
}

BOOL CTextDrawnButton::TrackPointer(CPoint, BOOL) {
  return FALSE;
}

void CTextDrawnButton::SetControlDisable(BOOL disabled) {
  // Both sides are negated because a BOOL may hold any non-zero value for true.
  if (!disabled == !m_disabled) return;
  CControlBaseFont::SetControlDisable(disabled);
  m_state = kNormal;
  // A point this far out stands for a mouse that is not over the control, so a subclass can drop
  // what it tracked.
  TrackPointer(CPoint(INT_MIN, INT_MIN), TRUE);
  UpdateControl(FALSE);
}

BOOL CTextDrawnButton::OnControlMouseMove(UINT, CPoint point) {
  if (m_disabled || m_state == kPressed) return FALSE;
  // Both calls run before either result is tested: joined in one condition, the first TRUE would
  // skip the other's update.
  const BOOL tracked = TrackPointer(point, FALSE);
  const BOOL changed = ChangeState(HitTest(point) ? kHover : kNormal);
  if (!changed && !tracked) return FALSE;
  UpdateControl(FALSE);
  return TRUE;
}

BOOL CTextDrawnButton::OnControlLButtonDown(UINT, CPoint point) {
  if (m_disabled || !HitTest(point)) return FALSE;
  const BOOL changed = ChangeState(kPressed);
  if (changed) UpdateControl(FALSE);
  // Last: the notification may end in code that removes this button.
  SendMessage(NOTIFY_BUTTON_DOWN, 0, 0);
  return changed;
}

BOOL CTextDrawnButton::OnControlLButtonUp(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  const bool over = HitTest(point) == TRUE;
  // Decided before ChangeState, which overwrites the pressed state that makes this release a
  // click.
  const bool click = over && m_state == kPressed;
  const BOOL tracked = TrackPointer(point, TRUE);
  const BOOL changed = ChangeState(over ? kHover : kNormal);
  if (click) {
    OnClick();
    return TRUE;
  }
  if (!changed && !tracked) return FALSE;
  UpdateControl(FALSE);
  return TRUE;
}

void CTextDrawnButton::OnClick() {
  SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  UpdateControl(FALSE);
}
