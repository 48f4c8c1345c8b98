// "wkeview" elements in real dialogs under the test display on the engine DLL itself: pages
// loaded from the fixtures and from a local server and read back from the screen after the
// window's real repaints, a link clicked on the window, the history, keys typed through the
// dialog's loop, and pages the engine cannot show as meant. Nothing here takes a finished load
// over itself: only the dialog's own ticks and the view's own calls may do it.
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/WkeViewFactory.h"
#include "controls/hosted/CTavWkeView.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PageNoticeHandler.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TypedKey.h"
#include "tests/wke/EngineView.h"
#include "windows/CDlgBase.h"

namespace {

// A corner of the screen that the other window tests leave alone: the pixels are read back.
const int kAsideX = 1000;
const int kAsideY = 700;
const int kViewWidth = 260;
const int kViewHeight = 300;
const DWORD kLinkBlue = 0x0000EE;
const DWORD kPictureGreen = 0x00A000;
const DWORD kLoadMs = 20000;
const wchar_t kErrorTitle[] = L"Page cannot be shown";

using DialogPtr = std::unique_ptr<CDlgBase>;

std::wstring Escaped(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t ch : text) {
    if (ch == L'&')
      escaped += L"&amp;";
    else if (ch == L'"')
      escaped += L"&quot;";
    else if (ch == L'<')
      escaped += L"&lt;";
    else
      escaped += ch;
  }
  return escaped;
}

std::wstring DialogWith(const std::wstring& url) {
  const std::wstring urlAttribute = url.empty() ? L"" : L" url=\"" + Escaped(url) + L"\"";
  return LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width=")" +
         std::to_wstring(kViewWidth + 10) + LR"(" height=")" + std::to_wstring(kViewHeight + 10) +
         LR"(" crbk="336699">
  <body>
    <wkeview name="web")" +
         urlAttribute +
         LR"( pos="5,5,-5,-5"/>
  </body>
</dlg>)";
}

std::wstring FileAddress(const std::wstring& name) {
  return L"file://" + EngineView::FixturePath(name);
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string ReadBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The process's committed memory (Wine reports no private bytes; it does report this).
size_t CommittedBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

// The view's window as the screen shows it after its pending paints: 0x00RRGGBB, top-down.
std::vector<DWORD> ScreenOf(HWND window) {
  ClientPicture picture(window, ClientPicture::Source::kRepainted);
  std::vector<DWORD> pixels;
  if (!picture.IsValid()) return pixels;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) pixels.push_back(picture.Rgb(x, y));
  }
  return pixels;
}

// What the engine paints for the page at the view's size and scroll, on a view of its own.
std::vector<DWORD> EnginePaintOf(const std::wstring& address, int scrollY = 0) {
  EngineView reference(kViewWidth, kViewHeight);
  reference->loadURL(address.c_str());
  if (!reference.WaitLoaded(kLoadMs)) return {};
  reference->setScrollY(scrollY);
  return reference.Paint();
}

int DifferingPixels(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  return differing;
}

// The screen once it shows the expected pixels, or as it is when the time is up: a page is
// announced when the view takes it over, and drawn at the render that follows.
std::vector<DWORD> ScreenSettledTo(const std::vector<DWORD>& expected, HWND window) {
  std::vector<DWORD> screen = ScreenOf(window);
  MessagePump::RunUntil(
      [&] {
        screen = ScreenOf(window);
        return DifferingPixels(expected, screen) == 0;
      },
      2000);
  return screen;
}

int InkPixels(const std::vector<DWORD>& pixels) {
  int ink = 0;
  for (DWORD pixel : pixels) ink += EngineView::IsInk(pixel);
  return ink;
}

// A synthesized click: the press and the release posted to the window and handled by the
// thread's loop.
void Click(HWND window, POINT at) {
  ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  MessagePump::Drain();
  ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  MessagePump::Drain();
}

