#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "controls/base/CControlBaseFont.h"

// One picture over the parent's background, unscaled, tiled, stretched, or stretched as a
// frame or a nine-grid. It is drawn once into the control's memory surface while its cache is
// stale; each paint copies that surface. The dialog's frame picture is one of these.
class CTavPicture : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"img")

 public:
  enum ShowMode { kNormal = 0, kTile = 1, kExtrude = 2, kFrame = 3, kMid = 4 };

  // The factory's constructor.
  CTavPicture(HWND hWnd, CTavObject* parent);
  // For pictures that code builds, such as the dialog's frame picture.
  CTavPicture(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible = TRUE);
  ~CTavPicture() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;

  // FALSE when nothing changes (the same mode and, for the frame mode, the same border) and
  // for a mode that does not exist; else keeps both and redraws.
  BOOL SetShowMode(int mode, int frameBorder);
  // The nine-grid mode with these borders; always TRUE.
  BOOL SetShowModeMid(int left, int top, int right, int bottom);

  int GetShowMode() const { return m_showMode; }
  int GetFrameBorder() const { return m_frameBorder; }

 private:
  void DrawPicture(Gdiplus::Graphics& graphics, int width, int height);
  void DrawNormal(Gdiplus::Graphics& graphics, int width, int height);
  void DrawTiles(Gdiplus::Graphics& graphics, int width, int height);

  int m_showMode = kNormal;
  int m_frameBorder = 3;  // "framesize"
  int m_left = 0;         // "width-lt"
  int m_top = 0;          // "height-lt"
  int m_right = 0;        // "width-rb"
  int m_bottom = 0;       // "height-rb"
};
