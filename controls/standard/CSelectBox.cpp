/*
 * Shows a grid of colours or pictures and lets the mouse pick one cell. Items from the XML or from
 * code fill two separate lists, and m_imageMode decides which of them is drawn and can be picked.
 * Build draws lines and content into the cache, while DrawMarks adds the selection and the hover
 * on every paint. A mouse move must find the cell first: the button press picks what m_hover holds
 * and ReportPick sends it on.
 */
#include "controls/standard/CSelectBox.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>

#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"

namespace {

HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

CString AttributeOf(CXmlNode element, LPCWSTR name) {
  const CXmlAttribute attribute = element.GetAttribute(name);
  return attribute.IsValid() ? CString(attribute.GetValue()) : CString();
}

Gdiplus::Rect ToGdiplus(const CRect& rect) {
  return Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height());
}

// A ring of that thickness just inside the rectangle.
void FillRing(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush, const CRect& rect,
              int thickness) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  // The thickness is limited to the shorter side. For 10 x 6 and thickness 2, the top and bottom
  // strips take 2 rows each and the side strips the 2 rows between, so a translucent colour is
  // blended only once in the corners.
  const int t = (std::min)(thickness, (std::min)(w, h));
  graphics.FillRectangle(&brush, rect.left, rect.top, w, t);
  graphics.FillRectangle(&brush, rect.left, rect.bottom - t, w, t);
  graphics.FillRectangle(&brush, rect.left, rect.top + t, t, h - 2 * t);
  graphics.FillRectangle(&brush, rect.right - t, rect.top + t, t, h - 2 * t);
}

}  // namespace

CRect CSelectBox::Grid::Cell(int column, int row) const {
  const int x = left + column * cellWidth;
  const int y = top + row * cellHeight;
  return CRect(x, y, x + cellWidth, y + cellHeight);
}

CRect CSelectBox::Grid::Content(int column, int row) const {
  CRect cell = Cell(column, row);
  // The cell's first column and row belong to the grid line, so content starts one pixel further
  // in. A cell one pixel wide or high has no content left.
  cell.left += 1;
  cell.top += 1;
  return cell;
}

int CSelectBox::Grid::IndexAt(CPoint point) const {
  if (IsEmpty()) return -1;
  const int x = point.x - left, y = point.y - top;
  // This also keeps points in the margin around the grid from counting as a cell.
  if (x < 0 || y < 0 || x >= cellWidth * columns || y >= cellHeight * rows) return -1;
  // Cells are numbered row by row: with 4 columns and cells of 20 x 10, the point (45, 12)
  // relative to the grid is in column 2 of row 1, which gives 4 * 1 + 2 = 6.
  return columns * (y / cellHeight) + x / cellWidth;
}

CSelectBox::Grid CSelectBox::GridFor(int width, int height, int columns, int rows) {
  Grid grid;
  grid.columns = (std::max)(columns, 1);
  grid.rows = (std::max)(rows, 1);
  if (width <= 0 || height <= 0) return grid;
  // Cells are whole pixels and the rest is split into margins: a width of 101 with 3 columns gives
  // cells of 33 and a left margin of (101 - 99) / 2 = 1.
  grid.cellWidth = width / grid.columns;
  grid.cellHeight = height / grid.rows;
  grid.left = (width - grid.cellWidth * grid.columns) / 2;
  grid.top = (height - grid.cellHeight * grid.rows) / 2;
  return grid;
}

CSelectBox::CSelectBox(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}

CSelectBox::CSelectBox(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible,
                       int columns, int rows, BOOL imageMode, Gdiplus::ARGB frameColor,
                       Gdiplus::ARGB hoverColor, Gdiplus::ARGB selectColor)
    : CControlBase(hWnd, parent, id, rect, visible),
      m_imageMode(imageMode),
      m_columns((std::clamp)(columns, 1, kMaxLines)),
      m_rows((std::clamp)(rows, 1, kMaxLines)),
      m_frameColor(frameColor),
      m_hoverColor(hoverColor),
      m_selectColor(selectColor) {}

