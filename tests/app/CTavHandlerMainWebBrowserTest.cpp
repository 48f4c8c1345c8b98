// The main handler with pages of Wine's own web browser object in a real dialog under the test
// display. The browser renders nothing here, so its events are built argument blocks handed to
// each page's own event sink, the way the browser calls it: they reach the handler through the
// dialog's notification path with the page's control id. Titles on the right tab, new windows
// turned into tabs, the page-load bar as the screen shows it, the address box and the saved
// addresses following only the current page, and the box following a clicked tab.
#include "app/CTavHandlerMain.h"

#include <exdispid.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/base/CTavPanel.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/base/TabItemInfo.h"
#include "controls/hosted/CActiveXCtrl.h"
#include "controls/hosted/CTavWebBrowserCtrl.h"
#include "controls/standard/CTavComboBox.h"
#include "controls/standard/CTavProgress.h"
#include "core/TavSystem.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/EventBlock.h"
#include "tests/support/MainHandlerDialog.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestImageFile.h"
#include "tests/support/TestRegistryKey.h"
#include "windows/CDlgBase.h"

namespace {

// A spot of the screen the other window tests leave alone: the bar's pixels are read back.
const int kAsideX = 820;
const int kAsideY = 20;
const DWORD kBackground = 0x336699;
const DWORD kBarFore = 0xFFFF00;
const DWORD kBarBack = 0x00FF00;
// The bar spans x 10 to 410 and y 36 to 46 of the dialog.
const int kBarLeft = 10;
const int kBarWidth = 400;
const int kBarMiddleY = 41;

const char kIndex[] = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="xml" name="tab_webie" file="tab_webie.xml"/>
</root>)";

const char kIePage[] = R"(<?xml version="1.0" encoding="utf-8"?>
<tabctrl>
  <tab title="">
    <webbrowser name="page.ie" tavmsg="invoke" pos="0,0,-0,-0"/>
  </tab>
</tabctrl>)";

std::wstring MainDialog(const std::wstring& back, const std::wstring& fore) {
  return LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="420" height="300" crbk="336699">
  <body>
    <combobox name="combo.url" pos="10,10,-10,34"/>
    <progress name="progress.webload" pos="10,36,-10,46" show="0" img-back=")" +
         back + L"\" img-fore=\"" + fore +
         LR"("/>
    <tabctrl name="tabctrl.main" pos="10,50,-10,-10" tab-height="24" item-width="80"/>
  </body>
</dlg>)";
}

Gdiplus::ARGB Opaque(DWORD rgb) {
  return 0xFF000000u | rgb;
}

// What the dialog stands on: the settings (no "WebType": pages of the system browser), the
// test system, and the main dialog's XML with the bar's two pictures written beside it.
struct SystemBrowserGround {
  SystemBrowserGround()
      : system({{L"xml\\resource.xml", kIndex}, {L"xml\\tab_webie.xml", kIePage}}) {
    const std::wstring back = TestImageFile::WritePng(system.Folder(), L"back.png", 10, 10,
                                                      [](int, int) { return Opaque(kBarBack); });
    const std::wstring fore = TestImageFile::WritePng(system.Folder(), L"fore.png", 10, 10,
                                                      [](int, int) { return Opaque(kBarFore); });
    xml = MainDialog(back, fore);
  }
  TestRegistryKey key;
  DialogTestSystem system;
  std::wstring xml;
};

// The browser's main dialog with its handler, pages from "tab_webie", and a bar whose pictures
// tell its filled part from the rest.
class SystemBrowserWindow : public SystemBrowserGround, public MainHandlerDialog {
 public:
  SystemBrowserWindow() : MainHandlerDialog(xml.c_str(), key, {kAsideX, kAsideY}) {
    if (dialog) bar = dynamic_cast<CTavProgress*>(dialog->FindControl(L"progress.webload"));
  }

  bool IsReady() const { return MainHandlerDialog::IsReady() && bar; }

  CTavWebBrowserCtrl* Browser(int index) const {
    TabItemInfo* item = tabs ? tabs->GetItemInfo(index) : nullptr;
    if (!item || !item->page) return nullptr;
    return dynamic_cast<CTavWebBrowserCtrl*>(item->page->FindControl(L"page.ie"));
  }
  std::wstring Location(int index) const {
    CTavWebBrowserCtrl* browser = Browser(index);
    return browser ? std::wstring(browser->GetLocationURL()) : L"<no browser>";
  }

