// Addresses as the program and pages write them, and the charsets pages declare.
#include <gtest/gtest.h>

#include "platform/wke/PageAddress.h"
#include "platform/wke/TextDecoder.h"

namespace {

struct ResolveCase {
  const wchar_t* base;
  const wchar_t* link;
  const wchar_t* resolved;
};

class ResolvedLink : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvedLink, PointsWhereABrowserGoes) {
  EXPECT_EQ(PageAddress::Resolve(GetParam().base, GetParam().link), GetParam().resolved);
}

// Climbing stops at the root: from /a/, "../../../c.htm" still gives /c.htm, and for files the
// drive is kept, so "../../up.htm" stays on C:. A link of only a query or a fragment keeps the
// page's path and replaces that part, while "//other/p" takes over nothing but the scheme.
// "C:\local.htm" must be seen as a path, although "C:" has the form of a scheme.
const ResolveCase kLinks[] = {
    {L"http://h/a/b.htm", L"c.htm", L"http://h/a/c.htm"},
    {L"http://h/a/b.htm", L"../c.htm", L"http://h/c.htm"},
    {L"http://h/a/b.htm", L"../../../c.htm", L"http://h/c.htm"},
    {L"http://h/a/b.htm", L"/x/./y.htm", L"http://h/x/y.htm"},
    {L"http://h/a/b.htm?q=1", L"?q=2", L"http://h/a/b.htm?q=2"},
    {L"http://h/a/b.htm#top", L"#end", L"http://h/a/b.htm#end"},
    {L"http://h", L"c.htm", L"http://h/c.htm"},
    {L"http://h:8080/a/", L"//other/p", L"http://other/p"},
    {L"http://h/a/", L"https://s/p", L"https://s/p"},
    {L"file:///C:/site/a/page.htm", L"../img/p.png", L"file:///C:/site/img/p.png"},
    {L"file:///C:/page.htm", L"../../up.htm", L"file:///C:/up.htm"},
    {L"file:///C:/d/page.htm", L"sub/x.htm#a", L"file:///C:/d/sub/x.htm#a"},
    {L"http://h/", L"C:\\local.htm", L"file:///C:/local.htm"},
};

INSTANTIATE_TEST_SUITE_P(Links, ResolvedLink, testing::ValuesIn(kLinks));

TEST(PageAddress, KindsOfAddresses) {
  using K = PageAddress::Kind;
  // Schemes are matched without regard to case, and an address with no scheme counts as http. A
  // drive letter, with either slash or with a leading one, makes a file address rather than an
  // unsupported scheme.
  const std::pair<const wchar_t*, K> kinds[] = {
      {L"http://a", K::kHttp},
      {L"HTTPS://a", K::kHttp},
      {L"example.com/x", K::kHttp},
      {L"file:///C:/x.htm", K::kFile},
      {L"C:\\x.htm", K::kFile},
      {L"c:/x.htm", K::kFile},
      {L"/C:/x.htm", K::kFile},
      {L"\\\\server\\share\\x", K::kFile},
      {L"about:blank", K::kBlank},
      {L"", K::kBlank},
      {L"ftp://host/x", K::kUnsupported},
      {L"javascript:alert(1)", K::kUnsupported},
  };
  for (const auto& [address, kind] : kinds) {
    EXPECT_EQ(PageAddress::KindOf(address), kind) << address;
  }
}

