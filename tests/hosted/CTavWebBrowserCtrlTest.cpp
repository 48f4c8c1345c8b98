// The web browser control: its address rules, its answers without a browser, the event sink
// with built argument blocks, the fake browser in a real dialog (navigation, events through
// the connection point, the release order) and Wine's own browser object placed and released.
#include "controls/hosted/CTavWebBrowserCtrl.h"

#include <exdispid.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/hosted/CActiveXCtrl.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/FakeObjectModule.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const int kAsideX = 760;
const int kAsideY = 380;

using DialogPtr = std::unique_ptr<CDlgBase>;

DialogPtr Open(const std::wstring& xml) {
  return AsideDialog::Open(xml, {kAsideX, kAsideY});
}

// The attributes go in as raw XML, so callers bring their own quotes. They stand before pos and
// can be empty.
std::wstring BrowserDialog(const std::wstring& attributes) {
  return LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="320" height="220" crbk="336699" resize="1">
  <body>
    <webbrowser name="browser" )" +
         attributes +
         LR"( pos="10,10,-10,-10"/>
  </body>
</dlg>)";
}

// Takes the text argument of each browser event it receives, checking the block first.
class BrowserEventHandler : public DialogTestHandler {
 public:
  // The block of the event arrives in wParam. The text is taken from the first array element just
  // when there is one and it holds a string. The base class then records the message, whether it
  // had a text or not.
  LRESULT OnTavMessage(UINT id, CString name, UINT code, WPARAM wParam, LPARAM lParam) override {
    const auto* params = reinterpret_cast<const DISPPARAMS*>(wParam);
    if (params && params->cArgs >= 1 && params->rgvarg && params->rgvarg[0].vt == VT_BSTR) {
      // A null BSTR is a valid empty string in COM, so it is kept as an empty text and not read.
      texts.push_back(params->rgvarg[0].bstrVal ? params->rgvarg[0].bstrVal : L"");
    }
    return DialogTestHandler::OnTavMessage(id, name, code, wParam, lParam);
  }
  std::vector<std::wstring> texts;
};

// The window of Wine's add-on installer, from whichever process shows it.
bool EngineInstallerShows() {
  // Looks by title among the top-level windows, with no window class given.
  return ::FindWindowW(nullptr, L"Wine Gecko Installer") != nullptr;
}

}  // namespace

TEST(CTavWebBrowserCtrl, AddressesOfTheProgramFolderDrivePathsAndTheRestPassAsTheyShould) {
  const CString folder = L"C:\\prog\\";
  const struct {
    LPCWSTR url;
    LPCWSTR expected;
  } kCases[] = {
      {L"file://page.htm", L"C:\\prog\\page.htm"},
      {L"file://sub\\a.htm", L"C:\\prog\\sub\\a.htm"},
      {L"file://C:\\p.htm", L"C:\\p.htm"},
      {L"file:///C:/x/page.htm", L"file:///C:/x/page.htm"},
      {L"http://h/x", L"http://h/x"},
      {L"about:blank", L"about:blank"},
      {L"FILE://page.htm", L"FILE://page.htm"},
      {L"", L""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CString(c.expected), CTavWebBrowserCtrl::ResolveAddress(c.url, folder))
        << testing::PrintToString(std::wstring(c.url));
  }
}

TEST(CTavWebBrowserCtrl, WithoutABrowserEveryOperationAnswersMinusOneOrNothing) {
  FreshSystem system;
  CTavWebBrowserCtrl control(nullptr, nullptr);
  EXPECT_EQ(-1, control.Navigate(L"http://h/"));
  EXPECT_EQ(-1, control.GoBack());
  EXPECT_EQ(-1, control.GoForward());
  EXPECT_EQ(-1, control.Refresh());
  EXPECT_EQ(-1, control.Stop());
  // Starts as TRUE, so the FALSE below shows that the call writes its result even when it fails.
  BOOL busy = TRUE;
  EXPECT_EQ(-1, control.IsBusy(busy));
  EXPECT_FALSE(busy);
  EXPECT_EQ(CString(), control.GetLocationURL());
}

