#pragma once

#include <windows.h>

#include <string>

// Conversions between the system's narrow encodings (UTF-8 or the ANSI code page) and wide
// strings. Each answers TRUE and sets out on success; on failure it answers FALSE and leaves out
// as it was. An empty input gives an empty output and TRUE. Embedded NULs are converted like any
// other character.
//
// The UTF-8 directions refuse malformed input (invalid byte sequences, unpaired surrogates)
// instead of silently putting replacement characters into the output. The ANSI directions
// take the system's best-fit mapping, as the code page cannot hold every character.
BOOL Utf8ToWide(const std::string& in, std::wstring& out);
BOOL WideToUtf8(const std::wstring& in, std::string& out);
BOOL AnsiToWide(const std::string& in, std::wstring& out);
BOOL WideToAnsi(const std::wstring& in, std::string& out);
