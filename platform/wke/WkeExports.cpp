// The engine's entry points.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "platform/wke/WkeLog.h"
#include "platform/wke/WkeView.h"
#include "platform/wke/wke.h"

namespace {

// GDI+ decodes the pages' pictures; started by the first wkeInit, ended by the matching
// wkeShutdown. Views made without it show their pictures as broken ones.
int g_initCount = 0;
ULONG_PTR g_gdiplusToken = 0;

}  // namespace

WKE_API void wkeInit() {
  if (g_initCount++ > 0) return;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
    g_gdiplusToken = 0;
  }
}

WKE_API void wkeShutdown() {
  if (g_initCount == 0 || --g_initCount > 0) return;
  if (g_gdiplusToken) Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;
}

WKE_API wkeWebView* wkeCreateWebView() {
  return new WkeView();
}

WKE_API const wchar_t* wkeToStringW(wkeString text) {
  return text && text->text ? text->text : L"";
}

WKE_API void wkeSetLogHandler(wkeLogHandler handler) {
  WkeLog::SetHandler(handler);
}