// The sink of a control hosting the fake browser, in a test host that records notifications.
class BrowserSinkTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fake.IsLoaded());
    m_window = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 1050, 780, 200, 120, nullptr,
                                 nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The host goes with its control, and the fake's object must go with them. This has to hold
    // although m_sink still keeps a reference to the site, which it gives back when the members
    // are destroyed.
    m_host.reset();
    EXPECT_EQ(0, m_fake.LiveObjects());
    ::DestroyWindow(m_window);
  }
  // The forwarding mode is set before the module, so it holds from the object's first event. No
  // class is given, because the browser control knows its own. The result is null when there is no
  // site, and m_sink owns the reference, so callers do not release it.
  IDispatch* Sink(LPCWSTR tavmsg) {
    auto* control = new CTavWebBrowserCtrl(m_window, m_host.get());
    m_host->AddControl(control);
    if (tavmsg) control->SetAttribute(L"tavmsg", tavmsg, TRUE);
    control->SetAttribute(L"modulename", m_fake.Path().c_str(), TRUE);
    control->SetRect(CRect(0, 0, 100, 80));
    IDispatch* sink = nullptr;
    if (control->GetSite()) {
      control->GetSite()->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink));
    }
    m_sink.reset(sink);
    return sink;
  }
  // For tests that do not look at the result. The sink writes it into a local variant that ends
  // with the call.
  static HRESULT Invoke(IDispatch* sink, DISPID id, DISPPARAMS* params) {
    VARIANT result;
    ::VariantInit(&result);
    return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, params, &result, nullptr, nullptr);
  }

  struct Releaser {
    void operator()(IDispatch* sink) const { sink->Release(); }
  };
  FreshSystem m_system;
  FakeObjectModule m_fake;
  HWND m_window = nullptr;
  std::unique_ptr<ControlTestHost> m_host = std::make_unique<ControlTestHost>();
  // Last in the declaration and so first to be destroyed, ahead of the fake module and the system.
  std::unique_ptr<IDispatch, Releaser> m_sink;
};

TEST_F(BrowserSinkTest, WithoutForwardingDownloadsGoOnKnownEventsPassAndOthersAreNotImplemented) {
  IDispatch* sink = Sink(nullptr);
  ASSERT_TRUE(sink);
  // Starts as "cancel", so that VARIANT_FALSE afterwards must come from the sink.
  VARIANT_BOOL cancel = VARIANT_TRUE;
  VARIANT arguments[2];
  // Arguments stand in reverse order in a DISPPARAMS block: element 0 is the event's last
  // parameter, here the cancel flag, passed by reference so that the sink can answer through it.
  arguments[0].vt = VT_BYREF | VT_BOOL;
  arguments[0].pboolVal = &cancel;
  arguments[1].vt = VT_BOOL;
  arguments[1].boolVal = VARIANT_TRUE;
  DISPPARAMS download = {arguments, nullptr, 2, 0};
  EXPECT_EQ(S_OK, Invoke(sink, DISPID_FILEDOWNLOAD, &download));
  EXPECT_EQ(VARIANT_FALSE, cancel) << "never cancelled";

  // Blocks that do not hold the flag where it belongs are not read past.
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXPECT_EQ(S_OK, Invoke(sink, DISPID_FILEDOWNLOAD, &none));
  EXPECT_EQ(S_OK, Invoke(sink, DISPID_FILEDOWNLOAD, nullptr));
  VARIANT number;
  // A plain number where a pointer to the flag is expected. Had the sink gone by position alone,
  // it would have written through the value 7 as an address. The type must stop it.
  number.vt = VT_I4;
  number.lVal = 7;
  DISPPARAMS wrongType = {&number, nullptr, 1, 0};
  EXPECT_EQ(S_OK, Invoke(sink, DISPID_FILEDOWNLOAD, &wrongType));
  EXPECT_EQ(7, number.lVal);

  // These events are accepted even with an empty block, so the sink cannot be reading arguments
  // from them.
  for (DISPID accepted : {102, 104, 105, 106, 108, 112, 113, 250, 251, 252, 253, 259, 273}) {
    EXPECT_EQ(S_OK, Invoke(sink, accepted, &none)) << accepted;
  }
  // An event outside the sink's list is refused and not swallowed.
  EXPECT_EQ(E_NOTIMPL, Invoke(sink, 271, &none));
  EXPECT_THAT(m_host->Messages(), IsEmpty()) << "nothing passed on";
}

