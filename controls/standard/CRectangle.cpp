/*
 * Fills a rectangle, frames it and lets the background show through by a gradient. SetAttribute
 * stores the look and calls UpdateControl(TRUE) after each accepted value; DrawControl rebuilds
 * the surface through BuildCache when it is not valid and then copies it to the control's place.
 */
#include "controls/standard/CRectangle.h"

#include <shlwapi.h>

#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"

namespace {

// Both values are successes (S_FALSE while loading, S_OK later), so a caller that tests for >= 0,
// as SetAttribute does with its base, takes the attribute as handled.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

// The position in this table is stored and later cast to Gdiplus::DashStyle, so the order has to
// follow that enumeration: "dashdot" at 3 is DashStyleDashDot.
const LPCWSTR kDashStyles[] = {L"solid", L"dash", L"dot", L"dashdot", L"dotdot", L"custom"};

}  // namespace

CRectangle::CRectangle(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}

CRectangle::CRectangle(HWND hWnd, CTavObject* parent, UINT id, CRect rect, Gdiplus::ARGB fillColor,
                       BOOL visible)
    : CControlBase(hWnd, parent, id, rect, visible, FALSE, FALSE), m_fillColor(fillColor) {}

CRectangle::~CRectangle() = default;

HRESULT CRectangle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  // The base class has the first say; only names it refuses are compared here.
  if (result >= 0) return result;
  if (name == L"color" || name == L"crframe") {
    (name == L"color" ? m_fillColor : m_frameColor) = ParseColorValue(value);
  } else if (name == L"dashstyle") {
    int style = -1;
    for (int i = 0; i < static_cast<int>(sizeof(kDashStyles) / sizeof(kDashStyles[0])); ++i) {
      if (value == kDashStyles[i]) style = i;
    }
    // An unknown name leaves the former style in place and causes no repaint.
    if (style < 0) {
      TavSystem::LogEvent(4, L"Rectangle %s: \"%s\" is not a dash style", m_name, value);
      return E_FAIL;
    }
    m_dashStyle = style;
  } else if (name == L"frame-width") {
    m_frameWidth = StrToIntW(value);
    if (m_frameWidth < 0) {
      TavSystem::LogEvent(4, L"Rectangle %s: frame-width=\"%s\" is negative, 0 is used", m_name,
                          value);
      m_frameWidth = 0;
    }
  } else if (name == L"begin-transparent" || name == L"end-transparent") {
    (name == L"begin-transparent" ? m_beginPercent : m_endPercent) = StrToIntW(value);
  } else if (name == L"transparent-type") {
    if (value != L"horizontal" && value != L"vertical") {
      TavSystem::LogEvent(4, L"Rectangle %s: \"%s\" is not a gradient direction", m_name, value);
      return E_FAIL;
    }
    m_direction = value == L"horizontal" ? kHorizontal : kVertical;
  } else {
    return E_FAIL;
  }
  UpdateControl(TRUE);
  return LoadingResult(loading);
}

void CRectangle::DrawControl(CDC& dc, CRect) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  if (!IsUpdateValid()) BuildCache(dc, width, height);
  // Still not valid after the build means that CreateMemDC gave no surface, so there is nothing to
  // copy.
  if (!IsUpdateValid()) return;
  BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), 0, 0, SRCCOPY);
}

void CRectangle::BuildCache(CDC& dc, int width, int height) {
  CreateMemDC(dc, width, height);
  if (!IsUpdateValid()) return;
  CDC& mem = GetMemDC();
  const int border = m_frameWidth;
  {
    // The inner block ends the Graphics object before the gradient works on the same DC, since
    // GDI+ may hold back drawing until the object is destroyed.
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    // Clear writes the fill's alpha too, where a fill would blend it.
    graphics.Clear(Gdiplus::Color(m_fillColor));
    // GDI+ draws a pen of width 0 one pixel wide; no width means no frame.
    if (border > 0) {
      Gdiplus::Pen pen(Gdiplus::Color(m_frameColor), static_cast<Gdiplus::REAL>(border));
      pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_dashStyle));
      // The line's centre runs border pixels in from each edge: with a width of 100 and a border
      // of 4 it goes from x 4 to x 96.
      graphics.DrawRectangle(&pen, border, border, width - 2 * border, height - 2 * border);
    }
  }
  // The background under the control, from its top-left corner, shows back inside the frame.
  const CRect inside(border, border, width, height);
  // Given in the coordinates of dc, while inside is in those of the surface; both have the same
  // size, so the pixels correspond one to one.
  const CRect background(m_rect.left, m_rect.top, m_rect.left + inside.Width(),
                         m_rect.top + inside.Height());
  if (m_direction == kVertical) {
    DrawVertAlphaGradient(mem, dc, inside, background, m_beginPercent, m_endPercent);
  } else {
    DrawHorzAlphaGradient(mem, dc, inside, background, m_beginPercent, m_endPercent);
  }
}
