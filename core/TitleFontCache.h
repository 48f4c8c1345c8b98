#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/mfc/CString.h"

// The GDI+ fonts the controls write their titles in, one per face, pixel size and style:
// finding a face (the font family) asks the system's font list each time, which is the dear
// part of making a font, and a dialog's controls mostly share one or two fonts. A face that
// is not installed is answered with the default face, or the generic sans-serif one. The
// fonts belong to the cache and must go while GDI+ still runs (Clear). UI thread only: GDI+
// objects are not to be used by two threads at once.
class TitleFontCache {
 public:
  struct Font {
    Gdiplus::Font* font = nullptr;  // owned by the cache
    bool fallback = false;                // the face asked for is not installed
  };

  TitleFontCache() = default;
  ~TitleFontCache();
  TitleFontCache(const TitleFontCache&) = delete;
  TitleFontCache& operator=(const TitleFontCache&) = delete;

  // Made on first use; stays valid until Clear.
  Font Get(const CString& face, int size, int style);
  void Clear();
  size_t GetCount() const { return m_fonts.size(); }

 private:
  struct Entry {
    std::unique_ptr<Gdiplus::FontFamily> family;
    std::unique_ptr<Gdiplus::Font> font;
    bool fallback = false;
  };
  using Key = std::tuple<std::wstring, int, int>;

  static Entry Make(const CString& face, int size, int style);

  std::map<Key, Entry> m_fonts;
};
