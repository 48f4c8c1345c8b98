// The main handler on a real dialog under the test display, with wke pages whose engine is a
// recording stand-in: new tabs from the page template, what each page is told to load, the
// address box following the current page only, tab titles, closing a tab and the addresses it
// leaves in the settings, the history buttons, the address box's Enter and the search box's.
#include "app/CTavHandlerMain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WkeViewFactory.h"
#include "controls/base/CTavPanel.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/base/TabItemInfo.h"
#include "controls/standard/CTavComboBox.h"
#include "controls/standard/CTavEdit.h"
#include "core/TavSystem.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/FakeWkeEngine.h"
#include "tests/support/MainHandlerDialog.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestRegistryKey.h"
#include "tests/support/TypedKey.h"
#include "windows/CDlgBase.h"

using testing::ElementsAre;

namespace {

const int kAsideX = 640;
const int kAsideY = 360;

const char kIndex[] = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="xml" name="tab_webwke" file="tab_webwke.xml"/>
  <res type="cfg" name="searchHostBaidu" value="http://baidu.test"/>
  <res type="cfg" name="searchHostGoogle" value="https://google.test"/>
</root>)";

const wchar_t kMainDialog[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="260" crbk="336699">
  <body>
    <combobox name="combo.url" pos="10,10,240,34"/>
    <edit name="edit.search" pos="250,10,-10,34" tavmsg="keydown"/>
    <tabctrl name="tabctrl.main" pos="10,40,-10,-10" tab-height="24" item-width="80"/>
  </body>
</dlg>)";

// What the dialog stands on: the settings, the recording engine and the test system.
struct BrowserGround {
  explicit BrowserGround(const char* page)
      : system({{L"xml\\resource.xml", kIndex}, {L"xml\\tab_webwke.xml", page}}) {
    key.SetString(CTavHandlerMain::kNavixKey, L"WebType", L"wke");
    TavSystem::Instance()->RegisterControlFactory(CreateWkeViewFactory().release());
  }
  TestRegistryKey key;
  FakeWkeEngine engine;  // outlives the system, whose end shuts the engine down
  DialogTestSystem system;
};

class BrowserWindow : public BrowserGround, public MainHandlerDialog {
 public:
  explicit BrowserWindow(const char* page = MainHandlerDialog::kWkeTabPage)
      : BrowserGround(page), MainHandlerDialog(kMainDialog, key, {kAsideX, kAsideY}) {
    if (dialog) search = dynamic_cast<CTavEdit*>(dialog->FindControl(L"edit.search"));
  }

  UINT ViewId(int index) const {
    TabItemInfo* item = tabs ? tabs->GetItemInfo(index) : nullptr;
    if (!item || !item->page) return 0;
    CControlBase* view = item->page->FindControl(L"page.wke");
    return view ? view->GetID() : 0;
  }
  LRESULT Send(const wchar_t* name, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return handler->OnTavMessage(1, name, msg, wParam, lParam);
  }

  CTavEdit* search = nullptr;  // owned by the dialog
};

}  // namespace

TEST(CTavHandlerMainWindow, TabsOpenTheirPagesAndTheBoxFollowsTheCurrentOne) {
  BrowserWindow browser;
  ASSERT_NE(nullptr, browser.handler);
  ASSERT_NE(nullptr, browser.tabs);
  ASSERT_NE(nullptr, browser.box);

  browser.handler->OpenNewTab(L"", L"http://a.test/");
  browser.handler->OpenNewTab(L"", L"http://b.test/");
  MessagePump::Drain();
  ASSERT_EQ(2, browser.tabs->GetItemCount());
  EXPECT_EQ(1, browser.tabs->GetSelectItem());
  ASSERT_EQ(2u, browser.engine.ViewCount());
  EXPECT_THAT(browser.engine.View(0)->JournalOf({L"loadURL"}),
              ElementsAre(L"loadURL(http://a.test/)"));
  EXPECT_THAT(browser.engine.View(1)->JournalOf({L"loadURL"}),
              ElementsAre(L"loadURL(http://b.test/)"));
  ASSERT_NE(browser.ViewId(0), browser.ViewId(1));

  // A page that is not the current one changes its tab, never the box.
  browser.engine.View(0)->FireURL(L"http://a.test/next");
  browser.engine.View(0)->FireTitle(L"Page A");
  EXPECT_EQ(L"", browser.BoxTitle());
  EXPECT_EQ(L"Page A", browser.TabText(0));
  browser.engine.View(1)->FireURL(L"http://b.test/");
  EXPECT_EQ(L"http://b.test/", browser.BoxTitle());
  EXPECT_EQ(L"http://a.test/next", browser.Saved(1));
  EXPECT_EQ(L"http://b.test/", browser.Saved(2));
  EXPECT_EQ(L"", browser.Saved(3));

  browser.tabs->SetSelectItem(0);
  EXPECT_EQ(1, browser.Send(L"tabctrl.main", 1));
  EXPECT_EQ(L"http://a.test/next", browser.BoxTitle());

  browser.engine.View(0)->ClearJournal();
  EXPECT_EQ(1, browser.Send(L"button.goback", 2));
  EXPECT_EQ(1, browser.Send(L"button.goforward", 2));
  EXPECT_THAT(browser.engine.View(0)->JournalOf({L"goBack", L"goForward"}),
              ElementsAre(L"goBack", L"goForward"));

  EXPECT_EQ(1, browser.Send(L"tabctrl.main", 6, 1));
  EXPECT_EQ(1, browser.tabs->GetItemCount());
  EXPECT_EQ(L"http://a.test/next", browser.Saved(1));
  EXPECT_EQ(L"", browser.Saved(2));
}

