/*
 * Reaches the web engine through one replaceable table of functions, in which a null entry skips
 * its step or gives a null or empty result. InitOnce and Shutdown share a flag that pairs each
 * start with one end. The table is read anew at each call, so entries swapped in after InitOnce
 * are the ones Shutdown uses.
 */
#include "controls/hosted/CWkeEngine.h"

#include "core/TavSystem.h"

CWkeEngine::Entries CWkeEngine::DefaultEntries() {
  Entries entries;
  entries.init = &wkeInit;
  entries.shutdown = &wkeShutdown;
  entries.createWebView = &wkeCreateWebView;
  entries.toString = &wkeToStringW;
  entries.setLogHandler = &wkeSetLogHandler;
  return entries;
}

CWkeEngine::Entries& CWkeEngine::Current() {
  static Entries entries = DefaultEntries();
  return entries;
}

CWkeEngine::Entries CWkeEngine::SetEntries(const Entries& entries) {
  Entries previous = Current();
  Current() = entries;
  return previous;
}

void CWkeEngine::InitOnce() {
  if (s_initialised) return;
  // Set before init runs, so a nested call returns at once instead of starting the engine twice.
  s_initialised = true;
  if (Current().init) Current().init();
  // Without this, a page that cannot be shown says why only to a debugger.
  if (Current().setLogHandler) Current().setLogHandler(&CWkeEngine::WriteEngineLine);
}

void CWkeEngine::Shutdown() {
  if (!s_initialised) return;
  s_initialised = false;
  // The handler goes first, so lines written during the shutdown no longer reach WriteEngineLine.
  if (Current().setLogHandler) Current().setLogHandler(nullptr);
  if (Current().shutdown) Current().shutdown();
}

void CWkeEngine::WriteEngineLine(const wchar_t* line) {
  if (!line) return;
  // A page's troubles are the page's, not the program's: informational.
  TavSystem::LogEvent(2, L"Web engine: %s", line);
}

wkeWebView* CWkeEngine::CreateWebView() {
  return Current().createWebView ? Current().createWebView() : nullptr;
}

const wchar_t* CWkeEngine::ToString(wkeString text) {
  const wchar_t* wide = Current().toString ? Current().toString(text) : nullptr;
  return wide ? wide : L"";
}
