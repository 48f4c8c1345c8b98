#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "controls/base/CControlBase.h"

// A filled rectangle with a frame line, through which the parent's background shows back by
// a gradient: begin and end percentages of 100 show the fill alone, 0 only the background. The
// menu draws its separator lines with it. It is drawn once into the control's memory surface
// while its cache is stale; each paint copies that surface.
class CRectangle : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"rect")

 public:
  enum Direction { kHorizontal = 0, kVertical = 1 };

  // The factory's constructor.
  CRectangle(HWND hWnd, CTavObject* parent);
  // For rectangles that code builds: enabled, and taking no input.
  CRectangle(HWND hWnd, CTavObject* parent, UINT id, CRect rect, Gdiplus::ARGB fillColor,
             BOOL visible = TRUE);
  ~CRectangle() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;

  int GetDirection() const { return m_direction; }
  int GetBeginPercent() const { return m_beginPercent; }
  int GetEndPercent() const { return m_endPercent; }
  int GetFrameWidth() const { return m_frameWidth; }
  int GetDashStyle() const { return m_dashStyle; }
  Gdiplus::ARGB GetFillColor() const { return m_fillColor; }
  Gdiplus::ARGB GetFrameColor() const { return m_frameColor; }

 private:
  void BuildCache(CDC& dc, int width, int height);

  int m_direction = kVertical;  // "transparent-type"
  int m_beginPercent = 100;     // "begin-transparent"
  int m_endPercent = 100;       // "end-transparent"
  int m_frameWidth = 1;         // "frame-width"
  int m_dashStyle = Gdiplus::DashStyleSolid;
  Gdiplus::ARGB m_fillColor = Gdiplus::Color::MakeARGB(254, 255, 255, 255);
  Gdiplus::ARGB m_frameColor = 0;  // transparent: no visible frame
};