  // The event as the browser of that tab raises it: through the page's own sink.
  HRESULT Fire(int tab, DISPID id, EventBlock& block) const {
    CTavWebBrowserCtrl* browser = Browser(tab);
    if (!browser || !browser->GetSite()) return E_POINTER;
    IDispatch* sink = nullptr;
    browser->GetSite()->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink));
    if (!sink) return E_NOINTERFACE;
    VARIANT result;
    ::VariantInit(&result);
    const HRESULT answer =
        sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, block.Params(), &result, nullptr, nullptr);
    sink->Release();
    ::VariantClear(&result);
    return answer;
  }
  HRESULT FireTitle(int tab, const std::wstring& title) const {
    EventBlock block(1);
    block.SetString(0, title);
    return Fire(tab, DISPID_TITLECHANGE, block);
  }
  HRESULT FireProgress(int tab, LONG progress, LONG maximum) const {
    EventBlock block(2);
    block.SetInteger(0, maximum);
    block.SetInteger(1, progress);
    return Fire(tab, DISPID_PROGRESSCHANGE, block);
  }
  HRESULT FireNavigated(int tab, const std::wstring& address) const {
    EventBlock block(2);
    block.SetTextReference(0, address);
    return Fire(tab, DISPID_NAVIGATECOMPLETE2, block);
  }

  // A user's click on the tab's label, as posted mouse messages.
  void ClickTab(int index) const {
    TabItemInfo* item = tabs->GetItemInfo(index);
    if (!item) return;
    const CPoint at = item->rect.CenterPoint();
    const HWND hWnd = dialog->GetSafeHwnd();
    ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ::PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    MessagePump::Drain();
  }

  // The bar's row as the screen shows it once the dialog's pending paint has run.
  DWORD BarPixel(int x) const {
    return ClientPicture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted)
        .Rgb(x, kBarMiddleY);
  }

  CTavProgress* bar = nullptr;  // owned by the dialog
};

std::wstring Letters(int length, wchar_t letter) {
  return std::wstring(static_cast<size_t>(length), letter);
}

}  // namespace

TEST(CTavHandlerMainWebBrowser, WinesBrowserTellsItsAddressAtOnceAndTheBoxFollowsAClickedTab) {
  SystemBrowserWindow browser;
  ASSERT_TRUE(browser.IsReady());
  ::ShowWindow(browser.dialog->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  browser.handler->OpenNewTab(L"", L"http://a.test/");
  browser.handler->OpenNewTab(L"", L"about:blank");
  browser.handler->OpenNewTab(L"", L"");
  MessagePump::Drain();
  ASSERT_EQ(3, browser.tabs->GetItemCount());
  // Wine's object reports the requested address as soon as it is asked to go there, though
  // no page ever loads; an empty one it completes to the empty web address.
  EXPECT_EQ(L"http://a.test/", browser.Location(0));
  EXPECT_EQ(L"about:blank", browser.Location(1));
  EXPECT_EQ(L"http:///", browser.Location(2));

  const struct {
    int tab;
    const wchar_t* box;
  } clicks[] = {
      {0, L"http://a.test/"}, {1, L"about:blank"}, {2, L"http:///"}, {0, L"http://a.test/"}};
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.tab);
    ASSERT_EQ(S_OK, browser.FireProgress(browser.tabs->GetSelectItem(), 10, 50));
    ASSERT_TRUE(browser.bar->GetVisible());
    browser.ClickTab(click.tab);
    EXPECT_EQ(click.tab, browser.tabs->GetSelectItem());
    EXPECT_EQ(click.box, browser.BoxTitle());
    EXPECT_FALSE(browser.bar->GetVisible()) << "another page's load is not this one's";
  }
}

