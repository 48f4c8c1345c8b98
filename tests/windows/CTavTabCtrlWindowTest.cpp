// The tab control in real dialogs under the test display: pages made from XML and from a
// template file, a click that slides to another page, a close button whose tab the handler
// closes, keys reaching the shown page, and bad sub-files that leave the dialog working.
#include "controls/base/CTavTabCtrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/base/CTavPanel.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMouse.h"
#include "windows/CDlgBase.h"
#include "windows/PaintSurface.h"

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace {

const int kAsideX = 40;
const int kAsideY = 560;
const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00FF00;
const DWORD kBlue = 0x0000FF;

using DialogPtr = std::unique_ptr<CDlgBase>;

DialogPtr Open(const std::wstring& body) {
  const std::wstring xml =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"tabs\" width=\"400\" "
      L"height=\"300\" crbk=\"FFFFFF\"><body>" +
      body + L"</body></dlg>";
  return AsideDialog::Open(xml, {kAsideX, kAsideY});
}

// The window reads the pointer to refresh its hover state; parked in the corner it is over none
// of the test windows.
void ParkPointer() {
  ::SetCursorPos(0, 0);
}

void SendMouse(CDlgBase& dialog, UINT message, int x, int y, WPARAM flags = 0) {
  SentMouse::Send(dialog.GetSafeHwnd(), message, x, y, flags);
}

void Click(CDlgBase& dialog, int x, int y) {
  SentMouse::Click(dialog.GetSafeHwnd(), x, y);
}

CTavTabCtrl* Tabs(CDlgBase& dialog) {
  return dynamic_cast<CTavTabCtrl*>(dialog.FindControl(L"tabctrl.main"));
}

// One page of a tab: a control filling it with the colour.
std::wstring Tab(LPCWSTR name, LPCWSTR colour, LPCWSTR extra = L"") {
  return std::wstring(L"<tab name=\"") + name + L"\" title=\"" + name + L"\" pos=\"0,30,-0,-0\" " +
         extra + L"><testctl name=\"" + name + L".content\" pos=\"0,0,-0,-0\" color=\"" + colour +
         L"\"/></tab>";
}

// The colour the screen shows in the middle of the page area, left and right, once the window
// has painted what it was asked to.
DWORD PageLeft(CDlgBase& dialog) {
  return ClientPicture(dialog.GetSafeHwnd(), ClientPicture::Source::kRepainted).Rgb(100, 160);
}
DWORD PageRight(CDlgBase& dialog) {
  return ClientPicture(dialog.GetSafeHwnd(), ClientPicture::Source::kRepainted).Rgb(300, 160);
}

std::vector<DialogTestHandler::Call> CallsWithCode(const DialogTestHandler& handler, UINT code) {
  std::vector<DialogTestHandler::Call> found;
  std::copy_if(handler.calls.begin(), handler.calls.end(), std::back_inserter(found),
               [code](const DialogTestHandler::Call& call) { return call.code == code; });
  return found;
}

// A handler that answers a close button as the application does: by closing that tab.
class ClosingHandler : public DialogTestHandler {
 public:
  CTavTabCtrl* tabs = nullptr;  // not owned

  LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                       LPARAM lParam) override {
    DialogTestHandler::OnTavMessage(controlId, controlName, msg, wParam, lParam);
    if (msg == NOTIFY_INNER_BUTTON && tabs) tabs->DeleteItem(static_cast<int>(wParam));
    return 0;
  }
};

// Saves a 40 x 10 strip of four black close-button cells as a PNG.
bool WriteCloseButtons(const std::wstring& path) {
  Gdiplus::Bitmap bitmap(40, 10, PixelFormat32bppARGB);
  for (int x = 0; x < 40; ++x) {
    for (int y = 0; y < 10; ++y) bitmap.SetPixel(x, y, Gdiplus::Color(255, 0, 0, 0));
  }
  CLSID png = {};
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") == 0) png = codecs[i].Clsid;
  }
  return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace

