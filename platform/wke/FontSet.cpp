/*
 * Makes GDI fonts on request and measures characters with them in one memory device context.
 * IndexOf turns a style into an index, and the methods that measure take that index without
 * checking it, so a caller starts there. Entries are only appended until the destructor runs,
 * which keeps an index valid as long as the object. Advances are read from GDI a block of 256
 * characters at a time, on first use, and Width sums them.
 */
#include "platform/wke/FontSet.h"

#include <cstdlib>

namespace {

// Faces every Windows has; Wine maps them to metric-compatible free fonts.
const wchar_t kProportionalFace[] = L"Arial";
const wchar_t kMonospaceFace[] = L"Courier New";
const int kMinSize = 6;
const int kMaxSize = 200;
// Fonts of one page at most; past it, a style takes the nearest font made already, so that no
// page can use up the process's GDI handles.
const size_t kMaxFonts = 64;

}  // namespace

FontSet::FontSet() : m_dc(CreateCompatibleDC(nullptr)) {
  if (m_dc) m_originalFont = GetCurrentObject(m_dc, OBJ_FONT);
}

FontSet::~FontSet() {
  if (m_dc) {
    // A font must not be deleted while a device context has it selected, so the original goes back
    // in before the fonts are deleted below.
    SelectObject(m_dc, m_originalFont);
    DeleteDC(m_dc);
  }
  for (auto& entry : m_fonts) {
    if (entry->font) DeleteObject(entry->font);
  }
}

int FontSet::IndexOf(const Style& wanted) {
  Style style = wanted;
  // Clamped before the search, so that sizes 200 and 300 of one style share a single entry.
  style.size = style.size < kMinSize ? kMinSize : (style.size > kMaxSize ? kMaxSize : style.size);
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    if (m_fonts[i]->style == style) return static_cast<int>(i);
  }
  if (m_fonts.size() >= kMaxFonts) return Nearest(style);
  auto entry = std::make_unique<Entry>();
  entry->style = style;
  // A negative height asks GDI for the character height, without the internal leading that a
  // positive one would include.
  entry->font =
      CreateFontW(-style.size, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic,
                  style.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH, style.mono ? kMonospaceFace : kProportionalFace);
  if (!entry->font) entry->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics = {};
  if (m_dc) {
    SelectObject(m_dc, entry->font);
    GetTextMetricsW(m_dc, &metrics);
  }
  // The fallbacks serve when nothing could be measured: size 16 then gives ascent 16, descent 4
  // and, with the least leading of 2, a line height of 22.
  entry->metrics.ascent = metrics.tmAscent > 0 ? metrics.tmAscent : style.size;
  entry->metrics.descent = metrics.tmDescent > 0 ? metrics.tmDescent : style.size / 4;
  entry->metrics.lineHeight = entry->metrics.ascent + entry->metrics.descent +
                              (metrics.tmExternalLeading > 2 ? metrics.tmExternalLeading : 2);
  // Pointers to 256 blocks of 256 characters, all null at first, cover every 16-bit wchar_t.
  entry->blocks.resize(256);
  m_fonts.push_back(std::move(entry));
  return static_cast<int>(m_fonts.size()) - 1;
}

int FontSet::Nearest(const Style& style) const {
  int best = 0;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    const Style& other = m_fonts[i]->style;
    // Each differing flag costs 1000, while clamped sizes differ by 194 at most, so a font with
    // the right flags wins over one with the right size.
    const int distance = std::abs(other.size - style.size) +
                         1000 * ((other.bold != style.bold) + (other.italic != style.italic) +
                                 (other.mono != style.mono) + (other.underline != style.underline));
    if (distance < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

int FontSet::Advance(int index, wchar_t c) {
  Entry& entry = *m_fonts[index];
  const int block = c >> 8;
  if (!entry.blocks[block]) FillBlock(entry, block);
  return entry.blocks[block][c & 0xFF];
}

int FontSet::Width(int index, const wchar_t* text, size_t length) {
  int width = 0;
  for (size_t i = 0; i < length; ++i) width += Advance(index, text[i]);
  return width;
}

void FontSet::FillBlock(Entry& entry, int block) {
  entry.blocks[block] = std::make_unique<uint16_t[]>(256);
  uint16_t* advances = entry.blocks[block].get();
  INT widths[256] = {};
  const UINT first = block << 8;
  // The font is selected again because the context still holds whichever one was measured last.
  const bool measured =
      m_dc && SelectObject(m_dc, entry.font) && GetCharWidth32W(m_dc, first, first + 255, widths);
  for (int i = 0; i < 256; ++i) {
    const int width = measured ? widths[i] : entry.style.size / 2;
    // Kept within 0 to 4096 so that the value fits in 16 bits.
    advances[i] = static_cast<uint16_t>(width < 0 ? 0 : (width > 4096 ? 4096 : width));
  }
  // Surrogates are drawn as one character of the pair's width; give the pair the width once.
  if (block >= 0xDC && block <= 0xDF) {
    for (int i = 0; i < 256; ++i) advances[i] = 0;
  }
}
