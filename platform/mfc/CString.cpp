/*
 * Implements a wide string on top of a single std::wstring, m_str. Methods check or clamp their
 * int positions first and only then hand them to the wstring as size_t, where a negative value
 * would turn into a huge one. All formatting ends in FormatToString, which builds the complete
 * text before m_str changes, and all trimming ends in two loops that take a character test.
 * Comparisons with a plain wide pointer by == or != also report to an optional process-wide hook.
 * Between GetBuffer and ReleaseBuffer the caller writes directly into m_str, and its length is
 * provisional.
 */
#include "platform/mfc/CString.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>

namespace {

LPCWSTR OrEmpty(LPCWSTR psz) {
  return psz ? psz : L"";
}

// The upper bound is applied last and would win if the bounds crossed; callers pass a high of at
// least 0 with a low of 0.
int Clamp(int value, int low, int high) {
  return std::min(std::max(value, low), high);
}

// Converts in two calls, one to measure and one to fill. The byte count is passed without the
// terminator, so the measured count has none either and is exactly the final length. A failed
// measurement gives an empty string.
std::wstring FromAnsi(const char* psz) {
  std::wstring result;
  if (!psz || !*psz) return result;
  const size_t bytes = std::strlen(psz);
  // The Win32 call takes its length as an int, so a longer input cannot be described to it.
  if (bytes > static_cast<size_t>(INT_MAX)) return result;
  const int count = MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(bytes), nullptr, 0);
  if (count <= 0) return result;
  result.resize(count);
  MultiByteToWideChar(CP_ACP, 0, psz, static_cast<int>(bytes), &result[0], count);
  return result;
}

// Formats into a separate buffer, so an argument may be the string being formatted.
std::wstring FormatToString(LPCWSTR pszFormat, va_list args) {
  if (!pszFormat) return std::wstring();
  wchar_t quick[512];
  va_list attempt;
  // A va_list is used up by one pass, so each formatting or measuring call gets its own copy of
  // args.
  va_copy(attempt, args);
  int written = _vsnwprintf(quick, _countof(quick), pszFormat, attempt);
  va_end(attempt);
  // A result of exactly 512 units fills the array without a terminator and also goes on to the
  // measured path, as does -1 for text that did not fit.
  if (written >= 0 && written < static_cast<int>(_countof(quick))) {
    return std::wstring(quick, written);
  }
  // Measuring first, rather than doubling on every -1, keeps a malformed format (which also
  // gives -1) from driving the buffer up without bound.
  va_copy(attempt, args);
  const int needed = _vscwprintf(pszFormat, attempt);
  va_end(attempt);
  if (needed < 0) return std::wstring();
  // One extra unit leaves room for the terminator, and the resize below drops it again: 600
  // characters are written into 601 units and cut back to 600.
  std::wstring result(static_cast<size_t>(needed) + 1, L'\0');
  va_copy(attempt, args);
  written = _vsnwprintf(&result[0], result.size(), pszFormat, attempt);
  va_end(attempt);
  if (written < 0 || written > needed) return std::wstring();
  result.resize(written);
  return result;
}

// The three tests share one signature so that the trim loops can take any of them; this one has no
// use for the context.
bool IsSpace(wchar_t ch, LPCWSTR) {
  return std::iswspace(ch) != 0;
}
bool IsChar(wchar_t ch, LPCWSTR target) {
  return ch == *target;
}
bool IsOneOf(wchar_t ch, LPCWSTR targets) {
  // wcschr also finds the terminator of targets, so without the test for 0 an embedded NUL would
  // count as a listed character.
  return ch != 0 && std::wcschr(targets, ch);
}

// Counts the matching units first and erases them in one go, so the rest of the text is shifted
// only once.
void TrimLeftWhere(std::wstring& str, bool (*isTarget)(wchar_t, LPCWSTR), LPCWSTR context) {
  size_t first = 0;
  while (first < str.size() && isTarget(str[first], context)) ++first;
  str.erase(0, first);
}

void TrimRightWhere(std::wstring& str, bool (*isTarget)(wchar_t, LPCWSTR), LPCWSTR context) {
  size_t end = str.size();
  while (end > 0 && isTarget(str[end - 1], context)) --end;
  str.erase(end);
}

}  // namespace

CString::CString(LPCWSTR psz) : m_str(OrEmpty(psz)) {}

CString::CString(const char* psz) : m_str(FromAnsi(psz)) {}

