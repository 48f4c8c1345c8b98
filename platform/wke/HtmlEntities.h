#pragma once
#include <cstddef>
#include <string>

// Character references of HTML text: "&amp;", "&#233;", "&#xE9;", and the legacy forms without
// the closing semicolon that old pages still write.
namespace HtmlEntities {

// Decodes the reference that starts at text[0] == '&'. Appends its characters to out and
// returns how many input characters it took; 0 when it is no reference (the '&' is literal).
// inAttribute: a name without ';' followed by '=' or a letter is left as written, as in links.
size_t Decode(const wchar_t* text, size_t length, bool inAttribute, std::wstring& out);

// Appends a code point as UTF-16; bad ones (zero, surrogates, beyond U+10FFFF) as U+FFFD, and
// 0x80-0x9F as the windows-1252 characters old pages meant by them.
void AppendCodePoint(unsigned long codePoint, std::wstring& out);

// Replaces every reference in a whole string.
std::wstring DecodeAll(const std::wstring& text, bool inAttribute);

}  // namespace HtmlEntities
