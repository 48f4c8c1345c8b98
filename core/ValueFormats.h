#pragma once
// The text forms that attribute values share: colours, flags and shortcut keys. Every
// attribute table converts through these instead of repeating the rules, so one value means the
// same thing on every control. None keeps state, and none reports an error: malformed text
// gives 0 components, no key or FALSE, as each comment says. A null text counts as "".
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// At most maxDigits hexadecimal digits from the start of the text (fewer when the text ends
// first). Any character that is not a hexadecimal digit makes the whole result 0.
int HexToInt(LPCWSTR text, int maxDigits);

// Six digits RRGGBB, read as three separate pairs: a pair with a non-digit, or past the end of
// the text, gives 0 for that component alone. There is no prefix, so "#FF8000" is not orange.
// HexToColor is opaque; HexToColorRef has red in the low byte and a top byte of 0.
Gdiplus::ARGB HexToColor(LPCWSTR text);
COLORREF HexToColorRef(LPCWSTR text);

// The general colour value. Empty text gives the default; text without a comma is read as
// HexToColor reads it. Otherwise the text is cut at its first three commas (a fourth part keeps
// any further comma) and each part is a decimal number as atoi reads it, of which the low 8 bits
// count: "A,R,G,B"; "R,G,B" opaque; "R,x" opaque red alone.
Gdiplus::ARGB ParseColor(LPCWSTR text, Gdiplus::ARGB defaultColor);

// The rule of colour attributes: a value without a comma is hexadecimal, any other goes to
// ParseColor with transparent black as its default. An empty value is therefore opaque black.
Gdiplus::ARGB ParseColorValue(LPCWSTR text);

// The standard flag: the leading decimal number is above 0, or the text is exactly "true"
// ("True", "yes" and "" are FALSE).
BOOL IsFlagValue(LPCWSTR text);
// The numeric flag: only a leading decimal number above 0; "true" is FALSE.
BOOL IsNumericFlagValue(LPCWSTR text);

// A shortcut such as "ctrl + s", "alt+F4" or "RETURN", without regard to case or surrounding
// blanks. The modifier is the virtual-key code of CTRL, ALT or SHIFT named before the first '+'
// (0 for another name or none). The key is a named key, F1 to F12, or else the first character
// when it is a digit or a letter ("F13" is the key 'F'); 0 (no shortcut) for anything else.
// Only one modifier can be named: "CTRL+SHIFT+A" gives no shortcut and a log line, since reading
// it as Ctrl with the key 'S' would fire on the wrong key.
void ParseShortcutKey(LPCWSTR text, UINT& key, UINT& modifier);
