// The engine's entry points.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "platform/wke/PageLoader.h"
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
  if (g_initCount++ > 0 || g_gdiplusToken) return;  // still up after a shutdown that waited
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
    g_gdiplusToken = 0;
  }
}

WKE_API void wkeShutdown() {
  if (g_initCount == 0 || --g_initCount > 0) return;
  // A load ended by its view may still be decoding a picture; GDI+ stays up for it if it does.
  if (!PageLoader::WaitForAll(5000)) {
    WkeLog::Write(L"loads still run at shutdown; GDI+ is left running for them");
    return;
  }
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
