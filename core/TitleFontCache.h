#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/mfc/CString.h"

// The GDI+ fonts that controls draw their titles with, made once per face, size and style:
// finding a face among the installed fonts costs about as much as drawing a short title, and
// the controls of a dialog mostly share a few fonts. Each caller gets a copy of its own (a
// clone it owns). UI thread only; the cache must be emptied while GDI+ still runs.
class TitleFontCache {
 public:
  static constexpr size_t kMaxEntries = 64;

  TitleFontCache() = default;
  TitleFontCache(const TitleFontCache&) = delete;
  TitleFontCache& operator=(const TitleFontCache&) = delete;

  // A font of the face in pixels; when the face is not installed (faceFound FALSE), of the
  // system's default face, else of a generic sans serif.
  std::unique_ptr<Gdiplus::Font> Make(const CString& face, int size, int style, BOOL& faceFound);
  void Clear();
  size_t GetCount() const { return m_entries.size(); }

 private:
  struct Entry {
    std::unique_ptr<Gdiplus::Font> font;
    BOOL faceFound = FALSE;
  };
  using Key = std::tuple<std::wstring, int, int>;

  static Entry MakeEntry(const CString& face, int size, int style);

  std::map<Key, Entry> m_entries;
};
