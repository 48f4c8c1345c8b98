#pragma once
// GDI font with the names and meanings of MFC's CFont; the object owns the font.
#include <windows.h>

#include "platform/mfc/CGdiObject.h"

class CFont : public CGdiObject {
 public:
  // The arguments of the system's CreateFont; a font held before is deleted once the new one
  // exists. FALSE when GDI refuses, which leaves the object as it was.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                  BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                  BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename);
  BOOL CreateFontIndirect(const LOGFONTW* lpLogFont);

  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};
