#include "core/TitleFontCache.h"

#include "core/TavSystem.h"

TitleFontCache::~TitleFontCache() {
  Clear();
}

TitleFontCache::Font TitleFontCache::Get(const CString& face, int size, int style) {
  const Key key(face.GetString(), size, style);
  auto found = m_fonts.find(key);
  if (found == m_fonts.end()) found = m_fonts.emplace(key, Make(face, size, style)).first;
  return Font{found->second.font.get(), found->second.fallback};
}

TitleFontCache::Entry TitleFontCache::Make(const CString& face, int size, int style) {
  Entry entry;
  entry.family = std::make_unique<Gdiplus::FontFamily>(face);
  const Gdiplus::FontFamily* family = entry.family.get();
  if (entry.family->GetLastStatus() != Gdiplus::Ok) {
    entry.fallback = true;
    entry.family = std::make_unique<Gdiplus::FontFamily>(TavSystem::GetDefaultFont(L""));
    family = entry.family->GetLastStatus() == Gdiplus::Ok ? entry.family.get()
                                                          : Gdiplus::FontFamily::GenericSansSerif();
  }
  // Kept whatever its status, as a font made on the spot would be: drawing with a font in
  // error draws nothing, where a missing one would have to be checked by every caller.
  entry.font = std::make_unique<Gdiplus::Font>(family, static_cast<Gdiplus::REAL>(size), style,
                                               Gdiplus::UnitPixel);
  return entry;
}

void TitleFontCache::Clear() {
  m_fonts.clear();
}
