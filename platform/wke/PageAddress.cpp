/*
 * Sorts page addresses into kinds, converts between file paths and "file:" URLs, and resolves
 * links, all on strings with no shared state. KindOf picks the kind and Normalized acts on it: a
 * file address goes through ToPath and back through ToFileUrl, so its different spellings end as
 * one URL. Resolve splits the base into origin and path, joins the link to the path and has
 * WithoutDots tidy the result.
 */
#include "platform/wke/PageAddress.h"

#include <windows.h>

#include <cwctype>
#include <vector>

#include "platform/wke/TextDecoder.h"

namespace PageAddress {
namespace {

// Only text is lowered before comparing, so prefix must be given in lower case.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// A bare "C:" counts, as does "C:" before either slash, but "C:x" does not. The size test comes
// first, so an index past the end gives false.
bool IsDrivePath(const std::wstring& text, size_t at) {
  return text.size() >= at + 2 && std::iswalpha(text[at]) && text[at + 1] == L':' &&
         (text.size() == at + 2 || text[at + 2] == L'\\' || text[at + 2] == L'/');
}

// The scheme's length when the address starts with one ("http:" gives 4), else 0. A drive
// letter is no scheme.
size_t SchemeLength(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() &&
         (std::iswalnum(text[i]) || text[i] == L'+' || text[i] == L'-' || text[i] == L'.')) {
    ++i;
  }
  // At least two characters are required, which is what keeps "C:" from passing as a scheme.
  if (i < 2 || i >= text.size() || text[i] != L':') return 0;
  return i;
}

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// %XX sequences are UTF-8 bytes (windows-1252 when they are not valid UTF-8).
std::wstring PercentDecoded(const std::wstring& text) {
  if (text.find(L'%') == std::wstring::npos) return text;
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as a literal character. "%4a" gives 4 * 16 +
    // 10 = 74, the byte for 'J'.
    if (text[i] == L'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      continue;
    }
    char utf8[8];
    const int n = WideCharToMultiByte(CP_UTF8, 0, &text[i], 1, utf8, sizeof utf8, nullptr, nullptr);
    bytes.append(utf8, n > 0 ? n : 0);
  }
  return TextDecoder::Decode(bytes, TextDecoder::IsValidUtf8(bytes) ? "utf-8" : "windows-1252");
}

// Removes "." and ".." segments of a path whose separators are sep; ".." never climbs above
// the root.
std::wstring WithoutDots(const std::wstring& path, wchar_t sep, size_t rootLength) {
  std::vector<std::wstring> segments;
  std::wstring segment;
  const std::wstring root = path.substr(0, rootLength);
  const std::wstring rest = path.substr(rootLength);
  // The loop runs one step past the end so that the last segment is handled like the others.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] != sep) {
      segment += rest[i];
      continue;
    }
    if (segment == L"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != L"." && !(segment.empty() && i < rest.size())) {
      segments.push_back(segment);
    }
    segment.clear();
  }
  std::wstring out = root;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) out += sep;
    out += segments[i];
  }
  return out;
}

}  // namespace

// The order of the tests matters: http and file addresses have a scheme too, and would come out as
// unsupported if the general scheme test ran before theirs.
Kind KindOf(const std::wstring& address) {
  if (StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://")) {
    return Kind::kHttp;
  }
  if (StartsWithNoCase(address, L"file:")) return Kind::kFile;
  if (IsDrivePath(address, 0) || address.compare(0, 2, L"\\\\") == 0) return Kind::kFile;
  if (address.size() > 1 && address[0] == L'/' && IsDrivePath(address, 1)) return Kind::kFile;
  if (StartsWithNoCase(address, L"about:blank") || address.empty()) return Kind::kBlank;
  if (SchemeLength(address) > 0) return Kind::kUnsupported;
  return Kind::kHttp;
}

