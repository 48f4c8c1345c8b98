#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// The address a search engine is asked with: the engine's scheme and host (a setting of the UI
// package, so that a test package or a mirror can point it elsewhere) followed by the engine's
// query path, the typed text in it percent-encoded as UTF-8. Unknown engines and engines whose
// host setting is empty give no address.
class SearchAddress {
 public:
  // The configuration entry that holds the engine's scheme and host ("https://host", no
  // trailing "/"); null for an engine this program does not know.
  static LPCWSTR HostSetting(const CString& engine);
  // The address for the engine, its host and the text as typed; "" when there is none.
  static CString Build(const CString& engine, const CString& host, const CString& text);
  // Build with the host read from the running system's configuration; logs why an address
  // could not be made.
  static CString ForEngine(const CString& engine, const CString& text);
  // Every character but the unreserved ones (letters, digits, "-", ".", "_", "~") as "%XX" of
  // its UTF-8 bytes; a lone surrogate counts as U+FFFD.
  static CString EncodeQueryText(const CString& text);

 private:
  struct Engine;
  static const Engine* FindEngine(const CString& engine);
  static CString Expand(const wchar_t* pattern, const CString& host, const CString& query);
};