TEST(CTavHandlerMainWebBrowser, TitlesAreCutPastTheLimitOnTheTabOfTheirOwnBrowser) {
  SystemBrowserWindow browser;
  ASSERT_TRUE(browser.IsReady());
  browser.handler->OpenNewTab(L"First", L"about:blank");
  browser.handler->OpenNewTab(L"Second", L"about:blank");
  ASSERT_EQ(2, browser.tabs->GetItemCount());
  ASSERT_EQ(1, browser.tabs->GetSelectItem());

  const struct {
    int tab;
    int length;
    wchar_t letter;
    std::wstring shown;
  } cases[] = {
      {0, 300, L'a', Letters(251, L'a') + L"..."},  // not the current page: its tab all the same
      {1, 251, L'b', Letters(251, L'b')},
      {1, 252, L'c', Letters(251, L'c') + L"..."},
      {0, 12, L'd', Letters(12, L'd')},
      {1, 0, L'e', L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_wstring(c.tab) + L": " + std::to_wstring(c.length));
    const int other = 1 - c.tab;
    const std::wstring otherBefore = browser.TabText(other);
    EXPECT_EQ(S_FALSE, browser.FireTitle(c.tab, Letters(c.length, c.letter)))
        << "the handler's 1, taken by the sink as its answer";
    EXPECT_EQ(c.shown, browser.TabText(c.tab));
    EXPECT_EQ(otherBefore, browser.TabText(other));
  }
  EXPECT_EQ(1, browser.tabs->GetSelectItem()) << "a title selects no tab";
}

TEST(CTavHandlerMainWebBrowser, ANewWindowBecomesATabWithTheAddressCutAndIsCancelled) {
  SystemBrowserWindow browser;
  ASSERT_TRUE(browser.IsReady());
  browser.handler->OpenNewTab(L"", L"about:blank");
  const std::wstring base = L"http://new.test/";
  const struct {
    const char* name;
    int pathLength;  // -1: the address is a number, not text
    std::wstring opened;
  } cases[] = {
      {"300 characters", 300 - 16, base + Letters(251 - 16, L'a')},
      {"exactly 251", 251 - 16, base + Letters(251 - 16, L'b')},
      {"short", 4, base + L"cccc"},
      {"no text", -1, L""},
  };
  const wchar_t letters[] = L"abcd";
  for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.name);
    const int before = browser.tabs->GetItemCount();
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EventBlock block(5);  // URL, URL context, flags, Cancel, the new window's object
    if (c.pathLength < 0) {
      block.SetInteger(0, 7);
    } else {
      block.SetString(0, base + Letters(c.pathLength, letters[n]));
    }
    block.SetString(1, L"about:blank");
    block.SetInteger(2, 0);
    block.SetFlagReference(3, &cancel);
    EXPECT_EQ(S_OK, browser.Fire(0, DISPID_NEWWINDOW3, block));
    EXPECT_EQ(VARIANT_TRUE, cancel) << "no window of the browser's own opens";
    if (c.pathLength < 0) {
      EXPECT_EQ(before, browser.tabs->GetItemCount());
      continue;
    }
    ASSERT_EQ(before + 1, browser.tabs->GetItemCount());
    EXPECT_EQ(before, browser.tabs->GetSelectItem());
    EXPECT_EQ(c.opened, browser.Location(before));
  }
}