TEST(PageAddress, FilePathsAndUrlsRoundTrip) {
  // The fragment is not part of the path, a host becomes a network share, and escapes are bytes of
  // UTF-8: %C3%A9 is the single character U+00E9.
  const std::pair<const wchar_t*, const wchar_t*> paths[] = {
      {L"file:///C:/a%20b/x.htm", L"C:\\a b\\x.htm"},
      {L"file://C:\\dir\\x.htm", L"C:\\dir\\x.htm"},
      {L"/C:/dir/x.htm", L"C:\\dir\\x.htm"},
      {L"file:///C:/x.htm#part", L"C:\\x.htm"},
      {L"file://server/share/x.htm", L"\\\\server\\share\\x.htm"},
      {L"file:///C:/caf%C3%A9.htm", L"C:\\caf\u00e9.htm"},
  };
  for (const auto& [address, path] : paths) {
    EXPECT_EQ(PageAddress::ToPath(address), path) << address;
  }
  // The '#' in the file name has to be escaped in the URL; otherwise ToPath would take "#1.htm"
  // for a fragment and return a path ending in "x".
  for (const wchar_t* path : {L"C:\\a b\\x#1.htm", L"\\\\server\\share\\x.htm"}) {
    EXPECT_EQ(PageAddress::ToPath(PageAddress::ToFileUrl(path)), path);
  }
}

TEST(TextDecoder, CharsetNamesAndDeclarations) {
  // Names are matched without regard to case or surrounding spaces, and 0 means the charset is
  // unknown. ISO-8859-1 maps to 1252, which also has characters for most of the bytes 0x80 to
  // 0x9F.
  EXPECT_EQ(TextDecoder::CodePageOf("UTF-8"), 65001u);
  EXPECT_EQ(TextDecoder::CodePageOf(" koi8-r "), 20866u);
  EXPECT_EQ(TextDecoder::CodePageOf("ISO-8859-1"), 1252u);
  EXPECT_EQ(TextDecoder::CodePageOf("x-unknown"), 0u);
  EXPECT_EQ(TextDecoder::DeclaredCharset("<meta charset=\"Windows-1251\">"), "windows-1251");
  EXPECT_EQ(TextDecoder::DeclaredCharset(
                "<META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=koi8-r'>"),
            "koi8-r");
  // A charset counts only inside a meta tag, not in the page's text. Names found are returned in
  // lower case.
  EXPECT_EQ(TextDecoder::DeclaredCharset("<p>charset=utf-8 in text</p>"), "");
  EXPECT_EQ(TextDecoder::CharsetOfContentType("text/html; charset=\"Shift_JIS\""), "shift_jis");
}

TEST(TextDecoder, PicksTheCharsetInOrder) {
  struct Case {
    std::string bytes;
    std::string http;
    std::wstring text;
    unsigned codePage;
  };
  // The UTF-16 case passes its length, 6, because the literal holds zero bytes that would
  // otherwise end it early. In the last 1252 case, 0xE9 followed by a space cannot be UTF-8, which
  // decides for windows-1252, where 0x93 and 0x94 are the curly quotes.
  const Case cases[] = {
      // A byte order mark beats everything.
      {"\xEF\xBB\xBF<meta charset=koi8-r>\xC3\xA9", "windows-1252", L"<meta charset=koi8-r>\u00e9",
       65001},
      {std::string("\xFF\xFEh\0i\0", 6), "", L"hi", 1200},
      // The server's word beats the page's.
      {"<meta charset=utf-8>\xE9", "iso-8859-1", L"<meta charset=utf-8>\u00e9", 1252},
      {"<meta charset=koi8-r>\xF0\xD2\xC9", "", L"<meta charset=koi8-r>\u041f\u0440\u0438", 20866},
      // Undeclared: UTF-8 when it is valid, else windows-1252.
      {"caf\xC3\xA9", "", L"caf\u00e9", 65001},
      {"caf\xE9 \x93q\x94", "", L"caf\u00e9 \u201cq\u201d", 1252},
      // A page claiming UTF-16 while it arrived as bytes is read as UTF-8.
      {"<meta charset=utf-16>ok", "", L"<meta charset=utf-16>ok", 65001},
  };
  for (const Case& c : cases) {
    unsigned used = 0;
    EXPECT_EQ(TextDecoder::Decode(c.bytes, c.http, &used), c.text) << c.bytes;
    EXPECT_EQ(used, c.codePage) << c.bytes;
  }
}

}  // namespace
