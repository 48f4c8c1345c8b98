// The engine's entry points. Until the engine's pages land no view is made, which the program
// answers by showing no page.
#include "platform/wke/wke.h"

WKE_API void wkeInit() {}

WKE_API void wkeShutdown() {}

WKE_API wkeWebView* wkeCreateWebView() {
  return nullptr;
}

WKE_API const wchar_t* wkeToStringW(wkeString) {
  return L"";
}
