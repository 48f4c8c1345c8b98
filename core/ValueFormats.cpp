/*
 * Turns the text of attribute values into colours, flags and shortcut keys. The hexadecimal path
 * goes from HexToColor or HexToColorRef through HexPair to HexToInt, one component at a time,
 * while decimal colours are cut at commas and go through ColorPart. ParseColorValue chooses
 * between the two paths by looking for a comma. Shortcuts are trimmed and upper-cased once in
 * ParseShortcutKey, and the lookups behind it rely on that. The public functions replace a null
 * text with an empty one before scanning it.
 */
#include "core/ValueFormats.h"

#include <shlwapi.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "core/TavSystem.h"
#include "platform/mfc/CString.h"

namespace {

// These are the system's virtual-key codes VK_SHIFT, VK_CONTROL and VK_MENU.
const UINT kModifierShift = 0x10;
const UINT kModifierCtrl = 0x11;
const UINT kModifierAlt = 0x12;

struct NamedKey {
  LPCWSTR name;
  UINT key;
};

// Names are stored in upper case because ParseShortcutKey upper-cases its text before the lookup.
const NamedKey kNamedKeys[] = {
    {L"RETURN", 13}, {L"ESC", 27},    {L"BACK", 8},  {L"TAB", 9},     {L"SPACE", 32},
    {L"PRIOR", 33},  {L"NEXT", 34},   {L"END", 35},  {L"HOME", 36},   {L"LEFT", 37},
    {L"UP", 38},     {L"RIGHT", 39},  {L"DOWN", 40}, {L"SELECT", 41}, {L"PRINT", 42},
    {L"INSERT", 45}, {L"DELETE", 46}, {L"F1", 112},  {L"F2", 113},    {L"F3", 114},
    {L"F4", 115},    {L"F5", 116},    {L"F6", 117},  {L"F7", 118},    {L"F8", 119},
    {L"F9", 120},    {L"F10", 121},   {L"F11", 122}, {L"F12", 123},
};

LPCWSTR OrEmpty(LPCWSTR text) {
  return text ? text : L"";
}

int HexDigitValue(wchar_t ch) {
  if (ch >= L'0' && ch <= L'9') return ch - L'0';
  if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
  if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
  return -1;
}

// The pair of digits at the index, or 0 when the text ends before it.
BYTE HexPair(LPCWSTR text, size_t length, size_t index) {
  // The test must come before text + index is formed, or a short text would be read past its
  // terminator. A lone last digit counts by itself: "FF8" gives 255, 8 and 0.
  if (index >= length) return 0;
  return static_cast<BYTE>(HexToInt(text + index, 2));
}

// The low 8 bits of the part read as atoi reads narrow text. Characters outside ASCII become
// '?', which ends the number, so the result does not depend on the ANSI code page.
BYTE ColorPart(const CString& part) {
  std::string narrow;
  narrow.reserve(part.GetLength());
  for (int i = 0; i < part.GetLength(); ++i) {
    const wchar_t ch = part.GetAt(i);
    narrow.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
  }
  // strtol reads what atoi reads, and saturates on overflow where atoi's result is undefined.
  const long value = std::strtol(narrow.c_str(), nullptr, 10);
  // Masking wraps instead of clamping: "256" gives 0, "300" gives 44 and "-1" gives 255.
  return static_cast<BYTE>(static_cast<unsigned long>(value) & 0xFF);
}

UINT ModifierCode(const CString& name) {
  if (name == L"CTRL") return kModifierCtrl;
  if (name == L"ALT") return kModifierAlt;
  if (name == L"SHIFT") return kModifierShift;
  return 0;
}

// Needs a non-empty, upper-case name. The table is searched first, so "END" is the End key and not
// the letter E. Digits and capital letters have virtual-key codes equal to their character codes,
// so the character itself is returned.
UINT KeyCode(const CString& name) {
  for (const NamedKey& named : kNamedKeys) {
    if (name == named.name) return named.key;
  }
  const wchar_t first = name.GetAt(0);
  if ((first >= L'0' && first <= L'9') || (first >= L'A' && first <= L'Z')) return first;
  return 0;
}

}  // namespace

