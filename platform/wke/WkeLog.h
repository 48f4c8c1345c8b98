#pragma once
#include <string>

#include "platform/wke/wke.h"

// The engine's log: every line goes to the debugger output (OutputDebugString) and, when the
// program gave one, to its handler. The engine has no access to the program's own log.
typedef void (*wkeLogHandler)(const wchar_t* line);

// Sets the handler (null removes it); lines come on the thread that runs the views.
WKE_API void wkeSetLogHandler(wkeLogHandler handler);

namespace WkeLog {
void SetHandler(wkeLogHandler handler);
void Write(const std::wstring& line);
}  // namespace WkeLog
