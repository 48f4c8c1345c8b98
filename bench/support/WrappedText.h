#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Plain text wrapped at a width and drawn with GDI alone, line by line: the least a page view
// must do to show the same words, and so the floor of the web engine's benchmarks.
class WrappedText {
 public:
  // Measures the whole text with the font selected into dc.
  WrappedText(HDC dc, const std::wstring& text, int width);

  // Draws the lines that meet rows [top, bottom) of the view, the text scrolled by scrollY.
  void Draw(HDC dc, int scrollY, int top, int bottom) const;
  int Height() const { return static_cast<int>(m_lines.size()) * m_lineHeight; }

 private:
  struct Line {
    size_t begin;
    int length;
  };
  std::wstring m_text;
  std::vector<Line> m_lines;
  int m_lineHeight = 1;
};
