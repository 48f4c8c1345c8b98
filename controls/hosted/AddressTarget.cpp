#include "controls/hosted/AddressTarget.h"

namespace {

const wchar_t kFilePrefix[] = L"file://";
const int kFilePrefixLength = 7;

}  // namespace

AddressTarget ResolveAddressTarget(const CString& address, const CString& programFolder) {
  if (address.Left(kFilePrefixLength) != kFilePrefix) return AddressTarget{false, address};
  CString path = address.Mid(kFilePrefixLength);
  // Cutting only the two slashes of "file:///C:/x" would leave the path "/C:/x".
  if (path.GetLength() >= 3 && path[0] == L'/' && path[2] == L':') {
    return AddressTarget{false, address};
  }
  if (path.Find(L':') < 0) path = programFolder + path;
  return AddressTarget{true, path};
}
