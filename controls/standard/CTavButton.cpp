/*
 * Draws a push button from a row of pre-rendered frames and turns mouse, key and timer input into
 * a state and a fade step. Input handlers only change those two values and ask for an update;
 * DrawControl then picks one frame, draws it if it is still blank, and copies it to the screen.
 * Frames 0 to 3 are the state faces and the later ones are blends from normal to hover. BuildCache
 * fixes the fade step count, focus mark and title layout for the whole row, so it has to run
 * before a frame is drawn. Notifications go out after the state and its update are settled.
 */
#include "controls/standard/CTavButton.h"

#include <shlwapi.h>

#include <algorithm>

#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"

namespace {

const int kFrameBorder = 4;    // the nine-grid border of the strip's frames
const int kIconTitleGap = 20;  // an icon above a title sits this much higher than centred
const Gdiplus::ARGB kGrey = Gdiplus::Color::MakeARGB(255, 128, 128, 128);

// Both values count as success, since SetAttribute treats results of 0 or more as handled.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

// Ones on the diagonal leave every colour channel as it is; DrawFadeFace then lowers only the
// alpha entry, [3][3].
Gdiplus::ColorMatrix IdentityMatrix() {
  Gdiplus::ColorMatrix matrix = {};
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
  return matrix;
}

// The frame's own rectangle in the cache.
Gdiplus::Rect FrameRect(int frame, int width, int height) {
  return Gdiplus::Rect(frame * width, 0, width, height);
}

}  // namespace

CTavButton::CTavButton(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  m_tabStop = TRUE;
  m_hAlign = kAlignCenter;
  m_vAlign = kAlignMiddle;
}

CTavButton::CTavButton(HWND hWnd, CTavObject* parent, UINT id, CRect rect, const CString& title,
                       BOOL visible, BOOL disabled)
    : CControlBaseFont(hWnd, parent, id, rect, title, visible, disabled, TRUE, CString(), 12, 0) {
  m_tabStop = TRUE;
  m_hAlign = kAlignCenter;
  m_vAlign = kAlignMiddle;
  m_textColor = Gdiplus::Color::MakeARGB(225, 64, 64, 64);
  // A button made disabled shows its disabled face from the start, as one disabled later does.
  if (disabled) m_state = kDisabled;
}

CTavButton::~CTavButton() = default;

// The step goes back to 0 before the new count is set, so no position from an earlier fade is
// carried over.
void CTavButton::SetFade(BOOL animate, int stepCount) {
  m_animate = animate;
  m_fadeStep = 0;
  m_animating = FALSE;
  SetFadeStepCount(stepCount);
}

void CTavButton::SetFadeStepCount(int count) {
  // Each step is a frame of the button's size in its cache and a tick of the animation timer.
  if (count > kMaxFadeSteps) {
    TavSystem::LogEvent(4, L"Button %s: %d fade steps are more than %d, %d are used", m_name, count,
                        kMaxFadeSteps, kMaxFadeSteps);
  }
  // The result is from 0 to kMaxFadeSteps: -3 becomes 0 and 120 becomes 100.
  m_fadeStepCount = (std::max)(0, (std::min)(count, kMaxFadeSteps));
  // A step above the new count would never equal it, and OnControlMouseMove compares the two to
  // tell whether a fade is at rest.
  if (m_fadeStep > m_fadeStepCount) m_fadeStep = m_fadeStepCount;
}

HRESULT CTavButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  // The base class gets the name first; only a negative result, meaning it did not take the
  // attribute, lets the button's own names be tried.
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"crtext") {
    m_textColor = ParseColorValue(value);
    return 0;
  }
  if (name == L"animate") {
    m_animate = StrToIntW(value) != 0;
    return 0;
  }
  if (name == L"maxindex") {
    int count = StrToIntW(value);
    // SetFadeStepCount would also turn a negative count into 0, but silently; the check here is
    // what gets it logged.
    if (count < 0) {
      TavSystem::LogEvent(4, L"Button %s: maxindex=\"%s\" is negative, 0 is used", m_name, value);
      count = 0;
    }
    SetFadeStepCount(count);
    return 0;
  }
  if (name == L"showfocus") {
    m_showFocus = IsFlagValue(value);
    return 0;
  }
  if (name == L"img-btn") return OnAttributeImageBtn(value, loading);
  return E_FAIL;
}