// A dialog of the program's own control type on the real engine, in its corner of the screen.
// The page notifications reach the handler; the log takes every level. The url given is the
// element's attribute: a page loaded that fast may be taken over while the dialog is made,
// before there is a handler to hear of it.
class EngineDialog {
 public:
  explicit EngineDialog(const std::wstring& url = L"") {
    TavSystem::Instance()->RegisterControlFactory(CreateWkeViewFactory().release());
    dialog = AsideDialog::Open(DialogWith(url), {kAsideX, kAsideY});
    if (!dialog || !dialog->GetSafeHwnd()) return;
    control = dynamic_cast<CTavWkeView*>(dialog->FindControl(L"web"));
    handler = new PageNoticeHandler;  // owned by the system
    TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE);
  }
  // Navigates once the handler listens.
  static std::unique_ptr<EngineDialog> Showing(const std::wstring& address) {
    auto web = std::make_unique<EngineDialog>();
    if (web->control) web->control->Navigate(address.c_str());
    return web;
  }
  ~EngineDialog() {
    dialog.reset();
    MessagePump::Drain();
  }
  HWND Child() const { return control ? control->GetViewWindow() : nullptr; }

  // Runs the dialog's loop until the page says it has the title: only the dialog's ticks and
  // the view's own calls take a finished load over.
  bool RunUntilTitle(const std::wstring& title, DWORD timeoutMs = kLoadMs) {
    return MessagePump::RunUntil(
        [&] {
          const std::vector<std::wstring> titles = handler->Told(CTavWkeView::kTitleChanged);
          return !titles.empty() && titles.back() == title;
        },
        timeoutMs);
  }
  // The log from the given length on.
  std::string LogSince(size_t length) const {
    const std::string log = system.Log();
    return length < log.size() ? log.substr(length) : std::string();
  }

  DialogTestSystem system;
  DialogPtr dialog;
  CTavWkeView* control = nullptr;        // owned by the dialog
  PageNoticeHandler* handler = nullptr;  // owned by the system
};

}  // namespace

TEST(CTavWkeViewEngine, FixturePageReachesTheScreenAsTheEnginePaintsIt) {
  ::SetCursorPos(0, 0);
  const std::vector<DWORD> expected = EnginePaintOf(FileAddress(L"page1.htm"));
  ASSERT_FALSE(expected.empty());

  // The page of the "url" attribute: the address the page reports replaces the attribute's.
  EngineDialog web(FileAddress(L"page1.htm"));
  ASSERT_TRUE(web.control && web.Child());
  ASSERT_TRUE(MessagePump::RunUntil(
      [&] { return EndsWith(web.control->GetURL().GetString(), L"/wke-fixtures/page1.htm"); },
      kLoadMs))
      << web.control->GetURL().GetString();
  EXPECT_EQ(0u, web.control->GetURL().Find(L"file:///"));

  const std::vector<DWORD> screen = ScreenOf(web.Child());
  ClientPicture(web.dialog->GetSafeHwnd(), ClientPicture::Source::kScreen)
      .SavePng(ClientPicture::ScreenshotPath(L"wkeview-engine-page1.png"));
  ASSERT_EQ(static_cast<size_t>(kViewWidth) * kViewHeight, screen.size());
  EXPECT_EQ(0, DifferingPixels(expected, screen));

  // And that is the page laid out: the heading first and tallest, the link below it, the
  // picture below the link at the left margin.
  const std::vector<EngineView::Band> bands = EngineView::InkBands(screen, kViewWidth, kViewHeight);
  ASSERT_GE(bands.size(), 6u);
  EXPECT_GE(bands[0].top, 8);
  EXPECT_GT(bands[0].rows, bands[1].rows * 3 / 2);
  POINT link = {};
  ASSERT_TRUE(EngineView::Find(screen, kViewWidth, kLinkBlue, &link));
  EXPECT_GT(link.y, bands[0].top + bands[0].rows);

  // Uncovered, the window shows the same page again.
  ::InvalidateRect(web.Child(), nullptr, TRUE);
  EXPECT_EQ(0, DifferingPixels(expected, ScreenOf(web.Child())));

  // The wheel brings the picture into view, at the left margin below the link.
  POINT centre = {kViewWidth / 2, kViewHeight / 2};
  ::ClientToScreen(web.Child(), &centre);
  ::PostMessageW(web.Child(), WM_MOUSEWHEEL, MAKEWPARAM(0, -3 * WHEEL_DELTA),
                 MAKELPARAM(centre.x, centre.y));
  MessagePump::Drain();
  const int scrolled = web.control->GetView()->scrollY();
  ASSERT_GT(scrolled, 0);
  const std::vector<DWORD> lower = ScreenOf(web.Child());
  ClientPicture(web.dialog->GetSafeHwnd(), ClientPicture::Source::kScreen)
      .SavePng(ClientPicture::ScreenshotPath(L"wkeview-engine-page1-scrolled.png"));
  EXPECT_EQ(0, DifferingPixels(EnginePaintOf(FileAddress(L"page1.htm"), scrolled), lower));
  POINT picture = {};
  ASSERT_TRUE(EngineView::Find(lower, kViewWidth, kPictureGreen, &picture));
  EXPECT_EQ(8, picture.x);
  POINT linkBelow = {};
  if (EngineView::Find(lower, kViewWidth, kLinkBlue, &linkBelow)) {
    EXPECT_GT(picture.y, linkBelow.y);
  }
}

