// The real browser program driven from outside as a user would, through posted mouse and key
// messages only: tabs, the address box, links, the history buttons, switching and closing tabs,
// and the addresses the program stores. What each step shows is saved as a screenshot. These
// runs use the current user's settings of the test prefix, so they run alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/BrowserProgram.h"
#include "tests/support/ClientPicture.h"

using testing::HasSubstr;

namespace {

const wchar_t kSettings[] = L"Software\\TavrinSurf";
const wchar_t kNavix[] = L"Software\\TavrinSurf\\Navix";
const wchar_t kUrls[] = L"Software\\TavrinSurf\\Navix\\URL";

// The program's settings, empty at the start and at the end of a test.
class ProgramSettings {
 public:
  ProgramSettings() { Clear(); }
  ~ProgramSettings() { Clear(); }
  ProgramSettings(const ProgramSettings&) = delete;
  ProgramSettings& operator=(const ProgramSettings&) = delete;

  static void Clear() { RegDeleteTreeW(HKEY_CURRENT_USER, kSettings); }
  static bool Set(LPCWSTR key, LPCWSTR name, const std::wstring& value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }
  static std::wstring Get(LPCWSTR key, LPCWSTR name) {
    wchar_t text[2048] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS) {
      return L"<none>";
    }
    return text;
  }
};

// Places in the main window's client area, as the browser's package lays it out at its first
// size (1024 x 700).
const POINT kBack = {24, 20};
const POINT kForward = {58, 20};
const POINT kAddressBox = {300, 20};
const POINT kNewTab = {998, 57};
// Tabs are 220 wide from x 8; each has its close button 19 pixels from its right end.
POINT TabAt(int index) {
  return {8 + 220 * index + 90, 57};
}
POINT CloseButtonOf(int index) {
  return {8 + 220 * (index + 1) - 11, 56};
}

const char kFirstPage[] = R"(<html><head><title>First page</title></head>
<body><h1><a href="second.htm">Go to the second page</a></h1><p>The first of two.</p></body>
</html>)";
const char kSecondPage[] = R"(<html><head><title>Second page</title></head>
<body><h1>The second page</h1><p>Reached through a link.</p></body></html>)";

void Click(const BrowserProgram& program, POINT at) {
  BrowserProgram::Click(program.MainWindow(), at.x, at.y);
}

const POINT kOptions = {876, 20};
const POINT kSkin = {925, 20};
const POINT kClose = {988, 20};
// In the options dialog: the "Reopen last pages" choice and OK.
const POINT kStartLast = {60, 141};
const POINT kOptionsOk = {264, 246};
// In the background chooser: its colours page, and the cell of the eleventh colour (6E7F91).
const POINT kColoursPage = {106, 19};
const POINT kSlateCell = {144, 112};
const COLORREF kSlate = RGB(0x6E, 0x7F, 0x91);
// A spot of the main window where nothing but its background shows: the tab strip past the
// last tab.
const POINT kBackgroundSpot = {900, 60};

// A new tab on the address, typed into the address box; false when its page did not come.
bool OpenTabOn(BrowserProgram& program, const std::wstring& address, const std::wstring& title) {
  Click(program, kNewTab);
  if (!program.WaitForLog(L"name=button.new")) return false;
  Click(program, kAddressBox);
  HWND edit = nullptr;
  for (int i = 0; i < 100 && !edit; ++i, Sleep(50)) edit = program.VisibleChild(L"Edit");
  if (!edit) return false;
  for (int i = 0; i < 100 && SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) == 0; ++i) Sleep(50);
  BrowserProgram::Replace(edit, address);
  BrowserProgram::PressEnter(edit);
  return program.WaitForLog(L"a tab shows \"" + title + L"\"");
}

void ClickIn(HWND window, POINT at) {
  BrowserProgram::Click(window, at.x, at.y);
}

DWORD StoredNumber(LPCWSTR key, LPCWSTR name) {
  DWORD value = 0xFFFFFFFF, size = sizeof(value);
  RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  return value;
}

}  // namespace