TEST(CTavHandlerMainWindow, EnterInTheBoxNavigatesOnlyWhileItHasTheFocus) {
  BrowserWindow browser;
  ASSERT_NE(nullptr, browser.box);
  browser.box->SetControlTitle(L"http://typed.test/");

  // Nothing open and the focus elsewhere: nothing happens.
  EXPECT_EQ(0, browser.Send(L"combo.url", 13, VK_RETURN));
  EXPECT_EQ(0, browser.tabs->GetItemCount());

  // A pick from the list needs no focus; with no tab it opens a blank one first.
  EXPECT_EQ(1, browser.Send(L"combo.url", 16));
  ASSERT_EQ(1, browser.tabs->GetItemCount());
  ASSERT_EQ(1u, browser.engine.ViewCount());
  EXPECT_THAT(browser.engine.View(0)->JournalOf({L"loadURL"}),
              ElementsAre(L"loadURL()", L"loadURL(http://typed.test/)"));

  // Selecting the new tab showed its page's address, which it has not announced yet.
  EXPECT_EQ(L"", browser.BoxTitle());
  browser.box->SetControlTitle(L"http://typed.test/");
  browser.dialog->SetFocusControl(browser.box);
  EXPECT_EQ(0, browser.Send(L"combo.url", 13, 'A'));
  EXPECT_EQ(1, browser.Send(L"combo.url", 13, VK_RETURN));
  EXPECT_EQ(1, browser.tabs->GetItemCount());
  EXPECT_THAT(
      browser.engine.View(0)->JournalOf({L"loadURL"}),
      ElementsAre(L"loadURL()", L"loadURL(http://typed.test/)", L"loadURL(http://typed.test/)"));
}

TEST(CTavHandlerMainWindow, ATemplateThatAddsNoTabLeavesTheOpenPagesAlone) {
  // A named tab is added once: the second load adds nothing.
  std::string named = MainHandlerDialog::kWkeTabPage;
  named.replace(named.find("<tab "), 5, "<tab name=\"only\" ");
  BrowserWindow browser(named.c_str());
  ASSERT_NE(nullptr, browser.tabs);
  browser.handler->OpenNewTab(L"First", L"http://a.test/");
  browser.handler->OpenNewTab(L"Second", L"http://b.test/");
  ASSERT_EQ(1, browser.tabs->GetItemCount());
  EXPECT_EQ(L"First", browser.TabText(0));
  ASSERT_EQ(1u, browser.engine.ViewCount());
  EXPECT_THAT(browser.engine.View(0)->JournalOf({L"loadURL"}),
              ElementsAre(L"loadURL(http://a.test/)"));
  EXPECT_THAT(browser.system.Log(), testing::HasSubstr("tab_webwke added no tab"));
}

TEST(CTavHandlerMainWindow, EnterInTheSearchBoxOpensATabOnTheEnginesAddressWithTheTextEncoded) {
  const struct {
    const wchar_t* engine;
    const wchar_t* text;
    bool focused;
    size_t tabs;
    std::vector<std::wstring> loads;
  } cases[] = {
      {L"baidu",
       L"AT&T caf\u00e9",
       true,
       1,
       {L"loadURL()", L"loadURL(http://baidu.test/s?wd=AT%26T%20caf%C3%A9&ie=utf-8)"}},
      {L"google",
       L"a b c",
       true,
       1,
       {L"loadURL()",
        L"loadURL(https://google.test/search?client=tavrin_surf&ie=utf-8&q=a%20b%20c)"}},
      // No engine chosen, or one without a host in the package: a blank tab and nothing else.
      {L"", L"x", true, 1, {L"loadURL()"}},
      {L"haosou", L"x", true, 1, {L"loadURL()"}},
      // Nothing typed, or the focus elsewhere: no tab.
      {L"baidu", L"", true, 0, {}},
      {L"baidu", L"x", false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.engine) + L"|" + c.text));
    BrowserWindow browser;
    ASSERT_NE(nullptr, browser.search);
    browser.key.SetString(CTavHandlerMain::kNavixKey, L"SearchType", c.engine);
    browser.dialog->SetFocusControl(browser.search);
    browser.search->SetTitle(c.text);
    if (!c.focused) browser.dialog->SetFocusControl(browser.box);
    // Enter as the keyboard brings it to the control that has the focus.
    CControlBase* focus = browser.dialog->GetFocusControl();
    auto* edit = dynamic_cast<CTavEdit*>(focus);
    const HWND target = edit && edit->GetNativeEdit() ? edit->GetNativeEdit()->GetSafeHwnd()
                                                      : browser.dialog->GetSafeHwnd();
    TypedKey::Type(target, VK_RETURN);
    MessagePump::Drain();
    EXPECT_EQ(static_cast<int>(c.tabs), browser.tabs->GetItemCount());
    ASSERT_EQ(c.tabs, browser.engine.ViewCount());
    if (c.tabs) {
      EXPECT_EQ(c.loads, browser.engine.View(0)->JournalOf({L"loadURL"}));
    }
  }
}