CString::CString(wchar_t ch, int nRepeat) {
  if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch);
}

CString::CString(LPCWSTR pch, int nLength) {
  // pch must have nLength readable units, as no NUL stops the copy. Left, Mid and Right rely on
  // that to keep embedded NULs.
  if (pch && nLength > 0) m_str.assign(pch, static_cast<size_t>(nLength));
}

CString& CString::operator=(LPCWSTR psz) {
  m_str = OrEmpty(psz);
  return *this;
}

CString& CString::operator=(const char* psz) {
  m_str = FromAnsi(psz);
  return *this;
}

CString& CString::operator=(wchar_t ch) {
  m_str.assign(1, ch);
  return *this;
}

wchar_t CString::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetLength()) return L'\0';
  return m_str[nIndex];
}

void CString::SetAt(int nIndex, wchar_t ch) {
  if (nIndex < 0 || nIndex >= GetLength()) return;
  m_str[nIndex] = ch;
}

int CString::Compare(LPCWSTR psz) const {
  // The comparison ends at the first NUL, so text behind an embedded one does not take part.
  return std::wcscmp(m_str.c_str(), OrEmpty(psz));
}

int CString::CompareNoCase(LPCWSTR psz) const {
  return _wcsicmp(m_str.c_str(), OrEmpty(psz));
}

CString& CString::operator+=(const CString& str) {
  m_str.append(str.m_str);
  return *this;
}

CString& CString::operator+=(LPCWSTR psz) {
  Append(psz);
  return *this;
}

CString& CString::operator+=(wchar_t ch) {
  m_str.push_back(ch);
  return *this;
}

void CString::Append(LPCWSTR psz) {
  if (psz) m_str.append(psz);
}

void CString::Append(LPCWSTR pch, int nLength) {
  if (!pch || nLength <= 0) return;
  // Stops at a NUL so that a length longer than the text cannot read past it.
  m_str.append(pch, std::find(pch, pch + nLength, L'\0'));
}

