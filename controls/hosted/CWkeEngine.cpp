#include "controls/hosted/CWkeEngine.h"

CWkeEngine::Entries CWkeEngine::DefaultEntries() {
  Entries entries;
  entries.init = &wkeInit;
  entries.shutdown = &wkeShutdown;
  entries.createWebView = &wkeCreateWebView;
  entries.toString = &wkeToStringW;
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
  s_initialised = true;
  if (Current().init) Current().init();
}

void CWkeEngine::Shutdown() {
  if (!s_initialised) return;
  s_initialised = false;
  if (Current().shutdown) Current().shutdown();
}

wkeWebView* CWkeEngine::CreateWebView() {
  return Current().createWebView ? Current().createWebView() : nullptr;
}

const wchar_t* CWkeEngine::ToString(wkeString text) {
  const wchar_t* wide = Current().toString ? Current().toString(text) : nullptr;
  return wide ? wide : L"";
}