TEST(CTavHandlerMainWindow, TheStartOpensTheHomePageUnlessToldOtherwise) {
  // The home page's load, in the program's folder that each test system sets.
  const std::wstring home = L"home";
  struct Case {
    LPCWSTR startOpen;  // null: nothing stored
    std::vector<std::wstring> saved;
    std::vector<std::wstring> loads;  // the first load of each tab, in tab order
  } cases[] = {
      {nullptr, {}, {home}},
      {L"home", {L"http://a.test/"}, {home}},
      {L"none", {L"http://a.test/"}, {}},
      // url1 = a, url2 empty, url3 = b: two tabs, a then b.
      {L"last",
       {L"http://a.test/", L"", L"http://b.test/"},
       {L"loadURL(http://a.test/)", L"loadURL(http://b.test/)"}},
      // Nothing was saved: a browser does not start without a page.
      {L"last", {}, {home}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.startOpen ? c.startOpen : L"<none>")));
    BrowserWindow browser;
    ASSERT_NE(nullptr, browser.handler);
    if (c.startOpen) browser.key.SetString(CTavHandlerMain::kNavixKey, L"StartOpen", c.startOpen);
    for (size_t n = 0; n < c.saved.size(); ++n) {
      const std::wstring name = L"url" + std::to_wstring(n + 1);
      browser.key.SetString(CTavHandlerMain::kUrlKey, name.c_str(), c.saved[n]);
    }
    browser.handler->OnInit();
    MessagePump::Drain();
    ASSERT_EQ(static_cast<int>(c.loads.size()), browser.tabs->GetItemCount());
    for (size_t i = 0; i < c.loads.size(); ++i) {
      const std::vector<std::wstring> loads =
          browser.engine.View(i)->JournalOf({L"loadURL", L"loadFile"});
      ASSERT_FALSE(loads.empty());
      const std::wstring expected =
          c.loads[i] == home
              ? L"loadFile(" + std::wstring(TavSystem::GetExePath()) + L"home\\index.htm)"
              : c.loads[i];
      EXPECT_EQ(expected, loads.front());
    }
    if (!c.loads.empty()) {
      EXPECT_EQ(static_cast<int>(c.loads.size()) - 1, browser.tabs->GetSelectItem());
    }
  }
}

TEST(CTavHandlerMainWindow, PagesThatHaveNotToldTheirAddressYetAreSavedWithTheOneAskedFor) {
  BrowserWindow browser;
  ASSERT_TRUE(browser.IsReady());
  browser.key.SetString(CTavHandlerMain::kNavixKey, L"StartOpen", L"last");
  browser.key.SetString(CTavHandlerMain::kUrlKey, L"url1", L"http://a.test/");
  browser.key.SetString(CTavHandlerMain::kUrlKey, L"url2", L"http://b.test/");
  browser.key.SetString(CTavHandlerMain::kUrlKey, L"url3", L"http://c.test/");
  browser.handler->OnInit();
  MessagePump::Drain();
  ASSERT_EQ(3u, browser.engine.ViewCount());

  // The current page comes first: the two still loading keep their places in the list.
  browser.engine.View(2)->FireURL(L"http://c.test/");
  EXPECT_EQ(L"http://a.test/", browser.Saved(1));
  EXPECT_EQ(L"http://b.test/", browser.Saved(2));
  EXPECT_EQ(L"http://c.test/", browser.Saved(3));

  // Once a page tells its own address, that one counts.
  browser.engine.View(0)->FireURL(L"http://a.test/moved");
  browser.Send(L"tabctrl.main", 6, 2);  // closing the last tab saves the list again
  EXPECT_EQ(L"http://a.test/moved", browser.Saved(1));
  EXPECT_EQ(L"http://b.test/", browser.Saved(2));
  EXPECT_EQ(L"", browser.Saved(3));
}
