#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/wke/wke.h"

// An engine view that writes down every operation it is asked for, with its arguments, and
// paints a plain colour. The test fires its title, address and changed-pixels announcements;
// what it is told after destroy() is counted apart, as a fault of whoever still called.
class FakeWkeView : public wkeWebView {
 public:
  // The view's text as the fake engine hands it out: a wide string in disguise.
  static wkeString Text(const wchar_t* text) {
    return reinterpret_cast<wkeString>(const_cast<wchar_t*>(text));
  }
  static const wchar_t* TextOf(wkeString text) { return reinterpret_cast<const wchar_t*>(text); }

  // The journal's lines that start with one of the prefixes, in order.
  std::vector<std::wstring> JournalOf(const std::vector<std::wstring>& prefixes) const;
  void ClearJournal() { journal.clear(); }
  // What the engine would do: tell the handlers, when they are set.
  void FireTitle(const wchar_t* title);
  void FireURL(const wchar_t* url);
  void FireDirty(int x, int y, int width, int height);
  void TakeWaitingPage();

  std::vector<std::wstring> journal;
  int callsAfterDestroy = 0;
  bool destroyed = false;
  bool dirty = true;             // isDirty's answer; a paint clears it
  DWORD color = 0x00C03050;      // what paint fills the pixels with, 0x00RRGGBB
  bool announceInPaint = false;  // paint also announces its area, as a faulty engine would
  // A finished load waiting to be taken over: the first tick or isDirty takes it and
  // announces the whole view, as the engine does.
  bool pageWaiting = false;
  bool historyAnswer = true;  // what the history operations answer
  int paintWidth = 0;         // the size the view was given, which paint fills
  int paintHeight = 0;
  const wkeClientHandler* clientHandler_ = nullptr;
  _wkeBufHandler* bufHandler = nullptr;

  void destroy() override;
  const wchar_t* title() override { return Note(L"title"), L""; }
  const wchar_t* url() override { return Note(L"url"), L""; }
  bool isTransparent() override { return Note(L"isTransparent"), false; }
  void setTransparent(bool transparent) override;
  void loadURL(const wchar_t* url) override;
  void reload() override { Note(L"reload"); }
  void loadHTML(const wchar_t* html) override;
  void stopLoading() override { Note(L"stopLoading"); }
  void loadFile(const wchar_t* path) override;
  bool isLoading() override { return Note(L"isLoading"), false; }
  bool isLoadFailed() override { return Note(L"isLoadFailed"), false; }
  bool isLoadComplete() override { return Note(L"isLoadComplete"), true; }
  int contentWidth() override { return Note(L"contentWidth"), 0; }
  int contentHeight() override { return Note(L"contentHeight"), 0; }
  void scrollToTop() override { Note(L"scrollToTop"); }
  int scrollY() override { return Note(L"scrollY"), 0; }
  void setScrollY(int) override { Note(L"setScrollY"); }
  void selectAll() override { Note(L"selectAll"); }
  void resize(int width, int height) override;
  int width() override { return Note(L"width"), paintWidth; }
  int height() override { return Note(L"height"), paintHeight; }
  void copy() override { Note(L"copy"); }
  void clearSelection() override { Note(L"clearSelection"); }
  void setDirty(bool value) override;
  bool isDirty() override;
  void addDirtyArea(int, int, int, int) override { Note(L"addDirtyArea"); }
  void layoutIfNeeded() override { Note(L"layoutIfNeeded"); }
  void tick() override;
  void paint(void* bits, int pitch) override;
  int historyLength() override { return Note(L"historyLength"), 0; }
  bool canGoBack() override { return Note(L"canGoBack"), historyAnswer; }
  bool goBack() override { return Note(L"goBack"), historyAnswer; }
  bool canGoForward() override { return Note(L"canGoForward"), historyAnswer; }
  bool goForward() override { return Note(L"goForward"), historyAnswer; }
  const wchar_t* linkAt(int, int) override { return Note(L"linkAt"), L""; }
  const wchar_t* selectedText() override { return Note(L"selectedText"), L""; }
  int zoomPercent() override { return Note(L"zoomPercent"), 100; }
  void setZoomPercent(int) override { Note(L"setZoomPercent"); }
  bool isFocused() override { return Note(L"isFocused"), false; }
  const wchar_t* statusText() override { return Note(L"statusText"), L""; }
  int imageCount() override { return Note(L"imageCount"), 0; }
  int linkCount() override { return Note(L"linkCount"), 0; }
  const wchar_t* textContent() override { return Note(L"textContent"), L""; }
  bool mouseEvent(UINT message, int x, int y, UINT flags) override;
  bool contextMenuEvent(int x, int y, UINT flags) override;
  bool mouseWheel(int x, int y, int delta, UINT flags) override;
  bool keyUp(UINT code, UINT flags, bool systemKey) override;
  bool keyDown(UINT code, UINT flags, bool systemKey) override;
  bool keyPress(UINT character, UINT flags, bool systemKey) override;
  void focus() override { Note(L"focus"); }
  void unfocus() override { Note(L"unfocus"); }
  void getCaret(wkeRect* caret) override;
  int linkFocusIndex() override { return Note(L"linkFocusIndex"), -1; }
  void setUserAgent(const wchar_t*) override { Note(L"setUserAgent"); }
  const wchar_t* userAgent() override { return Note(L"userAgent"), L""; }
  void setCookiesEnabled(bool) override { Note(L"setCookiesEnabled"); }
  bool cookiesEnabled() override { return Note(L"cookiesEnabled"), false; }
  void setEditable(bool) override { Note(L"setEditable"); }
  bool isEditable() override { return Note(L"isEditable"), false; }
  void setUserData(void*) override { Note(L"setUserData"); }
  void* userData() override { return Note(L"userData"), nullptr; }
  void setClientHandler(const wkeClientHandler* handler) override;
  const wkeClientHandler* clientHandler() override {
    return Note(L"clientHandler"), clientHandler_;
  }
  void setBufHandler(_wkeBufHandler* handler) override;

 private:
  void Note(const std::wstring& line);
};
