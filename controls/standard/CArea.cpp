/*
 * Fills a memory surface with one colour and blends it by an alpha gradient into the control's
 * cache. SetAttribute takes the colour, direction and percentages and asks for an update;
 * DrawControl then has DrawThroughCache run DrawWash on the cache. If the surface cannot be made,
 * the cache is left without the wash.
 */
#include "controls/standard/CArea.h"

#include <shlwapi.h>

#include "core/ImageHelpers.h"
#include "core/MemorySurface.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "platform/mfc/CBitmap.h"

CArea::CArea(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}

CArea::~CArea() = default;

HRESULT CArea::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  // A result of zero or more means the base has dealt with the name; only refused names are looked
  // at below.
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
  // Both answers are successes; the value tells a change during loading from a later one.
  return loading ? 1 : 0;
}

void CArea::DrawControl(CDC& dc, CRect) {
  DrawThroughCache(
      dc, [this, &dc](CDC& cache, int width, int height) { DrawWash(dc, cache, width, height); });
}

void CArea::DrawWash(CDC& like, CDC& mem, int width, int height) {
  MemorySurface wash(like.GetSafeHdc(), width, height);
  if (!wash.IsValid()) {
    TavSystem::LogEvent(4, L"Area %s: no surface of %d x %d for the wash", m_name, width, height);
    return;
  }
  const CRect all(0, 0, width, height);
  SetDCBrushColor(wash.GetSafeHdc(), m_color);
  // The stock DC brush takes the colour set above, so no brush has to be created and freed.
  FillRect(wash.GetSafeHdc(), &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  if (m_direction == kVertical) {
    DrawVertAlphaGradient(mem, wash.GetSafeHdc(), all, all, m_beginPercent, m_endPercent);
  } else {
    DrawHorzAlphaGradient(mem, wash.GetSafeHdc(), all, all, m_beginPercent, m_endPercent);
  }
}
