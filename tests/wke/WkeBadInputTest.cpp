// What the engine does with what it cannot show as meant: a page or a message in the view, a
// log line, and no crash, hang or unbounded memory.
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <psapi.h>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/wke/EngineView.h"

namespace {

const wchar_t kErrorTitle[] = L"Page cannot be shown";

// The process's committed memory (Wine reports no private bytes; it does report this).
size_t CommittedBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

bool HasInk(const std::vector<DWORD>& pixels) {
  for (DWORD pixel : pixels) {
    if (EngineView::IsInk(pixel)) return true;
  }
  return false;
}

TEST(WkeBadInput, MissingFileShowsAnErrorPageAndALogLine) {
  EngineView view(400, 300);
  // The log list is shared by every view in the process, so it is emptied here; otherwise a line
  // from an earlier test could satisfy the check below.
  EngineView::LogLines().clear();
  view->loadFile(L"C:\\no\\such\\page.htm");
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_TRUE(view->isLoadFailed());
  EXPECT_STREQ(view->title(), kErrorTitle);
  EXPECT_TRUE(EngineView::Logged(L"C:\\no\\such\\page.htm"));
  EXPECT_TRUE(HasInk(view.Paint()));
  EXPECT_NE(std::wstring(view->textContent()).find(L"cannot be opened"), std::wstring::npos);
}

TEST(WkeBadInput, RefusedConnectionShowsAnErrorPageAndALogLine) {
  const int port = LocalHttpServer::RefusingPort();
  ASSERT_GT(port, 0);
  EngineView view(400, 300);
  EngineView::LogLines().clear();
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + L"/x.htm";
  view->loadURL(url.c_str());
  ASSERT_TRUE(view.WaitLoaded(20000));
  EXPECT_TRUE(view->isLoadFailed());
  EXPECT_STREQ(view->title(), kErrorTitle);
  EXPECT_TRUE(EngineView::Logged(url));
  EXPECT_TRUE(HasInk(view.Paint()));
}

TEST(WkeBadInput, UnsupportedAddressesAreRefusedAtOnce) {
  EngineView view(300, 200);
  EngineView::LogLines().clear();
  view->loadURL(L"ftp://host/file");
  // There is no WaitLoaded here: the refusal must be complete when loadURL returns, without a
  // single tick.
  EXPECT_FALSE(view->isLoading());
  EXPECT_TRUE(view->isLoadFailed());
  EXPECT_STREQ(view->title(), kErrorTitle);
  EXPECT_TRUE(EngineView::Logged(L"ftp://host/file"));
}

TEST(WkeBadInput, TenMegabytePageLoadsWithBoundedMemory) {
  TempFolder folder;
  const std::wstring path = folder.Path() + L"\\big.htm";
  std::string page = "<title>big</title>";
  const std::string paragraph =
      "<p>A paragraph of the big page with <b>some bold</b> and <a href=x.htm>a link</a>, "
      "long enough to wrap on the view.</p>\n";
  while (page.size() < 10 * 1024 * 1024) page += paragraph;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr);
  CloseHandle(file);
  const size_t pageBytes = page.size();
  // Swapping with a temporary gives up the string's memory, which clear() need not do, so the
  // test's own copy of the page is not part of the baseline taken next.
  std::string().swap(page);

  // The baseline serves two checks: with the page loaded, growth stays under 15 times the page's
  // size, and once the inner block has ended the view, less than one page's size may remain.
  const size_t before = CommittedBytes();
  {
    EngineView view(800, 600);
    view->loadFile(path.c_str());
    ASSERT_TRUE(view.WaitLoaded(50000));
    EXPECT_FALSE(view->isLoadFailed());
    EXPECT_STREQ(view->title(), L"big");
    EXPECT_GT(view->contentHeight(), 100000);
    EXPECT_TRUE(HasInk(view.Paint()));
    // The content height lies past the last scroll position, so the view has to stop at the end of
    // the page. Ink there shows that the page was laid out down to its last lines.
    view->setScrollY(view->contentHeight());
    EXPECT_TRUE(HasInk(view.Paint()));
    // The text, its document and its layout stay within a small multiple of the page.
    EXPECT_LT(CommittedBytes() - before, 15 * pageBytes);
  }
  // And go with the view.
  EXPECT_LT(static_cast<long long>(CommittedBytes()) - static_cast<long long>(before),
            static_cast<long long>(pageBytes));
}