HRESULT CTavButton::OnAttributeImageBtn(const CString& value, BOOL loading) {
  const CString reference = TavSystem::Instance()->ResolveSkinReference(value);
  // A reference that resolves to nothing stops before either setter runs, so the current icon
  // stays. A load that fails inside a setter has already dropped it.
  const BOOL loaded = !reference.IsEmpty() &&
                      TavSystem::LoadByReferenceKind(
                          reference, [this](const CString& file) { return SetBtnImageFile(file); },
                          [this](UINT id, LPCWSTR type) { return SetBtnImageResource(id, type); });
  if (!loaded) {
    TavSystem::LogEvent(4, L"Button %s: icon \"%s\" could not be loaded", m_name, value);
    return E_FAIL;
  }
  return LoadingResult(loading);
}

BOOL CTavButton::SetBtnImageFile(const CString& name) {
  // Whether there was an icon must be noted before the load, because TakeIcon needs it to decide
  // on a repaint after a failure.
  const bool hadIcon = DropIcon();
  return TakeIcon(TavSystem::Instance()->LoadSharedImageFile(name, m_embeddedColorManagement),
                  hadIcon);
}

BOOL CTavButton::SetBtnImageResource(UINT resourceId, LPCWSTR type) {
  const bool hadIcon = DropIcon();
  Gdiplus::Image* icon = nullptr;
  LoadImageFromResource(resourceId, type, m_embeddedColorManagement, icon);
  // The shared pointer takes over the loaded image and deletes it with the last reference; a null
  // image gives an empty pointer, which TakeIcon treats as a failed load.
  return TakeIcon(std::shared_ptr<Gdiplus::Image>(icon), hadIcon);
}

bool CTavButton::DropIcon() {
  const bool had = m_icon != nullptr;
  m_icon.reset();
  // The size is cleared with the icon, so a failed load leaves 0 by 0 and not the old picture's
  // measurements.
  m_iconSize = CSize(0, 0);
  return had;
}

BOOL CTavButton::TakeIcon(std::shared_ptr<Gdiplus::Image> icon, bool hadIcon) {
  m_icon = std::move(icon);
  if (m_icon) {
    m_iconSize = CSize(static_cast<int>(m_icon->GetWidth()), static_cast<int>(m_icon->GetHeight()));
  }
  // The look changes when an icon comes, and when a failed load took the old one away.
  if (m_icon || hadIcon) UpdateControl(TRUE);
  return m_icon != nullptr;
}

int CTavButton::GetPaintFrame() const {
  // Step 0 has no blend frame of its own, so it falls back to the state's face. Steps from 1 up
  // follow the four state frames: with 10 steps, step 1 is frame 4 and step 10 is frame 13.
  const bool fading = m_fadeStep != 0 && m_animating && m_animate;
  return fading ? m_fadeStep + 3 : m_state;
}

void CTavButton::DrawControl(CDC& dc, CRect) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  if (!IsUpdateValid() && !BuildCache(dc, width, height)) return;
  int frame = GetPaintFrame();
  // A cache made with fewer fade frames than the step asks for shows the nearest face.
  const int frames = m_strip.GetCount();
  // With a cache made for 10 steps there are 14 frames. If the count is then raised and step 15
  // asks for frame 18, the current state's face is copied instead.
  if (frame >= frames) frame = m_state < frames ? m_state : 0;
  DrawFrame(frame);
  BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), frame * width, 0, SRCCOPY);
}

void CTavButton::DrawAllFrames() {
  if (!IsUpdateValid()) return;
  for (int frame = 0; frame < m_strip.GetCount(); ++frame) DrawFrame(frame);
}

BOOL CTavButton::BuildCache(CDC& dc, int width, int height) {
  // Every frame starts from what the parent drew under the button, so the strip's transparent
  // parts show the background.
  if (!LayStripCache(dc, m_strip, kStateCount + m_fadeStepCount, width, height)) return FALSE;
  // Frames are drawn later, one at a time, so the values they depend on are recorded here;
  // otherwise a change in between would give one cache mixed frames.
  m_cacheSteps = m_fadeStepCount;
  // The size test keeps the rectangle's width and height, each 7 less than the button's, above
  // zero.
  m_cacheFocus = m_focused && m_showFocus && width > 7 && height > 7;
  LayTitle(width, height);
  return TRUE;
}