TEST(CTavTabCtrlWindow, ShowsItsPagesAndSlidesToAClickedTab) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"100\" "
      L"animate=\"1\" animate-count=\"10\">" +
      Tab(L"one", L"FF0000") + Tab(L"two", L"00FF00") + Tab(L"three", L"0000FF") + L"</tabctrl>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavTabCtrl* tabs = Tabs(*dialog);
  ASSERT_NE(nullptr, tabs);
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  ASSERT_EQ(3, tabs->GetItemCount());
  EXPECT_EQ(kRed, PageLeft(*dialog));
  EXPECT_EQ(kRed, PageRight(*dialog));
  // At rest before the click, so that the slide has to wake the dialog's ticks.
  const UINT timer = dialog->GetAnimationTimer();
  ASSERT_TRUE(MessagePump::RunUntil([&] { return dialog->IsTimerSuspended(timer) != FALSE; }));

  Click(*dialog, 150, 15);
  EXPECT_EQ(1, tabs->GetSelectItem());
  ASSERT_TRUE(tabs->IsAnimating());
  EXPECT_FALSE(dialog->IsTimerSuspended(timer));
  EXPECT_THAT(CallsWithCode(*handler, NOTIFY_BUTTON_DOWN),
              testing::ElementsAre(DialogTestHandler::Call{tabs->GetID(), L"tabctrl.main",
                                                           NOTIFY_BUTTON_DOWN, 1, 0}));
  // Half way: the old page has moved out to the left by half, the new one came in from the
  // right. The window's own ticks wait in the queue until the test pumps.
  for (int tick = 0; tick < 5; ++tick) tabs->OnTimer();
  EXPECT_EQ(200, tabs->GetAnimateOffset().x);
  EXPECT_EQ(kRed, PageLeft(*dialog));
  EXPECT_EQ(kGreen, PageRight(*dialog));

  ASSERT_TRUE(MessagePump::RunUntil([&] { return !tabs->IsAnimating(); }));
  MessagePump::Drain();
  EXPECT_EQ(kGreen, PageLeft(*dialog));
  EXPECT_EQ(kGreen, PageRight(*dialog));
  EXPECT_TRUE(MessagePump::RunUntil([&] { return dialog->IsTimerSuspended(timer) != FALSE; }))
      << "the slide is over: the ticks rest again";
  ClientPicture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted)
      .SavePng(ClientPicture::ScreenshotPath(L"tabctrl-after-slide.png"));
}

TEST(CTavTabCtrlWindow, ACloseButtonClosesItsTabAndTheNextOneIsShown) {
  DialogTestSystem system;
  ASSERT_TRUE(WriteCloseButtons(system.PathOf(L"close.png")));
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"100\" "
      L"img-tabbtn=\"close.png\">" +
      Tab(L"one", L"FF0000") + Tab(L"two", L"00FF00") + Tab(L"three", L"0000FF") + L"</tabctrl>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavTabCtrl* tabs = Tabs(*dialog);
  ASSERT_NE(nullptr, tabs);
  auto* handler = new ClosingHandler;  // owned by the system
  handler->tabs = tabs;
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));

  Click(*dialog, 150, 15);
  ASSERT_EQ(1, tabs->GetSelectItem());
  EXPECT_EQ(kGreen, PageLeft(*dialog));
  handler->calls.clear();

  // Tab two's button: 10 x 10 at its right edge less 13, 6 below its top.
  const CRect button = tabs->GetItemInfo(1)->buttonRect;
  EXPECT_EQ(CRect(187, 6, 197, 16), button);
  Click(*dialog, 191, 10);
  ASSERT_EQ(2, tabs->GetItemCount());
  EXPECT_EQ(-1, tabs->FindItem(L"two"));
  EXPECT_EQ(1, tabs->GetSelectItem());
  EXPECT_EQ(L"three", std::wstring(tabs->GetItemInfo(1)->name));
  EXPECT_EQ(kBlue, PageLeft(*dialog));
  EXPECT_EQ(nullptr, dialog->FindControl(L"two.content")) << "the page went with its tab";
  const auto closes = CallsWithCode(*handler, NOTIFY_INNER_BUTTON);
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ(1u, closes[0].wParam);
  // The new selection is announced, so the application can follow the shown page.
  const auto selections = CallsWithCode(*handler, NOTIFY_BUTTON_DOWN);
  ASSERT_EQ(1u, selections.size());
  EXPECT_EQ(1u, selections[0].wParam);

  // The mouse still works on what is left: back to the first tab.
  Click(*dialog, 50, 15);
  EXPECT_EQ(0, tabs->GetSelectItem());
  EXPECT_EQ(kRed, PageLeft(*dialog));
}

