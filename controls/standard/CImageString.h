#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "controls/base/CControlBaseFont.h"

// A text, typically digits, drawn with glyph cells cut from an image strip: the mask lists the
// character each cell shows, in the strip's order. The title is the text. It is drawn once into
// the control's memory surface while its cache is stale; each paint copies that surface.
class CImageString : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"imgstr")

 public:
  // The factory's constructor; the text starts as "0".
  CImageString(HWND hWnd, CTavObject* parent);
  ~CImageString() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;

  // The text becomes the number in decimal, redrawn.
  void SetNumber(int number);
  // FALSE for an empty mask, which changes nothing. Else the strip has one cell per mask
  // character, and a loaded image is cut again into that many cells.
  BOOL SetMask(const CString& mask);
  // The cell of the title's character at that index: its first place in the mask; -1 when the
  // mask lacks it or the index is outside the title.
  int GetMaskIndex(int charIndex) const;

  CString GetMask() const { return m_mask; }

 private:
  void DrawCells(CDC& mem, int width, int height);

  CString m_mask;
};
