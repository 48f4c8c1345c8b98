// The engine DLL as the program uses it: pages loaded from files and as text, painted into a
// buffer and read back where the layout puts things, with the handlers' calls recorded.
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/wke/EngineView.h"

namespace {

// Colours in the form Paint returns them, with the top byte zero.
const DWORD kLinkBlue = 0x0000EE;
const DWORD kPictureGreen = 0x00A000;

// The words run from word0 to word9 and repeat, so all have the same number of characters and the
// text wraps evenly.
std::wstring LongParagraph(int words) {
  std::wstring text = L"<p>";
  for (int i = 0; i < words; ++i) text += L"word" + std::to_wstring(i % 10) + L" ";
  return text + L"</p>";
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  // The length is checked first because the subtraction is unsigned: with a text shorter than the
  // tail it would wrap, and compare would throw.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(WkeView, FixturePageShowsItsPartsWhereTheLayoutPutsThem) {
  EngineView view(640, 900);
  ASSERT_TRUE(view.Get());
  view->loadFile(EngineView::FixturePath(L"page1.htm").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_FALSE(view->isLoadFailed());
  EXPECT_STREQ(view->title(), L"Fixture Page");
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // check.
  EXPECT_EQ(std::wstring(view->url()).rfind(L"file:///", 0), 0u) << view->url();
  EXPECT_TRUE(EndsWith(view->url(), L"/wke-fixtures/page1.htm")) << view->url();
  // Comparing whole lists also shows that each callback came exactly once for this load.
  EXPECT_EQ(view.titles, std::vector<std::wstring>{L"Fixture Page"});
  EXPECT_EQ(view.urls, std::vector<std::wstring>{view->url()});
  EXPECT_EQ(view->imageCount(), 1);
  EXPECT_EQ(view->linkCount(), 1);
  // Loading leaves the view dirty and announces an area; the paint below clears the dirty state.
  ASSERT_TRUE(view->isDirty());
  ASSERT_FALSE(view.announced.empty());

  const std::vector<DWORD> pixels = view.Paint();
  EXPECT_FALSE(view->isDirty());
  EngineView::SavePng(pixels, view.Width(), view.Height(), L"wke-fixture-page.png");

  // The heading is the first text, taller and with more ink in its rows than the paragraph.
  const std::vector<EngineView::Band> bands = EngineView::InkBands(pixels, 640, 900);
  ASSERT_GE(bands.size(), 6u);
  EXPECT_GE(bands[0].top, 8);
  // The heading needs more than one and a half times the paragraph's rows: with 10 rows there, at
  // least 16 here.
  EXPECT_GT(bands[0].rows, bands[1].rows * 3 / 2);
  // The link is blue below the heading, the picture green below the link.
  POINT link = {};
  POINT picture = {};
  ASSERT_TRUE(EngineView::Find(pixels, 640, kLinkBlue, &link));
  ASSERT_TRUE(EngineView::Find(pixels, 640, kPictureGreen, &picture));
  EXPECT_GT(link.y, bands[0].top + bands[0].rows);
  EXPECT_GT(picture.y, link.y);
  EXPECT_EQ(picture.x, 8);
  // linkAt gives the full address, not the href as written. The expected one is built from the
  // view's own address, cut after its last slash, because the fixture folder depends on where the
  // test program lies.
  EXPECT_STREQ(view->linkAt(link.x, link.y + 1),
               (std::wstring(view->url()).substr(0, std::wstring(view->url()).rfind(L'/') + 1) +
                L"page2.htm")
                   .c_str());
  EXPECT_NE(std::wstring(view->textContent()).find(L"Caf\u00e9 \u00a9 2026 \u2014 end."),
            std::wstring::npos);
  // Painting must not announce anything: a program that repaints on each announcement would never
  // come to rest.
  EXPECT_EQ(view.announcedInPaint, 0);
}

TEST(WkeView, HeadingIsTallerAndDarkerThanTheSameWordsInAParagraph) {
  EngineView view(400, 300);
  view->loadHTML(L"<h1>Same words</h1><p>Same words</p><h3>Same words</h3>");
  const std::vector<DWORD> pixels = view.Paint();
  const std::vector<EngineView::Band> bands = EngineView::InkBands(pixels, 400, 300);
  // The words are the same in all three lines, so only size and weight can make a difference. Band
  // 0 is the h1, band 1 the paragraph and band 2 the h3, which has to fall between the other two.
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_GT(bands[0].rows, bands[2].rows);
  EXPECT_GT(bands[2].rows, bands[1].rows);
  EXPECT_GT(bands[0].maxInk, bands[2].maxInk);
  EXPECT_GT(bands[2].maxInk, bands[1].maxInk);
}

TEST(WkeView, ZoomScalesTheTextAndLaysItOutAgain) {
  EngineView view(400, 300);
  view->loadHTML(L"<p>Zoomed words</p>");
  const EngineView::Band normal = EngineView::InkBands(view.Paint(), 400, 300).at(0);
  // Emptied so that the count below covers the zoom change alone, not the load.
  view.announced.clear();
  view->setZoomPercent(200);
  EXPECT_EQ(view->zoomPercent(), 200);
  EXPECT_EQ(view.announced.size(), 1u);
  const EngineView::Band zoomed = EngineView::InkBands(view.Paint(), 400, 300).at(0);
  // Glyphs do not scale to exact pixel rows, hence the tolerance of 3.
  EXPECT_NEAR(zoomed.rows, 2 * normal.rows, 3);
  // A zoom beyond the limit is cut to 400 rather than refused.
  view->setZoomPercent(100000);
  EXPECT_EQ(view->zoomPercent(), 400);
}

TEST(WkeView, WrapsParagraphsAtTheViewWidth) {
  // Starts larger than any line count, so the first width passes the comparison; after that each
  // wider view must need fewer lines.
  int previousLines = 1 << 30;
  for (int width : {200, 400, 800}) {
    EngineView view(width, 600);
    view->loadHTML(LongParagraph(60).c_str());
    const std::vector<DWORD> pixels = view.Paint();
    const std::vector<EngineView::Band> bands = EngineView::InkBands(pixels, width, 600);
    const int lines = static_cast<int>(bands.size());
    EXPECT_GE(lines, 2) << width;
    EXPECT_LT(lines, previousLines) << width;
    previousLines = lines;
    // Text stays inside the page's margins.
    EXPECT_LT(EngineView::RightmostInk(pixels, width, 600), width - 8) << width;
    // Lines are evenly spaced: the distance between neighbouring tops equals that of the first
    // two.
    for (size_t i = 1; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].top - bands[i - 1].top, bands[1].top - bands[0].top) << width;
    }
  }
}