CSelectBox::~CSelectBox() = default;

int CSelectBox::CountFrom(const CString& value, LPCWSTR attribute) const {
  // Text without a leading number reads as 0 and so becomes 1, with a log entry. The clamp is done
  // in 64 bits, before the cast, so a huge number ends at kMaxLines instead of wrapping round.
  const long long wanted = std::wcstoll(value.GetString(), nullptr, 10);
  const int count = static_cast<int>((std::clamp)(wanted, 1LL, static_cast<long long>(kMaxLines)));
  if (count != wanted) {
    TavSystem::LogEvent(4, L"Select box %s: %s=\"%s\" lies outside 1 to %d; %d is used", m_name,
                        CString(attribute), value.Left(32), kMaxLines, count);
  }
  return count;
}

HRESULT CSelectBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBase::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"image") {
    m_imageMode = StrToIntW(value) != 0;
  } else if (name == L"crframe") {
    m_frameColor = ParseColorValue(value);
  } else if (name == L"crhover") {
    m_hoverColor = ParseColorValue(value);
  } else if (name == L"crselect") {
    m_selectColor = ParseColorValue(value);
  } else if (name == L"col") {
    m_columns = CountFrom(value, L"col");
  } else if (name == L"row") {
    m_rows = CountFrom(value, L"row");
  } else {
    return E_FAIL;
  }
  if (!loading) UpdateControl(TRUE);
  return LoadingResult(loading);
}

BOOL CSelectBox::Load(CXmlNode element) {
  if (!CControlBase::Load(element)) return FALSE;
  // Each item is appended, so the document's order is the order of the cells, row by row.
  for (CXmlNode item = element.GetChild(L"item"); item.IsValid();
       item = item.GetNextSiblingByName(L"item")) {
    LoadItem(item);
  }
  return TRUE;
}

void CSelectBox::LoadItem(CXmlNode item) {
  const CString image = AttributeOf(item, L"image");
  if (image.IsEmpty()) {
    const CString color = AttributeOf(item, L"color");
    // With -1 the colour is appended; once the cells are full SetColor refuses it and the item is
    // dropped without a log entry.
    if (!color.IsEmpty()) SetColor(ParseColor(color, 0), -1);
    return;
  }
  // One item with an image switches the whole control to pictures, even if that image then fails
  // to load. Its "color" is not read.
  m_imageMode = TRUE;
  const CString reference = TavSystem::Instance()->ResolveSkinReference(image);
  const BOOL loaded = !reference.IsEmpty() && TavSystem::LoadByReferenceKind(
                                                  reference,
                                                  [this](const CString& file) {
                                                    return SetImageFile(file, -1);
                                                  },
                                                  [this](UINT id, LPCWSTR type) {
                                                    return SetImage(id, -1, type);
                                                  });
  if (!loaded) {
    TavSystem::LogEvent(4, L"Select box %s: item image \"%s\" is not shown", m_name,
                        image.Left(260));
  }
}

BOOL CSelectBox::HasRoomFor(int index, size_t count) const {
  // An index from 0 up may only replace an entry that exists; -1 appends while there are fewer
  // entries than cells. Other negative numbers are refused.
  if (index >= 0) return static_cast<size_t>(index) < count;
  return index == -1 && count < static_cast<size_t>(GetCellCount());
}

BOOL CSelectBox::SetColors(const Gdiplus::ARGB* colors, int count) {
  m_colors.clear();
  if (colors && count > 0) {
    // Surplus colours are cut off: five colours for a grid of four cells leave the first four. A
    // null pointer or a count of 0 just empties the list.
    const int kept = (std::min)(count, GetCellCount());
    m_colors.assign(colors, colors + kept);
  }
  UpdateControl(TRUE);
  return TRUE;
}

BOOL CSelectBox::SetColor(Gdiplus::ARGB color, int index) {
  if (!HasRoomFor(index, m_colors.size())) return FALSE;
  if (index == -1) {
    m_colors.push_back(color);
  } else {
    m_colors[static_cast<size_t>(index)] = color;
  }
  UpdateControl(TRUE);
  return TRUE;
}

