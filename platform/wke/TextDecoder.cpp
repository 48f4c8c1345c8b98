/*
 * Settles which code page a page's bytes are in and converts them to UTF-16. Charset names from
 * the http header and from a meta tag go through one parser and one table, where 0 means unknown
 * and sends Decode on to its next source. UTF-16 input is put together here from byte pairs, while
 * the other encodings go to MultiByteToWideChar. No state is kept between calls.
 */
#include "platform/wke/TextDecoder.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace TextDecoder {
namespace {

// The name must be lower case: CodePageOf lowers what it is given and then compares exactly.
struct CharsetName {
  const char* name;
  unsigned codePage;
};

// Names as pages write them, lower case; the labels of one encoding map to one code page.
const CharsetName kCharsets[] = {
    {"utf-8", 65001},       {"utf8", 65001},        {"unicode-1-1-utf-8", 65001},
    {"utf-16", 1200},       {"utf-16le", 1200},     {"utf-16be", 1201},
    {"windows-1252", 1252}, {"iso-8859-1", 1252},   {"iso8859-1", 1252},
    {"latin1", 1252},       {"l1", 1252},           {"us-ascii", 1252},
    {"ascii", 1252},        {"cp1252", 1252},       {"windows-1250", 1250},
    {"windows-1251", 1251}, {"windows-1253", 1253}, {"windows-1254", 1254},
    {"windows-1255", 1255}, {"windows-1256", 1256}, {"windows-1257", 1257},
    {"windows-1258", 1258}, {"cp1251", 1251},       {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},  {"iso-8859-4", 28594},  {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},  {"iso-8859-7", 28597},  {"iso-8859-8", 28598},
    {"iso-8859-9", 1254},   {"iso-8859-13", 28603}, {"iso-8859-15", 28605},
    {"latin2", 28592},      {"koi8-r", 20866},      {"koi8-u", 21866},
    {"ibm866", 866},        {"cp866", 866},         {"shift_jis", 932},
    {"shift-jis", 932},     {"sjis", 932},          {"windows-31j", 932},
    {"euc-jp", 20932},      {"iso-2022-jp", 50220}, {"gb2312", 936},
    {"gbk", 936},           {"x-gbk", 936},         {"gb18030", 54936},
    {"big5", 950},          {"euc-kr", 949},        {"ks_c_5601-1987", 949},
    {"windows-874", 874},   {"tis-620", 874},
};

// Only this many leading bytes are searched for a meta tag; a declaration further in is not seen.
const size_t kPrescanBytes = 4096;

// The cast to unsigned char matters: tolower is undefined for the negative values that bytes above
// 127 have where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips quotes and semicolons as well as white space, so that "KOI8-R"; with its quotes and
// semicolon still matches the table entry koi8-r once lowered.
std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  const char* const kQuotesAndSpace = " \t\r\n\"';";
  while (begin < end && std::strchr(kQuotesAndSpace, text[begin])) ++begin;
  while (end > begin && std::strchr(kQuotesAndSpace, text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The value after "charset" and '=' in text from pos; "" when there is none.
std::string CharsetAfter(const std::string& lower, size_t pos) {
  pos = lower.find("charset", pos);
  if (pos == std::string::npos) return "";
  pos += 7;
  while (pos < lower.size() && std::isspace(static_cast<unsigned char>(lower[pos]))) ++pos;
  // Only the first "charset" found is looked at; when no '=' follows it, the result is empty.
  if (pos >= lower.size() || lower[pos] != '=') return "";
  ++pos;
  while (pos < lower.size() && std::strchr(" \t\r\n\"'", lower[pos])) ++pos;
  // The value runs up to white space, a quote or one of ; > /, so charset="gb2312"/> gives gb2312.
  size_t end = pos;
  while (end < lower.size() && !std::strchr(" \t\r\n;>/\"'", lower[end])) ++end;
  return lower.substr(pos, end - pos);
}

// The first call only counts the characters and the second fills the buffer. An empty result for a
// non-empty input means the conversion failed, which Decode relies on.
std::wstring Convert(const char* bytes, size_t length, unsigned codePage) {
  if (length == 0) return L"";
  const int count = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
  if (count <= 0) return L"";
  std::wstring text(count, L'\0');
  MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), text.data(), count);
  return text;
}

// Bytes 41 00 give 0x0041 in little-endian order, and 00 41 give the same in big-endian order. An
// odd last byte is dropped by the division.
std::wstring FromUtf16(const char* bytes, size_t length, bool bigEndian) {
  std::wstring text(length / 2, L'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char a = bytes[2 * i];
    const unsigned char b = bytes[2 * i + 1];
    text[i] = static_cast<wchar_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  return text;
}

}  // namespace

unsigned CodePageOf(const std::string& charset) {
  const std::string name = Lower(Trim(charset));
  for (const CharsetName& known : kCharsets) {
    if (name == known.name) return known.codePage;
  }
  return 0;
}

std::string DeclaredCharset(const std::string& bytes) {
  const std::string lower = Lower(bytes.substr(0, kPrescanBytes));
  for (size_t pos = lower.find("<meta"); pos != std::string::npos;
       pos = lower.find("<meta", pos + 5)) {
    const size_t end = lower.find('>', pos);
    // A tag with no '>' within the searched bytes is taken up to their end.
    const std::string tag = lower.substr(pos, end == std::string::npos ? end : end - pos);
    // Searching the whole tag covers both the charset attribute and a content attribute that holds
    // "text/html; charset=...".
    std::string charset = CharsetAfter(tag, 0);
    if (!charset.empty()) return charset;
  }
  return "";
}

std::string CharsetOfContentType(const std::string& contentType) {
  return CharsetAfter(Lower(contentType), 0);
}

// Converts without an output buffer, only to see whether the strict mode rejects a sequence. Empty
// input counts as valid.
bool IsValidUtf8(const std::string& bytes) {
  return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::wstring Decode(const std::string& bytes, const std::string& httpCharset, unsigned* codePage) {
  unsigned used = 0;
  size_t skip = 0;
  // compare stops at the end of a short string, so a page of one or two bytes simply does not
  // match.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    used = 65001;
    skip = 3;
  } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
    used = 1200;
    skip = 2;
  } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
    used = 1201;
    skip = 2;
  }
  if (!used) used = CodePageOf(httpCharset);
  if (!used) {
    used = CodePageOf(DeclaredCharset(bytes));
    // A page that reached us as bytes and says UTF-16 is not: it would not have been readable.
    if (used == 1200 || used == 1201) used = 65001;
  }
  // For example "caf" followed by the single byte E9 is not valid UTF-8 and is therefore read as
  // windows-1252, where E9 is an accented e.
  if (!used) used = IsValidUtf8(bytes) ? 65001 : 1252;
  if (codePage) *codePage = used;
  const char* data = bytes.data() + skip;
  const size_t length = bytes.size() - skip;
  if (used == 1200 || used == 1201) return FromUtf16(data, length, used == 1201);
  std::wstring text = Convert(data, length, used);
  // A code page the system lacks: the bytes as windows-1252 still show the ASCII of the page.
  if (text.empty() && length > 0) text = Convert(data, length, 1252);
  return text;
}

}  // namespace TextDecoder