TEST(CTavHandlerMainWebBrowser, ProgressShowsTheBarOnScreenOnlyForTheCurrentPage) {
  SystemBrowserWindow browser;
  ASSERT_TRUE(browser.IsReady());
  ::ShowWindow(browser.dialog->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  browser.handler->OpenNewTab(L"", L"about:blank");
  browser.handler->OpenNewTab(L"", L"about:blank");
  ASSERT_EQ(1, browser.tabs->GetSelectItem());
  // Read away from the end of the fill, where the stretched pictures blend into each other;
  // a fill of 10 of 50 reaches neither place.
  const int inside40 = kBarLeft + kBarWidth * 40 / 100 - 20;
  const int past40 = kBarLeft + kBarWidth * 40 / 100 + 20;

  const struct {
    const char* name;
    int tab;
    LONG progress;
    LONG maximum;
    BOOL shown;
    int position;  // what the bar holds afterwards
    int maximumHeld;
    DWORD atInside40;
    DWORD atPast40;
  } cases[] = {
      {"40 of 100", 1, 40, 100, TRUE, 40, 100, kBarFore, kBarBack},
      {"a maximum of 0", 1, 5, 0, FALSE, 10, 50, kBackground, kBackground},
      {"a negative maximum", 1, 5, -3, FALSE, 10, 50, kBackground, kBackground},
      {"a negative position", 1, -1, 100, FALSE, 10, 50, kBackground, kBackground},
      {"a page that is not current", 0, 40, 100, TRUE, 10, 50, kBarBack, kBarBack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a bar shown at 10 of 50 for the current page.
    ASSERT_EQ(S_OK, browser.FireProgress(1, 10, 50));
    ASSERT_TRUE(browser.bar->GetVisible());
    EXPECT_EQ(S_OK, browser.FireProgress(c.tab, c.progress, c.maximum));
    EXPECT_EQ(c.shown, browser.bar->GetVisible());
    EXPECT_EQ(c.position, browser.bar->GetProgress());
    EXPECT_EQ(c.maximumHeld, browser.bar->GetMaxValue());
    EXPECT_EQ(c.atInside40, browser.BarPixel(inside40));
    EXPECT_EQ(c.atPast40, browser.BarPixel(past40));
  }
}

TEST(CTavHandlerMainWebBrowser, ACompletedNavigationUpdatesTheBoxAndSavesOnlyForTheCurrentPage) {
  SystemBrowserWindow browser;
  ASSERT_TRUE(browser.IsReady());
  browser.handler->OpenNewTab(L"", L"http://a.test/");
  browser.handler->OpenNewTab(L"", L"http://b.test/");
  ASSERT_EQ(1, browser.tabs->GetSelectItem());
  const std::wstring boxBefore = browser.BoxTitle();

  EXPECT_EQ(S_FALSE, browser.FireNavigated(0, L"http://a.test/done"));
  EXPECT_EQ(boxBefore, browser.BoxTitle()) << "not the current page";
  EXPECT_EQ(L"<none>", browser.Saved(1)) << "nothing saved";

  EXPECT_EQ(S_FALSE, browser.FireNavigated(1, L"http://b.test/done"));
  EXPECT_EQ(L"http://b.test/done", browser.BoxTitle());
  // The saved list holds what each page's browser reports, in tab order.
  EXPECT_EQ(L"http://a.test/", browser.Saved(1));
  EXPECT_EQ(L"http://b.test/", browser.Saved(2));
  EXPECT_EQ(L"", browser.Saved(3));
}

TEST(CTavHandlerMainWebBrowser, EventsWithoutTheirArgumentsLeaveTheCurrentPageAlone) {
  SystemBrowserWindow browser;
  ASSERT_TRUE(browser.IsReady());
  browser.handler->OpenNewTab(L"Kept", L"about:blank");
  ASSERT_EQ(S_FALSE, browser.FireNavigated(0, L"about:blank"));
  ASSERT_EQ(S_OK, browser.FireProgress(0, 10, 50));
  ASSERT_EQ(L"about:blank", browser.BoxTitle());

  EventBlock empty(0);
  EventBlock numbers(2);  // fractions, where whole numbers belong
  for (UINT index = 0; index < 2; ++index) {
    numbers.At(index).vt = VT_R8;
    numbers.At(index).dblVal = 2.0;
  }
  // Text by value: a title, but neither NavigateComplete2's address by reference nor numbers.
  EventBlock texts(2);
  texts.SetString(0, L"http://by.value/");
  texts.SetString(1, L"x");
  const DISPID events[] = {DISPID_TITLECHANGE, DISPID_NAVIGATECOMPLETE2, DISPID_PROGRESSCHANGE};
  for (EventBlock* block : {&empty, &numbers, &texts}) {
    for (const DISPID event : events) {
      SCOPED_TRACE(std::to_string(event) + " with " + std::to_string(block->Params()->cArgs));
      if (event == DISPID_TITLECHANGE && block == &texts) continue;  // a real title
      browser.Fire(0, event, *block);
      EXPECT_EQ(L"Kept", browser.TabText(0));
      EXPECT_EQ(L"about:blank", browser.BoxTitle());
      EXPECT_TRUE(browser.bar->GetVisible());
      EXPECT_EQ(10, browser.bar->GetProgress());
    }
  }
  EXPECT_NE(std::string::npos, browser.system.Log().find("without its arguments ignored"));
}
