/*
 * Draws a fixed label and, while the pointer is inside the control, the title after it.
 * TrackPointer keeps m_inside, GetPaintFrame turns that flag and the state into a frame number,
 * and DrawFrameContent draws the frame from the texts and sizes that LayOut stored.
 */
#include "controls/standard/CHideButton.h"

#include <algorithm>

#include "core/ValueFormats.h"

CHideButton::CHideButton(HWND hWnd, CTavObject* parent)
    : CTextDrawnButton(hWnd, parent, Gdiplus::Color::MakeARGB(255, 93, 169, 242)) {}

CHideButton::~CHideButton() = default;

HRESULT CHideButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CTextDrawnButton::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"crtip") {
    m_tipColor = ParseColorValue(value);
    UpdateControl(TRUE);
    return 1;
  }
  if (name == L"text") {
    CString label = value;
    ReplaceStringKeys(label);
    // The keys are replaced first, so BoundedText gets the text as it will be shown.
    m_label = BoundedText(label, L"text");
    UpdateControl(TRUE);
    return 1;
  }
  return E_FAIL;
}

int CHideButton::GetPaintFrame() const {
  if (m_disabled) return kDisabledFrame;
  // Frame 0 has no title, so the states are shifted by one: state 1 shows frame 2, and
  // DrawFrameContent takes the 1 off again for the colour.
  return m_inside ? m_state + 1 : 0;
}

void CHideButton::LayOut(int width, int height) {
  m_size = CSize(width, height);
  m_text = m_title;
  m_labelText = m_label;
  m_labelSize = MeasureText(m_labelText, TRUE);
  const CSize title = MeasureText(m_text, TRUE);
  if (title.cx <= 0 || title.cy <= 0) return;
  // A label 50 wide puts the title at 60; in a control only 40 wide it is held at 40. The sum is
  // made in 64 bits so that a huge label cannot overflow it.
  const int left = static_cast<int>((std::min)(static_cast<long long>(m_labelSize.cx) + kLabelGap,
                                               static_cast<long long>(width)));
  m_titleBox = CRect(left, 0, left + title.cx, title.cy);
}

void CHideButton::DrawFrameContent(Gdiplus::Graphics& graphics, int frame, int left) {
  const Gdiplus::REAL labelWidth = static_cast<Gdiplus::REAL>(m_labelSize.cx + kLabelGap);
  const Gdiplus::RectF labelBox(static_cast<Gdiplus::REAL>(left), 0.0f, labelWidth,
                                static_cast<Gdiplus::REAL>(m_labelSize.cy));
  DrawText(graphics, m_labelText, labelBox, frame == kDisabledFrame ? m_disableColor : m_tipColor,
           TRUE);
  if (frame < 1 || frame > 3 || m_titleBox.IsRectEmpty()) return;
  const Gdiplus::RectF titleBox(static_cast<Gdiplus::REAL>(left + m_titleBox.left), 0.0f,
                                static_cast<Gdiplus::REAL>(m_size.cx - m_titleBox.left),
                                static_cast<Gdiplus::REAL>(m_titleBox.Height()));
  DrawText(graphics, m_text, titleBox, StateColour(frame - 1), TRUE);
}

BOOL CHideButton::HitTest(CPoint point) const {
  return GetTitleRect().PtInRect(point);
}

BOOL CHideButton::TrackPointer(CPoint point, BOOL release) {
  const BOOL inside = m_rect.PtInRect(point);
  // A release inside the control keeps the flag as the moves left it.
  if (release && inside) return FALSE;
  // TRUE is returned just for a change of the flag; a release outside the control clears it.
  if (inside == m_inside) return FALSE;
  m_inside = inside;
  return TRUE;
}
