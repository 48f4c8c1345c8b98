/*
 * Converts in two passes: a first system call measures the output, a second fills a buffer of that
 * size. The four public functions only choose the code page and flags; NarrowToWide and
 * WideToNarrow do the work, one for each direction.
 */
#include "core/TextConvert.h"

#include <climits>

namespace {

BOOL NarrowToWide(UINT codePage, DWORD flags, const std::string& in, std::wstring& out) {
  // Handled apart because the system call rejects a length of 0, which would otherwise look like a
  // failed conversion.
  if (in.empty()) {
    out.clear();
    return TRUE;
  }
  if (in.size() > static_cast<size_t>(INT_MAX)) return FALSE;
  const int inLength = static_cast<int>(in.size());
  // The explicit length keeps a terminator out of the count: the UTF-8 bytes C3 A9 give a length
  // of 1.
  const int length = MultiByteToWideChar(codePage, flags, in.data(), inLength, nullptr, 0);
  if (length <= 0) return FALSE;
  std::wstring converted(static_cast<size_t>(length), L'\0');
  const int written =
      MultiByteToWideChar(codePage, flags, in.data(), inLength, &converted[0], length);
  if (written <= 0) return FALSE;
  converted.resize(static_cast<size_t>(written));
  // Swapped in only after both passes succeed, so a failure leaves the caller's string untouched.
  out.swap(converted);
  return TRUE;
}

BOOL WideToNarrow(UINT codePage, DWORD flags, const std::wstring& in, std::string& out) {
  if (in.empty()) {
    out.clear();
    return TRUE;
  }
  if (in.size() > static_cast<size_t>(INT_MAX)) return FALSE;
  const int inLength = static_cast<int>(in.size());
  // The last two arguments must stay null: the call fails for CP_UTF8 otherwise.
  const int length =
      WideCharToMultiByte(codePage, flags, in.data(), inLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return FALSE;
  std::string converted(static_cast<size_t>(length), '\0');
  const int written = WideCharToMultiByte(codePage, flags, in.data(), inLength, &converted[0],
                                          length, nullptr, nullptr);
  if (written <= 0) return FALSE;
  converted.resize(static_cast<size_t>(written));
  out.swap(converted);
  return TRUE;
}

}  // namespace

BOOL Utf8ToWide(const std::string& in, std::wstring& out) {
  return NarrowToWide(CP_UTF8, MB_ERR_INVALID_CHARS, in, out);
}

BOOL WideToUtf8(const std::wstring& in, std::string& out) {
  return WideToNarrow(CP_UTF8, WC_ERR_INVALID_CHARS, in, out);
}

BOOL AnsiToWide(const std::string& in, std::wstring& out) {
  return NarrowToWide(CP_ACP, 0, in, out);
}

BOOL WideToAnsi(const std::wstring& in, std::string& out) {
  return WideToNarrow(CP_ACP, 0, in, out);
}
