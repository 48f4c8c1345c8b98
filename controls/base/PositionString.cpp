#include "controls/base/PositionString.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>

namespace {

// Narrowing a double beyond the float range is undefined, and an infinite or NaN record would
// only have to be caught again by every user of the record.
float ToItemValue(double value) {
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// (int) v of the resolution rules, kept in double so that a huge value cannot overflow.
double Truncated(double value) {
  return std::isnan(value) ? 0.0 : std::trunc(value);
}

int ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

// The far edge of a two-item position: a size of 0 or less gives an empty extent.
int Extend(int start, int size) {
  if (size <= 0) return start;
  return ClampToInt(static_cast<double>(start) + size);
}

// The number at text as wcstod reads it. Positions are nearly always whole numbers, which are
// read here directly: the runtime's conversion costs microseconds (it allocates and locks),
// more than the rest of a control's position. Anything else (a fraction, an exponent, a sign,
// hexadecimal, white space) goes to wcstod, so every text reads as before.
double ReadNumber(LPCWSTR text) {
  const int kMaxDigits = 9;  // always exact in a double, and within an int
  long value = 0;
  int digits = 0;
  for (; text[digits] >= L'0' && text[digits] <= L'9'; ++digits) {
    if (digits == kMaxDigits) return wcstod(text, nullptr);
    value = value * 10 + (text[digits] - L'0');
  }
  const wchar_t next = text[digits];
  const bool plain = digits > 0 && next != L'.' && next != L'e' && next != L'E' &&
                     next != L'x' && next != L'X';
  return plain ? static_cast<double>(value) : wcstod(text, nullptr);
}

}  // namespace

LPCWSTR ParsePositionItem(LPCWSTR text, PositionItemInfo& item) {
  item = PositionItemInfo();
  if (!text) return nullptr;
  LPCWSTR current = text;
  while (*current == L' ') ++current;
  if (*current == L'|') {
    item.kind = PositionItemInfo::kCentre;
    ++current;
  } else if (*current == L'%') {
    item.kind = PositionItemInfo::kPercent;
    ++current;
  }
  if (*current == L'-') {
    item.minus = TRUE;
    ++current;
  }
  item.value = ToItemValue(ReadNumber(current));
  // Searched from where the number starts, not where wcstod stopped: under a locale with a
  // decimal comma wcstod would otherwise swallow the separator and merge two items.
  LPCWSTR comma = wcschr(current, L',');
  return comma ? comma + 1 : nullptr;
}

int ParsePositionItems(LPCWSTR text, PositionItemInfo (&items)[kMaxPositionItems]) {
  for (PositionItemInfo& item : items) item = PositionItemInfo();
  if (!text || !*text) return 0;
  int count = 0;
  LPCWSTR next = text;
  while (next && count < kMaxPositionItems) next = ParsePositionItem(next, items[count++]);
  return count;
}

int ResolvePositionItem(const PositionItemInfo& item, int a, int b) {
  const long long extent = static_cast<long long>(b) - a;
  const double whole = Truncated(item.value);
  switch (item.kind) {
    case PositionItemInfo::kCentre: {
      // Integer halving truncates toward zero, also for an inverted extent.
      const double half = static_cast<double>(extent / 2);
      return ClampToInt(item.minus ? a - whole + half : a + whole + half);
    }
    case PositionItemInfo::kPercent: {
      // The minus flag is ignored: a share is always measured from the near edge.
      const double share = Truncated(static_cast<double>(item.value) * extent / 100.0);
      return ClampToInt(std::min(static_cast<double>(b), a + share));
    }
    default:
      // Unknown kinds cannot come from the parser; they are read as plain offsets.
      return ClampToInt(item.minus ? b - whole : a + whole);
  }
}

BOOL ResolvePositionRect(const PositionItemInfo (&items)[kMaxPositionItems], int count,
                         const CRect& reference, int width, int height, CRect& result) {
  if (count != 2 && count != 4) return FALSE;
  const int left = ResolvePositionItem(items[0], reference.left, reference.right);
  const int top = ResolvePositionItem(items[1], reference.top, reference.bottom);
  const bool fourItems = count == 4;
  const int right = fourItems ? ResolvePositionItem(items[2], reference.left, reference.right)
                              : Extend(left, width);
  const int bottom = fourItems ? ResolvePositionItem(items[3], reference.top, reference.bottom)
                               : Extend(top, height);
  result.left = left;
  result.top = top;
  result.right = std::max(left, right);
  result.bottom = std::max(top, bottom);
  return TRUE;
}
