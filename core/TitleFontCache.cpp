/*
 * Looks up a prototype font by face, size and style, builds it on a miss, and hands out a clone.
 * The prototypes stay in the map until Clear or until a miss finds the map full. A fallback font
 * is stored under the face that was asked for, so a missing face is searched for once per key.
 */
#include "core/TitleFontCache.h"

#include "core/TavSystem.h"

std::unique_ptr<Gdiplus::Font> TitleFontCache::Make(const CString& face, int size, int style,
                                                    BOOL& faceFound) {
  // The face is compared by exact characters, so "Arial" and "arial" take two entries.
  const Key key(std::wstring(face.GetString()), size, style);
  auto found = m_entries.find(key);
  if (found == m_entries.end()) {
    // Fonts are few; a program that makes many more starts again rather than growing.
    if (m_entries.size() >= kMaxEntries) m_entries.clear();
    // Reassigns the iterator, as the clear above may have emptied the map.
    found = m_entries.emplace(key, MakeEntry(face, size, style)).first;
  }
  const Entry& entry = found->second;
  faceFound = entry.faceFound;
  std::unique_ptr<Gdiplus::Font> copy(entry.font->Clone());
  if (copy) return copy;
  // Without memory for a copy, a font made the long way still draws.
  return std::move(MakeEntry(face, size, style).font);
}

void TitleFontCache::Clear() {
  m_entries.clear();
}

TitleFontCache::Entry TitleFontCache::MakeEntry(const CString& face, int size, int style) {
  Entry entry;
  const auto pixels = static_cast<Gdiplus::REAL>(size);
  Gdiplus::FontFamily family(face);
  if (family.GetLastStatus() == Gdiplus::Ok) {
    entry.font = std::make_unique<Gdiplus::Font>(&family, pixels, style, Gdiplus::UnitPixel);
    entry.faceFound = TRUE;
    return entry;
  }
  // faceFound keeps its FALSE from here on, whichever fallback is used.
  Gdiplus::FontFamily fallback(TavSystem::GetDefaultFont(L""));
  const Gdiplus::FontFamily* use =
      fallback.GetLastStatus() == Gdiplus::Ok ? &fallback : Gdiplus::FontFamily::GenericSansSerif();
  entry.font = std::make_unique<Gdiplus::Font>(use, pixels, style, Gdiplus::UnitPixel);
  return entry;
}
