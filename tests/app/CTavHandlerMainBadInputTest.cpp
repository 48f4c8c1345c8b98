// The main handler on a real dialog under the test display, on both kinds of page as the
// program makes them (the engine DLL's wke view; Wine's own system browser, with its events
// passed on), fed what a user or a page can get wrong: addresses typed into the address box and
// sent with Enter through the dialog's own loop, the same addresses given to new tabs, and
// NavigateComplete2 blocks whose address is no text. Whatever happens, the program keeps
// running, does not hang, writes a log line where it refuses something, and the tab and the box
// still take the next good address.
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CTavHandlerMain.h"
#include "app/WkeViewFactory.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/base/TabItemInfo.h"
#include "controls/hosted/CTavWebBrowserCtrl.h"
#include "controls/hosted/CTavWkeView.h"
#include "controls/standard/CTavComboBox.h"
#include "core/TavSystem.h"
#include "platform/mfc/CEdit.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MainHandlerDialog.h"
#include "tests/support/TestRegistryKey.h"
#include "tests/support/TypedKey.h"
#include "windows/CDlgBase.h"

namespace {

const int kAsideX = 600;
const int kAsideY = 60;
const DWORD kLoadMs = 20000;
const wchar_t kGoodTitle[] = L"Good page";
const wchar_t kErrorTitle[] = L"Page cannot be shown";

enum class Engine { kWke, kSystem };

const char kIndex[] = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="xml" name="tab_webwke" file="tab_webwke.xml"/>
  <res type="xml" name="tab_webie" file="tab_webie.xml"/>
</root>)";

const char kGoodPage[] =
    "<html><head><title>Good page</title></head><body><p>Still here.</p></body></html>";

// A free-text address box that tells its handler of key presses, as the browser's own is.
const wchar_t kMainDialog[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="420" height="300" crbk="336699">
  <body>
    <combobox name="combo.url" pos="10,10,-10,34" readonly="0" tavmsg="keydown"/>
    <tabctrl name="tabctrl.main" pos="10,40,-10,-10" tab-height="24" item-width="80"/>
  </body>
</dlg>)";

std::string Name(Engine engine) {
  return engine == Engine::kWke ? "Wke" : "SystemBrowser";
}

// What the dialog stands on: the settings naming the engine, and the test system with the
// page templates and a page that loads.
struct BadInputGround {
  explicit BadInputGround(Engine kind)
      : engine(kind),
        system({{L"xml\\resource.xml", kIndex},
                {L"xml\\tab_webwke.xml", MainHandlerDialog::kWkeTabPage},
                {L"xml\\tab_webie.xml", MainHandlerDialog::kSystemTabPage},
                {L"good.htm", kGoodPage}}) {
    key.SetString(CTavHandlerMain::kNavixKey, L"WebType", kind == Engine::kWke ? L"wke" : L"ie");
    TavSystem::Instance()->RegisterControlFactory(CreateWkeViewFactory().release());
  }
  Engine engine;
  TestRegistryKey key;
  DialogTestSystem system;
};

// The browser's main dialog with its handler on the given engine, in a corner of its own.
class BadInputBrowser : public BadInputGround, public MainHandlerDialog {
 public:
  explicit BadInputBrowser(Engine kind)
      : BadInputGround(kind), MainHandlerDialog(kMainDialog, key, {kAsideX, kAsideY}) {}

  // A press and release on the box, posted to the dialog, then the address set into its native
  // edit as a paste would, and Enter pressed there: the keys go through the dialog's loop.
  void TypeAddress(const std::wstring& address) {
    // A window of another test taking the foreground meanwhile takes the box's focus, and its
    // native edit with it: as a user would, the click is made again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      ClickBox();
      CEdit* edit = box->GetNativeEdit();
      if (!edit || !edit->IsWindow() || !box->IsFocusControl()) continue;
      ::SendMessageW(edit->GetSafeHwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(address.c_str()));
      TypedKey::Type(edit->GetSafeHwnd(), VK_RETURN);
      MessagePump::Drain();
      return;
    }
    ADD_FAILURE() << "the click on the box showed no edit";
  }

  void ClickBox() {
    const CRect rect = box->GetRect();
    const LPARAM at = MAKELPARAM(rect.left + 20, rect.CenterPoint().y);
    const HWND window = dialog->GetSafeHwnd();
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    MessagePump::Drain();
  }

  // The current page's address, as the box would be told it.
  std::wstring CurrentAddress() {
    if (CTavWkeView* view = handler->GetCurrentWkeView()) return view->GetURL().GetString();
    if (CTavWebBrowserCtrl* web = handler->GetCurrentWebBrowser()) {
      return web->GetLocationURL().GetString();
    }
    return L"<no page>";
  }
  std::string LogSince(size_t length) const {
    const std::string log = system.Log();
    return length < log.size() ? log.substr(length) : std::string();
  }
};

void PrintTo(Engine engine, std::ostream* out) {
  *out << Name(engine);
}

