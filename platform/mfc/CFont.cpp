/*
 * Creates GDI fonts from separate arguments or a LOGFONTW and hands them to Attach, which refuses
 * a null handle and so keeps the former font when creation fails.
 */
#include "platform/mfc/CFont.h"

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       LPCWSTR lpszFacename) {
  return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic,
                              bUnderline, cStrikeOut, nCharSet, nOutPrecision, nClipPrecision,
                              nQuality, nPitchAndFamily, lpszFacename));
}

// A null description is refused before GDI is called.
BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont) {
  return lpLogFont ? Attach(::CreateFontIndirectW(lpLogFont)) : FALSE;
}