TEST(CTavTabCtrlWindow, TabsAddedFromCodeGetTheirPagesFromATemplate) {
  DialogTestSystem system({{L"xml\\page.xml",
                            "<tabctrl><tab title=\"New page\" pos=\"0,30,-0,-0\">"
                            "<testctl name=\"content\" pos=\"0,0,-0,-0\" color=\"0000FF\"/>"
                            "</tab></tabctrl>"}});
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"100\" "
      L"crtext=\"000000\"/>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavTabCtrl* tabs = Tabs(*dialog);
  ASSERT_NE(nullptr, tabs);
  EXPECT_EQ(-1, tabs->GetSelectItem());
  // Dark pixels in the strip where tab 0 is: its text.
  auto textInFirstTab = [&] {
    ClientPicture picture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
    for (int x = 0; x < 100; ++x) {
      for (int y = 0; y < 30; ++y) {
        if ((picture.Rgb(x, y) & 0xFF) < 0x80) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(textInFirstTab());
  EXPECT_EQ(0xFFFFFFu, PageLeft(*dialog));

  for (int added = 1; added <= 2; ++added) {
    SCOPED_TRACE(added);
    ASSERT_TRUE(tabs->LoadTabXml(L"page.xml"));
    ASSERT_EQ(added, tabs->GetItemCount());
    tabs->SetSelectItem(tabs->GetItemCount() - 1);
    TabItemInfo* item = tabs->GetItemInfo(tabs->GetItemCount() - 1);
    ASSERT_NE(nullptr, item);
    ASSERT_NE(nullptr, item->page);
    EXPECT_EQ(L"New page", std::wstring(item->text));
    EXPECT_NE(nullptr, item->page->FindControl(L"content")) << "each tab has a page of its own";
    item->text.Format(L"Tab %d", added);
    item->imageIndex = 0;
    tabs->RefreshItems();
    EXPECT_TRUE(textInFirstTab());
    EXPECT_EQ(added - 1, tabs->GetSelectItem());
    EXPECT_EQ(kBlue, PageLeft(*dialog));
  }
  EXPECT_NE(tabs->GetItemInfo(0)->page, tabs->GetItemInfo(1)->page);
  ClientPicture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted)
      .SavePng(ClientPicture::ScreenshotPath(L"tabctrl-from-template.png"));
}

TEST(CTavTabCtrlWindow, TheShownPageGetsEachKeyOnce) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"100\">" +
      Tab(L"one", L"FF0000", L"") + Tab(L"two", L"00FF00") + L"</tabctrl>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* content = dynamic_cast<DialogTestControl*>(dialog->FindControl(L"one.content"));
  ASSERT_NE(nullptr, content);
  ASSERT_TRUE(content->EnableEventMsg(L"keydown"));
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));

  for (const CPoint& pointer : {CPoint(-1, -1), CPoint(200, 150)}) {
    SCOPED_TRACE(testing::Message() << "mouse at " << pointer.x << "," << pointer.y);
    handler->calls.clear();
    if (pointer.x >= 0) SendMouse(*dialog, WM_MOUSEMOVE, pointer.x, pointer.y);
    ::PostMessageW(dialog->GetSafeHwnd(), WM_KEYDOWN, 'A', 1);
    MessagePump::Drain();
    const auto keys = CallsWithCode(*handler, NOTIFY_KEYDOWN);
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ(L"one.content", keys[0].name);
    EXPECT_EQ(static_cast<WPARAM>('A'), keys[0].wParam);
  }
}