TEST(CTavWkeViewEngine, ClickedLinkLoadsItsPageAndGoingBackReturns) {
  ::SetCursorPos(0, 0);
  const std::unique_ptr<EngineDialog> shown = EngineDialog::Showing(FileAddress(L"page1.htm"));
  EngineDialog& web = *shown;
  ASSERT_TRUE(web.control && web.Child());
  ASSERT_TRUE(web.RunUntilTitle(L"Fixture Page"));
  const std::vector<DWORD> first =
      ScreenSettledTo(EnginePaintOf(FileAddress(L"page1.htm")), web.Child());
  POINT link = {};
  ASSERT_TRUE(EngineView::Find(first, kViewWidth, kLinkBlue, &link));

  web.handler->pages.clear();
  Click(web.Child(), {link.x, link.y + 1});
  ASSERT_TRUE(web.RunUntilTitle(L"Second Page"));
  const std::vector<std::wstring> addresses = web.handler->Told(CTavWkeView::kAddressChanged);
  ASSERT_EQ(1u, addresses.size());
  EXPECT_TRUE(EndsWith(addresses[0], L"/wke-fixtures/page2.htm")) << addresses[0];
  EXPECT_EQ(CString(addresses[0].c_str()), web.control->GetURL());
  const std::vector<DWORD> second =
      ScreenSettledTo(EnginePaintOf(FileAddress(L"page2.htm")), web.Child());
  EXPECT_GT(DifferingPixels(first, second), 0) << "the screen still shows the first page";
  EXPECT_EQ(0, DifferingPixels(EnginePaintOf(FileAddress(L"page2.htm")), second));

  // The dialog stops ticking once nothing loads; going back loads the first page again and
  // has to wake the ticks that take it over.
  MessagePump::RunFor(300);
  web.handler->pages.clear();
  ASSERT_TRUE(web.control->CanGoBack());
  ASSERT_TRUE(web.control->GoBack());
  ASSERT_TRUE(web.RunUntilTitle(L"Fixture Page", 5000));
  ASSERT_EQ(1u, web.handler->Told(CTavWkeView::kAddressChanged).size());
  EXPECT_TRUE(EndsWith(web.handler->Told(CTavWkeView::kAddressChanged)[0], L"/page1.htm"));
  EXPECT_EQ(0, DifferingPixels(first, ScreenSettledTo(first, web.Child())));

  MessagePump::RunFor(300);
  web.handler->pages.clear();
  ASSERT_TRUE(web.control->GoForward());
  ASSERT_TRUE(web.RunUntilTitle(L"Second Page", 5000));
  EXPECT_EQ(0, DifferingPixels(second, ScreenSettledTo(second, web.Child())));
}

