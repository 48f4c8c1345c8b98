/*
 * Finds the rectangles under a point without testing each one, by cutting their common bounds into
 * equal cells. Build takes the bounds of the non-empty rectangles, picks a cell size, then writes
 * the cells' lists one after another into a single array, with an offset table marking where each
 * begins. FindAt turns the point into a cell with the same mapping that filled the lists, then
 * tests just that cell's rectangles. Zero columns mean that there is no grid, either before a
 * build or when every rectangle was empty.
 */
#include "controls/base/HitGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Enough cells for thousands of rectangles, few enough that a build stays cheap.
const int kMaxCellsPerAxis = 256;
// Rectangles spanning many cells are stored in each; past this many entries per rectangle the
// grid is made coarser, so that a few huge rectangles cannot make a build quadratic.
const long long kEntriesPerRect = 8;

bool IsEmpty(const RECT& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}

bool Holds(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

long long CeilDiv(long long a, long long b) {
  return (a + b - 1) / b;
}

}  // namespace

void HitGrid::Clear() {
  m_rects.clear();
  m_bounds = {0, 0, 0, 0};
  m_columns = m_rows = 0;
  m_cellStart.clear();
  m_entries.clear();
}

void HitGrid::Build(const std::vector<RECT>& rects) {
  Clear();
  m_rects = rects;
  bool any = false;
  for (const RECT& rect : rects) {
    if (IsEmpty(rect)) continue;
    if (!any) {
      m_bounds = rect;
      any = true;
      continue;
    }
    m_bounds.left = (std::min)(m_bounds.left, rect.left);
    m_bounds.top = (std::min)(m_bounds.top, rect.top);
    m_bounds.right = (std::max)(m_bounds.right, rect.right);
    m_bounds.bottom = (std::max)(m_bounds.bottom, rect.bottom);
  }
  if (!any) return;
  ChooseResolution(rects);
  Fill(rects);
}

// Needs at least one non-empty rectangle: that keeps the height and the count above 0 for the
// divisions. Eight rectangles in bounds of 200 by 100 give sqrt(8 * 2) = 4 columns and 2 rows, so
// cells of 50 by 50.
void HitGrid::ChooseResolution(const std::vector<RECT>& rects) {
  const long long width = static_cast<long long>(m_bounds.right) - m_bounds.left;
  const long long height = static_cast<long long>(m_bounds.bottom) - m_bounds.top;
  const long long count =
      std::count_if(rects.begin(), rects.end(), [](const RECT& rect) { return !IsEmpty(rect); });
  // About one cell per rectangle, shaped like the bounds.
  const double aspect = static_cast<double>(width) / static_cast<double>(height);
  const double columns = std::sqrt(static_cast<double>(count) * aspect);
  m_columns = static_cast<int>(
      (std::min)(static_cast<double>(kMaxCellsPerAxis), (std::max)(1.0, std::round(columns))));
  m_rows = static_cast<int>((std::min)(static_cast<long long>(kMaxCellsPerAxis),
                                       (std::max)(1LL, CeilDiv(count, m_columns))));
  // Both axes are halved until the entries fit. A thousand rectangles that each fill square bounds
  // start at 32 by 32 with 1,024,000 entries and stop at 2 by 2 with 4,000, under the limit of
  // 8,064.
  for (;;) {
    m_cellWidth = (std::max)(1LL, CeilDiv(width, m_columns));
    m_cellHeight = (std::max)(1LL, CeilDiv(height, m_rows));
    if (m_columns == 1 && m_rows == 1) return;
    if (CountEntries(rects) <= kEntriesPerRect * count + 64) return;
    m_columns = (std::max)(1, m_columns / 2);
    m_rows = (std::max)(1, m_rows / 2);
  }
}

HitGrid::Span HitGrid::Columns(const RECT& rect) const {
  auto cell = [this](long long x) {
    const long long column = (x - m_bounds.left) / m_cellWidth;
    return static_cast<int>((std::max)(0LL, (std::min)(column, m_columns - 1LL)));
  };
  // The right edge is exclusive, so the last pixel decides: with cells 50 wide, a rectangle from 0
  // to 50 stays in column 0.
  return {cell(rect.left), cell(static_cast<long long>(rect.right) - 1)};
}

HitGrid::Span HitGrid::Rows(const RECT& rect) const {
  auto cell = [this](long long y) {
    const long long row = (y - m_bounds.top) / m_cellHeight;
    return static_cast<int>((std::max)(0LL, (std::min)(row, m_rows - 1LL)));
  };
  return {cell(rect.top), cell(static_cast<long long>(rect.bottom) - 1)};
}

long long HitGrid::CountEntries(const std::vector<RECT>& rects) const {
  long long total = 0;
  for (const RECT& rect : rects) {
    if (IsEmpty(rect)) continue;
    const Span columns = Columns(rect);
    const Span rows = Rows(rect);
    total +=
        static_cast<long long>(columns.last - columns.first + 1) * (rows.last - rows.first + 1);
  }
  return total;
}

void HitGrid::Fill(const std::vector<RECT>& rects) {
  const size_t cells = static_cast<size_t>(m_columns) * m_rows;
  std::vector<int> counts(cells, 0);
  auto forEachCell = [this](const RECT& rect, auto&& visit) {
    const Span columns = Columns(rect);
    const Span rows = Rows(rect);
    for (int row = rows.first; row <= rows.last; ++row) {
      for (int column = columns.first; column <= columns.last; ++column) {
        visit(static_cast<size_t>(row) * m_columns + column);
      }
    }
  };
  for (const RECT& rect : rects) {
    if (!IsEmpty(rect)) forEachCell(rect, [&counts](size_t cell) { ++counts[cell]; });
  }
  // Running totals of the counts: 2, 0, 1 become offsets 0, 2, 2, 3. An empty cell has two equal
  // offsets, and the extra last one ends the final cell.
  m_cellStart.assign(cells + 1, 0);
  for (size_t cell = 0; cell < cells; ++cell)
    m_cellStart[cell + 1] = m_cellStart[cell] + counts[cell];
  m_entries.resize(m_cellStart[cells]);
  // Write positions advance in a copy, as FindAt needs the offsets intact. Taking rectangles in
  // order keeps each cell's list ascending.
  std::vector<int> next(m_cellStart.begin(), m_cellStart.end() - 1);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (IsEmpty(rects[i])) continue;
    forEachCell(rects[i], [&](size_t cell) { m_entries[next[cell]++] = static_cast<int>(i); });
  }
}

void HitGrid::FindAt(POINT point, std::vector<int>& found) const {
  if (m_columns == 0 || !Holds(m_bounds, point)) return;
  // The bounds hold the point, so adding 1 cannot overflow.
  const RECT spot = {point.x, point.y, point.x + 1, point.y + 1};
  const size_t cell = static_cast<size_t>(Rows(spot).first) * m_columns + Columns(spot).first;
  for (int i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
    const int number = m_entries[i];
    // Sharing a cell only means being near the point, hence the exact test.
    if (Holds(m_rects[number], point)) found.push_back(number);
  }
}
