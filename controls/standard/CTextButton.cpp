/*
 * Draws the title into four frames that differ only in text colour; LayOut keeps the title and
 * size once per cache, and DrawFrameContent reads those copies later, when a frame is drawn.
 */
#include "controls/standard/CTextButton.h"

CTextButton::CTextButton(HWND hWnd, CTavObject* parent)
    : CTextDrawnButton(hWnd, parent, Gdiplus::Color::MakeARGB(255, 93, 169, 242)) {}

CTextButton::~CTextButton() = default;

void CTextButton::LayOut(int width, int height) {
  m_text = m_title;
  m_size = CSize(width, height);
}

void CTextButton::DrawFrameContent(Gdiplus::Graphics& graphics, int frame, int left) {
  const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(left), 0.0f,
                           static_cast<Gdiplus::REAL>(m_size.cx),
                           static_cast<Gdiplus::REAL>(m_size.cy));
  DrawText(graphics, m_text, box, StateColour(frame), TRUE);
}
