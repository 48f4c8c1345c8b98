/*
 * Draws the title as a row of cells cut from the control's image. SetMask fixes which character
 * each cell stands for and how wide a cell is, SetNumber writes a number into the title, and
 * DrawCells looks up each character through GetMaskIndex while the cache is being filled.
 */
#include "controls/standard/CImageString.h"

#include "core/TavSystem.h"

CImageString::CImageString(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  // As SetNumber(0) would make it; nothing is on screen yet to repaint.
  m_title = L"0";
}

CImageString::~CImageString() = default;

HRESULT CImageString::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name != L"mask") return E_FAIL;
  if (!SetMask(value)) {
    TavSystem::LogEvent(4, L"Image string %s: an empty mask is not applied", m_name);
    return E_FAIL;
  }
  return loading ? 1 : 0;
}

void CImageString::SetNumber(int number) {
  CString text;
  text.Format(L"%d", number);
  SetControlTitle(text);
}

BOOL CImageString::SetMask(const CString& mask) {
  if (mask.IsEmpty()) return FALSE;
  m_mask = mask;
  m_frameCount = static_cast<UINT>(mask.GetLength());
  // The division drops a remainder: a strip 105 wide with a mask of ten characters gives cells of
  // 10, and the last 5 columns are not used. Without an image just the mask and the count are
  // stored.
  if (m_image) {
    m_frameSize = CSize(static_cast<int>(m_image->GetWidth() / m_frameCount),
                        static_cast<int>(m_image->GetHeight()));
  }
  UpdateControl(TRUE);
  return TRUE;
}

int CImageString::GetMaskIndex(int charIndex) const {
  if (charIndex < 0 || charIndex >= m_title.GetLength()) return -1;
  // With the mask "0123456789" and the title "42", index 0 gives cell 4. Find compares exactly, so
  // upper and lower case are different characters.
  return m_mask.Find(m_title[charIndex]);
}

void CImageString::DrawControl(CDC& dc, CRect) {
  DrawThroughCache(dc,
                   [this](CDC& cache, int width, int height) { DrawCells(cache, width, height); });
}

void CImageString::DrawCells(CDC& mem, int width, int height) {
  const int cellWidth = m_frameSize.cx;
  const int cellHeight = m_frameSize.cy;
  const int count = m_title.GetLength();
  // An image that did not decode has no cells to cut.
  if (!m_image || cellWidth <= 0 || cellHeight <= 0 || count <= 0) return;
  // The run is aligned as a whole; wide runs are computed without overflow.
  const long long run = static_cast<long long>(count) * cellWidth;
  // Three cells of 10 in a width of 100 start at 35 centred and at 70 on the right. In a width of
  // 20 they start at -5 and -10, so the row is cut at the left.
  long long x = 0;
  if (m_hAlign == kAlignCenter) x = (width - run) / 2;
  if (m_hAlign == kAlignRight) x = width - run;
  int y = 0;
  if (m_vAlign == kAlignMiddle) y = (height - cellHeight) / 2;
  if (m_vAlign == kAlignBottom) y = height - cellHeight;
  Gdiplus::Graphics graphics(mem.GetSafeHdc());
  // The loop ends at the right edge, and cells wholly left of the control are skipped, so x fits
  // an int where it is cast.
  for (int i = 0; i < count && x < width; ++i, x += cellWidth) {
    const int cell = GetMaskIndex(i);
    // A character the mask lacks leaves a gap of one cell.
    if (cell < 0 || x + cellWidth <= 0) continue;
    graphics.DrawImage(m_image.get(), Gdiplus::Rect(static_cast<int>(x), y, cellWidth, cellHeight),
                       cell * cellWidth, 0, cellWidth, cellHeight, Gdiplus::UnitPixel);
  }
}
