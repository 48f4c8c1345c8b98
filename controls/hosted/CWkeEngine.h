#pragma once
#include <windows.h>

#include "platform/wke/wke.h"

// The web engine's process-wide entry points as the web views reach them: the engine is started
// once, with the first view control, and shut down with the control type. While it runs, its log
// lines go to the program's log. Tests put entries of
// their own in place (views that record what they are told, strings of their own) for the
// length of a test.
class CWkeEngine {
 public:
  struct Entries {
    void (*init)() = nullptr;
    void (*shutdown)() = nullptr;
    wkeWebView* (*createWebView)() = nullptr;
    const wchar_t* (*toString)(wkeString text) = nullptr;
    void (*setLogHandler)(wkeLogHandler handler) = nullptr;
  };

  // The engine's own exports.
  static Entries DefaultEntries();
  // The entries used from now on; answers those used before, to be put back.
  static Entries SetEntries(const Entries& entries);

  // Starts the engine the first time only; it stays started until Shutdown.
  static void InitOnce();
  // Ends an engine that was started; once ended it starts again at the next InitOnce.
  static void Shutdown();
  static BOOL IsInitialised() { return s_initialised; }
  // Null when the engine makes no view.
  static wkeWebView* CreateWebView();
  // The engine's text as wide text; empty, never null, for text it cannot give.
  static const wchar_t* ToString(wkeString text);

 private:
  static Entries& Current();
  static void WriteEngineLine(const wchar_t* line);
  static inline bool s_initialised = false;  // UI thread only
};
