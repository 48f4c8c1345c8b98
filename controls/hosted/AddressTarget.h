#pragma once
#include "platform/mfc/CString.h"

// Where a hosted page's address is loaded from. A "file://" address (those letters, in that
// case) is a file: the rest, after the program's folder when it holds no ':' (a drive path
// just loses its prefix). Any other address, and a whole file URL ("file:///C:/x"), is passed
// on as it is.
struct AddressTarget {
  bool isFile;
  CString text;
};

AddressTarget ResolveAddressTarget(const CString& address, const CString& programFolder);
