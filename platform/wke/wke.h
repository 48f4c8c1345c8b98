#pragma once
// The web engine's interface as the program sees it. The engine is a DLL of its own built by the
// same compiler, so the program calls the view through its table of virtual operations: the
// order of the operations below is the interface and must never change. Operations the program
// does not call still hold their place.
#include <windows.h>

#ifdef WKE_BUILDING_ENGINE
#define WKE_API extern "C" __declspec(dllexport)
#else
#define WKE_API extern "C" __declspec(dllimport)
#endif

// Text that belongs to the engine; valid only during the callback that hands it over.
typedef struct wkeStringData* wkeString;

class wkeWebView;

// What the engine tells about a page. The record's address identifies its owner in the calls.
struct wkeClientHandler {
  void (*onTitleChanged)(const wkeClientHandler* handler, wkeString title);
  void (*onURLChanged)(const wkeClientHandler* handler, wkeString url);
};

// Told which part of the view's pixels changed, so that its owner can ask for a paint. Never
// called from inside the paint operation.
class _wkeBufHandler {
 public:
  virtual void onBufUpdated(wkeWebView* view, int x, int y, int width, int height) = 0;
};

struct wkeRect {
  int x;
  int y;
  int w;
  int h;
};

// One page view. Slot numbers (counted from 0) are given where the program depends on them.
class wkeWebView {
 public:
  // 0: ends the view; the engine makes no call on its handlers and touches no owner afterwards.
  virtual void destroy() = 0;
  // 1-3
  virtual const wchar_t* title() = 0;
  virtual const wchar_t* url() = 0;
  virtual bool isTransparent() = 0;
  // 4: pixels the page does not cover are left fully transparent instead of white.
  virtual void setTransparent(bool transparent) = 0;
  // 5: starts loading an address ("http:", "file:", or a path).
  virtual void loadURL(const wchar_t* url) = 0;
  // 6
  virtual void reload() = 0;
  // 7: shows the given document.
  virtual void loadHTML(const wchar_t* html) = 0;
  // 8
  virtual void stopLoading() = 0;
  // 9: shows a local file.
  virtual void loadFile(const wchar_t* path) = 0;
  // 10-14
  virtual bool isLoading() = 0;
  virtual bool isLoadFailed() = 0;
  virtual bool isLoadComplete() = 0;
  virtual int contentWidth() = 0;
  virtual int contentHeight() = 0;
  // 15: an action of the view with no argument: brings the current page into view again.
  virtual void scrollToTop() = 0;
  // 16-18
  virtual int scrollY() = 0;
  virtual void setScrollY(int y) = 0;
  virtual void selectAll() = 0;
  // 19: lays the page out for a new size of the view.
  virtual void resize(int width, int height) = 0;
  // 20-23
  virtual int width() = 0;
  virtual int height() = 0;
  virtual void copy() = 0;
  virtual void clearSelection() = 0;
  // 24: TRUE asks that the next paint draws everything.
  virtual void setDirty(bool dirty) = 0;
  // 25: whether the view has something to paint.
  virtual bool isDirty() = 0;
  // 26-28
  virtual void addDirtyArea(int x, int y, int w, int h) = 0;
  virtual void layoutIfNeeded() = 0;
  virtual void tick() = 0;
  // 29: paints width x height 32-bit pixels, rows top-down; pitch 0 means width * 4 bytes.
  virtual void paint(void* bits, int pitch) = 0;
  // 30
  virtual int historyLength() = 0;
  // 31-34
  virtual bool canGoBack() = 0;
  virtual bool goBack() = 0;
  virtual bool canGoForward() = 0;
  virtual bool goForward() = 0;
  // 35-43
  virtual const wchar_t* linkAt(int x, int y) = 0;
  virtual const wchar_t* selectedText() = 0;
  virtual int zoomPercent() = 0;
  virtual void setZoomPercent(int percent) = 0;
  virtual bool isFocused() = 0;
  virtual const wchar_t* statusText() = 0;
  virtual int imageCount() = 0;
  virtual int linkCount() = 0;
  virtual const wchar_t* textContent() = 0;
  // 44: a mouse button or move message with its client point and MK_ flags.
  virtual bool mouseEvent(UINT message, int x, int y, UINT flags) = 0;
  // 45
  virtual bool contextMenuEvent(int x, int y, UINT flags) = 0;
  // 46
  virtual bool mouseWheel(int x, int y, int delta, UINT flags) = 0;
  // 47-49: key code (or character for 49), key flags (0x4000 repeat, 0x100 extended), system key.
  virtual bool keyUp(UINT code, UINT flags, bool systemKey) = 0;
  virtual bool keyDown(UINT code, UINT flags, bool systemKey) = 0;
  virtual bool keyPress(UINT character, UINT flags, bool systemKey) = 0;
  // 50-51
  virtual void focus() = 0;
  virtual void unfocus() = 0;
  // 52: the caret's rectangle in view coordinates.
  virtual void getCaret(wkeRect* caret) = 0;
  // 53-61
  virtual int linkFocusIndex() = 0;
  virtual void setUserAgent(const wchar_t* agent) = 0;
  virtual const wchar_t* userAgent() = 0;
  virtual void setCookiesEnabled(bool enabled) = 0;
  virtual bool cookiesEnabled() = 0;
  virtual void setEditable(bool editable) = 0;
  virtual bool isEditable() = 0;
  virtual void setUserData(void* data) = 0;
  virtual void* userData() = 0;
  // 62: the record whose functions hear of title and address changes; null detaches it.
  virtual void setClientHandler(const wkeClientHandler* handler) = 0;
  // 63
  virtual const wkeClientHandler* clientHandler() = 0;
  // 64: the object told of changed pixels; null detaches it.
  virtual void setBufHandler(_wkeBufHandler* handler) = 0;

 protected:
  ~wkeWebView() = default;  // ended through destroy(), never deleted by the program
};

WKE_API void wkeInit();
WKE_API void wkeShutdown();
WKE_API wkeWebView* wkeCreateWebView();
WKE_API const wchar_t* wkeToStringW(wkeString text);

// The engine's log lines (a page that cannot be loaded, markup it repaired, a picture it cannot
// decode) go to the debugger output and, when one is set, to this handler; null removes it.
// Lines come on the thread that runs the views.
typedef void (*wkeLogHandler)(const wchar_t* line);
WKE_API void wkeSetLogHandler(wkeLogHandler handler);
