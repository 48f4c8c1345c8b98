/*
 * Turns character references into UTF-16 text. DecodeAll copies a string and hands each '&' to
 * Decode, which passes numeric forms to DecodeNumeric and tries names against two tables. The
 * decoders append to the caller's string and return how much input they used, where 0 means
 * nothing was appended and the '&' stands for itself. There is no shared state besides constant
 * tables.
 */
#include "platform/wke/HtmlEntities.h"

#include <cwchar>
#include <cwctype>

namespace HtmlEntities {
namespace {

// The code is one UTF-16 unit, which is why Decode can append a named character with a single
// cast.
struct Named {
  const wchar_t* name;
  unsigned short code;
};

// The Latin-1 names (U+00A0 onwards, in order) and the symbols pages use most.
const wchar_t* const kLatin1[96] = {
    L"nbsp",   L"iexcl",  L"cent",   L"pound",  L"curren", L"yen",    L"brvbar", L"sect",
    L"uml",    L"copy",   L"ordf",   L"laquo",  L"not",    L"shy",    L"reg",    L"macr",
    L"deg",    L"plusmn", L"sup2",   L"sup3",   L"acute",  L"micro",  L"para",   L"middot",
    L"cedil",  L"sup1",   L"ordm",   L"raquo",  L"frac14", L"frac12", L"frac34", L"iquest",
    L"Agrave", L"Aacute", L"Acirc",  L"Atilde", L"Auml",   L"Aring",  L"AElig",  L"Ccedil",
    L"Egrave", L"Eacute", L"Ecirc",  L"Euml",   L"Igrave", L"Iacute", L"Icirc",  L"Iuml",
    L"ETH",    L"Ntilde", L"Ograve", L"Oacute", L"Ocirc",  L"Otilde", L"Ouml",   L"times",
    L"Oslash", L"Ugrave", L"Uacute", L"Ucirc",  L"Uuml",   L"Yacute", L"THORN",  L"szlig",
    L"agrave", L"aacute", L"acirc",  L"atilde", L"auml",   L"aring",  L"aelig",  L"ccedil",
    L"egrave", L"eacute", L"ecirc",  L"euml",   L"igrave", L"iacute", L"icirc",  L"iuml",
    L"eth",    L"ntilde", L"ograve", L"oacute", L"ocirc",  L"otilde", L"ouml",   L"divide",
    L"oslash", L"ugrave", L"uacute", L"ucirc",  L"uuml",   L"yacute", L"thorn",  L"yuml"};

const Named kOthers[] = {
    {L"amp", '&'},       {L"lt", '<'},       {L"gt", '>'},        {L"quot", '"'},
    {L"apos", '\''},     {L"OElig", 0x152},  {L"oelig", 0x153},   {L"Scaron", 0x160},
    {L"scaron", 0x161},  {L"Yuml", 0x178},   {L"fnof", 0x192},    {L"circ", 0x2C6},
    {L"tilde", 0x2DC},   {L"Alpha", 0x391},  {L"Beta", 0x392},    {L"Gamma", 0x393},
    {L"Delta", 0x394},   {L"Omega", 0x3A9},  {L"alpha", 0x3B1},   {L"beta", 0x3B2},
    {L"gamma", 0x3B3},   {L"delta", 0x3B4},  {L"epsilon", 0x3B5}, {L"lambda", 0x3BB},
    {L"mu", 0x3BC},      {L"pi", 0x3C0},     {L"sigma", 0x3C3},   {L"omega", 0x3C9},
    {L"ensp", 0x2002},   {L"emsp", 0x2003},  {L"thinsp", 0x2009}, {L"zwnj", 0x200C},
    {L"zwj", 0x200D},    {L"lrm", 0x200E},   {L"rlm", 0x200F},    {L"ndash", 0x2013},
    {L"mdash", 0x2014},  {L"lsquo", 0x2018}, {L"rsquo", 0x2019},  {L"sbquo", 0x201A},
    {L"ldquo", 0x201C},  {L"rdquo", 0x201D}, {L"bdquo", 0x201E},  {L"dagger", 0x2020},
    {L"Dagger", 0x2021}, {L"bull", 0x2022},  {L"hellip", 0x2026}, {L"permil", 0x2030},
    {L"prime", 0x2032},  {L"Prime", 0x2033}, {L"lsaquo", 0x2039}, {L"rsaquo", 0x203A},
    {L"euro", 0x20AC},   {L"trade", 0x2122}, {L"larr", 0x2190},   {L"uarr", 0x2191},
    {L"rarr", 0x2192},   {L"darr", 0x2193},  {L"harr", 0x2194},   {L"minus", 0x2212},
    {L"infin", 0x221E},  {L"ne", 0x2260},    {L"le", 0x2264},     {L"ge", 0x2265},
    {L"asymp", 0x2248},  {L"sum", 0x2211},   {L"radic", 0x221A},  {L"hearts", 0x2665},
    {L"loz", 0x25CA}};

// windows-1252 meanings of 0x80-0x9F; 0 where the code page has none.
const unsigned short kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Must be at least the length of the longest name in the tables, because Decode collects no more
// characters than this after the '&'.
const size_t kLongestName = 8;

// Compares case-sensitively, since "Eacute" and "eacute" are different characters. The place in
// kLatin1 gives the code: "eacute" is entry 73, so 0xA0 + 73 = 0xE9. Returns -1 for an unknown
// name.
int LookUp(const std::wstring& name) {
  for (int i = 0; i < 96; ++i) {
    if (name == kLatin1[i]) return 0xA0 + i;
  }
  for (const Named& named : kOthers) {
    if (name == named.name) return named.code;
  }
  return -1;
}

bool IsAsciiAlnum(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Expects "&#" at the start, which Decode has checked. For "&#xE9;" the digits give 14 * 16 + 9 =
// 233, the semicolon is taken too, and the result is 6.
size_t DecodeNumeric(const wchar_t* text, size_t length, std::wstring& out) {
  size_t i = 2;  // after "&#"
  const bool hex = i < length && (text[i] == L'x' || text[i] == L'X');
  if (hex) ++i;
  const size_t digitsBegin = i;
  // Growth stops once the value passes 0x110000. The largest step from there gives 0x110000 * 16 +
  // 15, which still fits in 32 bits.
  unsigned long value = 0;
  for (; i < length; ++i) {
    const wchar_t c = text[i];
    int digit = -1;
    if (c >= L'0' && c <= L'9')
      digit = c - L'0';
    else if (hex && c >= L'a' && c <= L'f')
      digit = c - L'a' + 10;
    else if (hex && c >= L'A' && c <= L'F')
      digit = c - L'A' + 10;
    if (digit < 0) break;
    // Saturate: a long run of digits is one bad character, not an overflow.
    value = value > 0x110000 ? value : value * (hex ? 16 : 10) + digit;
  }
  // "&#;" and "&#x" have no digits, so they stay in the text as written.
  if (i == digitsBegin) return 0;
  if (i < length && text[i] == L';') ++i;
  AppendCodePoint(value, out);
  return i;
}

}  // namespace

void AppendCodePoint(unsigned long codePoint, std::wstring& out) {
  // Checked first because these codes are valid code points and would otherwise be appended as
  // control characters. "&#150;" is 0x96, entry 22, and becomes the dash U+2013. A 0 entry such as
  // 0x81 falls through and is kept unchanged.
  if (codePoint >= 0x80 && codePoint <= 0x9F && kWindows1252High[codePoint - 0x80]) {
    out += static_cast<wchar_t>(kWindows1252High[codePoint - 0x80]);
    return;
  }
  if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    out += L'\xFFFD';
    return;
  }
  if (codePoint < 0x10000) {
    out += static_cast<wchar_t>(codePoint);
    return;
  }
  // Splits the remaining 20 bits over a surrogate pair: U+1F600 leaves 0xF600, whose upper part
  // 0x3D gives 0xD83D and whose lower part 0x200 gives 0xDE00.
  codePoint -= 0x10000;
  out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
  out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
}

size_t Decode(const wchar_t* text, size_t length, bool inAttribute, std::wstring& out) {
  if (length < 2 || text[0] != L'&') return 0;
  if (text[1] == L'#') return DecodeNumeric(text, length, out);
  // After the scan, end is the index just past the run of letters and digits, so the name is the
  // end - 1 characters after the '&'.
  size_t end = 1;
  while (end < length && end <= kLongestName && IsAsciiAlnum(text[end])) ++end;
  const bool terminated = end < length && text[end] == L';';
  // Without ';' the longest known prefix counts ("&copy2019" is "(c)2019"), outside attributes.
  for (size_t nameEnd = end; nameEnd > 1; --nameEnd) {
    // In an attribute, a name without ';' has to match as a whole. In text, "&copy2019" is
    // shortened step by step until "copy" matches and 5 characters are taken.
    if (!terminated && nameEnd != end && inAttribute) break;
    const int code = LookUp(std::wstring(text + 1, nameEnd - 1));
    if (code < 0) continue;
    if (nameEnd == end && terminated) {
      out += static_cast<wchar_t>(code);
      return end + 1;
    }
    // Keeps query strings whole: in "?a=1&copy=2" the "&copy" is a parameter, not a sign.
    if (inAttribute && nameEnd < length && (text[nameEnd] == L'=' || IsAsciiAlnum(text[nameEnd]))) {
      return 0;
    }
    out += static_cast<wchar_t>(code);
    return nameEnd;
  }
  return 0;
}

// Decoded characters are not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
std::wstring DecodeAll(const std::wstring& text, bool inAttribute) {
  if (text.find(L'&') == std::wstring::npos) return text;
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == L'&') {
      const size_t taken = Decode(text.data() + i, text.size() - i, inAttribute, out);
      if (taken > 0) {
        i += taken;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace HtmlEntities