TEST(CTavWkeViewEngine, TypedKeysThroughTheDialogLoopActOncePerKey) {
  ::SetCursorPos(0, 0);
  EngineDialog web;
  ASSERT_TRUE(web.control && web.Child());
  std::wstring html = L"<title>Long</title>";
  for (int i = 0; i < 200; ++i) html += L"<p>Paragraph " + std::to_wstring(i) + L"</p>";
  web.control->LoadHTML(html.c_str());
  ASSERT_TRUE(web.RunUntilTitle(L"Long"));
  wkeWebView* view = web.control->GetView();
  ASSERT_GT(view->contentHeight(), 4 * kViewHeight);
  web.dialog->SetFocusControl(web.control);
  MessagePump::Drain();

  // The page's one use of a character: a space scrolls by a page, less one arrow step. A
  // doubled character would scroll twice; a letter and a key without a character, never.
  const int page = kViewHeight - 40;
  const std::vector<DWORD> top = ScreenOf(web.Child());
  struct Case {
    UINT key;
    int scrolled;
  } cases[] = {{VK_SPACE, page},
               {'A', 0},
               {VK_SHIFT, 0},
               {VK_F5, 0},
               {VK_SPACE, page},
               {VK_DOWN, 40},
               {VK_HOME, -(2 * page + 40)}};
  for (const Case& c : cases) {
    const int before = view->scrollY();
    TypedKey::Type(web.Child(), c.key);
    EXPECT_EQ(c.scrolled, view->scrollY() - before) << "key 0x" << std::hex << c.key;
  }
  // The scrolls reached the screen: back at the top it shows what it showed first.
  EXPECT_EQ(0, DifferingPixels(top, ScreenOf(web.Child())));
  TypedKey::Type(web.Child(), VK_SPACE);
  EXPECT_GT(DifferingPixels(top, ScreenOf(web.Child())), 0);
}

TEST(CTavWkeViewEngine, HttpPageFromALocalServerShowsAsTheFilePageDoes) {
  ::SetCursorPos(0, 0);
  LocalHttpServer server;
  ASSERT_TRUE(server.IsRunning());
  for (const char* name : {"page1.htm", "page2.htm", "picture.png", "broken.png"}) {
    const std::wstring wide(name, name + strlen(name));
    const bool picture = EndsWith(wide, L".png");
    server.Serve(std::string("/") + name, picture ? "image/png" : "text/html; charset=utf-8",
                 ReadBytes(EngineView::FixturePath(wide)));
  }
  const std::vector<DWORD> expected = EnginePaintOf(FileAddress(L"page1.htm"));
  ASSERT_FALSE(expected.empty());

  const std::unique_ptr<EngineDialog> shown = EngineDialog::Showing(server.Url("/page1.htm"));
  EngineDialog& web = *shown;
  ASSERT_TRUE(web.control && web.Child());
  ASSERT_TRUE(web.RunUntilTitle(L"Fixture Page"));
  EXPECT_EQ(std::vector<std::wstring>{server.Url("/page1.htm")},
            web.handler->Told(CTavWkeView::kAddressChanged));
  const std::vector<DWORD> screen = ScreenOf(web.Child());
  ClientPicture(web.dialog->GetSafeHwnd(), ClientPicture::Source::kScreen)
      .SavePng(ClientPicture::ScreenshotPath(L"wkeview-engine-http.png"));
  EXPECT_EQ(0, DifferingPixels(expected, screen));

  POINT link = {};
  ASSERT_TRUE(EngineView::Find(screen, kViewWidth, kLinkBlue, &link));
  web.handler->pages.clear();
  Click(web.Child(), {link.x, link.y + 1});
  ASSERT_TRUE(web.RunUntilTitle(L"Second Page"));
  EXPECT_EQ(std::vector<std::wstring>{server.Url("/page2.htm")},
            web.handler->Told(CTavWkeView::kAddressChanged));
}

