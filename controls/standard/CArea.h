#pragma once
#include <windows.h>

#include "controls/base/CControlBase.h"

// A colour wash over the parent's background whose opacity runs by a gradient from
// (100 - begin) % to (100 - end) %. Parents keep areas apart from their controls and draw them
// right after their own content; areas take no input. It is drawn once into the control's
// memory surface while its cache is stale; each paint copies that surface.
class CArea : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"area")

 public:
  enum Direction { kHorizontal = 0, kVertical = 1 };

  // The factory's constructor.
  CArea(HWND hWnd, CTavObject* parent);
  ~CArea() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;

  int GetDirection() const { return m_direction; }
  int GetBeginPercent() const { return m_beginPercent; }
  int GetEndPercent() const { return m_endPercent; }
  COLORREF GetColor() const { return m_color; }

 private:
  // The colour wash blended over the copy of what lies under the area.
  void DrawWash(CDC& like, CDC& mem, int width, int height);

  int m_direction = kVertical;  // "transparent-type"
  int m_beginPercent = 50;      // "begin-transparent"
  int m_endPercent = 50;        // "end-transparent"
  COLORREF m_color = RGB(255, 255, 255);
};
