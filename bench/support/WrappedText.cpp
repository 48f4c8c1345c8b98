/*
 * Breaks the text into lines once, in the constructor, and keeps each line as an offset and a
 * length into its own copy of the text. Draw then measures nothing: all lines have the same
 * height, so a division finds the first line to show.
 */
#include "bench/support/WrappedText.h"

#include <algorithm>

WrappedText::WrappedText(HDC dc, const std::wstring& text, int width) : m_text(text) {
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // At least 1, because Draw divides by it.
  m_lineHeight = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
  size_t begin = 0;
  while (begin < m_text.size()) {
    size_t end = m_text.find(L'\n', begin);
    if (end == std::wstring::npos) end = m_text.size();
    // One paragraph: as many characters as fit, broken back to the last space.
    while (begin < end) {
      int fit = 0;
      SIZE size;
      GetTextExtentExPointW(dc, m_text.c_str() + begin, static_cast<int>(end - begin), width, &fit,
                            nullptr, &size);
      // One character is taken even when none fits, so the loop moves on at any width.
      int length = std::max(fit, 1);
      if (begin + length < end) {
        // The search starts at the first character that did not fit, so a word ending exactly at
        // the edge stays whole.
        const size_t space = m_text.rfind(L' ', begin + length);
        if (space != std::wstring::npos && space > begin) length = static_cast<int>(space - begin);
      }
      m_lines.push_back({begin, length});
      begin += length;
      while (begin < end && m_text[begin] == L' ') ++begin;
    }
    begin = end + 1;
  }
}

void WrappedText::Draw(HDC dc, int scrollY, int top, int bottom) const {
  const int first = std::max(0, (top + scrollY) / m_lineHeight);
  for (int i = first; i < static_cast<int>(m_lines.size()); ++i) {
    const int y = i * m_lineHeight - scrollY;
    if (y >= bottom) break;
    ExtTextOutW(dc, 8, y, 0, nullptr, m_text.c_str() + m_lines[i].begin, m_lines[i].length,
                nullptr);
  }
}
