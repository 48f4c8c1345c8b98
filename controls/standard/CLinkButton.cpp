/*
 * Shows the title as a link and opens m_href on a click. LayOut copies the title and measures its
 * box, DrawFrameContent draws that copy in the colour of the frame, and HitTest limits the mouse
 * to the title's rectangle instead of the whole control.
 */
#include "controls/standard/CLinkButton.h"

#include "core/ImageHelpers.h"
#include "core/ProcessLauncher.h"
#include "core/TavSystem.h"

CLinkButton::CLinkButton(HWND hWnd, CTavObject* parent)
    : CTextDrawnButton(hWnd, parent, Gdiplus::Color::MakeARGB(255, 21, 112, 235)) {}

CLinkButton::~CLinkButton() = default;

HRESULT CLinkButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CTextDrawnButton::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"href") {
    m_href = value;
    ReplaceStringKeys(m_href);
    return 1;
  }
  return E_FAIL;
}

void CLinkButton::LayOut(int width, int height) {
  m_text = m_title;
  m_width = width;
  const CSize size = MeasureText(m_text, FALSE);
  if (size.cx <= 0 || size.cy <= 0) return;
  // Only the vertical alignment applies: a link starts at the left edge.
  const CPoint offset =
      CalcAlignOffset(width, height, size.cx, size.cy, GetDrawTextAlign(), GetDrawTextVAlign());
  // The offset's x is left out on purpose; a title 20 high with an offset of 15 gets the box from
  // 15 to 35, starting at x 0.
  m_titleBox = CRect(0, offset.y, size.cx, offset.y + size.cy);
}

void CLinkButton::DrawFrameContent(Gdiplus::Graphics& graphics, int frame, int left) {
  if (m_titleBox.IsRectEmpty()) return;
  // The text gets the control's full width, not the measured one, and left moves it to its own
  // frame in the surface.
  const Gdiplus::RectF box(
      static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(m_titleBox.top),
      static_cast<Gdiplus::REAL>(m_width), static_cast<Gdiplus::REAL>(m_titleBox.Height()));
  DrawText(graphics, m_text, box, StateColour(frame), FALSE);
}

BOOL CLinkButton::HitTest(CPoint point) const {
  return GetTitleRect().PtInRect(point);
}

void CLinkButton::OnClick() {
  if (!m_href.IsEmpty()) {
    LaunchRequest request;
    request.kind = LaunchRequest::Kind::kOpenDocument;
    request.target = m_href;
    // A failed launch is only logged; the repaint and the notification follow all the same.
    if (!ProcessLauncher::Launch(request)) {
      TavSystem::LogEvent(4, L"Link %s: \"%s\" could not be opened", m_name, m_href);
    }
  }
  UpdateControl(FALSE);
  // The notification comes last, and no member is touched after it.
  SendMessage(NOTIFY_BUTTON_UP, 0, 0);
}