TEST(CTavTabCtrlWindow, BadSubFilesAreLoggedAndTheDialogKeepsWorking) {
  DialogTestSystem system(
      {{L"xml\\self.xml", "<tabctrl><tab title=\"Self\"/><tab tabxml=\"self.xml\"/></tabctrl>"},
       {L"xml\\page.xml", "<tabctrl><tab title=\"Plain\" pos=\"0,30,-0,-0\"/></tabctrl>"}});
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,250\" tab-height=\"30\" item-width=\"100\">" +
      Tab(L"one", L"FF0000", L"div=\"missing.xml\"") + L"<tab tabxml=\"self.xml\"/>" +
      L"<tab tabxml=\"absent.xml\"/></tabctrl>"
      L"<testctl name=\"below\" pos=\"0,260,400,300\" color=\"00FF00\"/>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavTabCtrl* tabs = Tabs(*dialog);
  ASSERT_NE(nullptr, tabs);
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  EXPECT_EQ(2, tabs->GetItemCount()) << "one, and Self once";
  EXPECT_EQ(kRed, PageLeft(*dialog)) << "the page kept what its own element holds";

  // A tab whose page cannot be made: the application's template, with no panel type left.
  ASSERT_TRUE(TavSystem::Instance()->UnregisterControlFactory(L"div"));
  EXPECT_TRUE(tabs->LoadTabXml(L"page.xml"));
  ASSERT_EQ(3, tabs->GetItemCount());
  EXPECT_EQ(nullptr, tabs->GetItemInfo(2)->page);

  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("CTavPanel::LoadXmlFile missing.xml failed"));
  EXPECT_THAT(log, HasSubstr("CTavTabCtrl::LoadTabXml self.xml failed, the file includes itself"));
  EXPECT_THAT(log, HasSubstr("CTavTabCtrl::LoadTabXml absent.xml failed"));
  EXPECT_THAT(log, HasSubstr("has no page"));

  Click(*dialog, 250, 15);
  EXPECT_EQ(2, tabs->GetSelectItem());
  EXPECT_EQ(0xFFFFFFu, PageLeft(*dialog)) << "no page to show";
  Click(*dialog, 150, 15);
  EXPECT_EQ(1, tabs->GetSelectItem());
  tabs->DeleteItem(1);
  EXPECT_EQ(1, tabs->GetSelectItem());
  Click(*dialog, 200, 280);
  EXPECT_THAT(handler->calls,
              Contains(testing::Field(&DialogTestHandler::Call::name, std::wstring(L"below"))));
  EXPECT_THAT(handler->calls,
              Not(Contains(testing::Field(&DialogTestHandler::Call::code,
                                          static_cast<UINT>(NOTIFY_INNER_BUTTON)))));
}

TEST(CTavTabCtrlWindow, ACutTabTextBecomesTheDialogsTooltip) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"60\">" +
      Tab(L"one", L"FF0000") +
      L"<tab name=\"long\" title=\"A title far too long for its tab\" pos=\"0,30,-0,-0\"/>"
      L"</tabctrl>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavTabCtrl* tabs = Tabs(*dialog);
  ASSERT_NE(nullptr, tabs);
  ClientPicture drawn(dialog->GetSafeHwnd());  // the texts are measured as they are drawn
  ASSERT_TRUE(tabs->GetItemInfo(1)->textAsTip);
  SendMouse(*dialog, WM_MOUSEMOVE, 90, 15);
  SendMouse(*dialog, WM_MOUSEMOVE, 91, 15);
  EXPECT_EQ(1, tabs->GetTipItem());
  EXPECT_EQ(tabs->GetID(), dialog->GetTooltipCtrlID());
  EXPECT_EQ(1, dialog->GetTooltipCtrl().GetToolCount());
}

// Counts the focus requests that reach one window of this thread while it lives.
class FocusRequests {
 public:
  explicit FocusRequests(HWND target) {
    s_target = target;
    s_count = 0;
    m_hook =
        ::SetWindowsHookExW(WH_CALLWNDPROC, &FocusRequests::Hook, nullptr, ::GetCurrentThreadId());
  }
  ~FocusRequests() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
    s_target = nullptr;
  }
  FocusRequests(const FocusRequests&) = delete;
  FocusRequests& operator=(const FocusRequests&) = delete;

  bool IsHooked() const { return m_hook != nullptr; }
  // Taken and cleared.
  int Take() {
    const int count = s_count;
    s_count = 0;
    return count;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == s_target && message->message == WM_SETFOCUS) {
      ++s_count;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK m_hook = nullptr;
  static inline HWND s_target = nullptr;  // UI thread only
  static inline int s_count = 0;
};