TEST_F(BrowserSinkTest, WithInvokeEveryEventReachesTheParentWithItsBlock) {
  IDispatch* sink = Sink(L"invoke");
  ASSERT_TRUE(sink);
  VARIANT title;
  title.vt = VT_BSTR;
  title.bstrVal = ::SysAllocString(L"T");
  DISPPARAMS params = {&title, nullptr, 1, 0};
  // The test calls the sink directly and not through the helper, because it needs the address of
  // this variant to compare with the message.
  VARIANT result;
  ::VariantInit(&result);
  EXPECT_EQ(S_OK, sink->Invoke(DISPID_TITLECHANGE, IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                               nullptr, nullptr));
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  Invoke(sink, 271, &none);
  // A message carries the event's number as its code, the argument block in wParam and the result
  // in lParam. Both are the caller's own blocks and not copies, so a parent could answer through
  // them, but just while the call runs.
  ASSERT_EQ(2u, m_host->Messages().size());
  EXPECT_EQ(static_cast<UINT>(DISPID_TITLECHANGE), m_host->Messages()[0].code);
  EXPECT_EQ(reinterpret_cast<WPARAM>(&params), m_host->Messages()[0].wParam);
  EXPECT_EQ(reinterpret_cast<LPARAM>(&result), m_host->Messages()[0].lParam);
  EXPECT_EQ(271u, m_host->Messages()[1].code) << "unknown events too";
  ::SysFreeString(title.bstrVal);
}

TEST(CTavWebBrowserCtrlWindow, TheFakeBrowserNavigatesSendsEventsAndIsReleasedInOrder) {
  DialogTestSystem system;
  FakeObjectModule fake;
  ASSERT_TRUE(fake.IsLoaded());
  DialogPtr dialog = Open(BrowserDialog(L"modulename=\"" + fake.Path() +
                                        L"\" url=\"file://page.htm\" tavmsg=\"invoke\""));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* browser = dynamic_cast<CTavWebBrowserCtrl*>(dialog->FindControl(L"browser"));
  ASSERT_TRUE(browser && browser->GetOleObject());
  auto* handler = new BrowserEventHandler;  // owned by the system
  // The dialog is already open, so the handler misses events of the first navigation and its
  // record starts empty.
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  // The skin path ends with a separator, as the page's name is simply added to it.
  const std::wstring page = std::wstring(TavSystem::GetSkinPath().GetString()) + L"page.htm";
  // The sink is connected between the site and the first navigation, so no event of that
  // navigation can be lost to it.
  EXPECT_THAT(fake.JournalOf({L"SetSite", L"Advise", L"Navigate"}),
              ElementsAre(L"SetSite(site)", L"Advise", L"Navigate(" + page + L")"));

  EXPECT_EQ(S_OK, browser->Navigate(L"http://h/x"));
  EXPECT_EQ(CString(L"http://h/x"), browser->GetLocationURL());
  EXPECT_EQ(S_OK, browser->GoBack());
  EXPECT_EQ(S_OK, browser->GoForward());
  EXPECT_EQ(S_OK, browser->Refresh());
  // The longer filter "Navigate(http" leaves out the navigation to the local page from the
  // dialog's start, and "Go" matches both directions.
  EXPECT_THAT(fake.JournalOf({L"Navigate(http", L"Go", L"Refresh"}),
              ElementsAre(L"Navigate(http://h/x)", L"GoBack", L"GoForward", L"Refresh"));

  EXPECT_EQ(S_OK, fake.Fire(DISPID_TITLECHANGE, L"New title"));
  EXPECT_EQ(S_OK, fake.Fire(DISPID_NAVIGATECOMPLETE2, nullptr));
  // Both events reach the handler, but the second brings no string, so just one text is recorded.
  ASSERT_EQ(2u, handler->calls.size());
  EXPECT_EQ(static_cast<UINT>(DISPID_TITLECHANGE), handler->calls[0].code);
  EXPECT_EQ(L"browser", handler->calls[0].name);
  EXPECT_EQ(static_cast<UINT>(DISPID_NAVIGATECOMPLETE2), handler->calls[1].code);
  EXPECT_THAT(handler->texts, ElementsAre(L"New title"));

  CActiveXCtrl* site = browser->GetSite();
  // A reference of the test's own keeps the site alive past the dialog. When its release then
  // returns zero, neither the control, the browser nor the connection point still holds the site.
  site->AddRef();
  fake.Reset();
  dialog.reset();
  EXPECT_EQ(0u, site->Release()) << "the sink's connection let the site go";
  // The sink is disconnected before the object loses its site and is closed, so the events of its
  // closing no longer reach the control.
  EXPECT_THAT(fake.JournalOf({L"Unadvise", L"SetSite", L"Close", L"SetClientSite"}),
              ElementsAre(L"Unadvise(90)", L"SetSite(null)", L"Close(1)", L"SetClientSite(null)"));
  EXPECT_EQ(0, fake.LiveObjects());
  EXPECT_EQ(0, fake.LiveWindows());
}