void CTavButton::LayTitle(int width, int height) {
  Title& title = m_cacheTitle;
  const bool sameFont = title.font && title.face == m_fontFace && title.fontSize == m_fontSize &&
                        title.fontStyle == m_fontStyle;
  // This comparison has to come before the new text is stored, or it would always match and the
  // old size would be kept.
  const bool sameText = sameFont && title.text == m_title;
  title.text = m_title;
  // The font and its recorded face, size and style stay untouched for an empty title, so a later
  // title still notices a font change made meanwhile.
  if (title.text.IsEmpty()) return;
  if (!sameFont) {
    title.font = CreateTitleFont();
    title.face = m_fontFace;
    title.fontSize = m_fontSize;
    title.fontStyle = m_fontStyle;
  }
  if (!sameText) {
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    title.size = GetTextSizeWithFormat(title.font.get(), &format, title.text);
  }
  title.offset = CalcAlignOffset(width, height, title.size.cx, title.size.cy, GetDrawTextAlign(),
                                 GetDrawTextVAlign());
  // The title moves down by half the icon's height to make room above it: a 32 pixel icon lowers
  // it by 16.
  if (m_icon) title.offset.y += m_iconSize.cy / 2;
  title.colour = m_textColor;
}

void CTavButton::DrawFrame(int frame) {
  // A frame that BeginFrame declines is left as it is, so calling this again for the same frame
  // costs little.
  if (!IsUpdateValid() || !m_strip.BeginFrame(GetMemDC(), frame)) return;
  Gdiplus::Graphics graphics(GetMemDC().GetSafeHdc());
  if (frame < kStateCount) {
    DrawStateFace(graphics, frame);
  } else {
    DrawFadeFace(graphics, frame);
  }
  // The order is the stacking order: the icon covers the face and the title covers both.
  DrawIcon(graphics, frame);
  DrawTitle(graphics, frame);
}

BOOL CTavButton::GetStripFrame(int index, Gdiplus::Rect& source) const {
  if (!m_image) return FALSE;
  const int frameWidth = m_frameSize.cx;
  const int frameHeight = m_frameSize.cy;
  if (frameWidth <= 0 || frameHeight <= 0) return FALSE;
  // A strip with fewer frames than the button has states draws nothing for the missing ones.
  const long long right = static_cast<long long>(index + 1) * frameWidth;
  if (right > static_cast<long long>(m_image->GetWidth())) return FALSE;
  source = Gdiplus::Rect(index * frameWidth, 0, frameWidth, frameHeight);
  return TRUE;
}

void CTavButton::DrawStateFace(Gdiplus::Graphics& graphics, int frame) {
  const CSize size = m_strip.GetFrameSize();
  Gdiplus::Rect source;
  if (GetStripFrame(frame, source)) {
    const CRect rect = m_strip.FrameRect(frame);
    // A surface GDI+ cannot lend as a DC is drawn through GDI+ alone.
    HDC dc = graphics.GetHDC();
    BOOL blended = FALSE;
    if (dc) {
      blended =
          TavSystem::Instance()->GetNineGridFaces().Draw(dc, rect, m_image, source, kFrameBorder);
      // GDI+ cannot use the graphics object while its DC is lent out, so the DC goes back before
      // the fallback or the focus rectangle is drawn.
      graphics.ReleaseHDC(dc);
    }
    if (!blended) {
      DrawImageFrame(&graphics, m_image.get(), rect, source.X, source.Y, source.Width,
                     source.Height, kFrameBorder);
    }
  }
  if (!m_cacheFocus) return;
  Gdiplus::Pen pen(Gdiplus::Color(kGrey), 1.0f);
  pen.SetDashStyle(Gdiplus::DashStyleDot);
  // GDI+ draws the far edges at x + width and y + height, so in a frame 100 wide the lines lie at
  // 3 and 96, leaving three pixels free on both sides.
  graphics.DrawRectangle(&pen, frame * size.cx + 3, 3, size.cx - 7, size.cy - 7);
}

