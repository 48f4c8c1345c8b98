#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "controls/base/CControlBase.h"
#include "controls/standard/TavSelectBoxPickInfo.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CSize.h"

// A centred grid of cells showing pictures or colours, from which the mouse picks one. The
// hovered cell gets a translucent overlay, the picked one an outline, and a pick is reported
// (code 1, LPARAM the address of a TavSelectBoxPickInfo valid during the call). Only cells that
// hold a picture or colour take part: the others are neither hovered nor picked, so a pick
// never names content that is not there.
class CSelectBox : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"selectbox")

 public:
  static constexpr UINT kPickCode = 1;
  // More columns or rows than this leave every cell under a pixel on any screen; the grid is
  // drawn line by line, so a larger count is brought down to it.
  static constexpr int kMaxLines = 4096;

  // Where the cells lie in a control of that size: cell (c, r) starts at
  // (left + c * cellWidth, top + r * cellHeight); its content is inside its grid lines.
  struct Grid {
    int cellWidth = 0;
    int cellHeight = 0;
    int left = 0;
    int top = 0;
    int columns = 1;
    int rows = 1;
    BOOL IsEmpty() const { return cellWidth <= 0 || cellHeight <= 0; }
    CRect Cell(int column, int row) const;
    CRect Content(int column, int row) const;
    // The cell's index row by row; -1 when the point (control coordinates) is on no cell.
    int IndexAt(CPoint point) const;
  };
  static Grid GridFor(int width, int height, int columns, int rows);

  // The factory's constructor.
  CSelectBox(HWND hWnd, CTavObject* parent);
  CSelectBox(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible, int columns,
             int rows, BOOL imageMode, Gdiplus::ARGB frameColor, Gdiplus::ARGB hoverColor,
             Gdiplus::ARGB selectColor);
  ~CSelectBox() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  // The attributes, then the "item" children: pictures (which make it a picture box) or
  // colours, beyond the grid's cells ignored.
  BOOL Load(CXmlNode element) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;

  // The first colours of the array, as many as the grid has cells.
  BOOL SetColors(const Gdiplus::ARGB* colors, int count);
  // Replaces the colour at index, or appends it (index -1) while the grid has room.
  BOOL SetColor(Gdiplus::ARGB color, int index);
  // The same for pictures, from a resource of that type or from an image name; FALSE when the
  // picture does not load or there is no room.
  BOOL SetImage(UINT resourceId, int index, LPCWSTR type);
  BOOL SetImageFile(const CString& name, int index);

  BOOL IsImageMode() const { return m_imageMode; }
  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  // How many cells the grid has, at most kMaxLines squared.
  int GetCellCount() const { return m_columns * m_rows; }
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  int GetColorCount() const { return static_cast<int>(m_colors.size()); }
  CSize GetImageSize(int index) const;
  Gdiplus::ARGB GetFrameColor() const { return m_frameColor; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  Gdiplus::ARGB GetSelectColor() const { return m_selectColor; }
  // Column and row; (-1, -1) for none.
  CPoint GetHoverCell() const { return m_hover; }
  CPoint GetSelectedCell() const { return m_selected; }
  int GetSelectedIndex() const { return m_selectedIndex; }
  Gdiplus::ARGB GetSelectedColor() const { return m_selectedColor; }
  Grid GetGrid() const;

 private:
  // Columns or rows from an attribute: at least 1 and at most kMaxLines, logged when brought in.
  int CountFrom(const CString& value, LPCWSTR attribute) const;
  BOOL HasContent(int index) const;
  BOOL HasRoomFor(int index, size_t count) const;
  BOOL PlaceImage(Gdiplus::Image* image, int index);  // takes the image
  void LoadItem(CXmlNode item);
  void Build(CDC& cache, int width, int height);
  void DrawMarks(CDC& dc);
  void ReportPick(int column, int row);

  BOOL m_imageMode = FALSE;
  std::vector<std::unique_ptr<Gdiplus::Image>> m_images;  // owned, cell order
  std::vector<CSize> m_imageSizes;
  std::vector<Gdiplus::ARGB> m_colors;
  int m_columns = 1;
  int m_rows = 1;
  Gdiplus::ARGB m_frameColor = Gdiplus::Color::MakeARGB(254, 0, 0, 0);
  Gdiplus::ARGB m_hoverColor = Gdiplus::Color::MakeARGB(128, 0, 0, 0);
  Gdiplus::ARGB m_selectColor = Gdiplus::Color::MakeARGB(254, 255, 255, 255);
  CPoint m_hover = CPoint(-1, -1);
  CPoint m_selected = CPoint(-1, -1);
  int m_selectedIndex = -1;
  Gdiplus::ARGB m_selectedColor = 0;
};