// The answers to the browser are the same as the sink gives directly: success for a known event,
// not implemented for the other. Without tavmsg="invoke" neither goes on to the dialog's handlers.
TEST(CTavWebBrowserCtrlWindow, WithoutInvokeTheHandlersHearNothingFromTheBrowser) {
  DialogTestSystem system;
  FakeObjectModule fake;
  DialogPtr dialog = Open(BrowserDialog(L"modulename=\"" + fake.Path() + L"\""));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  EXPECT_EQ(S_OK, fake.Fire(DISPID_TITLECHANGE, L"New title"));
  EXPECT_EQ(E_NOTIMPL, fake.Fire(271, nullptr));
  EXPECT_THAT(handler->calls, IsEmpty());
}

TEST(CTavWebBrowserCtrlWindow, WinesOwnBrowserIsPlacedResizedAndReleasedWithoutAPrompt) {
  DialogTestSystem system(
      {{L"page.htm", "<html><head><title>Page</title></head><body>x</body></html>"}});
  DialogPtr dialog = Open(BrowserDialog(L"show-scroll=\"0\""));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  auto* browser = dynamic_cast<CTavWebBrowserCtrl*>(dialog->FindControl(L"browser"));
  ASSERT_TRUE(browser);
  // The object is a real one here, so a failure to create it prints the system's log.
  ASSERT_TRUE(browser->GetOleObject()) << system.Log();
  // A reference of the test's own: what the control and the browser hold of the site must be
  // gone once the dialog is.
  CActiveXCtrl* site = browser->GetSite();
  ASSERT_TRUE(site);
  site->AddRef();
  const HWND child = ::FindWindowExW(hWnd, nullptr, L"ActiveXWnd", nullptr);
  ASSERT_TRUE(child);
  RECT placed = {};
  ::GetWindowRect(child, &placed);
  ::MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&placed), 2);
  // The control keeps 10 pixels to each edge of the 320 by 220 dialog, which gives 310 and 210.
  EXPECT_EQ(CRect(10, 10, 310, 210), CRect(placed));

  // A page of the program's folder: the browser loads its HTML component for it, which is
  // where an engine download would be offered.
  EXPECT_EQ(S_OK, browser->Navigate(L"file://page.htm"));
  // Loading goes on while messages are handled, so the test runs the message loop for a while and
  // gives an installer window time to appear.
  MessagePump::RunFor(1500);
  EXPECT_FALSE(EngineInstallerShows()) << "the test prefix offers no engine download";
  ::SetWindowPos(hWnd, nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::GetWindowRect(child, &placed);
  ::MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&placed), 2);
  // After the resize to 420 by 300 the same distances give 410 and 290.
  EXPECT_EQ(CRect(10, 10, 410, 290), CRect(placed));
  MessagePump::Drain();

  dialog.reset();
  EXPECT_FALSE(::IsWindow(child));
  EXPECT_FALSE(EngineInstallerShows());
  // Zero means that the test's reference was the last one: the real browser has let go of the site
  // as the fake one does.
  EXPECT_EQ(0u, site->Release()) << "the browser let the site go";
}