// An address given to the program and what the wke engine writes to the log when it refuses it
// (null: it shows something and refuses nothing), with the title its page then has.
struct BadAddress {
  std::wstring address;
  const char* engineLine;
  const wchar_t* wkeTitle;
};

std::vector<BadAddress> BadAddresses() {
  const std::wstring refused =
      L"http://127.0.0.1:" + std::to_wstring(LocalHttpServer::RefusingPort()) + L"/x.htm";
  return {
      {L"", nullptr, L"about:blank"},
      {L"http://long.test/" + std::wstring(10000, L'a'), "cannot load http://long.test/aaa",
       kErrorTitle},
      {L"zz://x", "cannot load zz://x: the engine loads only http and file", kErrorTitle},
      {L"javascript:alert(1)", "cannot load javascript:alert(1): the engine loads only",
       kErrorTitle},
      {L"file://missing.htm", "missing.htm cannot be opened", kErrorTitle},
      {refused, "the server cannot be reached", kErrorTitle},
  };
}

std::string Shown(const std::wstring& address) {
  const std::wstring head = address.substr(0, 40);
  return std::string(head.begin(), head.end()) + " (" + std::to_string(address.size()) + ")";
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class CTavHandlerMainBadInput : public testing::TestWithParam<Engine> {
 protected:
  // Runs the dialog's loop until the current page has taken the address in: on the wke engine
  // its tab shows the title, on the system browser (which renders nothing here, and tells of
  // nothing) it reports the address.
  bool Settled(BadInputBrowser& browser, int tab, const std::wstring& title,
               const std::wstring& addressTail) {
    if (browser.engine == Engine::kWke) {
      return MessagePump::RunUntil([&] { return browser.TabText(tab) == title; }, kLoadMs);
    }
    return MessagePump::RunUntil([&] { return EndsWith(browser.CurrentAddress(), addressTail); },
                                 kLoadMs);
  }
  bool ShowsGoodPage(BadInputBrowser& browser, int tab) {
    return Settled(browser, tab, kGoodTitle, L"good.htm");
  }
};

TEST_P(CTavHandlerMainBadInput, TypedAddressesNothingCanShowLeaveTheTabAndTheBoxUsable) {
  BadInputBrowser browser(GetParam());
  ASSERT_TRUE(browser.IsReady());
  browser.TypeAddress(L"file://good.htm");
  ASSERT_EQ(1, browser.tabs->GetItemCount()) << "Enter with no tab opens one";
  ASSERT_TRUE(ShowsGoodPage(browser, 0)) << browser.system.Log();

  for (const BadAddress& bad : BadAddresses()) {
    SCOPED_TRACE(Shown(bad.address));
    const size_t logged = browser.system.Log().size();
    browser.TypeAddress(bad.address);
    if (GetParam() == Engine::kWke) {
      EXPECT_TRUE(Settled(browser, 0, bad.wkeTitle, L"")) << browser.TabText(0);
      if (bad.engineLine) {
        EXPECT_NE(std::string::npos, browser.LogSince(logged).find(bad.engineLine))
            << browser.LogSince(logged).substr(0, 1000);
      }
    } else {
      MessagePump::RunFor(200);
      EXPECT_NE(L"", browser.CurrentAddress()) << "the browser took the address";
    }
    EXPECT_EQ(1, browser.tabs->GetItemCount());
    EXPECT_TRUE(browser.box->IsFocusControl());

    browser.TypeAddress(L"file://good.htm");
    EXPECT_TRUE(ShowsGoodPage(browser, 0)) << "the tab takes the next good address";
  }
}

TEST_P(CTavHandlerMainBadInput, NewTabsOnBadAddressesOpenSwitchAndCloseAndTheNextTabWorks) {
  BadInputBrowser browser(GetParam());
  ASSERT_TRUE(browser.IsReady());
  const std::vector<BadAddress> addresses = BadAddresses();
  for (const BadAddress& bad : addresses) {
    browser.handler->OpenNewTab(L"", bad.address.c_str());
  }
  const int count = static_cast<int>(addresses.size());
  ASSERT_EQ(count, browser.tabs->GetItemCount());
  EXPECT_EQ(count - 1, browser.tabs->GetSelectItem());
  if (GetParam() == Engine::kWke) {
    for (int tab = 0; tab < count; ++tab) {
      SCOPED_TRACE(Shown(addresses[tab].address));
      EXPECT_TRUE(Settled(browser, tab, addresses[tab].wkeTitle, L"")) << browser.TabText(tab);
    }
  }
  MessagePump::RunFor(200);

  // Each page in turn becomes the current one, and the box follows it.
  for (int tab = 0; tab < count; ++tab) {
    browser.tabs->SetSelectItem(tab);
    EXPECT_EQ(1, browser.handler->OnTavMessage(1, L"tabctrl.main", 1, 0, 0));
  }
  EXPECT_NE(std::string::npos, browser.system.Log().find("is cut to 4096"))
      << "the long address is cut in the box, with a log line";
  // Closed through the handler, the first tab each time; the list it saves stays within the
  // settings' twenty values.
  while (browser.tabs->GetItemCount() > 0) {
    const int before = browser.tabs->GetItemCount();
    EXPECT_EQ(1, browser.handler->OnTavMessage(1, L"tabctrl.main", 6, 0, 0));
    ASSERT_EQ(before - 1, browser.tabs->GetItemCount());
  }
  MessagePump::Drain();

  browser.handler->OpenNewTab(L"", L"file://good.htm");
  ASSERT_EQ(1, browser.tabs->GetItemCount());
  EXPECT_TRUE(ShowsGoodPage(browser, 0));
}

INSTANTIATE_TEST_SUITE_P(Engines, CTavHandlerMainBadInput,
                         testing::Values(Engine::kWke, Engine::kSystem),
                         [](const testing::TestParamInfo<Engine>& info) {
                           return Name(info.param);
                         });

// A NavigateComplete2 block as the system browser's control hands it on: the URL, a reference
// to a variant, comes first.
class NavigateBlock {
 public:
  NavigateBlock() {
    VariantInit(&m_url);
    VariantInit(&m_args[0]);
    VariantInit(&m_args[1]);
    m_args[0].vt = VT_BYREF | VT_VARIANT;
    m_args[0].pvarVal = &m_url;
    m_params.rgvarg = m_args;
    m_params.cArgs = 2;
  }
  ~NavigateBlock() { VariantClear(&m_url); }
  NavigateBlock(const NavigateBlock&) = delete;
  NavigateBlock& operator=(const NavigateBlock&) = delete;

  NavigateBlock& Text(const std::wstring& text) {
    VariantClear(&m_url);
    m_url.vt = VT_BSTR;
    m_url.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *this;
  }
  NavigateBlock& Url(VARTYPE type) {
    VariantClear(&m_url);
    m_url.vt = type;
    return *this;
  }
  // The URL given by value instead of by reference.
  NavigateBlock& ByValue() {
    m_args[0] = m_url;
    return *this;
  }
  NavigateBlock& Count(UINT count) {
    m_params.cArgs = count;
    return *this;
  }
  WPARAM Address() { return reinterpret_cast<WPARAM>(&m_params); }

 private:
  VARIANT m_url;
  VARIANT m_args[2];
  DISPPARAMS m_params = {};
};

TEST(CTavHandlerMainBadInputSystemBrowser, NavigateCompleteTakesOnlyATextAddressIntoTheBox) {
  BadInputBrowser browser(Engine::kSystem);
  ASSERT_TRUE(browser.IsReady());
  browser.handler->OpenNewTab(L"", L"file://good.htm");
  CTavWebBrowserCtrl* web = browser.handler->GetCurrentWebBrowser();
  ASSERT_TRUE(web && web->ForwardsEvents());
  const UINT id = web->GetID();
  auto complete = [&](NavigateBlock& block) {
    return browser.handler->OnTavMessage(id, L"page.ie", 252, block.Address(), 0);
  };

  NavigateBlock good;
  EXPECT_EQ(1, complete(good.Text(L"http://shown.test/")));
  EXPECT_EQ(L"http://shown.test/", std::wstring(browser.box->GetTitle()));

  // Blocks whose address is missing or no text: the box keeps the page's address.
  NavigateBlock none, byValue, null, object;
  NavigateBlock* malformed[] = {&none.Count(0), &byValue.Text(L"http://by.value/").ByValue(),
                                &null.Url(VT_NULL), &object.Url(VT_DISPATCH)};
  for (NavigateBlock* block : malformed) {
    const size_t logged = browser.system.Log().size();
    EXPECT_EQ(1, complete(*block));
    EXPECT_EQ(L"http://shown.test/", std::wstring(browser.box->GetTitle()));
    EXPECT_NE(std::string::npos,
              browser.LogSince(logged).find("NavigateComplete2 event without its arguments"));
  }
  EXPECT_EQ(1, browser.handler->OnTavMessage(id, L"page.ie", 252, 0, 0)) << "no block at all";
  EXPECT_EQ(L"http://shown.test/", std::wstring(browser.box->GetTitle()));

  // Text nothing handles, and text past the box's limit, which the box cuts with a log line.
  NavigateBlock odd;
  EXPECT_EQ(1, complete(odd.Text(L"zz://x")));
  EXPECT_EQ(L"zz://x", std::wstring(browser.box->GetTitle()));
  const size_t logged = browser.system.Log().size();
  NavigateBlock longer;
  EXPECT_EQ(1, complete(longer.Text(L"http://long.test/" + std::wstring(10000, L'a'))));
  EXPECT_EQ(4096, browser.box->GetTitle().GetLength());
  EXPECT_NE(std::string::npos, browser.LogSince(logged).find("is cut to 4096"));

  // The page still navigates.
  browser.TypeAddress(L"file://good.htm");
  EXPECT_TRUE(MessagePump::RunUntil([&] { return EndsWith(browser.CurrentAddress(), L"good.htm"); },
                                    kLoadMs));
}

}  // namespace
