#pragma once
#include <string>

// Addresses of pages: what kind an address is, file paths and "file:" URLs both ways, and links
// resolved against the page they are on. Plain functions over strings.
namespace PageAddress {

enum class Kind { kHttp, kFile, kBlank, kUnsupported };

// "http:"/"https:" addresses, "file:" URLs and paths ("C:\x", "C:/x", "\\server\x", "/C:/x")
// are what they say; "about:blank" is an empty page; a bare name like "host/page" is taken as
// http; other schemes are unsupported.
Kind KindOf(const std::wstring& address);

// A local path from a "file:" URL or a path as the program writes it: "file:///C:/a%20b/x.htm"
// and "/C:/a b/x.htm" give "C:\a b\x.htm".
std::wstring ToPath(const std::wstring& address);
// The well-formed "file:" URL of a path.
std::wstring ToFileUrl(const std::wstring& path);
// An address with the scheme the engine loads it by ("host/x" gets "http://").
std::wstring Normalized(const std::wstring& address);

// A link's target on the page at base (an http or file URL); absolute links are kept.
std::wstring Resolve(const std::wstring& base, const std::wstring& link);

// The address without its "#fragment".
std::wstring WithoutFragment(const std::wstring& address);
std::wstring Fragment(const std::wstring& address);

}  // namespace PageAddress
