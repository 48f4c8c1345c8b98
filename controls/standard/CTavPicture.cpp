/*
 * Shows an image by one of five modes and redraws it through the control's cached surface.
 * Attributes from XML and the two mode setters write the same mode and border fields, then call
 * UpdateControl so that the next paint builds the surface anew. DrawControl passes the cache's
 * size to DrawPicture, which picks the drawing by mode: two modes have their own methods, the
 * others are single calls. The source is the image's first frame, taken from its top-left corner.
 */
#include "controls/standard/CTavPicture.h"

#include <shlwapi.h>

#include <algorithm>

#include "core/ImageHelpers.h"
#include "core/NamedValue.h"
#include "core/TavSystem.h"

namespace {

// Both results count as handled, since SetAttribute takes anything from 0 up as success; 1 is
// given while the XML loads, 0 for a later change.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

const NamedValue<int> kModeNames[] = {{L"normal", CTavPicture::kNormal},
                                      {L"tile", CTavPicture::kTile},
                                      {L"extrude", CTavPicture::kExtrude},
                                      {L"frame", CTavPicture::kFrame},
                                      {L"mid", CTavPicture::kMid}};

}  // namespace

CTavPicture::CTavPicture(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  m_frameCount = 1;
}

CTavPicture::CTavPicture(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible)
    : CControlBaseFont(hWnd, parent, id, rect, CString(), visible) {
  m_frameCount = 1;
}

CTavPicture::~CTavPicture() = default;

// The base class gets the attribute first, and only a negative result from it brings the names
// below into play.
HRESULT CTavPicture::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  struct Border {
    LPCWSTR name;
    int CTavPicture::*field;
  };
  // Member pointers let one loop serve the five number attributes; a new one needs only a row
  // here.
  static const Border kBorders[] = {{L"framesize", &CTavPicture::m_frameBorder},
                                    {L"width-lt", &CTavPicture::m_left},
                                    {L"height-lt", &CTavPicture::m_top},
                                    {L"width-rb", &CTavPicture::m_right},
                                    {L"height-rb", &CTavPicture::m_bottom}};
  for (const Border& border : kBorders) {
    if (name != border.name) continue;
    // Text that does not start with a number gives 0, and no range is checked.
    this->*border.field = StrToIntW(value);
    UpdateControl(TRUE);
    return LoadingResult(loading);
  }
  if (name != L"mode") return E_FAIL;
  if (FindNamedValue(kModeNames, value, m_showMode)) {
    UpdateControl(TRUE);
    return LoadingResult(loading);
  }
  TavSystem::LogEvent(4, L"Picture %s: mode \"%s\" is not a show mode, the mode stays", m_name,
                      value);
  return E_FAIL;
}

// The border counts as a change only in frame mode, yet it is stored with any accepted change of
// mode. With tile mode and border 3, a call for tile and 8 returns FALSE and keeps 3, while a call
// for normal and 8 stores 8.
BOOL CTavPicture::SetShowMode(int mode, int frameBorder) {
  if (mode < kNormal || mode > kMid) {
    TavSystem::LogEvent(4, L"Picture %s: %d is not a show mode, the mode stays", m_name, mode);
    return FALSE;
  }
  if (mode == m_showMode && (mode != kFrame || frameBorder == m_frameBorder)) return FALSE;
  m_showMode = mode;
  m_frameBorder = frameBorder;
  UpdateControl(TRUE);
  return TRUE;
}

BOOL CTavPicture::SetShowModeMid(int left, int top, int right, int bottom) {
  // Nothing is compared with the old values, so a repeated call redraws too. The frame mode's own
  // border is left as it was.
  m_showMode = kMid;
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
  UpdateControl(TRUE);
  return TRUE;
}

void CTavPicture::DrawControl(CDC& dc, CRect) {
  DrawThroughCache(dc, [this](CDC& cache, int width, int height) {
    Gdiplus::Graphics graphics(cache.GetSafeHdc());
    DrawPicture(graphics, width, height);
  });
}

void CTavPicture::DrawPicture(Gdiplus::Graphics& graphics, int width, int height) {
  // An image that did not decode has no size; there is nothing to draw, or to divide by.
  if (!m_image || m_frameSize.cx <= 0 || m_frameSize.cy <= 0) return;
  const int frameWidth = m_frameSize.cx;
  const int frameHeight = m_frameSize.cy;
  const CRect all(0, 0, width, height);
  switch (m_showMode) {
    case kNormal:
      DrawNormal(graphics, width, height);
      break;
    case kTile:
      DrawTiles(graphics, width, height);
      break;
    case kExtrude: {
      Gdiplus::ImageAttributes attributes;
      // Stretched, the edge pixels would otherwise blend with what lies beyond the frame.
      attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
      graphics.DrawImage(m_image.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, frameWidth,
                         frameHeight, Gdiplus::UnitPixel, &attributes);
      break;
    }
    case kFrame:
      DrawImageFrame(&graphics, m_image.get(), all, 0, 0, frameWidth, frameHeight, m_frameBorder);
      break;
    case kMid:
      DrawImageFrameMid(&graphics, m_image.get(), all, 0, 0, frameWidth, frameHeight, m_left, m_top,
                        m_right, m_bottom);
      break;
    default:
      break;
  }
}

void CTavPicture::DrawNormal(Gdiplus::Graphics& graphics, int width, int height) {
  const int frameWidth = m_frameSize.cx;
  const int frameHeight = m_frameSize.cy;
  // In a width of 100, a frame of 40 starts at 30 when centred and at 60 when right-aligned. A
  // frame wider than the control gets a negative start: 40 in 30 is centred at -5, which cuts 5
  // pixels from either side.
  int x = (width - frameWidth) / 2;
  if (m_hAlign == kAlignLeft) x = 0;
  if (m_hAlign == kAlignRight) x = width - frameWidth;
  int y = (height - frameHeight) / 2;
  if (m_vAlign == kAlignTop) y = 0;
  if (m_vAlign == kAlignBottom) y = height - frameHeight;
  // Source and target have the same size in pixels, so the image's stored resolution cannot scale
  // it.
  graphics.DrawImage(m_image.get(), Gdiplus::Rect(x, y, frameWidth, frameHeight), 0, 0, frameWidth,
                     frameHeight, Gdiplus::UnitPixel);
}

void CTavPicture::DrawTiles(Gdiplus::Graphics& graphics, int width, int height) {
  // One fill, whatever the number of tiles: drawn one by one, a frame of a pixel would cost a
  // call per pixel of the picture. Tiles start at the picture's top-left corner, so the edge
  // ones are cut from the frame's top-left part, never scaled.
  Gdiplus::TextureBrush tiles(m_image.get(), Gdiplus::WrapModeTile,
                              Gdiplus::Rect(0, 0, m_frameSize.cx, m_frameSize.cy));
  // A brush that could not be made paints nothing, and the parent's background stays.
  if (tiles.GetLastStatus() != Gdiplus::Ok) return;
  graphics.FillRectangle(&tiles, 0, 0, width, height);
}
