#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// The fonts a page is drawn with, made once each, and the advance of every character in them.
// Layout sums advances from the tables instead of asking GDI for each word, and the canvas
// places characters at the same advances, so what is measured is what is drawn.
class FontSet {
 public:
  struct Style {
    int size = 16;  // pixels
    bool bold = false;
    bool italic = false;
    bool mono = false;
    bool underline = false;
    bool operator==(const Style& other) const {
      return size == other.size && bold == other.bold && italic == other.italic &&
             mono == other.mono && underline == other.underline;
    }
  };
  struct Metrics {
    int ascent = 0;
    int descent = 0;
    int lineHeight = 0;
  };

  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The font's index for a style, made when first asked for (at most 64 fonts are made; later
  // styles get the nearest of them).
  int IndexOf(const Style& style);
  HFONT Font(int index) const { return m_fonts[index]->font; }
  const Metrics& MetricsOf(int index) const { return m_fonts[index]->metrics; }
  int Advance(int index, wchar_t c);
  int Width(int index, const wchar_t* text, size_t length);

 private:
  struct Entry {
    Style style;
    HFONT font = nullptr;  // owned
    Metrics metrics;
    // Advances by blocks of 256 characters, filled when a block is first needed.
    std::vector<std::unique_ptr<uint16_t[]>> blocks;
  };
  void FillBlock(Entry& entry, int block);
  int Nearest(const Style& style) const;

  HDC m_dc = nullptr;  // owned; measures with each font in turn
  HGDIOBJ m_originalFont = nullptr;
  std::vector<std::unique_ptr<Entry>> m_fonts;
};