TEST(WkeBadInput, DeepAndUnterminatedMarkupStillShowsItsText) {
  // This makes 400000 open tags, none of them closed, in about 1.6 million characters. Handling
  // that recurses per level would exhaust the stack.
  const std::wstring deep = [] {
    std::wstring html;
    for (int i = 0; i < 100000; ++i) html += L"<div><ul><li><b>";
    return html + L"deep text";
  }();
  const wchar_t* const pages[] = {
      deep.c_str(),
      L"<p>before <a href=\"never closed",
      L"<p>text <!-- comment that never ends",
      L"<table><tr><td>cell<td><table><tr><td>inner",
      L"<title>no end",
      L"</b></i></p></li></ul></table></div></body></html>&&&&;&#;&#x;<<<>>>",
  };
  // These pages need only survive loading and painting, both at the top and at a scroll position
  // far beyond the content. What the deep page shows is checked separately below.
  for (const wchar_t* html : pages) {
    EngineView view(300, 200);
    view->loadHTML(html);
    EXPECT_FALSE(view->isLoadFailed());
    view.Paint();
    view->setScrollY(1 << 30);
    view.Paint();
  }
  EngineView view(300, 200);
  view->loadHTML(deep.c_str());
  EXPECT_NE(std::wstring(view->textContent()).find(L"deep text"), std::wstring::npos);
  view->setScrollY(view->contentHeight());
  EXPECT_TRUE(HasInk(view.Paint()));
}

TEST(WkeBadInput, BrokenPictureIsFramedAndLogged) {
  EngineView view(400, 300);
  EngineView::LogLines().clear();
  view->loadFile(EngineView::FixturePath(L"page2.htm").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_FALSE(view->isLoadFailed());
  // A picture that cannot be decoded is not counted, and it does not make the page itself a failed
  // load.
  EXPECT_EQ(view->imageCount(), 0);
  EXPECT_TRUE(EngineView::Logged(L"broken.png"));
  POINT frame = {};
  // The frame's grey is too light to count as ink, so it is searched for by its exact colour.
  EXPECT_TRUE(EngineView::Find(view.Paint(), 400, 0x969696, &frame));
}

TEST(WkeBadInput, HugeTitleIsCutAndLogged) {
  EngineView view(300, 200);
  EngineView::LogLines().clear();
  const std::wstring html = L"<title>" + std::wstring(100000, L'T') + L"</title><p>body";
  view->loadHTML(html.c_str());
  // The limit holds both for the title the view returns and for the one handed to the callback:
  // 100000 characters become 1024, and they are reported once.
  EXPECT_EQ(wcslen(view->title()), 1024u);
  ASSERT_EQ(view.titles.size(), 1u);
  EXPECT_EQ(view.titles[0].size(), 1024u);
  EXPECT_TRUE(EngineView::Logged(L"title"));
}

TEST(WkeBadInput, LegacyCharsetsAreDecoded) {
  EngineView view(300, 200);
  view->loadFile(EngineView::FixturePath(L"legacy-koi8r.htm").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_STREQ(view->title(), L"\u041f\u0440\u0438\u0432\u0435\u0442");
  EXPECT_NE(std::wstring(view->textContent()).find(L"\u0421\u043b\u043e\u0432\u043e"),
            std::wstring::npos);
  // The second page goes into the same view, so a charset kept from the first one would spoil this
  // title.
  view->loadFile(EngineView::FixturePath(L"undeclared-latin1.htm").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_STREQ(view->title(), L"Caf\u00e9");
}

}  // namespace
