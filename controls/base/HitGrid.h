#pragma once
#include <windows.h>

#include <vector>

// A look-up of rectangles by point: a uniform grid over the rectangles' bounds, each cell listing
// the rectangles that overlap it. Built once for a set of rectangles and asked many times, so a
// pointer move costs a cell's worth of tests instead of one test per rectangle.
//
// Rectangles are numbered by their place in the vector given to Build; empty ones are never
// found. A point lies in a rectangle as for PtInRect: left and top inclusive, right and bottom
// exclusive.
class HitGrid {
 public:
  void Build(const std::vector<RECT>& rects);
  void Clear();

  // Appends the numbers of the rectangles that hold the point, in ascending order.
  void FindAt(POINT point, std::vector<int>& found) const;

  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  // Every cell's list taken together: a measure of how much a build stored.
  size_t GetEntryCount() const { return m_entries.size(); }

 private:
  struct Span {
    int first, last;  // inclusive cell numbers along one axis
  };
  Span Columns(const RECT& rect) const;
  Span Rows(const RECT& rect) const;
  long long CountEntries(const std::vector<RECT>& rects) const;
  void ChooseResolution(const std::vector<RECT>& rects);
  void Fill(const std::vector<RECT>& rects);

  std::vector<RECT> m_rects;
  RECT m_bounds = {0, 0, 0, 0};
  int m_columns = 0;
  int m_rows = 0;
  long long m_cellWidth = 1;
  long long m_cellHeight = 1;
  std::vector<int> m_cellStart;  // m_columns * m_rows + 1 offsets into m_entries
  std::vector<int> m_entries;    // the rectangles of each cell in turn, ascending
};
