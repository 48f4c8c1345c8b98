#pragma once
#include <string>

#include "platform/wke/wke.h"

// The engine's log: every line goes to the debugger output (OutputDebugString) and, when the
// program gave one through wkeSetLogHandler, to its handler. The engine has no access to the
// program's own log.
namespace WkeLog {
void SetHandler(wkeLogHandler handler);
void Write(const std::wstring& line);
}  // namespace WkeLog
