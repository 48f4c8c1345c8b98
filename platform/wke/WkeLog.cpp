/*
 * Prefixes each line and passes it to the debugger, then to the one handler kept here, if set.
 */
#include "platform/wke/WkeLog.h"

#include <windows.h>

namespace {

wkeLogHandler g_handler = nullptr;

}  // namespace

namespace WkeLog {

void SetHandler(wkeLogHandler handler) {
  g_handler = handler;
}

void Write(const std::wstring& line) {
  const std::wstring text = L"wke: " + line;
  OutputDebugStringW((text + L"\n").c_str());
  if (g_handler) g_handler(text.c_str());
}

}  // namespace WkeLog