// Each page the engine cannot show as meant: a page or a message in the view, a line in the
// program's log, and the dialog's loop goes on.
TEST(CTavWkeViewEngine, BadPagesShowAPageOrAMessageAndALogLine) {
  ::SetCursorPos(0, 0);
  const int refusing = LocalHttpServer::RefusingPort();
  ASSERT_GT(refusing, 0);
  std::wstring deep = L"<title>Deep</title>";
  for (int i = 0; i < 100000; ++i) deep += L"<div><ul><li><b>";
  deep += L"deep text";
  const std::wstring longTitle = std::wstring(100000, L'T');

  EngineDialog web;
  ASSERT_TRUE(web.control && web.Child());
  struct Case {
    const char* label;
    std::wstring address;  // navigated to, or else
    std::wstring html;     // loaded
    std::wstring title;
    std::string logged;
  } cases[] = {
      {"missing file", L"file://" + web.system.PathOf(L"no-such-page.htm"), L"", kErrorTitle,
       "no-such-page.htm"},
      {"refused connection", L"http://127.0.0.1:" + std::to_wstring(refusing) + L"/refused.htm",
       L"", kErrorTitle, "refused.htm"},
      {"deep markup", L"", deep, L"Deep", "nests too deeply"},
      {"unterminated markup", L"", L"<title>Open</title><p>before <a href=\"never closed", L"Open",
       "ends inside a tag"},
      {"unterminated comment", L"", L"<title>Comment</title><p>text <!-- never ends", L"Comment",
       "ends inside a tag or comment"},
      {"broken picture", FileAddress(L"page2.htm"), L"", L"Second Page", "broken.png"},
      {"huge title", L"", L"<title>" + longTitle + L"</title><p>body", longTitle.substr(0, 1024),
       "title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    web.handler->pages.clear();
    const size_t logged = web.system.Log().size();
    if (!c.address.empty()) {
      web.control->Navigate(c.address.c_str());
    } else {
      web.control->LoadHTML(c.html.c_str());
    }
    ASSERT_TRUE(web.RunUntilTitle(c.title));
    EXPECT_GT(InkPixels(ScreenOf(web.Child())), 0) << "the view shows nothing";
    const std::string lines = web.LogSince(logged);
    EXPECT_NE(std::string::npos, lines.find("Web engine: ")) << lines;
    EXPECT_NE(std::string::npos, lines.find(c.logged)) << lines;
  }
}

TEST(CTavWkeViewEngine, TenMegabytePageShowsWithBoundedMemory) {
  ::SetCursorPos(0, 0);
  TempFolder folder;
  const std::wstring path = folder.Path() + L"\\big.htm";
  {
    std::string page = "<title>Big</title>";
    const std::string paragraph =
        "<p>A paragraph of the big page with <b>some bold</b> and <a href=x.htm>a link</a>, "
        "long enough to wrap on the view.</p>\n";
    while (page.size() < 10 * 1024 * 1024) page += paragraph;
    std::ofstream(path.c_str(), std::ios::binary).write(page.data(), page.size());
  }
  const size_t pageBytes = 10 * 1024 * 1024;
  // A first dialog fills what lasts for the process (fonts, the engine's start).
  EngineDialog::Showing(FileAddress(L"page2.htm"))->RunUntilTitle(L"Second Page");

  const size_t before = CommittedBytes();
  {
    const std::unique_ptr<EngineDialog> shown = EngineDialog::Showing(L"file://" + path);
    EngineDialog& web = *shown;
    ASSERT_TRUE(web.control && web.Child());
    ASSERT_TRUE(web.RunUntilTitle(L"Big", 60000));
    EXPECT_GT(InkPixels(ScreenOf(web.Child())), 0);
    // The end of the page shows too, within the dialog's loop.
    web.dialog->SetFocusControl(web.control);
    TypedKey::Type(web.Child(), VK_END);
    EXPECT_GT(web.control->GetView()->scrollY(), 100000);
    EXPECT_GT(InkPixels(ScreenOf(web.Child())), 0);
    EXPECT_LT(CommittedBytes() - before, 15 * pageBytes);
  }
  MessagePump::Drain();
  EXPECT_LT(static_cast<long long>(CommittedBytes()) - static_cast<long long>(before),
            static_cast<long long>(pageBytes));
}
