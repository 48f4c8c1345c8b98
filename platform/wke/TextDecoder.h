#pragma once
#include <string>

// The bytes of a page as text. The charset is taken, in this order, from a byte order mark,
// the server's Content-Type, a <meta> charset near the start of the page; otherwise UTF-8 when
// the bytes are valid UTF-8, else windows-1252 (what an undeclared legacy page most often is).
// The system's code page tables convert the legacy charsets.
namespace TextDecoder {

// The code page for a charset name ("utf-8", "ISO-8859-1", "koi8-r", "gb2312", ...); 0 when
// the name is unknown. UTF-16 gives 1200 (little-endian) or 1201.
unsigned CodePageOf(const std::string& charset);

// The charset a <meta> element declares in the first bytes of a page; "" when none.
std::string DeclaredCharset(const std::string& bytes);

// The charset parameter of a Content-Type value ("text/html; charset=koi8-r"); "" when none.
std::string CharsetOfContentType(const std::string& contentType);

bool IsValidUtf8(const std::string& bytes);

// The text of the page; codePage, when given, receives the code page used.
std::wstring Decode(const std::string& bytes, const std::string& httpCharset,
                    unsigned* codePage = nullptr);

}  // namespace TextDecoder