TEST(CTavTabCtrlWindow, OnlyAnotherPageTakesTheFocus) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"100\">" +
      Tab(L"one", L"FF0000") + Tab(L"two", L"00FF00") + L"</tabctrl>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavTabCtrl* tabs = Tabs(*dialog);
  ASSERT_NE(nullptr, tabs);
  ::SetForegroundWindow(dialog->GetSafeHwnd());
  HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 260, 100, 20,
                                dialog->GetSafeHwnd(), nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, edit);
  ::SetFocus(edit);
  FocusRequests requests(dialog->GetSafeHwnd());
  ASSERT_TRUE(requests.IsHooked());

  // What the application does whenever a page's title changes: the edit keeps the focus.
  tabs->GetItemInfo(0)->text = L"Renamed";
  tabs->RefreshItems();
  EXPECT_EQ(0, requests.Take());

  tabs->SetSelectItem(1);
  EXPECT_EQ(1, requests.Take()) << "the window takes the focus from the page that went";
  ::DestroyWindow(edit);
}

namespace {

// Whether the window's update region holds the point: what its next real paint draws again.
bool AwaitsRepaint(HWND hWnd, int x, int y) {
  for (const CRect& rect : PaintSurface::UpdateRects(hWnd)) {
    if (rect.PtInRect(CPoint(x, y))) return true;
  }
  return false;
}

}  // namespace

// What changes inside the shown page reaches the window: its update region first, then the
// screen after the real paint. A change inside a page that is not shown asks for nothing, and
// shows once its tab is selected.
TEST(CTavTabCtrlWindow, AChangeInsideThePageIsRepaintedOnTheScreen) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(
      L"<tabctrl name=\"tabctrl.main\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"100\">"
      L"<tab name=\"one\" title=\"one\" pos=\"0,30,-0,-0\">"
      L"<testctl name=\"ground\" pos=\"0,0,-0,-0\" color=\"FF0000\"/>"
      L"<testctl name=\"cover\" pos=\"20,20,120,120\" color=\"0000FF\"/>"
      L"<div name=\"inner\" pos=\"200,20,380,200\">"
      L"<testctl name=\"nested\" pos=\"0,0,100,100\" color=\"00FF00\"/></div>"
      L"</tab>" +
      Tab(L"two", L"00FF00") + L"</tabctrl>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  CTavTabCtrl* tabs = Tabs(*dialog);
  ASSERT_NE(nullptr, tabs);
  auto control = [&](LPCWSTR name) {
    return dynamic_cast<DialogTestControl*>(dialog->FindControl(name));
  };
  ASSERT_TRUE(control(L"ground") && control(L"cover") && control(L"nested") &&
              control(L"two.content"));
  ::UpdateWindow(hWnd);

  struct Case {
    const char* what;
    std::function<void()> change;
    CPoint point;
    DWORD shown;
  };
  const Case cases[] = {
      {"a control's new look", [&] { control(L"ground")->SetColor(RGB(255, 255, 0)); },
       CPoint(150, 250), 0xFFFF00},
      {"a control hidden shows what lies under it", [&] { control(L"cover")->SetVisible(FALSE); },
       CPoint(70, 100), 0xFFFF00},
      {"a control of a panel in the page", [&] { control(L"nested")->SetColor(RGB(255, 0, 255)); },
       CPoint(250, 100), 0xFF00FF},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_TRUE(PaintSurface::UpdateRects(hWnd).empty()) << "nothing pending before the change";
    test.change();
    EXPECT_TRUE(AwaitsRepaint(hWnd, test.point.x, test.point.y));
    ClientPicture screen(hWnd, ClientPicture::Source::kRepainted);
    ASSERT_TRUE(screen.IsValid());
    EXPECT_EQ(test.shown, screen.Rgb(test.point.x, test.point.y));
  }

  control(L"two.content")->SetColor(RGB(0, 255, 255));
  EXPECT_TRUE(PaintSurface::UpdateRects(hWnd).empty()) << "a page that is not shown";
  tabs->SetSelectItem(1);
  EXPECT_EQ(0x00FFFFu, ClientPicture(hWnd, ClientPicture::Source::kRepainted).Rgb(150, 250));
}
