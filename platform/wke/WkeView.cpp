/*
 * Shows one page at a time and handles its navigation, scrolling, links and painting. A load runs
 * in a PageLoader; Poll, called from several public methods, takes the finished page, and loaded,
 * inline and error pages alike end in ShowPage. Changes only set flags and grow two rectangles,
 * m_render for what must be drawn into the canvas and m_announce for what the buffer handler must
 * hear of. Handlers are told when the outermost Call ends, so they do not run in the middle of a
 * change.
 */
#include "platform/wke/WkeView.h"

#include <algorithm>

#include "platform/wke/HtmlParser.h"
#include "platform/wke/PageAddress.h"
#include "platform/wke/PageLayout.h"
#include "platform/wke/WkeLog.h"

namespace {

const int kWheelStep = 60;  // pixels a wheel notch scrolls
const int kArrowStep = 40;
const size_t kMaxHistory = 100;
// Inline documents larger than this are not kept for going back to them.
const size_t kMaxKeptHtml = 1024 * 1024;
const wchar_t kBlank[] = L"about:blank";

bool IsEmpty(const RECT& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Grows into to the bounding rectangle of both, so two small areas in opposite corners become the
// whole view. An empty rectangle adds nothing; without that check its coordinates would stretch
// the result.
void Unite(RECT& into, const RECT& area) {
  if (IsEmpty(area)) return;
  if (IsEmpty(into)) {
    into = area;
    return;
  }
  into.left = std::min(into.left, area.left);
  into.top = std::min(into.top, area.top);
  into.right = std::max(into.right, area.right);
  into.bottom = std::max(into.bottom, area.bottom);
}

// Makes text fit to stand inside HTML; ErrorPage needs it because an address may contain markup
// characters.
std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'<':
        out += L"&lt;";
        break;
      case L'>':
        out += L"&gt;";
        break;
      case L'&':
        out += L"&amp;";
        break;
      case L'"':
        out += L"&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Public methods that may change the view open a Call first. The count shows how deeply they are
// nested when a handler calls back into the view.
WkeView::Call::Call(WkeView& view) : m_view(view) {
  ++m_view.m_calls;
}

// Notify runs while the count is still 1, so a handler's own calls count from 2 and neither notify
// again nor delete the view under it. The view is deleted only when the count reaches 0, after
// which no member may be touched.
WkeView::Call::~Call() {
  if (m_view.m_calls == 1 && !m_view.m_destroyed) m_view.Notify();
  if (--m_view.m_calls == 0 && m_view.m_destroyed) delete &m_view;
}

WkeView::WkeView() : m_page(std::make_unique<Page>()) {
  m_page->fonts = std::make_unique<FontSet>();
}

// Clears the handlers first so that none is told anything more. Inside a Call the view must
// outlive the methods still on the stack, so deletion is then left to the outermost Call.
void WkeView::destroy() {
  m_clientHandler = nullptr;
  m_bufHandler = nullptr;
  m_destroyed = true;
  m_loader.reset();  // waits for the loading thread, which holds no pointer to the view
  if (m_calls == 0) delete this;
}

// Tells of the URL, then the title, then the changed area. Each flag is cleared before its handler
// runs, so a change made by the handler sets it again and is not lost. The limit on rounds keeps a
// handler that changes the view every time from looping forever; what is left stays flagged for
// the next Call.
void WkeView::Notify() {
  // A handler may change the view again (a new load from a title callback); what that changes
  // is told in the next round. Each handler may also end the view; nothing is touched then.
  for (int round = 0; round < 4; ++round) {
    if (m_urlChanged) {
      m_urlChanged = false;
      const wkeStringData text = {m_url.c_str()};
      if (m_clientHandler && m_clientHandler->onURLChanged) {
        m_clientHandler->onURLChanged(m_clientHandler, const_cast<wkeStringData*>(&text));
      }
      if (m_destroyed) return;
    }
    if (m_titleChanged) {
      m_titleChanged = false;
      const wkeStringData text = {m_title.c_str()};
      if (m_clientHandler && m_clientHandler->onTitleChanged) {
        m_clientHandler->onTitleChanged(m_clientHandler, const_cast<wkeStringData*>(&text));
      }
      if (m_destroyed) return;
    }
    if (!IsEmpty(m_announce)) {
      const RECT area = m_announce;
      m_announce = {};
      if (m_bufHandler) {
        m_bufHandler->onBufUpdated(this, area.left, area.top, area.right - area.left,
                                   area.bottom - area.top);
      }
      if (m_destroyed) return;
    }
    if (!m_urlChanged && !m_titleChanged && IsEmpty(m_announce)) return;
  }
}

void WkeView::setTransparent(bool transparent) {
  Call call(*this);
  if (m_transparent == transparent) return;
  m_transparent = transparent;
  InvalidateAll();
}

void WkeView::loadURL(const wchar_t* url) {
  Call call(*this);
  Navigate(url ? url : L"", true);
}

void WkeView::loadFile(const wchar_t* path) {
  Call call(*this);
  const std::wstring file = path ? path : L"";
  if (file.empty()) {
    WkeLog::Write(L"loadFile was given no path");
    ShowDocument(HtmlParser::Parse(ErrorPage(L"", L"no file was named")), kBlank);
    // Set after ShowDocument, because ShowPage marks whatever it shows as loaded without failure.
    m_loadFailed = true;
    return;
  }
  // A relative path names a file of the current folder, which a file URL cannot say.
  const std::wstring local = PageAddress::ToPath(file);
  wchar_t full[MAX_PATH * 4] = {};
  // When the buffer is too small the function returns the size it needs, so a length not below the
  // buffer's size means that full holds no usable path; local is then used as it is.
  const DWORD length = GetFullPathNameW(local.c_str(), ARRAYSIZE(full), full, nullptr);
  Navigate(PageAddress::ToFileUrl(length > 0 && length < ARRAYSIZE(full) ? full : local), true);
}

void WkeView::loadHTML(const wchar_t* html) {
  Call call(*this);
  // A load still running is dropped first, or its page would later replace this one.
  m_loader.reset();
  const std::wstring text = html ? html : L"";
  PushHistory(kBlank, text);
  ShowInline(text);
}

// Shows the current history entry again: an inline page from its kept text, another address by
// loading it anew. An index of -1 means there is no history yet.
void WkeView::reload() {
  Call call(*this);
  if (m_historyIndex >= 0) ShowEntry(m_historyIndex);
}

void WkeView::stopLoading() {
  Call call(*this);
  m_loader.reset();
}

// Asking also takes over a finished load, so a program that only polls this method still gets its
// page.
bool WkeView::isLoading() {
  Call call(*this);
  Poll();
  return m_loader != nullptr;
}

bool WkeView::isLoadFailed() {
  Call call(*this);
  Poll();
  return m_loadFailed;
}

bool WkeView::isLoadComplete() {
  Call call(*this);
  Poll();
  return m_loadComplete;
}

void WkeView::tick() {
  Call call(*this);
  Poll();
}

// Never waits: it returns at once while the thread is working. The loader is gone before the page
// is adopted, so a null m_loader means that no load is in progress.
void WkeView::Poll() {
  if (!m_loader || !m_loader->IsDone()) return;
  std::unique_ptr<PageLoader::Page> result = m_loader->Take();
  m_loader.reset();
  if (result) Adopt(std::move(result));
}

void WkeView::Adopt(std::unique_ptr<PageLoader::Page> result) {
  for (const std::wstring& warning : result->warnings) {
    WkeLog::Write(result->address + L": " + warning);
  }
  if (result->failed) {
    WkeLog::Write(L"cannot load " + result->address + L": " + result->error);
    // The error page takes the failed address as its own. The two flags follow because ShowPage
    // has just set them the other way round.
    ShowDocument(HtmlParser::Parse(ErrorPage(result->address, result->error)), result->address);
    m_loadFailed = true;
    m_loadComplete = false;
    return;
  }
  // A redirect is where the page is now; going back and forth should land there.
  if (m_historyIndex >= 0) m_history[m_historyIndex].address = result->address;
  ShowPage(std::move(result));
}

// push is false when a history entry is shown again, which must not add a new one. The page now
// shown stays up during a load until Poll takes the result.
void WkeView::Navigate(const std::wstring& address, bool push) {
  m_loader.reset();
  const std::wstring target = PageAddress::Normalized(address);
  switch (PageAddress::KindOf(address)) {
    case PageAddress::Kind::kBlank:
      if (push) PushHistory(kBlank, L"");
      ShowInline(L"");
      return;
    case PageAddress::Kind::kUnsupported:
      if (push) PushHistory(target, L"");
      WkeLog::Write(L"cannot load " + target + L": the engine loads only http and file addresses");
      ShowDocument(HtmlParser::Parse(ErrorPage(target, L"This kind of address is not supported.")),
                   target);
      m_loadFailed = true;
      return;
    default:
      break;
  }
  // A link to a place on the page shown scrolls there.
  if (PageAddress::WithoutFragment(target) == PageAddress::WithoutFragment(m_page->address) &&
      !PageAddress::Fragment(target).empty() && push) {
    const std::wstring fragment = PageAddress::Fragment(target);
    for (const auto& [name, y] : m_page->list.anchors) {
      if (name == fragment) {
        ScrollTo(y);
        return;
      }
    }
  }
  if (push) PushHistory(target, L"");
  // While the loader runs, the page is neither failed nor complete.
  m_loadFailed = false;
  m_loadComplete = false;
  m_loader = std::make_unique<PageLoader>(PageAddress::WithoutFragment(target), m_userAgent,
                                          m_width, m_zoom);
}

// The index must be a valid one; the callers check that.
void WkeView::ShowEntry(int index) {
  m_historyIndex = index;
  // The reference stays good because neither path below adds to or trims the history.
  const HistoryEntry& entry = m_history[index];
  if (entry.address == kBlank) {
    m_loader.reset();
    ShowInline(entry.html);
    return;
  }
  Navigate(entry.address, false);
}

void WkeView::ShowInline(const std::wstring& html) {
  std::vector<std::wstring> warnings;
  HtmlDocument document = HtmlParser::Parse(html, &warnings);
  for (const std::wstring& warning : warnings) WkeLog::Write(L"inline page: " + warning);
  ShowDocument(std::move(document), kBlank);
}

// The page made here has no fonts and a layout width of 0, so ShowPage gives it fonts and lays it
// out.
void WkeView::ShowDocument(HtmlDocument document, const std::wstring& address) {
  auto page = std::make_unique<PageLoader::Page>();
  page->document = std::move(document);
  page->address = address;
  ShowPage(std::move(page));
}

// Replaces the shown page and resets all that belonged to the old one, then lays out, scrolls to
// the fragment and marks the whole view for drawing.
void WkeView::ShowPage(std::unique_ptr<PageLoader::Page> page) {
  // Fonts made once serve every page laid out here; a loaded page brings the ones its layout
  // used.
  if (!page->fonts)
    page->fonts = m_page->fonts ? std::move(m_page->fonts) : std::make_unique<FontSet>();
  m_page = std::move(page);
  m_loadFailed = false;
  m_loadComplete = true;
  // A link index and the cached texts refer to the old page and would be wrong for the new one.
  m_pressedLink = -1;
  m_text.clear();
  m_selection.clear();
  const std::wstring& address = m_page->address;
  if (address != m_url) {
    m_url = address;
    m_urlChanged = true;
  }
  // A page without a title is named by its address, as the tab showing it needs a name.
  const std::wstring& pageTitle = m_page->document.Title();
  const std::wstring title = pageTitle.empty() ? address : pageTitle;
  // A new URL reports the title again even when its text is the same.
  if (title != m_title || m_urlChanged) {
    m_title = title;
    m_titleChanged = true;
  }
  m_scrollY = 0;
  // A page loaded for the present width and zoom keeps its layout. If the load began at 800 pixels
  // and the view is now 600 wide, it is laid out again.
  m_layoutNeeded = m_page->layoutWidth != m_width || m_page->layoutZoom != m_zoom || m_width <= 0;
  m_layoutWidth = m_page->layoutWidth;
  Layout();
  // Comes after Layout, which supplies the anchors and the content height that MaxScroll needs.
  const std::wstring fragment = PageAddress::Fragment(address);
  for (const auto& [name, y] : m_page->list.anchors) {
    if (!fragment.empty() && name == fragment) {
      m_scrollY = std::min(y, MaxScroll());
      break;
    }
  }
  InvalidateAll();
}

// Entries after the current one are dropped: with five entries and index 2, the first three stay
// and the new one gets index 3.
void WkeView::PushHistory(const std::wstring& address, const std::wstring& html) {
  if (m_historyIndex + 1 < static_cast<int>(m_history.size())) {
    m_history.resize(m_historyIndex + 1);
  }
  HistoryEntry entry{address, html};
  if (entry.html.size() > kMaxKeptHtml) {
    WkeLog::Write(L"an inline page over 1 MB is not kept for going back to it");
    entry.html.clear();
  }
  m_history.push_back(std::move(entry));
  // The 101st entry pushes out the oldest, so the index is computed only afterwards.
  if (m_history.size() > kMaxHistory) m_history.erase(m_history.begin());
  m_historyIndex = static_cast<int>(m_history.size()) - 1;
}

bool WkeView::goBack() {
  Call call(*this);
  if (!canGoBack()) return false;
  ShowEntry(m_historyIndex - 1);
  return true;
}

bool WkeView::goForward() {
  Call call(*this);
  if (!canGoForward()) return false;
  ShowEntry(m_historyIndex + 1);
  return true;
}

std::wstring WkeView::ErrorPage(const std::wstring& address, const std::wstring& reason) {
  return L"<html><head><title>Page cannot be shown</title></head><body>"
         L"<h1>This page cannot be shown</h1><p>" +
         Escaped(address) + L"</p><p>" + Escaped(reason) + L"</p></body></html>";
}

// Cheap to call when nothing changed, so methods that need a current list just call it. A change
// of width is noticed here; other causes, such as zoom, must set m_layoutNeeded.
void WkeView::Layout() {
  if (!m_layoutNeeded && m_layoutWidth == m_width) return;
  m_layoutNeeded = false;
  m_layoutWidth = m_width;
  if (m_width <= 0) {
    m_page->list = DisplayList();
    m_layoutNeeded = true;  // once there is a width
    return;
  }
  Page& page = *m_page;
  const PageLayout::ImageLookup lookup = [&page](const std::wstring& address, int* width,
                                                 int* height) {
    return PageLayout::FindImage(page.images, page.imageIndex, address, width, height);
  };
  page.list = PageLayout::Lay(page.document, page.address, lookup, m_width, *page.fonts, m_zoom);
  page.layoutWidth = m_width;
  page.layoutZoom = m_zoom;
  // A new layout can be shorter. At height 600, content shrinking from 3000 to 2000 lowers the
  // greatest scroll position from 2400 to 1400.
  m_scrollY = std::min(m_scrollY, MaxScroll());
}

void WkeView::layoutIfNeeded() {
  Call call(*this);
  Poll();
  Layout();
}

void WkeView::resize(int width, int height) {
  Call call(*this);
  // Sizes are held to 0 to 16384; a negative one becomes 0.
  width = std::max(0, std::min(width, 16384));
  height = std::max(0, std::min(height, 16384));
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  if (!m_canvas.Resize(width, height) && width > 0 && height > 0) {
    WkeLog::Write(L"no pixel buffer of " + std::to_wstring(width) + L"x" + std::to_wstring(height) +
                  L" could be made");
  }
  Layout();
  InvalidateAll();
}

// Is 0 when the page is shorter than the view, so such a page does not scroll.
int WkeView::MaxScroll() const {
  return std::max(0, m_page->list.contentHeight - m_height);
}

void WkeView::scrollToTop() {
  Call call(*this);
  ScrollTo(0);
}

void WkeView::setScrollY(int y) {
  Call call(*this);
  ScrollTo(y);
}

void WkeView::ScrollTo(int y) {
  Layout();
  // Clamping here lets callers pass a position beyond either end of the page.
  y = std::max(0, std::min(y, MaxScroll()));
  const int dy = y - m_scrollY;
  if (dy == 0) return;
  const RECT all = {0, 0, m_width, m_height};
  if (EqualRect(&m_render, &all)) {  // nothing drawn is kept: the next paint draws it all
    m_scrollY = y;
    Invalidate(all, false, true);
    return;
  }
  // What is drawn moves with the page; only the uncovered strip is drawn anew.
  RenderPending();
  m_canvas.Shift(dy);
  m_scrollY = y;
  // In a view 600 high, scrolling down by 60 uncovers rows 540 to 600, and up by 60 rows 0 to 60.
  // A jump longer than the view gives all of it.
  const RECT strip = dy > 0 ? RECT{0, std::max(0, m_height - dy), m_width, m_height}
                            : RECT{0, 0, m_width, std::min(m_height, -dy)};
  Invalidate(strip, true, false);
  // Every pixel has moved for the program, so the whole view is announced though only the strip is
  // drawn.
  Invalidate({0, 0, m_width, m_height}, false, true);
}

void WkeView::InvalidateAll() {
  Invalidate({0, 0, m_width, m_height}, true, true);
}

// Clips the area to the view; one wholly outside changes nothing. render asks for drawing into the
// canvas, announce for a call to the buffer handler, and either makes a paint needed.
void WkeView::Invalidate(const RECT& area, bool render, bool announce) {
  const RECT clipped = {std::max(0L, area.left), std::max(0L, area.top),
                        std::min<LONG>(m_width, area.right), std::min<LONG>(m_height, area.bottom)};
  if (IsEmpty(clipped)) return;
  if (render) Unite(m_render, clipped);
  if (announce) Unite(m_announce, clipped);
  m_paintNeeded = true;
}

// Without a valid canvas m_render is kept, so the area is still drawn once there is one. Layout
// runs first so that the list fits the present width.
void WkeView::RenderPending() {
  if (IsEmpty(m_render) || !m_canvas.IsValid()) return;
  Layout();
  m_canvas.Draw(m_page->list, *m_page->fonts, m_page->images, m_scrollY, m_render, m_transparent,
                m_pressedLink);
  m_render = {};
}

void WkeView::setDirty(bool dirty) {
  Call call(*this);
  // Clearing the flag leaves m_render alone, so areas not yet drawn are still drawn by a later
  // paint.
  if (!dirty) {
    m_paintNeeded = false;
    return;
  }
  // Asks for a full redraw without announcing it, unlike InvalidateAll.
  Unite(m_render, {0, 0, m_width, m_height});
  m_paintNeeded = true;
}

bool WkeView::isDirty() {
  // Asked on the way to a paint: a finished load is not taken over here, where what it
  // announces would reach a caller that is already painting.
  return m_paintNeeded && m_canvas.IsValid();
}

void WkeView::addDirtyArea(int x, int y, int w, int h) {
  Call call(*this);
  if (w <= 0 || h <= 0) return;
  Invalidate({x, y, x + w, y + h}, true, true);
}

void WkeView::paint(void* bits, int pitch) {
  // No Call: painting tells no handler anything.
  if (!bits || !m_canvas.IsValid()) return;
  // Only pending areas are drawn, but the canvas is then copied as a whole.
  RenderPending();
  m_canvas.CopyTo(bits, pitch);
  m_paintNeeded = false;
}

// Takes view coordinates and returns an index into the list's links, or -1 for none. Text is tried
// before pictures.
int WkeView::LinkIndexAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return -1;
  // List positions count from the top of the page: at scroll position 500, view row 100 is page
  // row 600.
  const int py = y + m_scrollY;
  const DisplayList& list = m_page->list;
  // Lines are in order: the search starts at the first whose bottom is below the point and
  // ends where text can no longer reach up to it.
  auto text =
      std::partition_point(list.texts.begin(), list.texts.end(),
                           [py](const DisplayList::Text& run) { return run.lineBottom <= py; });
  for (; text != list.texts.end() && text->y <= py + 512; ++text) {
    if (text->link >= 0 && x >= text->x && x < text->x + text->width && py >= text->y &&
        py < text->lineBottom) {
      return text->link;
    }
  }
  auto picture = std::partition_point(
      list.pictures.begin(), list.pictures.end(),
      [py](const DisplayList::Picture& item) { return item.lineBottom <= py; });
  // A picture's line can be as tall as the tallest picture; past that, no later one reaches up.
  for (; picture != list.pictures.end() && picture->lineBottom <= py + 16384 + 512; ++picture) {
    const RECT& rect = picture->rect;
    if (picture->link >= 0 && x >= rect.left && x < rect.right && py >= rect.top &&
        py < rect.bottom) {
      return picture->link;
    }
  }
  return -1;
}

// A link can consist of several text runs, so the whole list is walked. Run positions are page
// coordinates and lose the scroll offset here.
void WkeView::InvalidateLink(int link) {
  if (link < 0) return;
  for (const DisplayList::Text& run : m_page->list.texts) {
    if (run.link != link) continue;
    Invalidate({run.x, run.y - m_scrollY, run.x + run.width, run.lineBottom - m_scrollY}, true,
               true);
  }
}

// The returned pointer refers to m_linkText and holds only until the next call or the end of the
// view.
const wchar_t* WkeView::linkAt(int x, int y) {
  const int link = LinkIndexAt(x, y);
  m_linkText = link >= 0 ? m_page->list.links[link] : L"";
  return m_linkText.c_str();
}

bool WkeView::mouseEvent(UINT message, int x, int y, UINT) {
  Call call(*this);
  // Link positions must match the present width before the pointer is compared with them.
  Layout();
  switch (message) {
    case WM_MOUSEMOVE: {
      const int link = LinkIndexAt(x, y);
      m_status = link >= 0 ? m_page->list.links[link] : L"";
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The old and the new pressed link are both redrawn, since Draw is given the pressed index.
      InvalidateLink(m_pressedLink);
      m_pressedLink = LinkIndexAt(x, y);
      InvalidateLink(m_pressedLink);
      return true;
    }
    case WM_LBUTTONUP: {
      const int pressed = m_pressedLink;
      m_pressedLink = -1;
      InvalidateLink(pressed);
      // A click counts only when the button is released over the link it was pressed on; dragging
      // off cancels it.
      if (pressed >= 0 && LinkIndexAt(x, y) == pressed) {
        // A copy, because Navigate can replace the page and with it the list that holds the link.
        const std::wstring target = m_page->list.links[pressed];
        if (target.compare(0, 11, L"javascript:") == 0) {
          WkeLog::Write(L"a script link is not followed: the engine runs no scripts");
          return true;
        }
        Navigate(target, true);
      }
      return true;
    }
    default:
      return false;
  }
}

// Small deltas add up until they make a notch of 120. Three of 50 give 150: one notch, which
// scrolls up 60 pixels, and 30 kept for the next event.
bool WkeView::mouseWheel(int, int, int delta, UINT) {
  Call call(*this);
  m_wheelRest += delta;
  const int notches = m_wheelRest / WHEEL_DELTA;
  m_wheelRest -= notches * WHEEL_DELTA;
  if (notches) ScrollTo(m_scrollY - notches * kWheelStep);
  return true;
}

bool WkeView::keyDown(UINT code, UINT, bool) {
  Call call(*this);
  // A page step leaves 40 pixels of the old view visible: 560 in a view 600 high. A very low view
  // still moves by 40.
  const int page = std::max(kArrowStep, m_height - kArrowStep);
  switch (code) {
    case VK_DOWN:
      ScrollTo(m_scrollY + kArrowStep);
      return true;
    case VK_UP:
      ScrollTo(m_scrollY - kArrowStep);
      return true;
    case VK_NEXT:
      ScrollTo(m_scrollY + page);
      return true;
    case VK_PRIOR:
      ScrollTo(m_scrollY - page);
      return true;
    case VK_HOME:
      ScrollTo(0);
      return true;
    case VK_END:
      ScrollTo(MaxScroll());
      return true;
    default:
      return false;
  }
}

// The space bar scrolls down by the same step as Page Down; other characters are left to the
// caller.
bool WkeView::keyPress(UINT character, UINT, bool) {
  Call call(*this);
  if (character != L' ') return false;
  ScrollTo(m_scrollY + std::max(kArrowStep, m_height - kArrowStep));
  return true;
}

void WkeView::getCaret(wkeRect* caret) {
  if (!caret) return;
  // Nothing on a page takes text, so the caret rests at the top-left corner.
  *caret = {0, 0, 1, 16};
}

// Null or empty text keeps the present agent. A load already running has its own copy, so a change
// counts from the next one.
void WkeView::setUserAgent(const wchar_t* agent) {
  if (agent && *agent) m_userAgent = agent;
}

void WkeView::setZoomPercent(int percent) {
  Call call(*this);
  percent = std::max(25, std::min(percent, 400));
  if (percent == m_zoom) return;
  m_zoom = percent;
  // The width is unchanged, so without this flag Layout would return at once.
  m_layoutNeeded = true;
  Layout();
  InvalidateAll();
}

int WkeView::imageCount() {
  return static_cast<int>(m_page->images.size());
}

// The text is made on first use and kept until ShowPage clears it, which also ends the use of the
// returned pointer.
const wchar_t* WkeView::textContent() {
  if (m_text.empty()) m_text = m_page->document.PlainText();
  return m_text.c_str();
}

// Keeps a copy, which copy() puts on the clipboard later; showing another page clears it.
void WkeView::selectAll() {
  m_selection = textContent();
}

void WkeView::copy() {
  if (m_selection.empty() || !OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // The extra character is the terminating null that CF_UNICODETEXT requires.
  const size_t bytes = (m_selection.size() + 1) * sizeof(wchar_t);
  // SetClipboardData requires memory allocated as movable, which must be locked to be written.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* data = memory ? GlobalLock(memory) : nullptr;
  if (data) {
    memcpy(data, m_selection.c_str(), bytes);
    GlobalUnlock(memory);
    // The clipboard owns the memory once it took it.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  } else if (memory) {
    GlobalFree(memory);
  }
  CloseClipboard();
}