std::wstring ToPath(const std::wstring& address) {
  std::wstring path = address;
  bool fromUrl = false;
  if (StartsWithNoCase(path, L"file:")) {
    fromUrl = true;
    path = path.substr(5);
    if (path.compare(0, 2, L"//") == 0) {
      path = path.substr(2);
      // "file://server/share" names a share; "file:///C:/x" and "file://C:/x" a drive.
      if (!path.empty() && path[0] != L'/' && !IsDrivePath(path, 0)) path = L"//" + path;
    }
  }
  if (path.size() > 1 && (path[0] == L'/' || path[0] == L'\\') && IsDrivePath(path, 1)) {
    path = path.substr(1);
  }
  if (fromUrl) {
    // The query and fragment are cut before decoding, so an encoded "%23" or "%3F" stays part of
    // the file name. A plain path skips this block, and a '%' in it is literal.
    const size_t query = path.find_first_of(L"?#");
    if (query != std::wstring::npos) path.resize(query);
    path = PercentDecoded(path);
  }
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::wstring ToFileUrl(const std::wstring& path) {
  std::wstring url = L"file:///";
  std::wstring rest = path;
  if (rest.compare(0, 2, L"\\\\") == 0) {
    url = L"file://";
    rest = rest.substr(2);
  }
  for (wchar_t c : rest) {
    if (c == L'\\') {
      url += L'/';
    } else if (c == L' ' || c == L'%' || c == L'#' || c == L'?') {
      const wchar_t* const kHex = L"0123456789ABCDEF";
      url += L'%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    } else {
      url += c;
    }
  }
  return url;
}

std::wstring Normalized(const std::wstring& address) {
  switch (KindOf(address)) {
    case Kind::kHttp:
      // A bare "host/x" has no scheme and gets one; an address that has one is returned unchanged.
      return SchemeLength(address) ? address : L"http://" + address;
    case Kind::kFile:
      return ToFileUrl(ToPath(address));
    default:
      return address;
  }
}

std::wstring Resolve(const std::wstring& base, const std::wstring& link) {
  if (link.empty()) return base;
  if (SchemeLength(link) > 0) return link;
  if (IsDrivePath(link, 0) || link.compare(0, 2, L"\\\\") == 0) return ToFileUrl(link);
  const std::wstring page = WithoutFragment(base);
  // A fragment link keeps the base's query and replaces only its fragment.
  if (link[0] == L'#') return page + link;
  const size_t schemeEnd = SchemeLength(page);
  if (!schemeEnd) return link;
  const std::wstring scheme = page.substr(0, schemeEnd + 1);  // "http:"
  if (link.compare(0, 2, L"//") == 0) return scheme + link;
  // The authority ends at the first '/' after "//"; a file URL's "///" leaves it empty.
  size_t pathStart = schemeEnd + 1;
  if (page.compare(pathStart, 2, L"//") == 0) {
    pathStart = page.find(L'/', pathStart + 2);
    if (pathStart == std::wstring::npos) pathStart = page.size();
  }
  const std::wstring origin = page.substr(0, pathStart);
  std::wstring path = page.substr(pathStart);
  // The base's query goes first: a '/' inside it would mislead the search for the last directory,
  // and a "?x" link has to replace it.
  const size_t query = path.find(L'?');
  if (query != std::wstring::npos) path.resize(query);
  if (path.empty()) path = L"/";
  std::wstring joined;
  if (link[0] == L'/') {
    joined = link;
  } else if (link[0] == L'?') {
    joined = path + link;
  } else {
    joined = path.substr(0, path.rfind(L'/') + 1) + link;
  }
  // The link's query and fragment are held back so that dots and slashes in them are left alone.
  const size_t linkQuery = joined.find_first_of(L"?#");
  const std::wstring tail = linkQuery == std::wstring::npos ? L"" : joined.substr(linkQuery);
  joined.resize(linkQuery == std::wstring::npos ? joined.size() : linkQuery);
  // A drive in a file URL ("/C:/") is its root, which ".." does not climb above.
  const size_t root = (joined.size() > 3 && IsDrivePath(joined, 1)) ? 4 : 1;
  return origin + WithoutDots(joined, L'/', root) + tail;
}

std::wstring WithoutFragment(const std::wstring& address) {
  const size_t hash = address.find(L'#');
  return hash == std::wstring::npos ? address : address.substr(0, hash);
}

// An address without '#' and one that ends in '#' both give an empty string.
std::wstring Fragment(const std::wstring& address) {
  const size_t hash = address.find(L'#');
  return hash == std::wstring::npos ? L"" : address.substr(hash + 1);
}

}  // namespace PageAddress
