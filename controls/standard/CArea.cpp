#include "controls/standard/CArea.h"

#include <shlwapi.h>

#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "platform/mfc/CBitmap.h"

CArea::CArea(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}

CArea::~CArea() = default;

HRESULT CArea::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"color") {
    m_color = HexToColorRef(value);
  } else if (name == L"begin-transparent" || name == L"end-transparent") {
    (name == L"begin-transparent" ? m_beginPercent : m_endPercent) = StrToIntW(value);
  } else if (name == L"transparent-type") {
    if (value != L"horizontal" && value != L"vertical") {
      TavSystem::LogEvent(4, L"Area %s: \"%s\" is not a gradient direction", m_name, value);
      return E_FAIL;
    }
    m_direction = value == L"horizontal" ? kHorizontal : kVertical;
  } else {
    return E_FAIL;
  }
  UpdateControl(TRUE);
  return loading ? 1 : 0;
}

void CArea::DrawControl(CDC& dc, CRect) {
  const int width = m_rect.Width();
  const int height = m_rect.Height();
  if (width <= 0 || height <= 0) return;
  if (!IsUpdateValid()) BuildCache(dc, width, height);
  if (!IsUpdateValid()) return;
  BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), 0, 0, SRCCOPY);
}

void CArea::BuildCache(CDC& dc, int width, int height) {
  CreateMemDC(dc, width, height);
  if (!IsUpdateValid()) return;
  CDC& mem = GetMemDC();
  BitBlt(mem, 0, 0, width, height, dc, m_rect.left, m_rect.top, SRCCOPY);
  // The bitmap outlives the DC it is selected into.
  CBitmap washBitmap;
  CDC wash;
  if (!washBitmap.Attach(CreateCompatibleBitmap(dc, width, height)) ||
      !wash.CreateCompatibleDC(&dc)) {
    TavSystem::LogEvent(4, L"Area %s: no surface of %d x %d for the wash", m_name, width, height);
    return;
  }
  wash.SelectObject(&washBitmap);
  const CRect all(0, 0, width, height);
  SetDCBrushColor(wash, m_color);
  FillRect(wash, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  if (m_direction == kVertical) {
    DrawVertAlphaGradient(mem, wash, all, all, m_beginPercent, m_endPercent);
  } else {
    DrawHorzAlphaGradient(mem, wash, all, all, m_beginPercent, m_endPercent);
  }
}
