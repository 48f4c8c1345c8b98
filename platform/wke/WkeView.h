#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wke/DisplayList.h"
#include "platform/wke/FontSet.h"
#include "platform/wke/HtmlDocument.h"
#include "platform/wke/PageCanvas.h"
#include "platform/wke/PageImage.h"
#include "platform/wke/PageLoader.h"
#include "platform/wke/wke.h"

struct wkeStringData {
  const wchar_t* text;
};

// The engine's page view. Loads run on a loader thread and are taken over by the next call
// from the program's thread (tick, the load state queries; not isDirty, which a painter asks);
// the program is told of new titles, addresses and changed pixels at the end of the call that
// changed them, never from inside paint. A view destroyed from inside one of those calls goes when the call returns.
class WkeView final : public wkeWebView {
 public:
  WkeView();

  void destroy() override;
  const wchar_t* title() override { return m_title.c_str(); }
  const wchar_t* url() override { return m_url.c_str(); }
  bool isTransparent() override { return m_transparent; }
  void setTransparent(bool transparent) override;
  void loadURL(const wchar_t* url) override;
  void reload() override;
  void loadHTML(const wchar_t* html) override;
  void stopLoading() override;
  void loadFile(const wchar_t* path) override;
  bool isLoading() override;
  bool isLoadFailed() override;
  bool isLoadComplete() override;
  int contentWidth() override { return m_page->list.contentWidth; }
  int contentHeight() override { return m_page->list.contentHeight; }
  void scrollToTop() override;
  int scrollY() override { return m_scrollY; }
  void setScrollY(int y) override;
  void selectAll() override;
  void resize(int width, int height) override;
  int width() override { return m_width; }
  int height() override { return m_height; }
  void copy() override;
  void clearSelection() override { m_selection.clear(); }
  void setDirty(bool dirty) override;
  bool isDirty() override;
  void addDirtyArea(int x, int y, int w, int h) override;
  void layoutIfNeeded() override;
  void tick() override;
  void paint(void* bits, int pitch) override;
  int historyLength() override { return static_cast<int>(m_history.size()); }
  bool canGoBack() override { return m_historyIndex > 0; }
  bool goBack() override;
  bool canGoForward() override { return m_historyIndex + 1 < static_cast<int>(m_history.size()); }
  bool goForward() override;
  const wchar_t* linkAt(int x, int y) override;
  const wchar_t* selectedText() override { return m_selection.c_str(); }
  int zoomPercent() override { return m_zoom; }
  void setZoomPercent(int percent) override;
  bool isFocused() override { return m_focused; }
  const wchar_t* statusText() override { return m_status.c_str(); }
  int imageCount() override;
  int linkCount() override { return static_cast<int>(m_page->list.links.size()); }
  const wchar_t* textContent() override;
  bool mouseEvent(UINT message, int x, int y, UINT flags) override;
  bool contextMenuEvent(int, int, UINT) override { return false; }
  bool mouseWheel(int x, int y, int delta, UINT flags) override;
  bool keyUp(UINT, UINT, bool) override { return false; }
  bool keyDown(UINT code, UINT flags, bool systemKey) override;
  bool keyPress(UINT character, UINT flags, bool systemKey) override;
  void focus() override { m_focused = true; }
  void unfocus() override { m_focused = false; }
  void getCaret(wkeRect* caret) override;
  int linkFocusIndex() override { return -1; }
  void setUserAgent(const wchar_t* agent) override;
  const wchar_t* userAgent() override { return m_userAgent.c_str(); }
  void setCookiesEnabled(bool enabled) override { m_cookies = enabled; }
  bool cookiesEnabled() override { return m_cookies; }
  void setEditable(bool editable) override { m_editable = editable; }
  bool isEditable() override { return m_editable; }
  void setUserData(void* data) override { m_userData = data; }
  void* userData() override { return m_userData; }
  void setClientHandler(const wkeClientHandler* handler) override { m_clientHandler = handler; }
  const wkeClientHandler* clientHandler() override { return m_clientHandler; }
  void setBufHandler(_wkeBufHandler* handler) override { m_bufHandler = handler; }

  // The page an error shows as: its address and the reason, escaped.
  static std::wstring ErrorPage(const std::wstring& address, const std::wstring& reason);

 private:
  // Counts the program's calls in progress; the outermost one tells the handlers what changed
  // and ends a view destroyed meanwhile.
  class Call {
   public:
    explicit Call(WkeView& view);
    ~Call();

   private:
    WkeView& m_view;
  };
  struct HistoryEntry {
    std::wstring address;
    std::wstring html;  // the document of an inline page ("about:blank")
  };

  ~WkeView() = default;
  void Notify();
  void Poll();
  void Adopt(std::unique_ptr<PageLoader::Page> result);
  // Starts showing an address; push: it becomes the newest entry of the history.
  void Navigate(const std::wstring& address, bool push);
  void ShowEntry(int index);
  void ShowDocument(HtmlDocument document, const std::wstring& address);
  void ShowPage(std::unique_ptr<PageLoader::Page> page);
  void ShowInline(const std::wstring& html);
  void PushHistory(const std::wstring& address, const std::wstring& html);
  void Layout();
  void ScrollTo(int y);
  int MaxScroll() const;
  void InvalidateAll();
  void Invalidate(const RECT& area, bool render, bool announce);
  void RenderPending();
  // The link under a point of the view, or -1.
  int LinkIndexAt(int x, int y) const;
  void InvalidateLink(int link);

  // Handlers: not owned; forgotten at destroy.
  const wkeClientHandler* m_clientHandler = nullptr;
  _wkeBufHandler* m_bufHandler = nullptr;
  void* m_userData = nullptr;

  int m_calls = 0;
  bool m_destroyed = false;
  bool m_urlChanged = false;
  bool m_titleChanged = false;
  RECT m_announce = {};  // changed pixels the buffer handler has not heard of yet
  RECT m_render = {};    // pixels the canvas has not drawn yet
  bool m_paintNeeded = false;

  std::wstring m_title;
  std::wstring m_url;
  std::wstring m_userAgent = L"Mozilla/5.0 (Windows NT 6.1) wke";
  std::wstring m_status;
  std::wstring m_selection;
  std::wstring m_text;
  std::wstring m_linkText;
  bool m_transparent = false;
  bool m_cookies = true;
  bool m_editable = false;
  bool m_focused = false;
  int m_zoom = 100;

  std::unique_ptr<PageLoader> m_loader;
  bool m_loadFailed = false;
  bool m_loadComplete = false;
  std::vector<HistoryEntry> m_history;
  int m_historyIndex = -1;

  using Page = PageLoader::Page;
  std::unique_ptr<Page> m_page;  // what is shown; never null
  bool m_layoutNeeded = false;
  int m_layoutWidth = 0;
  PageCanvas m_canvas;
  int m_width = 0;
  int m_height = 0;
  int m_scrollY = 0;
  int m_wheelRest = 0;
  int m_pressedLink = -1;
};