void CTavButton::DrawFadeFace(Gdiplus::Graphics& graphics, int frame) {
  // The count the cache was made for is used, not the current one, so blends drawn later fit those
  // already in the row.
  const int steps = m_cacheSteps;
  Gdiplus::Rect normal;
  Gdiplus::Rect hover;
  const bool hasNormal = GetStripFrame(kNormal, normal) == TRUE;
  const bool hasHover = GetStripFrame(kHover, hover) == TRUE;
  if (steps <= 0 || (!hasNormal && !hasHover)) return;
  Gdiplus::ColorMatrix matrix = IdentityMatrix();
  Gdiplus::ImageAttributes attributes;
  // Stretched frames would otherwise blend in the neighbouring frames' edge pixels.
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  const CSize size = m_strip.GetFrameSize();
  const Gdiplus::Rect dest = FrameRect(frame, size.cx, size.cy);
  auto drawFaded = [&](const Gdiplus::Rect& source, float alpha) {
    if (alpha <= 0.0f) return;
    matrix.m[3][3] = alpha;
    attributes.SetColorMatrix(&matrix);
    graphics.DrawImage(m_image.get(), dest, source.X, source.Y, source.Width, source.Height,
                       Gdiplus::UnitPixel, &attributes);
  };
  // With 10 steps, frame 8 is step 5 and gets a share of 0.5, so both faces are drawn at half
  // alpha. The last frame, 13, has a share of 1 and the normal face is skipped.
  const float share = static_cast<float>(frame - 3) / static_cast<float>(steps);
  if (hasNormal) drawFaded(normal, 1.0f - share);
  if (hasHover) drawFaded(hover, share);
}

void CTavButton::DrawIcon(Gdiplus::Graphics& graphics, int frame) {
  if (!m_icon || m_iconSize.cx <= 0 || m_iconSize.cy <= 0) return;
  const CSize size = m_strip.GetFrameSize();
  const int x = (size.cx - m_iconSize.cx) / 2;
  // The gap is subtracted before halving, so a title raises the icon by 10 pixels. For a button 60
  // high and an icon 20 high, y is 20 without a title and 10 with one.
  const int y = m_cacheTitle.text.IsEmpty() ? (size.cy - m_iconSize.cy) / 2
                                            : (size.cy - m_iconSize.cy - kIconTitleGap) / 2;
  const int shift = frame == kPressed ? 1 : 0;
  // An icon larger than the button must not spill into the neighbouring frames.
  graphics.SetClip(FrameRect(frame, size.cx, size.cy));
  graphics.DrawImage(
      m_icon.get(),
      Gdiplus::Rect(frame * size.cx + x + shift, y + shift, m_iconSize.cx, m_iconSize.cy), 0, 0,
      m_iconSize.cx, m_iconSize.cy, Gdiplus::UnitPixel);
  graphics.ResetClip();
}

void CTavButton::DrawTitle(Gdiplus::Graphics& graphics, int frame) {
  const Title& title = m_cacheTitle;
  if (title.text.IsEmpty() || !title.font) return;
  const CSize size = m_strip.GetFrameSize();
  // The box runs from the title's offset to the frame's right edge, whatever the text measures:
  // offset 30 in a frame 100 wide gives 70.
  const int boxWidth = size.cx - title.offset.x;
  if (boxWidth <= 0 || title.size.cy <= 0) return;
  // The format matches the one LayTitle measures with, so the stored size fits the text as drawn
  // here.
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  const Gdiplus::SolidBrush brush{Gdiplus::Color(frame == kDisabled ? kGrey : title.colour)};
  const int shift = frame == kPressed ? 1 : 0;
  const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(frame * size.cx + title.offset.x + shift),
                           static_cast<Gdiplus::REAL>(title.offset.y + shift),
                           static_cast<Gdiplus::REAL>(boxWidth),
                           static_cast<Gdiplus::REAL>(title.size.cy));
  // A title wider or taller than the button is cut at the frame's edges; the text is already
  // cut at its own box, so only a box that reaches out of the frame needs more.
  const Gdiplus::Rect frameRect = FrameRect(frame, size.cx, size.cy);
  // In the pressed frame the shift puts the box's right edge one pixel past the frame, so that
  // frame is clipped even when its title is short.
  const bool inside = box.X >= frameRect.X && box.Y >= frameRect.Y &&
                      box.GetRight() <= frameRect.GetRight() &&
                      box.GetBottom() <= frameRect.GetBottom();
  if (!inside) graphics.SetClip(frameRect);
  graphics.DrawString(title.text, title.text.GetLength(), title.font.get(), box, &format, &brush);
  if (!inside) graphics.ResetClip();
}