TEST(TavrinSurfBrowsing, TabsAddressesLinksAndHistoryAsAUserDrivesThem) {
  ProgramSettings settings;
  ASSERT_TRUE(ProgramSettings::Set(kNavix, L"WebType", L"wke"));
  BrowserProgram program;
  program.Folder().Write(L"first.htm", kFirstPage);
  program.Folder().Write(L"second.htm", kSecondPage);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitForLog(L"a tab shows \"TavrinSurf home\"")) << program.Log();
  EXPECT_TRUE(program.Screenshot(L"browse-1-home.png"));

  // A second tab, and a local address typed into the box.
  Click(program, kNewTab);
  ASSERT_TRUE(program.WaitForLog(L"name=button.new")) << program.Log();
  Click(program, kAddressBox);
  HWND edit = nullptr;
  for (int i = 0; i < 100 && !edit; ++i, Sleep(50)) edit = program.VisibleChild(L"Edit");
  ASSERT_NE(nullptr, edit) << "the address box's edit comes up when it is clicked";
  // It holds the blank page's address.
  for (int i = 0; i < 100 && SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) == 0; ++i) Sleep(50);
  const std::wstring first = program.FileUrl(L"first.htm");
  BrowserProgram::Replace(edit, first);
  BrowserProgram::PressEnter(edit);
  ASSERT_TRUE(program.WaitForLog(
      {L"a tab shows \"First page\"", L"the address box shows \"" + first + L"\""}))
      << program.Log();
  EXPECT_TRUE(program.Screenshot(L"browse-2-typed-address.png"));

  // The link at the top of the page.
  HWND view = program.VisibleChild(L"class::wkeWebView");
  ASSERT_NE(nullptr, view);
  BrowserProgram::Click(view, 60, 30);
  const std::wstring second = program.FileUrl(L"second.htm");
  ASSERT_TRUE(program.WaitForLog(
      {L"a tab shows \"Second page\"", L"the address box shows \"" + second + L"\""}))
      << program.Log();
  EXPECT_TRUE(program.Screenshot(L"browse-3-link-followed.png"));

  Click(program, kBack);
  ASSERT_TRUE(program.WaitForLog(
      {L"a tab shows \"First page\"", L"the address box shows \"" + first + L"\""}))
      << program.Log();
  EXPECT_TRUE(program.Screenshot(L"browse-4-back.png"));
  Click(program, kForward);
  ASSERT_TRUE(program.WaitForLog(
      {L"a tab shows \"Second page\"", L"the address box shows \"" + second + L"\""}))
      << program.Log();
  EXPECT_TRUE(program.Screenshot(L"browse-5-forward.png"));

  // The first tab again: the box follows its page.
  Click(program, TabAt(0));
  ASSERT_TRUE(
      program.WaitForLog(L"the address box shows \"" + program.FileUrl(L"home/index.htm") + L"\""))
      << program.Log();
  EXPECT_TRUE(program.Screenshot(L"browse-6-first-tab.png"));

  // Closing the second tab leaves the first page's address stored alone.
  Click(program, CloseButtonOf(1));
  ASSERT_TRUE(program.WaitForLog(L"name=tabctrl.main, msg=6")) << program.Log();
  for (int i = 0; i < 50 && ProgramSettings::Get(kUrls, L"url2") != L""; ++i) Sleep(100);
  EXPECT_THAT(ProgramSettings::Get(kUrls, L"url1"), HasSubstr(L"home/index.htm"));
  EXPECT_EQ(L"", ProgramSettings::Get(kUrls, L"url2"));
  EXPECT_TRUE(program.Screenshot(L"browse-7-tab-closed.png"));

  EXPECT_EQ(0u, program.Close()) << program.Log();
}

TEST(TavrinSurfBrowsing, TheLastPagesAndTheChosenBackgroundComeBackAtTheNextStart) {
  ProgramSettings settings;
  ASSERT_TRUE(ProgramSettings::Set(kNavix, L"WebType", L"wke"));
  const wchar_t kConfig[] = L"Software\\TavrinSurf\\Tavrin\\Config";
  BrowserProgram first;
  first.Folder().Write(L"first.htm", kFirstPage);
  first.Folder().Write(L"second.htm", kSecondPage);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(first.WaitForLog(L"a tab shows \"TavrinSurf home\"")) << first.Log();
  ASSERT_TRUE(OpenTabOn(first, first.FileUrl(L"first.htm"), L"First page")) << first.Log();
  ASSERT_TRUE(OpenTabOn(first, first.FileUrl(L"second.htm"), L"Second page")) << first.Log();

  // "Reopen last pages" in the options dialog.
  Click(first, kOptions);
  HWND options = first.WaitForOtherWindow();
  ASSERT_NE(nullptr, options) << first.Log();
  ClickIn(options, kStartLast);
  EXPECT_TRUE(first.Screenshot(options, L"two-runs-1-options.png"));
  ClickIn(options, kOptionsOk);
  ASSERT_TRUE(first.WaitForLog(L"name=config.button.ok")) << first.Log();
  for (int i = 0; i < 100 && IsWindow(options); ++i) Sleep(50);
  EXPECT_EQ(L"last", ProgramSettings::Get(kNavix, L"StartOpen"));

  // A colour from the background chooser.
  Click(first, kSkin);
  HWND chooser = first.WaitForOtherWindow();
  ASSERT_NE(nullptr, chooser) << first.Log();
  ClickIn(chooser, kColoursPage);
  ClickIn(chooser, kSlateCell);
  ASSERT_TRUE(first.WaitForLog(L"name=skin.wnd, msg=3")) << first.Log();
  EXPECT_TRUE(first.Screenshot(chooser, L"two-runs-2-chooser.png"));
  EXPECT_EQ(1u, StoredNumber(kConfig, L"BkType"));
  EXPECT_EQ(static_cast<DWORD>(kSlate), StoredNumber(kConfig, L"BkColor"));
  const std::wstring saved[] = {ProgramSettings::Get(kUrls, L"url1"),
                                ProgramSettings::Get(kUrls, L"url2"),
                                ProgramSettings::Get(kUrls, L"url3")};
  EXPECT_THAT(saved[0], HasSubstr(L"home/index.htm"));
  EXPECT_EQ(first.FileUrl(L"first.htm"), saved[1]);
  EXPECT_EQ(first.FileUrl(L"second.htm"), saved[2]);
  Click(first, kClose);
  EXPECT_EQ(0u, first.WaitForEnd(20000)) << first.Log();

  // The next start: the three pages in their order, on the chosen colour.
  BrowserProgram second;
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(second.WaitForLog({L"a tab shows \"TavrinSurf home\"", L"a tab shows \"First page\"",
                                 L"a tab shows \"Second page\""}))
      << second.Log();
  EXPECT_TRUE(second.Screenshot(L"two-runs-3-next-start.png"));
  ClientPicture shown(second.MainWindow(), ClientPicture::Source::kScreen);
  EXPECT_EQ(ClientPicture::RgbOf(kSlate), shown.Rgb(kBackgroundSpot.x, kBackgroundSpot.y));
  for (int n = 0; n < 3; ++n) {
    const std::wstring name = L"url" + std::to_wstring(n + 1);
    EXPECT_EQ(saved[n], ProgramSettings::Get(kUrls, name.c_str())) << "still in their order";
  }
  EXPECT_EQ(0u, second.Close()) << second.Log();
}