TEST(WkeView, ListItemsHaveMarkersAndPreformattedTextKeepsItsLines) {
  EngineView view(400, 400);
  view->loadHTML(L"<ul><li>one<li>two</ul><ol start=7><li>seven</ol><pre>a\n\nb</pre>");
  const std::vector<DWORD> pixels = view.Paint();
  const std::vector<EngineView::Band> bands = EngineView::InkBands(pixels, 400, 400);
  // Two bulleted items, one numbered, and the two lines of the block with an empty one between.
  ASSERT_EQ(bands.size(), 5u);
  // Bands 3 and 4 are the "a" and "b" of the block, two lines apart because of the empty one. The
  // distance is compared with two list lines scaled by 13/16, less 2 rows: a list step of 20
  // requires more than 30. The slack matters because "b" reaches higher than "a", which shortens
  // the distance between their tops.
  EXPECT_GT(bands[4].top - bands[3].top, 2 * (bands[1].top - bands[0].top) * 13 / 16 - 2);
  // The markers stand left of the indented text.
  int markerInk = 0;
  // Counts ink in columns 8 to 47 over the rows of the first item, the strip between the page's
  // margin and the indented text.
  for (int y = bands[0].top; y < bands[0].top + bands[0].rows; ++y) {
    for (int x = 8; x < 8 + 40; ++x) markerInk += EngineView::IsInk(pixels[y * 400 + x]);
  }
  EXPECT_GT(markerInk, 0);
  EXPECT_NE(std::wstring(view->textContent()).find(L"seven"), std::wstring::npos);
}

