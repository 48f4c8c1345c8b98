/*
 * Keeps a check and a visual state and paints the control from a strip that holds one frame per
 * state. Input handlers change the check, StateFor turns check, hover and disabling into m_state,
 * and UpdateControl asks for a repaint; DrawControl then draws the frame for that state and copies
 * it out. LayOut must run before DrawFrame, since the drawing methods read their sizes and font
 * from m_layout. Derived classes decide in OnClickCheck and OnKeyCheck what a click or key does to
 * the check.
 */
#include "controls/standard/CCheckControl.h"

#include <algorithm>

#include "core/ImageHelpers.h"
#include "core/ValueFormats.h"

namespace {

const Gdiplus::ARGB kGrey = Gdiplus::Color::MakeARGB(255, 128, 128, 128);
const int kTitleGap = 3;    // between the box and the title
const int kFocusExtra = 6;  // the focus rectangle is this much wider than box and title

Gdiplus::StringFormat* SingleLine(Gdiplus::StringFormat& format) {
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  // Trailing spaces are measured too, and measuring and drawing share this format, so the title
  // fits the size computed for it.
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  return &format;
}

}  // namespace

CCheckControl::CCheckControl(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  m_tabStop = TRUE;
  m_vAlign = kAlignMiddle;
  m_frameCount = kStateCount;
}

CCheckControl::~CCheckControl() = default;

HRESULT CCheckControl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"crtext") {
    m_textColor = ParseColorValue(value);
    UpdateControl(TRUE);
    return 1;
  }
  if (name == L"check") {
    if (value.IsEmpty()) return E_FAIL;
    // Any text but "true" clears the check. The call is virtual, so a derived class keeps its own
    // rule, as CCheckButton does by ignoring it while disabled.
    SetCheck(value == L"true");
    return 1;
  }
  if (name == L"showfocus") {
    m_showFocus = IsFlagValue(value);
    UpdateControl(TRUE);
    return 1;
  }
  return E_FAIL;
}

int CCheckControl::StateFor(BOOL check, BOOL over) const {
  // Disabled wins over hover, so a disabled control shows no reaction to the mouse.
  if (m_disabled) return check ? kCheckedDisabled : kDisabled;
  if (over) return check ? kCheckedHover : kHover;
  return check ? kChecked : kNormal;
}

BOOL CCheckControl::ChangeState(int state) {
  if (state == m_state) return FALSE;
  m_state = state;
  // FALSE, because a state change only picks another frame; colour and focus changes alter the
  // frames themselves and pass TRUE.
  UpdateControl(FALSE);
  return TRUE;
}

BOOL CCheckControl::StoreCheck(BOOL check) {
  check = check ? TRUE : FALSE;
  if (check == m_check) return FALSE;
  m_check = check;
  // Hover is read from the old state and carried over: kHover with a new check of TRUE becomes
  // kCheckedHover, unless the control is disabled.
  const bool over = m_state == kHover || m_state == kCheckedHover;
  m_state = StateFor(m_check, over);
  UpdateControl(FALSE);
  return TRUE;
}

void CCheckControl::DrawControl(CDC& dc, CRect) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  // A cache of another size (the control was resized) is made again.
  const bool sameSize = m_strip.GetFrameSize() == CSize(width, height);
  if ((!IsUpdateValid() || !sameSize) && !BuildCache(dc, width, height)) return;
  // An out-of-range state falls back to kNormal, which keeps the copy below inside the strip; at a
  // width of 100, frame 2 is copied from x = 200.
  const int frame = m_state >= 0 && m_state < kStateCount ? m_state : kNormal;
  DrawFrame(frame);
  BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), frame * width, 0, SRCCOPY);
}

BOOL CCheckControl::BuildCache(CDC& dc, int width, int height) {
  if (!LayStripCache(dc, m_strip, kStateCount, width, height)) return FALSE;
  LayOut(width, height);
  return TRUE;
}