BOOL CSelectBox::SetImage(UINT resourceId, int index, LPCWSTR type) {
  if (!HasRoomFor(index, m_images.size())) return FALSE;
  Gdiplus::Image* image = nullptr;
  // Integer resource ids have 16 bits, so 0 and values above 0xFFFF are refused before loading.
  // The room was checked even earlier, so no image is decoded that could not be placed.
  if (resourceId == 0 || resourceId > 0xFFFF ||
      !LoadImageFromResource(resourceId, type, m_embeddedColorManagement, image)) {
    return FALSE;
  }
  return PlaceImage(image, index);
}

BOOL CSelectBox::SetImageFile(const CString& name, int index) {
  if (!HasRoomFor(index, m_images.size())) return FALSE;
  Gdiplus::Image* image = nullptr;
  if (name.IsEmpty() ||
      !TavSystem::Instance()->LoadImageFile(name, m_embeddedColorManagement, image)) {
    return FALSE;
  }
  return PlaceImage(image, index);
}

BOOL CSelectBox::PlaceImage(Gdiplus::Image* image, int index) {
  // Takes ownership of the image, which must not be null. The size is read before the pointer is
  // moved into the list, and m_images and m_imageSizes have to change together, as one index
  // serves both.
  std::unique_ptr<Gdiplus::Image> owned(image);
  const CSize size(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
  if (index == -1) {
    m_images.push_back(std::move(owned));
    m_imageSizes.push_back(size);
  } else {
    m_images[static_cast<size_t>(index)] = std::move(owned);
    m_imageSizes[static_cast<size_t>(index)] = size;
  }
  UpdateControl(TRUE);
  return TRUE;
}

CSize CSelectBox::GetImageSize(int index) const {
  if (index < 0 || index >= GetImageCount()) return CSize(0, 0);
  return m_imageSizes[static_cast<size_t>(index)];
}

BOOL CSelectBox::HasContent(int index) const {
  if (index < 0) return FALSE;
  // Only the list of the current mode counts, so a cell that has a colour but no picture is empty
  // in image mode. The -1 that IndexAt gives for a miss is refused above.
  return m_imageMode ? index < GetImageCount() : index < GetColorCount();
}

CSelectBox::Grid CSelectBox::GetGrid() const {
  // The same GridFor serves drawing and hit testing, so the cell under the pointer is the cell
  // that was drawn.
  return GridFor(m_rect.Width(), m_rect.Height(), m_columns, m_rows);
}

void CSelectBox::DrawControl(CDC& dc, CRect) {
  DrawThroughCache(dc, [this](CDC& cache, int width, int height) { Build(cache, width, height); });
  DrawMarks(dc);
}

void CSelectBox::Build(CDC& cache, int width, int height) {
  const Grid grid = GridFor(width, height, m_columns, m_rows);
  if (grid.IsEmpty()) return;
  Gdiplus::Graphics graphics(cache.GetSafeHdc());
  // Lines on the far edge of a grid that fills the control would lie outside it.
  graphics.SetClip(Gdiplus::Rect(0, 0, width, height));
  const Gdiplus::SolidBrush line{Gdiplus::Color(m_frameColor)};
  const int gridWidth = grid.cellWidth * grid.columns;
  const int gridHeight = grid.cellHeight * grid.rows;
  // One line more than there are rows closes the grid at the bottom, and the extra pixel of length
  // fills the far corner; the columns do the same.
  for (int i = 0; i <= grid.rows; ++i) {
    graphics.FillRectangle(&line, grid.left, grid.top + i * grid.cellHeight, gridWidth + 1, 1);
  }
  for (int j = 0; j <= grid.columns; ++j) {
    graphics.FillRectangle(&line, grid.left + j * grid.cellWidth, grid.top, 1, gridHeight + 1);
  }
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  const int count = m_imageMode ? GetImageCount() : GetColorCount();
  for (int index = 0; index < count; ++index) {
    const CRect content = grid.Content(index % grid.columns, index / grid.columns);
    if (content.IsRectEmpty()) continue;
    if (m_imageMode) {
      // The picture is stretched to the cell's content, whatever its proportions.
      graphics.DrawImage(m_images[static_cast<size_t>(index)].get(), ToGdiplus(content));
    } else {
      const Gdiplus::SolidBrush fill{Gdiplus::Color(m_colors[static_cast<size_t>(index)])};
      graphics.FillRectangle(&fill, ToGdiplus(content));
    }
  }
}

void CSelectBox::DrawMarks(CDC& dc) {
  const BOOL picked = m_selected.x >= 0, hovered = m_hover.x >= 0;
  if (!picked && !hovered) return;
  const Grid grid = GetGrid();
  if (grid.IsEmpty()) return;
  // The marks are kept as column and row, and the grid may have become smaller since they were
  // set; those outside it are not drawn.
  const auto inGrid = [&grid](CPoint cell) { return cell.x < grid.columns && cell.y < grid.rows; };
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  // The grid's coordinates start at the control's corner, but dc is the target of the whole paint,
  // so the marks are shifted to the control's place.
  graphics.TranslateTransform(static_cast<Gdiplus::REAL>(m_rect.left),
                              static_cast<Gdiplus::REAL>(m_rect.top));
  if (picked && inGrid(m_selected)) {
    const Gdiplus::SolidBrush outline{Gdiplus::Color(m_selectColor)};
    FillRing(graphics, outline, grid.Content(m_selected.x, m_selected.y), m_imageMode ? 2 : 1);
  }
  if (hovered && inGrid(m_hover)) {
    const Gdiplus::SolidBrush overlay{Gdiplus::Color(m_hoverColor)};
    graphics.FillRectangle(&overlay, ToGdiplus(grid.Content(m_hover.x, m_hover.y)));
  }
}

BOOL CSelectBox::OnControlMouseMove(UINT, CPoint point) {
  if (m_disabled) return FALSE;
  const Grid grid = GetGrid();
  const int index = grid.IndexAt(CPoint(point.x - m_rect.left, point.y - m_rect.top));
  CPoint hover(-1, -1);
  if (HasContent(index)) hover = CPoint(index % grid.columns, index / grid.columns);
  // The selected cell never becomes the hovered one, so it gets no overlay and a press on it picks
  // nothing.
  if (hover == m_selected) hover = CPoint(-1, -1);
  if (hover == m_hover) return FALSE;
  m_hover = hover;
  // The marks are not part of the cache, so FALSE is passed here, unlike the TRUE after a change
  // of content.
  UpdateControl(FALSE);
  return TRUE;
}

BOOL CSelectBox::OnControlLButtonDown(UINT, CPoint point) {
  if (m_disabled || !m_rect.PtInRect(point)) return FALSE;
  if (m_hover.x < 0) return FALSE;
  const CPoint picked = m_hover;
  // The content may have changed since the move that found the cell.
  if (picked.x >= m_columns || !HasContent(m_columns * picked.y + picked.x)) {
    m_hover = CPoint(-1, -1);
    UpdateControl(FALSE);
    return FALSE;
  }
  m_hover = CPoint(-1, -1);
  if (picked != m_selected) {
    m_selected = picked;
    // The selection is stored before the report, so a receiver that asks the control already finds
    // the new cell.
    ReportPick(picked.x, picked.y);
  }
  UpdateControl(FALSE);
  return TRUE;
}

void CSelectBox::ReportPick(int column, int row) {
  TavSelectBoxPickInfo pick;
  const int index = m_columns * row + column;
  if (m_imageMode) {
    pick.kind = TavSelectBoxPickInfo::kPicture;
    pick.index = index;
    m_selectedIndex = index;
  } else {
    pick.kind = TavSelectBoxPickInfo::kColor;
    // Reading the list directly relies on the caller's HasContent test for this index.
    pick.color = m_colors[static_cast<size_t>(index)];
    m_selectedColor = pick.color;
  }
  // The address of a local variable is sent, so a receiver has to copy what it wants to keep
  // before it returns.
  SendMessage(kPickCode, 0, reinterpret_cast<LPARAM>(&pick));
}