int CString::Find(wchar_t ch, int iStart) const {
  // A start equal to the length is refused here, since no character can be there. The substring
  // form accepts it for the sake of an empty needle: in L"abc", Find(L"", 3) gives 3.
  if (iStart < 0 || iStart >= GetLength()) return -1;
  const size_t pos = m_str.find(ch, static_cast<size_t>(iStart));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCWSTR pszSub, int iStart) const {
  if (!pszSub || iStart < 0 || iStart > GetLength()) return -1;
  const size_t pos = m_str.find(pszSub, static_cast<size_t>(iStart));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const {
  const size_t pos = m_str.rfind(ch);
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCWSTR pszCharSet) const {
  if (!pszCharSet || !*pszCharSet) return -1;
  const size_t pos = m_str.find_first_of(pszCharSet);
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int nCount) const {
  const int count = Clamp(nCount, 0, GetLength());
  return CString(m_str.c_str(), count);
}

CString CString::Mid(int iFirst) const {
  const int first = Clamp(iFirst, 0, GetLength());
  return CString(m_str.c_str() + first, GetLength() - first);
}

// As in MFC, a negative start is moved to 0 without shortening the count.
CString CString::Mid(int iFirst, int nCount) const {
  const int first = Clamp(iFirst, 0, GetLength());
  // The limit is what remains after first: for L"abcdef", Mid(4, 10) has its count cut from 10 to
  // 2 and gives L"ef".
  const int count = Clamp(nCount, 0, GetLength() - first);
  return CString(m_str.c_str() + first, count);
}

CString CString::Right(int nCount) const {
  const int count = Clamp(nCount, 0, GetLength());
  return CString(m_str.c_str() + (GetLength() - count), count);
}

CString& CString::Trim() {
  // With the right end cut first, the left trim has less text to shift.
  return TrimRight().TrimLeft();
}

CString& CString::Trim(wchar_t chTarget) {
  return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(LPCWSTR pszTargets) {
  return TrimRight(pszTargets).TrimLeft(pszTargets);
}

CString& CString::TrimLeft() {
  TrimLeftWhere(m_str, IsSpace, nullptr);
  return *this;
}

CString& CString::TrimLeft(wchar_t chTarget) {
  // The parameter's address serves as the context; it is valid for the whole call, and IsChar
  // reads just that one unit, so no terminator is needed.
  TrimLeftWhere(m_str, IsChar, &chTarget);
  return *this;
}

CString& CString::TrimLeft(LPCWSTR pszTargets) {
  if (pszTargets) TrimLeftWhere(m_str, IsOneOf, pszTargets);
  return *this;
}

CString& CString::TrimRight() {
  TrimRightWhere(m_str, IsSpace, nullptr);
  return *this;
}

CString& CString::TrimRight(wchar_t chTarget) {
  TrimRightWhere(m_str, IsChar, &chTarget);
  return *this;
}

CString& CString::TrimRight(LPCWSTR pszTargets) {
  if (pszTargets) TrimRightWhere(m_str, IsOneOf, pszTargets);
  return *this;
}

CString& CString::MakeUpper() {
  // Case is mapped one unit at a time, so the length never changes.
  for (wchar_t& ch : m_str) ch = static_cast<wchar_t>(std::towupper(ch));
  return *this;
}

CString& CString::MakeLower() {
  for (wchar_t& ch : m_str) ch = static_cast<wchar_t>(std::towlower(ch));
  return *this;
}

int CString::Replace(wchar_t chOld, wchar_t chNew) {
  // Equal characters report 0 replacements, even if the character occurs.
  if (chOld == chNew) return 0;
  int count = 0;
  for (wchar_t& ch : m_str) {
    if (ch != chOld) continue;
    ch = chNew;
    ++count;
  }
  return count;
}

// Builds the new text beside the old one, and each search resumes behind the previous match, so
// inserted text is never searched again. Replacing L"a" by L"aa" in L"aba" matches at 0 and 2,
// copies L"b" between them and gives L"aabaa" with a count of 2.
int CString::Replace(LPCWSTR pszOld, LPCWSTR pszNew) {
  if (!pszOld || !*pszOld) return 0;
  const size_t oldLength = std::wcslen(pszOld);
  size_t pos = m_str.find(pszOld, 0, oldLength);
  if (pos == std::wstring::npos) return 0;
  const std::wstring replacement = OrEmpty(pszNew);  // copied: it may point into this string
  std::wstring result;
  result.reserve(m_str.size());
  size_t copied = 0;
  int count = 0;
  for (; pos != std::wstring::npos; pos = m_str.find(pszOld, copied, oldLength)) {
    result.append(m_str, copied, pos - copied);
    result.append(replacement);
    copied = pos + oldLength;
    ++count;
  }
  result.append(m_str, copied, std::wstring::npos);
  // m_str stays unchanged up to this point, which keeps pszOld valid during the search even if it
  // points into this string.
  m_str.swap(result);
  return count;
}

int CString::Remove(wchar_t chRemove) {
  const size_t before = m_str.size();
  m_str.erase(std::remove(m_str.begin(), m_str.end(), chRemove), m_str.end());
  return static_cast<int>(before - m_str.size());
}

int CString::Insert(int iIndex, wchar_t ch) {
  m_str.insert(static_cast<size_t>(Clamp(iIndex, 0, GetLength())), 1, ch);
  return GetLength();
}

int CString::Insert(int iIndex, LPCWSTR psz) {
  // Inserting from a temporary copy lets psz point into this string. A null psz leaves the text
  // alone and still returns the length.
  if (psz) m_str.insert(static_cast<size_t>(Clamp(iIndex, 0, GetLength())), std::wstring(psz));
  return GetLength();
}

int CString::Delete(int iIndex, int nCount) {
  // A negative start moves to 0 without shortening the count: Delete(-2, 3) on L"abcdef" removes
  // L"abc".
  const int first = std::max(iIndex, 0);
  if (first >= GetLength()) return GetLength();
  const int count = Clamp(nCount, 0, GetLength() - first);
  m_str.erase(static_cast<size_t>(first), static_cast<size_t>(count));
  return GetLength();
}

void CString::FormatV(LPCWSTR pszFormat, va_list args) {
  m_str = FormatToString(pszFormat, args);
}

void CString::AppendFormatV(LPCWSTR pszFormat, va_list args) {
  m_str.append(FormatToString(pszFormat, args));
}

// The C-style variadic step behind the Format template, which has already turned CString arguments
// into text pointers.
void CString::FormatList(LPCWSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::AppendFormatList(LPCWSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  AppendFormatV(pszFormat, args);
  va_end(args);
}

// Growing changes the length itself, not just the capacity, and fills the new units with NULs. For
// L"abc", GetBuffer(10) makes GetLength return 10; if the caller then writes L"hello" with its
// terminator, ReleaseBuffer() finds the NUL at 5 and sets the length to 5. A smaller request does
// not shorten the text. The pointer must not be used after a later change to the string.
LPWSTR CString::GetBuffer(int nMinBufferLength) {
  if (nMinBufferLength > GetLength()) m_str.resize(static_cast<size_t>(nMinBufferLength));
  return &m_str[0];
}

LPWSTR CString::GetBufferSetLength(int nLength) {
  // Unlike GetBuffer, this also cuts longer text, and a negative length counts as 0.
  m_str.resize(static_cast<size_t>(std::max(nLength, 0)));
  return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength) {
  size_t length = m_str.find(L'\0');
  if (nNewLength >= 0) length = static_cast<size_t>(nNewLength);
  // Only ever shortens. With no NUL in the text, find gives npos, the largest size_t, so the test
  // fails and the length stays; an nNewLength beyond the current length is ignored in the same
  // way.
  if (length < m_str.size()) m_str.resize(length);
}

bool operator==(const CString& a, const CString& b) {
  return a.Compare(b) == 0;
}
namespace {

// Set and cleared by a test on the UI thread while other threads may compare strings.
std::atomic<CString::LiteralComparisonHook> g_literalComparisonHook{nullptr};

void NoteLiteralComparison(const CString& compared, LPCWSTR literal) {
  // Loaded once into a local, so the pointer tested is the pointer called even if another thread
  // clears the hook in between.
  const CString::LiteralComparisonHook hook =
      g_literalComparisonHook.load(std::memory_order_relaxed);
  if (hook) hook(compared, literal);
}

}  // namespace

void CString::SetLiteralComparisonHook(LiteralComparisonHook hook) {
  // A comparison that loaded the previous hook just before this store can still call it
  // afterwards.
  g_literalComparisonHook.store(hook);
}

CString::LiteralComparisonHook CString::GetLiteralComparisonHook() {
  return g_literalComparisonHook.load();
}

bool operator==(const CString& a, LPCWSTR b) {
  NoteLiteralComparison(a, b);
  // Attribute names are compared with long lists of literals: most differ in the first letter.
  const wchar_t* text = a.GetString();
  const wchar_t* other = b ? b : L"";
  // Reading the first unit is valid for empty text too, where it is the terminator; two empty
  // strings therefore match here and go on to wcscmp.
  return text[0] == other[0] && std::wcscmp(text, other) == 0;
}
bool operator==(LPCWSTR a, const CString& b) {
  NoteLiteralComparison(b, a);
  return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
  return a.Compare(b) != 0;
}
bool operator!=(const CString& a, LPCWSTR b) {
  // The hook is told by the == used here; a call of its own would report the comparison twice.
  return !(a == b);
}
bool operator!=(LPCWSTR a, const CString& b) {
  // This form goes straight to Compare, which knows nothing of the hook, so it has to report for
  // itself.
  NoteLiteralComparison(b, a);
  return b.Compare(a) != 0;
}
bool operator<(const CString& a, const CString& b) {
  return a.Compare(b) < 0;
}
bool operator<(const CString& a, LPCWSTR b) {
  return a.Compare(b) < 0;
}
bool operator<(LPCWSTR a, const CString& b) {
  // The operands are swapped, so the sign is too: a < b holds when b compares greater than a.
  return b.Compare(a) > 0;
}

CString operator+(const CString& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, LPCWSTR b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(LPCWSTR a, const CString& b) {
  // A null a becomes an empty string here, so the result is just b.
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, wchar_t b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(wchar_t a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

// 32-bit FNV-1a over the UTF-16 code units.
template <>
UINT HashKey<LPCWSTR>(LPCWSTR key) {
  UINT hash = 2166136261u;
  // Stops at the first NUL, as the comparisons do, so strings that compare equal also hash equal.
  // The multiplication is meant to wrap, which unsigned arithmetic defines.
  for (LPCWSTR p = OrEmpty(key); *p; ++p) {
    hash ^= static_cast<UINT>(*p);
    hash *= 16777619u;
  }
  return hash;
}

template <>
UINT HashKey<const CString&>(const CString& key) {
  // Sharing the pointer form gives a CString and a plain pointer to the same text the same hash.
  return HashKey<LPCWSTR>(key.GetString());
}
