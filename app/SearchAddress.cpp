/*
 * Turns an engine name and typed text into a search address. ForEngine finds the name of the
 * engine's host setting, reads the host from the configuration and calls Build, which encodes the
 * text and lets Expand fill the engine's pattern. The only shared data is constant, but ForEngine
 * needs a running TavSystem. An empty result means that there is no address, so callers must test
 * for it.
 */
#include "app/SearchAddress.h"

#include "core/TavSystem.h"

namespace {

const int kInfo = 2;
const int kError = 4;

const wchar_t kBaseUrl[] = L"google:baseURL";
const wchar_t kCharset[] = L"utf-8";

// Compared by ASCII range and not by a locale's idea of a letter, so "é" is encoded.
bool IsUnreserved(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
         c == L'-' || c == L'.' || c == L'_' || c == L'~';
}

// Writes the high half of the byte first: 0xE4 becomes "%E4".
void AppendByte(CString& out, unsigned byte) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  out += L'%';
  out += kHex[(byte >> 4) & 0xF];
  out += kHex[byte & 0xF];
}

// The first UTF-8 byte tells the length of the sequence, and each later byte carries six bits.
// U+4E2D falls in the three-byte case: 0xE4, 0xB8, 0xAD, written as "%E4%B8%AD".
void AppendCodePoint(CString& out, unsigned code) {
  if (code < 0x80) {
    AppendByte(out, code);
  } else if (code < 0x800) {
    AppendByte(out, 0xC0 | (code >> 6));
    AppendByte(out, 0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    AppendByte(out, 0xE0 | (code >> 12));
    AppendByte(out, 0x80 | ((code >> 6) & 0x3F));
    AppendByte(out, 0x80 | (code & 0x3F));
  } else {
    AppendByte(out, 0xF0 | (code >> 18));
    AppendByte(out, 0x80 | ((code >> 12) & 0x3F));
    AppendByte(out, 0x80 | ((code >> 6) & 0x3F));
    AppendByte(out, 0x80 | (code & 0x3F));
  }
}

bool IsHighSurrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

// pattern: "%s" takes the encoded text, "{google:baseURL}" the host and "/", "{utf-8}" the
// charset; any other "{...}" placeholder has no value here and is dropped. A pattern without
// the base placeholder follows the host.
struct SearchAddress::Engine {
  LPCWSTR name;
  // The name of a configuration entry, not the host itself.
  LPCWSTR hostSetting;
  LPCWSTR pattern;
};

namespace {

const wchar_t kGooglePattern[] =
    L"{google:baseURL}search?client=tavrin_surf&ie={utf-8}&q=%s&{google:RLZ}"
    L"{google:originalQueryForSuggestion}{google:assistedQueryStats}"
    L"{google:searchFieldtrialParameter}{google:bookmarkBarPinned}{google:searchClient}"
    L"{google:instantExtendedEnabledParameter}{google:omniboxStartMarginParameter}";

}  // namespace

const SearchAddress::Engine* SearchAddress::FindEngine(const CString& engine) {
  // The first two patterns start with "/" because the host, stored without one, is put directly
  // before them. The table is static, so the returned pointers stay valid after the call.
  static const Engine kEngines[] = {
      {L"haosou", L"searchHostHaosou", L"/s?ie=utf-8&src=tavrin_surf&q=%s"},
      {L"baidu", L"searchHostBaidu", L"/s?wd=%s&ie={utf-8}"},
      {L"google", L"searchHostGoogle", kGooglePattern},
  };
  for (const Engine& known : kEngines) {
    if (engine == known.name) return &known;
  }
  return nullptr;
}

LPCWSTR SearchAddress::HostSetting(const CString& engine) {
  const Engine* found = FindEngine(engine);
  return found ? found->hostSetting : nullptr;
}

// A typed "&" becomes "%26", so it cannot start a new parameter, and the trimming at the end of
// Expand cannot cut typed text.
CString SearchAddress::EncodeQueryText(const CString& text) {
  CString out;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (IsUnreserved(c)) {
      out += c;
      continue;
    }
    unsigned code = c;
    if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      // Joins the two halves of a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600. The low half is then skipped, or it would be encoded again as a lone surrogate.
      code = 0x10000 + ((c - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      code = 0xFFFD;
    }
    AppendCodePoint(out, code);
  }
  return out;
}

CString SearchAddress::Expand(const wchar_t* pattern, const CString& host, const CString& query) {
  // The host and the text are appended, never scanned: neither is read as part of the pattern.
  CString out = wcsstr(pattern, kBaseUrl) ? CString() : host;
  for (const wchar_t* at = pattern; *at;) {
    if (at[0] == L'%' && at[1] == L's') {
      out += query;
      at += 2;
      continue;
    }
    // A "{" without a closing "}" is no placeholder and is copied like any other character.
    const wchar_t* end = *at == L'{' ? wcschr(at, L'}') : nullptr;
    if (!end) {
      out += *at++;
      continue;
    }
    const CString key(at + 1, static_cast<int>(end - at - 1));
    if (key == kBaseUrl) {
      out += host + L"/";
    } else if (key == kCharset) {
      out += kCharset;
    }
    at = end + 1;
  }
  // The dropped placeholders leave the separator that came before them.
  out.TrimRight(L'&');
  return out;
}

CString SearchAddress::Build(const CString& engine, const CString& host, const CString& text) {
  const Engine* found = FindEngine(engine);
  // Tested here as well as in ForEngine, because Build can be called directly.
  if (!found || host.IsEmpty()) return CString();
  return Expand(found->pattern, host, EncodeQueryText(text));
}

CString SearchAddress::ForEngine(const CString& engine, const CString& text) {
  const LPCWSTR setting = HostSetting(engine);
  // An unknown engine and a missing host both give "", but they are logged apart: the first as
  // information, the second as an error in the package.
  if (!setting) {
    TavSystem::LogEvent(kInfo, L"Search: no search engine \"%s\"; nothing is searched", engine);
    return CString();
  }
  const CString host = TavSystem::Instance()->GetConfig(setting);
  if (host.IsEmpty()) {
    TavSystem::LogEvent(kError,
                        L"Search: the UI package has no \"%s\" for \"%s\"; nothing is searched",
                        CString(setting), engine);
    return CString();
  }
  return Build(engine, host, text);
}