BOOL CTavButton::ChangeState(int state) {
  if (state == m_state) return FALSE;
  m_state = state;
  return TRUE;
}

void CTavButton::SetControlDisable(BOOL disabled) {
  // Negating both sides compares truth and not value, so two different nonzero BOOLs count as the
  // same setting.
  if (!disabled == !m_disabled) return;
  CControlBaseFont::SetControlDisable(disabled);
  m_state = disabled ? kDisabled : kNormal;
  // A fade left running would keep its frame on the disabled button: the tick moves the step
  // only while normal or hovered, and a running fade's frame wins over the state's.
  m_animating = FALSE;
  m_fadeStep = 0;
  UpdateControl(FALSE);
}

BOOL CTavButton::SetControlFocus(BOOL focus) {
  return TrackControlFocus(focus, m_focused);
}

BOOL CTavButton::OnControlMouseMove(UINT, CPoint point) {
  // A pressed button ignores moves: dragging off keeps the pressed face, and coming back before
  // the release still makes a click.
  if (m_disabled || m_state == kPressed) return FALSE;
  if (!ChangeState(m_rect.PtInRect(point) ? kHover : kNormal)) return FALSE;
  // A fade under way is not restarted. The timer takes its direction from the state, so the state
  // change alone turns it round from its present step.
  const bool atRest = m_fadeStep == 0 || m_fadeStep == m_fadeStepCount;
  if (m_animate && IsControlVisible() && atRest) {
    // A fade in begins halfway, so the pointer gets an immediate response: with 10 steps it starts
    // at 5 and needs five ticks. A fade out starts at the full count and takes ten.
    if (m_fadeStep == 0) m_fadeStep = m_fadeStepCount / 2;
    m_animating = TRUE;
    WakeAnimation();
  }
  UpdateControl(FALSE);
  return TRUE;
}

BOOL CTavButton::OnControlLButtonDown(UINT, CPoint point) {
  if (m_disabled || !m_rect.PtInRect(point)) return FALSE;
  const BOOL changed = ChangeState(kPressed);
  if (m_animate) {
    m_animating = FALSE;
    // The step is parked at the hover end, so leaving after a release inside fades out from the
    // full hover face.
    m_fadeStep = m_fadeStepCount;
  }
  m_focused = TRUE;
  if (changed) UpdateControl(FALSE);
  // Last: the notification may end in code that removes this button.
  SendMessage(NOTIFY_BUTTON_DOWN, 0, 0);
  return changed;
}

BOOL CTavButton::OnControlLButtonUp(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  const bool inside = m_rect.PtInRect(point) == TRUE;
  // This is worked out before ChangeState overwrites the pressed state. A button that was not
  // pressed first gets the hover face on a release inside, but no click.
  const bool click = inside && m_state == kPressed;
  if (!ChangeState(inside ? kHover : kNormal)) return FALSE;
  // Released elsewhere, the hover face the press left fades out.
  if (!inside && m_animate) {
    m_fadeStep = m_fadeStepCount;
    m_animating = TRUE;
    WakeAnimation();
  }
  UpdateControl(FALSE);
  if (click) SendMessage(NOTIFY_BUTTON_UP, 0, 0);
  return TRUE;
}

BOOL CTavButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
  if (m_disabled) return FALSE;
  if (m_focused && key == VK_SPACE && modifier == 0) {
    // The keyboard click sends the same pair of notifications as the mouse but leaves the state
    // alone, so no pressed face appears.
    SendMessage(NOTIFY_BUTTON_DOWN, 0, 0);
    SendMessage(NOTIFY_BUTTON_UP, 0, 0);
    return TRUE;
  }
  return CControlBaseFont::OnControlKeyDown(key, repeat, modifier);
}

BOOL CTavButton::OnControlTimer() {
  if (!m_animating) return FALSE;
  if (m_state == kNormal && m_fadeStep > 0) --m_fadeStep;
  if (m_state == kHover && m_fadeStep < m_fadeStepCount) ++m_fadeStep;
  // Reaching either end stops the fade, and the next paint uses the state's own face. With a step
  // count of 0 the first tick ends it.
  if (m_fadeStep <= 0 || m_fadeStep >= m_fadeStepCount) m_animating = FALSE;
  UpdateControl(FALSE);
  return TRUE;
}