void CCheckControl::LayOut(int width, int height) {
  Layout& layout = m_layout;
  layout.box = CSize(0, 0);
  if (m_image) {
    // Taken here, not when the image loaded: "img-count" may come after "image".
    const UINT frames = m_frameCount ? m_frameCount : 1;
    // An image 78 wide with m_frameCount 6 gives a box 13 wide. One narrower than its frame count
    // gives 0, and the control then has no box.
    const CSize box(static_cast<int>(m_image->GetWidth() / frames),
                    static_cast<int>(m_image->GetHeight()));
    if (box.cx > 0 && box.cy > 0) layout.box = box;
  }
  layout.boxTop = (height - layout.box.cy) / 2;
  layout.text = m_title;
  layout.textSize = CSize(0, 0);
  layout.offset = CPoint(0, 0);
  if (!layout.text.IsEmpty()) {
    layout.font = CreateTitleFont();
    Gdiplus::StringFormat format;
    layout.textSize = GetTextSizeWithFormat(layout.font.get(), SingleLine(format), layout.text);
    // What the box and gap leave for the title, never below 0: a width of 100 with a 13-pixel box
    // leaves 84.
    const int room = (std::max)(width - static_cast<int>(layout.box.cx) - kTitleGap, 0);
    layout.offset = CalcAlignOffset(room, height, layout.textSize.cx, layout.textSize.cy,
                                    GetDrawTextAlign(), GetDrawTextVAlign());
  }
  layout.focus = m_focused && m_showFocus;
}

void CCheckControl::DrawFrame(int frame) {
  if (!IsUpdateValid() || !m_strip.BeginFrame(GetMemDC(), frame)) return;
  Gdiplus::Graphics graphics(GetMemDC().GetSafeHdc());
  // Nothing one frame draws may reach the next one.
  graphics.SetClip(Gdiplus::Rect(m_strip.FrameRect(frame).left, 0, m_strip.GetFrameSize().cx,
                                 m_strip.GetFrameSize().cy));
  DrawBox(graphics, frame);
  DrawTitle(graphics, frame);
  DrawFocus(graphics, frame);
}

void CCheckControl::DrawBox(Gdiplus::Graphics& graphics, int frame) {
  const Layout& layout = m_layout;
  if (layout.box.cx <= 0 || !m_image) return;
  // A strip with fewer frames than the control has states draws no box for the missing ones.
  const long long right = static_cast<long long>(frame + 1) * layout.box.cx;
  // With an image 52 wide and m_frameCount 4 the box is 13 wide; frame 4 would need 65 pixels and
  // is left out.
  if (right > static_cast<long long>(m_image->GetWidth())) return;
  const int left = m_strip.FrameRect(frame).left;
  graphics.DrawImage(m_image.get(),
                     Gdiplus::Rect(left, layout.boxTop, layout.box.cx, layout.box.cy),
                     frame * layout.box.cx, 0, layout.box.cx, layout.box.cy, Gdiplus::UnitPixel);
}

void CCheckControl::DrawTitle(Gdiplus::Graphics& graphics, int frame) {
  const Layout& layout = m_layout;
  if (layout.text.IsEmpty() || layout.textSize.cy <= 0) return;
  const CSize size = m_strip.GetFrameSize();
  // Uses the same gap as LayOut: a 13-pixel box and an offset of 0 put the title at 16 within the
  // frame.
  const int x = layout.box.cx + layout.offset.x + kTitleGap;
  const int boxWidth = size.cx - x;
  if (boxWidth <= 0) return;
  const bool disabled = frame == kDisabled || frame == kCheckedDisabled;
  const Gdiplus::SolidBrush brush{Gdiplus::Color(disabled ? kGrey : m_textColor)};
  Gdiplus::StringFormat format;
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(m_strip.FrameRect(frame).left + x),
                           static_cast<Gdiplus::REAL>(layout.offset.y),
                           static_cast<Gdiplus::REAL>(boxWidth),
                           static_cast<Gdiplus::REAL>(layout.textSize.cy));
  graphics.DrawString(layout.text, layout.text.GetLength(), layout.font.get(), box,
                      SingleLine(format), &brush);
}

