#pragma once
// Wide string with the names and meanings of MFC's CString (Unicode build). Indices and lengths
// are in wchar_t units. Out-of-range arguments are clamped the way MFC clamps them, and where
// MFC would assert (a bad index, a null pointer) the call does nothing harmful instead.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>

class CString {
 public:
  CString() = default;
  CString(LPCWSTR psz);      // null gives an empty string
  CString(const char* psz);  // converted from the ANSI code page; null gives empty
  explicit CString(wchar_t ch, int nRepeat = 1);
  CString(LPCWSTR pch, int nLength);  // exactly nLength units, embedded NULs included
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCWSTR psz);
  CString& operator=(const char* psz);
  CString& operator=(wchar_t ch);

  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  wchar_t GetAt(int nIndex) const;     // 0 for an index out of range
  void SetAt(int nIndex, wchar_t ch);  // ignored for an index out of range
  wchar_t operator[](int nIndex) const { return GetAt(nIndex); }
  operator LPCWSTR() const { return m_str.c_str(); }
  LPCWSTR GetString() const { return m_str.c_str(); }

  // Ordinal (code unit) comparisons; a null argument counts as "".
  int Compare(LPCWSTR psz) const;

  // Told of every equality test of a string with a literal (==, != with a wide C string),
  // before the answer: tests use it to list the names a class compares an attribute name with.
  // Null, the default, leaves one test per comparison.
  using LiteralComparisonHook = void (*)(const CString& compared, LPCWSTR literal);
  static void SetLiteralComparisonHook(LiteralComparisonHook hook);
  static LiteralComparisonHook GetLiteralComparisonHook();
  int CompareNoCase(LPCWSTR psz) const;

  CString& operator+=(const CString& str);
  CString& operator+=(LPCWSTR psz);
  CString& operator+=(wchar_t ch);
  void Append(const CString& str) { m_str.append(str.m_str); }
  void Append(LPCWSTR psz);
  void Append(LPCWSTR pch, int nLength);
  void AppendChar(wchar_t ch) { m_str.push_back(ch); }

  // Index of the first match at or after iStart, -1 when there is none or iStart is outside
  // the string. An empty needle matches at iStart (iStart may be the length); a null one never.
  int Find(wchar_t ch, int iStart = 0) const;
  int Find(LPCWSTR pszSub, int iStart = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(LPCWSTR pszCharSet) const;

  CString Left(int nCount) const;
  CString Mid(int iFirst) const;
  CString Mid(int iFirst, int nCount) const;
  CString Right(int nCount) const;

  CString& Trim();  // white space as iswspace sees it
  CString& Trim(wchar_t chTarget);
  CString& Trim(LPCWSTR pszTargets);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t chTarget);
  CString& TrimLeft(LPCWSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(wchar_t chTarget);
  CString& TrimRight(LPCWSTR pszTargets);
  CString& MakeUpper();
  CString& MakeLower();

  // Replacements scan left to right without overlap; each returns the number made.
  int Replace(wchar_t chOld, wchar_t chNew);
  int Replace(LPCWSTR pszOld, LPCWSTR pszNew);
  int Remove(wchar_t chRemove);            // returns the number removed
  int Insert(int iIndex, wchar_t ch);      // returns the new length
  int Insert(int iIndex, LPCWSTR psz);     // returns the new length
  int Delete(int iIndex, int nCount = 1);  // returns the new length

  // printf formatting with the Microsoft meanings: %s is a wide string, %S a narrow one.
  // CString arguments are passed on as their text, so Format(L"%s", str) works as in MFC;
  // other class types are refused at compile time instead of printing garbage.
  template <typename... Args>
  void Format(LPCWSTR pszFormat, const Args&... args) {
    CheckFormatArgs<Args...>();
    FormatList(pszFormat, FormatArg(args)...);
  }
  template <typename... Args>
  void AppendFormat(LPCWSTR pszFormat, const Args&... args) {
    CheckFormatArgs<Args...>();
    AppendFormatList(pszFormat, FormatArg(args)...);
  }
  void FormatV(LPCWSTR pszFormat, va_list args);
  void AppendFormatV(LPCWSTR pszFormat, va_list args);

  // The buffer holds at least nMinBufferLength characters plus a terminator; the length is
  // settled by ReleaseBuffer (-1: up to the first NUL).
  LPWSTR GetBuffer(int nMinBufferLength);
  LPWSTR GetBufferSetLength(int nLength);
  void ReleaseBuffer(int nNewLength = -1);

 private:
  template <typename... Args>
  static void CheckFormatArgs() {
    static_assert(((std::is_same_v<std::decay_t<Args>, CString> ||
                    std::is_trivially_copyable_v<std::decay_t<Args>>)&&...),
                  "only CString and trivially copyable values can be formatted");
  }
  static LPCWSTR FormatArg(const CString& str) { return str.GetString(); }
  template <typename T>
  static const T& FormatArg(const T& value) {
    return value;
  }

  void FormatList(LPCWSTR pszFormat, ...);
  void AppendFormatList(LPCWSTR pszFormat, ...);

  std::wstring m_str;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCWSTR b);
bool operator==(LPCWSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCWSTR b);
bool operator!=(LPCWSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCWSTR b);
bool operator<(LPCWSTR a, const CString& b);

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCWSTR b);
CString operator+(LPCWSTR a, const CString& b);
CString operator+(const CString& a, wchar_t b);
CString operator+(wchar_t a, const CString& b);

// Hash values for CMap. The general form serves integers, enumerations and pointers (by
// address); strings hash by content. CMap spreads the bits itself, so these need not.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  using Key = std::decay_t<ARG_KEY>;
  static_assert(std::is_integral_v<Key> || std::is_enum_v<Key> || std::is_pointer_v<Key>,
                "HashKey has no form for this key type");
  unsigned long long value = 0;
  if constexpr (std::is_pointer_v<Key>) {
    value = reinterpret_cast<std::uintptr_t>(key);
  } else {
    value = static_cast<unsigned long long>(key);
  }
  return static_cast<UINT>(value ^ (value >> 32));
}
template <>
UINT HashKey<LPCWSTR>(LPCWSTR key);  // null hashes as ""
template <>
UINT HashKey<const CString&>(const CString& key);