TEST(WkeView, LinkClickNavigatesAndHistoryGoesBackAndForth) {
  EngineView view(640, 600);
  view->loadFile(EngineView::FixturePath(L"page1.htm").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  const std::wstring first = view->url();
  POINT link = {};
  ASSERT_TRUE(EngineView::Find(view.Paint(), 640, kLinkBlue, &link));
  // Emptied so that only what the press announces is counted.
  view.announced.clear();

  // Pressing shows the link pressed: only its own area is announced.
  EXPECT_TRUE(view->mouseEvent(WM_LBUTTONDOWN, link.x, link.y, MK_LBUTTON));
  ASSERT_EQ(view.announced.size(), 1u);
  const RECT pressed = view.announced[0];
  EXPECT_TRUE(PtInRect(&pressed, link));
  EXPECT_LT(pressed.bottom - pressed.top, 40);
  EXPECT_LT(pressed.right - pressed.left, 600);
  POINT red = {};
  // The pressed link is drawn in this red in place of its blue.
  EXPECT_TRUE(EngineView::Find(view.Paint(), 640, 0xEE0000, &red));

  // The press alone does not navigate; the release over the same link does.
  EXPECT_TRUE(view->mouseEvent(WM_LBUTTONUP, link.x, link.y, 0));
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_STREQ(view->title(), L"Second Page");
  EXPECT_TRUE(EndsWith(view->url(), L"/page2.htm")) << view->url();
  EXPECT_EQ(view.titles.back(), L"Second Page");
  EXPECT_EQ(view.urls.back(), view->url());
  EXPECT_EQ(view->historyLength(), 2);
  EXPECT_TRUE(view->canGoBack());
  EXPECT_FALSE(view->canGoForward());

  EXPECT_TRUE(view->goBack());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_EQ(view->url(), first);
  EXPECT_STREQ(view->title(), L"Fixture Page");
  EXPECT_FALSE(view->canGoBack());
  EXPECT_TRUE(view->canGoForward());

  EXPECT_TRUE(view->goForward());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_STREQ(view->title(), L"Second Page");
  // At the newest entry there is nowhere to go, so the call returns false and starts no load.
  EXPECT_FALSE(view->goForward());
  // Four addresses: the first page, the click, the way back and the way forward. The refused
  // goForward adds none.
  EXPECT_EQ(view.urls.size(), 4u);
  EXPECT_EQ(view.announcedInPaint, 0);
}

TEST(WkeView, RelativeFilePathsAreOfTheCurrentFolder) {
  wchar_t saved[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, saved);
  const std::wstring fixtures = EngineView::FixturePath(L"");
  // The current folder belongs to the whole process, so it must be put back before the test ends.
  ASSERT_TRUE(SetCurrentDirectoryW(fixtures.c_str()));
  EngineView view(300, 200);
  view->loadFile(L"page2.htm");
  // The result is kept instead of asserted here, because a failing ASSERT returns at once and
  // would leave later tests in the fixture folder.
  const bool loaded = view.WaitLoaded();
  SetCurrentDirectoryW(saved);
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(view->title(), L"Second Page");
}

TEST(WkeView, ANewPageDropsTheForwardHistory) {
  EngineView view(300, 200);
  view->loadHTML(L"<title>a</title>");
  view->loadHTML(L"<title>b</title>");
  view->loadHTML(L"<title>c</title>");
  // No waiting is needed between these steps: pages given as text are shown by the time the call
  // returns, also when history brings them back.
  EXPECT_TRUE(view->goBack());
  EXPECT_TRUE(view->goBack());
  EXPECT_STREQ(view->title(), L"a");
  view->loadHTML(L"<title>d</title>");
  // After two steps back the view is at a; loading d drops b and c, which leaves a and d.
  EXPECT_EQ(view->historyLength(), 2);
  EXPECT_FALSE(view->canGoForward());
  EXPECT_TRUE(view->goBack());
  EXPECT_STREQ(view->title(), L"a");
  // Each move through history reports its title again: a, b, c for the loads, b and a going back,
  // then d, then a.
  EXPECT_EQ(view.titles, (std::vector<std::wstring>{L"a", L"b", L"c", L"b", L"a", L"d", L"a"}));
}

TEST(WkeView, WheelScrollMovesTheContentAndDrawsOnlyWhatItUncovers) {
  const int width = 400;
  const int height = 300;
  EngineView view(width, height);
  std::wstring page;
  for (int i = 0; i < 40; ++i) page += L"<p>Paragraph number " + std::to_wstring(i) + L"</p>";
  view->loadHTML(page.c_str());
  // The page must be long enough that the small scrolls below do not reach its end.
  ASSERT_GT(view->contentHeight(), 3 * height);
  const std::vector<DWORD> before = view.Paint();
  view.announced.clear();

  // One notch towards the user is -WHEEL_DELTA and moves the content by 60 pixels.
  EXPECT_TRUE(view->mouseWheel(10, 10, -WHEEL_DELTA, 0));
  EXPECT_EQ(view->scrollY(), 60);
  ASSERT_EQ(view.announced.size(), 1u);
  // Every row shifts, so the full height is announced even though little of it has to be drawn
  // afresh.
  EXPECT_EQ(view.announced[0].bottom - view.announced[0].top, height);
  const std::vector<DWORD> after = view.Paint();
  int same = 0;
  // Row y after the scroll must equal row y + 60 from before it. With a height of 300 that
  // compares rows 0 to 239, and all 240 have to match.
  for (int y = 0; y + 60 < height; ++y) {
    same += std::equal(after.begin() + y * width, after.begin() + (y + 1) * width,
                       before.begin() + (y + 60) * width);
  }
  EXPECT_EQ(same, height - 60);
  // The moved picture is the one a full paint makes at that scroll, with any pitch.
  std::vector<DWORD> pitched(static_cast<size_t>(width + 3) * height);
  // The pitch is in bytes: 403 pixels of 4 bytes make 1612 per row, of which the last 3 pixels are
  // padding.
  view->paint(pitched.data(), (width + 3) * 4);
  int sameRows = 0;
  for (int y = 0; y < height; ++y) {
    // This buffer did not go through Paint, so its top byte is cleared here before the rows are
    // compared.
    for (int x = 0; x < width; ++x) pitched[y * (width + 3) + x] &= 0x00FFFFFF;
    sameRows += std::equal(after.begin() + y * width, after.begin() + (y + 1) * width,
                           pitched.begin() + y * (width + 3));
  }
  EXPECT_EQ(sameRows, height);
  // Marking everything dirty forces a full redraw, which must give the same pixels as the shifted
  // picture.
  view->setDirty(true);
  EXPECT_EQ(view.Paint(), after);

  // Half a notch does nothing until the other half comes; the end stops the scroll.
  view->mouseWheel(10, 10, -WHEEL_DELTA / 2, 0);
  EXPECT_EQ(view->scrollY(), 60);
  view->mouseWheel(10, 10, -WHEEL_DELTA / 2, 0);
  EXPECT_EQ(view->scrollY(), 120);
  // A thousand notches would be 60000 pixels; the scroll stops where the last row of the content
  // meets the bottom of the view, and at 0 on the way back.
  view->mouseWheel(10, 10, -WHEEL_DELTA * 1000, 0);
  EXPECT_EQ(view->scrollY(), view->contentHeight() - height);
  view->mouseWheel(10, 10, WHEEL_DELTA * 1000, 0);
  EXPECT_EQ(view->scrollY(), 0);
  EXPECT_EQ(view.Paint(), before);
}

TEST(WkeView, TransparentViewLeavesUncoveredPixelsClear) {
  EngineView view(200, 100);
  view->setTransparent(true);
  view->loadHTML(L"<p>x</p>");
  // Filled with a value that is neither clear nor white, so a pixel that paint skipped would fail
  // both checks. The view is painted directly because EngineView::Paint would strip the alpha that
  // matters here.
  std::vector<DWORD> pixels(200 * 100, 0x12345678);
  view->paint(pixels.data(), 0);
  // Index 19999 is the bottom right pixel, far from the text. A transparent view must write it as
  // zero, not leave it alone.
  EXPECT_EQ(pixels[199 + 99 * 200], 0u);
  view->setTransparent(false);
  view->paint(pixels.data(), 0);
  EXPECT_EQ(pixels[199 + 99 * 200], 0xFFFFFFFFu);
}

TEST(WkeView, PaintHonoursThePitchAndSizeLimits) {
  EngineView view(10, 4);
  view->loadHTML(L"<body bgcolor=#102030>");
  // Each row has 16 pixels for a view 10 wide, so the last 6 are padding that must keep the fill
  // value. Index 16 * 3 + 9 is the last visible pixel of the last row.
  std::vector<DWORD> rows(16 * 4, 0xAAAAAAAA);
  view->paint(rows.data(), 16 * 4);
  EXPECT_EQ(rows[0], 0xFF102030u);
  EXPECT_EQ(rows[9], 0xFF102030u);
  EXPECT_EQ(rows[10], 0xAAAAAAAAu);  // beyond the width, in the pitch's padding
  EXPECT_EQ(rows[16 * 3 + 9], 0xFF102030u);
  view->paint(nullptr, 0);  // no buffer: nothing happens
  view->resize(0, 0);
  // With no area there is nothing left to paint, so the view must not stay dirty.
  EXPECT_FALSE(view->isDirty());
}

// The view may be ended by the program inside a callback; the engine then calls nothing more.
TEST(WkeView, DestroyInsideACallbackEndsTheView) {
  EngineView view(300, 200);
  // The reaction runs while the engine is still inside loadHTML, so the view ends in the middle of
  // its own call. The lambda captures nothing, which lets it convert to the plain function pointer
  // that onTitle holds.
  view.onTitle = [](EngineView& self) { self.Destroy(); };
  view.announced.clear();
  view->loadHTML(L"<title>going</title><p>text</p>");
  EXPECT_EQ(view.titles.size(), 1u);
  // The constructor's resize may have announced an area, which is why the list was emptied before
  // the load; nothing may be added once the title callback has ended the view.
  EXPECT_TRUE(view.announced.empty());
  EXPECT_FALSE(view.Get());
}

TEST(WkeHttp, LoadsAPageFromALocalServer) {
  LocalHttpServer server;
  ASSERT_TRUE(server.IsRunning());
  std::string png;
  {
    HANDLE file = CreateFileW(EngineView::FixturePath(L"picture.png").c_str(), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file is read with one call, so the picture has to fit into these 4096 bytes.
    char buffer[4096];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    // The length is passed because PNG data contains zero bytes.
    png.assign(buffer, read);
  }
  // The byte 0xE9 becomes U+00E9 in the title only if the charset in the server's header is used.
  // From /site/, "../pic.png" leads to /pic.png.
  server.Serve("/site/index.htm", "text/html; charset=windows-1252",
               "<title>Served \xE9</title><h1>From the server</h1>"
               "<p><img src=\"../pic.png\"> <a href=\"next.htm\">next</a>");
  server.Serve("/pic.png", "image/png", png);
  server.Serve("/site/next.htm", "text/html", "<title>Next</title>ok");
  EngineView view(400, 300);
  view->loadURL(server.Url("/site/index.htm").c_str());
  // Unlike a refused address, an HTTP load is still under way when loadURL returns and needs the
  // ticks in WaitLoaded.
  EXPECT_TRUE(view->isLoading());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_FALSE(view->isLoadFailed());
  EXPECT_STREQ(view->title(), L"Served \u00e9");
  EXPECT_EQ(view->url(), server.Url("/site/index.htm"));
  EXPECT_EQ(view->imageCount(), 1);
  POINT at = {};
  const std::vector<DWORD> pixels = view.Paint();
  EXPECT_TRUE(EngineView::Find(pixels, 400, kPictureGreen, &at));
  // Overwrites the picture's position with the link's; the click below relies on that, so this
  // search must come last.
  ASSERT_TRUE(EngineView::Find(pixels, 400, kLinkBlue, &at));
  view->mouseEvent(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
  view->mouseEvent(WM_LBUTTONUP, at.x, at.y, 0);
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_STREQ(view->title(), L"Next");
  EXPECT_EQ(view->url(), server.Url("/site/next.htm"));
}

TEST(WkeHttp, ARedirectEndsWhereTheServerSentIt) {
  LocalHttpServer server;
  server.Answer("/old.htm", "302 Found", "/new/page.htm");
  server.Serve("/new/page.htm", "text/html", "<title>Moved</title><a href=\"a.htm\">a</a>");
  EngineView view(300, 200);
  view->loadURL(server.Url("/old.htm").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_STREQ(view->title(), L"Moved");
  EXPECT_EQ(view->url(), server.Url("/new/page.htm"));
  // Only the final address is reported, not the one that redirected.
  EXPECT_EQ(view.urls, std::vector<std::wstring>{server.Url("/new/page.htm")});
  // Links resolve against where the page is now.
  EXPECT_STREQ(view->linkAt(10, 12), server.Url("/new/a.htm").c_str());
}

TEST(WkeHttp, ServerErrorsShowTheServersPageOrAnErrorPage) {
  LocalHttpServer server;
  server.Answer("/empty-error", "500 Internal Server Error", "");
  EngineView view(300, 200);
  // Nothing is served at this address, so the server answers with an error page of its own. A page
  // that came with an error status is shown as it is and is not a failed load.
  view->loadURL(server.Url("/missing.htm").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  EXPECT_FALSE(view->isLoadFailed());
  EXPECT_NE(std::wstring(view->textContent()).find(L"not found"), std::wstring::npos);
  view->loadURL(server.Url("/empty-error").c_str());
  ASSERT_TRUE(view.WaitLoaded());
  // With an empty answer there is nothing to show, so the engine puts up its own page, which names
  // the status.
  EXPECT_TRUE(view->isLoadFailed());
  EXPECT_NE(std::wstring(view->textContent()).find(L"500"), std::wstring::npos);
}

TEST(WkeHttp, StopLoadingKeepsThePageShown) {
  LocalHttpServer server;
  server.Serve("/slow.htm", "text/html", "<title>late</title>");
  server.SetDelay(1000);
  EngineView view(300, 200);
  view->loadHTML(L"<title>shown</title>");
  view->loadURL(server.Url("/slow.htm").c_str());
  EXPECT_TRUE(view->isLoading());
  view->stopLoading();
  EXPECT_FALSE(view->isLoading());
  // Sleeps past the server's delay of 1000 ms, so a late answer would have arrived; the tick then
  // gives the view its chance to act on it, and the shown page must stay.
  Sleep(1300);
  view->tick();
  EXPECT_STREQ(view->title(), L"shown");
  EXPECT_EQ(view.titles, std::vector<std::wstring>{L"shown"});
}

TEST(WkeHttp, DestroyDuringASlowLoadReturnsAndCallsNothing) {
  LocalHttpServer server;
  server.Serve("/slow.htm", "text/html", "<title>late</title>");
  server.SetDelay(3000);
  EngineView view(300, 200);
  view->loadURL(server.Url("/slow.htm").c_str());
  // Waits up to a second for the request to reach the server, so that Destroy meets a load that is
  // really under way.
  for (int i = 0; i < 100 && server.Requests() == 0; ++i) Sleep(10);
  const DWORD start = GetTickCount();
  view.Destroy();
  // The limit is below the server's delay of 3000 ms, so passing shows that Destroy did not wait
  // for the answer.
  EXPECT_LT(GetTickCount() - start, 2000u);
  EXPECT_TRUE(view.titles.empty());
  EXPECT_TRUE(view.urls.empty());
}

}  // namespace