void CCheckControl::DrawFocus(Gdiplus::Graphics& graphics, int frame) {
  const Layout& layout = m_layout;
  if (!layout.focus) return;
  const CSize size = m_strip.GetFrameSize();
  // Kept within the frame: a title wider than the control would give a width past any int.
  const long long wanted = static_cast<long long>(layout.box.cx) + layout.textSize.cx + kFocusExtra;
  // A 13-pixel box and a 40-pixel title want 59 pixels; a control 50 wide gets 50.
  const int width = static_cast<int>((std::min)(wanted, static_cast<long long>(size.cx)));
  const int height = layout.textSize.cy > 0 ? layout.textSize.cy : layout.box.cy;
  if (width <= 1 || height <= 1) return;
  Gdiplus::Pen pen(Gdiplus::Color(kGrey), 1.0f);
  pen.SetDashStyle(Gdiplus::DashStyleDot);
  // The outline reaches one pixel past the width and height given, hence the 1 taken off each.
  graphics.DrawRectangle(&pen, m_strip.FrameRect(frame).left + layout.offset.x, layout.offset.y,
                         width - 1, height - 1);
}

void CCheckControl::SetControlDisable(BOOL disabled) {
  // The negations compare truth values, so two different non-zero values count as equal and do not
  // reset the press and hover.
  if (!disabled == !m_disabled) return;
  CControlBaseFont::SetControlDisable(disabled);
  // A press begun before the change must not turn into a click at a later release.
  m_press = FALSE;
  m_state = StateFor(m_check, FALSE);
  UpdateControl(FALSE);
}

BOOL CCheckControl::SetControlFocus(BOOL focus) {
  return TrackControlFocus(focus, m_focused);
}

BOOL CCheckControl::OnControlMouseMove(UINT, CPoint point) {
  // While the button is held, the look from the press stays until the release, even when the mouse
  // leaves the control.
  if (m_disabled || m_press) return FALSE;
  return ChangeState(StateFor(m_check, m_rect.PtInRect(point)));
}

BOOL CCheckControl::OnControlLButtonDown(UINT, CPoint point) {
  if (m_disabled || !m_rect.PtInRect(point)) return FALSE;
  m_press = TRUE;
  // The dialog makes the pressed control its focus control without telling it, as it does for
  // a button; without the flag a clicked box would ignore the Space that follows.
  if (!m_focused) {
    m_focused = TRUE;
    UpdateControl(TRUE);
  }
  return ChangeState(StateFor(m_check, TRUE));
}

BOOL CCheckControl::OnControlLButtonUp(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  const bool inside = m_rect.PtInRect(point) == TRUE;
  const bool click = inside && m_press;
  // Cleared before the calls below, so code they run does not find the press still pending.
  m_press = FALSE;
  if (click) {
    // The check changes before the notification goes out, so its receiver finds the new one.
    OnClickCheck();
    // The notification may end in code that removes this control; it is detached then, and
    // the repaint below asks nothing of anyone.
    SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  }
  // Worked out after the calls, because they may have changed the check or disabled the control.
  const int state = StateFor(m_check, inside);
  const BOOL changed = state != m_state;
  m_state = state;
  // A click that left the state as it was (a checked radio button) still shows its new check.
  if (changed || click) UpdateControl(FALSE);
  return changed || click;
}

BOOL CCheckControl::OnControlKeyDown(UINT key, UINT, UINT modifier) {
  if (m_disabled) return FALSE;
  // The modifier must match exactly, and a shortcut key of 0 means none is set.
  const bool shortcut =
      m_shortcutKey != 0 && key == m_shortcutKey && modifier == m_shortcutModifier;
  const bool space = m_focused && key == VK_SPACE && modifier == 0;
  if (!shortcut && !space) return FALSE;
  OnKeyCheck();
  // Reads m_check after OnKeyCheck, and is sent even when the check stayed as it was.
  SendMessage(NOTIFY_CHECK, 0, m_check);
  return TRUE;
}