int HexToInt(LPCWSTR text, int maxDigits) {
  text = OrEmpty(text);
  // Unsigned, so that more than eight digits wrap instead of overflowing.
  unsigned int value = 0;
  for (int i = 0; i < maxDigits && text[i] != L'\0'; ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) return 0;
    // Each digit shifts the earlier ones up by four bits: "1F" goes 1, then 16 + 15 = 31.
    value = (value << 4) + static_cast<unsigned int>(digit);
  }
  return static_cast<int>(value);
}

Gdiplus::ARGB HexToColor(LPCWSTR text) {
  text = OrEmpty(text);
  const size_t length = std::wcslen(text);
  return Gdiplus::Color::MakeARGB(255, HexPair(text, length, 0), HexPair(text, length, 2),
                                  HexPair(text, length, 4));
}

COLORREF HexToColorRef(LPCWSTR text) {
  text = OrEmpty(text);
  const size_t length = std::wcslen(text);
  // RGB puts its first argument in the low byte, so "FF8000" becomes 0x000080FF.
  return RGB(HexPair(text, length, 0), HexPair(text, length, 2), HexPair(text, length, 4));
}

Gdiplus::ARGB ParseColor(LPCWSTR text, Gdiplus::ARGB defaultColor) {
  const CString value(text);
  if (value.IsEmpty()) return defaultColor;
  if (value.Find(L',') < 0) return HexToColor(value);

  CString parts[4];
  int count = 0;
  int start = 0;
  // Stopping at three leaves the fourth slot for the remainder: "10,20,30,40,50" is cut into 10,
  // 20, 30 and "40,50", of which ColorPart reads 40.
  while (count < 3) {
    const int comma = value.Find(L',', start);
    if (comma < 0) break;
    parts[count++] = value.Mid(start, comma - start);
    start = comma + 1;
  }
  parts[count++] = value.Mid(start);

  if (count == 4) {
    return Gdiplus::Color::MakeARGB(ColorPart(parts[0]), ColorPart(parts[1]), ColorPart(parts[2]),
                                    ColorPart(parts[3]));
  }
  if (count == 3) {
    return Gdiplus::Color::MakeARGB(255, ColorPart(parts[0]), ColorPart(parts[1]),
                                    ColorPart(parts[2]));
  }
  // One comma was found, so there are two parts here, and the second is ignored.
  return Gdiplus::Color::MakeARGB(255, ColorPart(parts[0]), 0, 0);
}

Gdiplus::ARGB ParseColorValue(LPCWSTR text) {
  text = OrEmpty(text);
  if (!std::wcschr(text, L',')) return HexToColor(text);
  return ParseColor(text, 0);
}

BOOL IsFlagValue(LPCWSTR text) {
  text = OrEmpty(text);
  return StrToIntW(text) > 0 || std::wcscmp(text, L"true") == 0;
}

BOOL IsNumericFlagValue(LPCWSTR text) {
  return StrToIntW(OrEmpty(text)) > 0;
}

void ParseShortcutKey(LPCWSTR text, UINT& key, UINT& modifier) {
  // Both outputs are cleared first, so the early returns below report no shortcut.
  key = 0;
  modifier = 0;
  CString value(text);
  value.Trim();
  value.MakeUpper();

  CString modifierName;
  CString keyName = value;
  // For "ctrl + s" the plus is at 5 in "CTRL + S"; trimming both sides leaves "CTRL" and "S",
  // giving modifier 0x11 and key 83.
  const int plus = value.Find(L'+');
  if (plus >= 0) {
    modifierName = value.Left(plus).Trim();
    keyName = value.Mid(plus + 1).Trim();
  }
  if (keyName.IsEmpty()) return;
  if (keyName.Find(L'+') >= 0) {
    TavSystem::LogEvent(4, L"Shortcut key %s names more than one modifier, no shortcut set",
                        OrEmpty(text));
    return;
  }

  // The modifier is set even when the key turns out unknown, so a key of 0 is what tells callers
  // there is no shortcut.
  modifier = ModifierCode(modifierName);
  key = KeyCode(keyName);
}
