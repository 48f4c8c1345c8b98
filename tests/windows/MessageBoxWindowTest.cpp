/*
 * Runs the message box and the notify box as real windows built from the browser package.
 * ShowMessageBox does not return while its box is open, so a call scheduled beforehand inspects
 * the box from inside that run, stores what it saw in a ShownBox and clicks a button. The notify
 * box does not block; its tests pump messages until it appears or hides.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "controls/base/CControlBaseFont.h"
#include "core/TavSystem.h"
#include "tests/support/BrowserPackageSystem.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScheduledCall.h"
#include "windows/CDlgBase.h"

namespace {

// The box under test is created last, so it sits at the highest index of the system's list.
CDlgBase* NewestDialog() {
  TavSystem* system = TavSystem::Instance();
  return system->GetDialog(system->GetDialogCount() - 1);
}

// The cast gives null both for a missing object and for one without a title, and the marker text
// then makes the comparison fail readably.
CString TitleOf(CTavObject* object) {
  auto* control = dynamic_cast<CControlBaseFont*>(object);
  return control ? control->GetTitle() : CString(L"<none>");
}

// A click as the dialog's own mouse messages bring it, at the control's centre.
void ClickControl(CDlgBase* dialog, CControlBase* control) {
  // Mouse messages carry client coordinates, and the control's rectangle is used as such without
  // conversion.
  const CPoint centre = control->GetRect().CenterPoint();
  const LPARAM point = MAKELPARAM(centre.x, centre.y);
  ::SendMessageW(dialog->GetSafeHwnd(), WM_MOUSEMOVE, 0, point);
  ::SendMessageW(dialog->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
  ::SendMessageW(dialog->GetSafeHwnd(), WM_LBUTTONUP, 0, point);
}

// Filled while the box is open and read after it has closed. The defaults mean nothing was found:
// a shownType of -1 is no visible row, and clicked stays false if the button was missing.
struct ShownBox {
  CString text;
  CString title;
  int visibleTypes = 0;
  int shownType = -1;
  DWORD iconPixel = 0;
  int width = 0;
  bool clicked = false;
};

// Runs the message box; from inside its modal run notes what it shows and clicks the named
// button of the button row that is shown.
INT_PTR RunAndClick(const CString& text, const CString& caption, UINT type, int width,
                    LPCWSTR button, ShownBox& shown) {
  // Has to be scheduled before ShowMessageBox, which blocks. Capturing by reference works because
  // the locals and the arguments outlive that call.
  ScheduledCall click(300, [&] {
    CDlgBase* box = NewestDialog();
    if (!box || !box->GetSafeHwnd()) return;
    shown.text = TitleOf(box->FindControl(L"msgbox.text"));
    shown.title = TitleOf(box->FindBaseControl(L"msgbox.title"));
    CRect window;
    box->GetWindowRect(&window);
    shown.width = window.Width();
    CControlBase* row = nullptr;
    for (int i = 0; i < 10; ++i) {
      CString name;
      name.Format(L"msgbox.type.%d", i);
      CControlBase* type = box->FindControl(name);
      if (type && type->GetVisible()) {
        ++shown.visibleTypes;
        shown.shownType = i;
        row = type;
      }
    }
    CControlBase* icon = box->FindControl(L"msgbox.icon");
    if (icon) {
      // Taken before the click, since the click ends the box and its window.
      const ClientPicture picture(box->GetSafeHwnd(), ClientPicture::Source::kRepainted);
      const CPoint centre = icon->GetRect().CenterPoint();
      shown.iconPixel = picture.Rgb(centre.x, centre.y);
    }
    // Searched within the visible row, not the whole dialog, because several rows have a button of
    // the same name: types 0 and 1 both have button.ok.
    auto* target = row ? dynamic_cast<CControlBase*>(TavSystem::FindControl(row, button)) : nullptr;
    if (!target) return;
    shown.clicked = true;
    ClickControl(box, target);
  });
  // Ends a run whose click never came, so the test fails instead of hanging.
  ScheduledCall guard(5000, [] {
    // IDCANCEL is also the expected result of two cases, so the result alone cannot tell this
    // ending from a real click; the clicked flag does.
    if (CDlgBase* box = NewestDialog()) box->PostMessage(CDlgBase::kEndDialogMessage, IDCANCEL, 0);
  });
  return TavSystem::ShowMessageBox(nullptr, text, caption, type, width);
}

}  // namespace

TEST(MessageBoxWindow, EachButtonRowReturnsTheResultOfTheButtonClicked) {
  BrowserPackageSystem system;
  ASSERT_TRUE(system.HasPackage());
  // The low four bits of the type pick the button row and the next four the icon. So 0x23 is row 3
  // with icon 0x20, while 0x01 and 0x04 have no icon bits and share one default picture.
  const struct {
    UINT type;
    LPCWSTR button;
    INT_PTR result;
    DWORD icon;
  } kCases[] = {
      {0x40, L"button.ok", IDOK, 0x286EDC},       {0x01, L"button.ok", IDOK, 0x1EAA3C},
      {0x31, L"button.cancel", IDCANCEL, 0xE6AA14}, {0x23, L"button.yes", IDYES, 0x3CA05A},
      {0x13, L"button.no", IDNO, 0xD22828},       {0x13, L"button.cancel", IDCANCEL, 0xD22828},
      {0x44, L"button.no", IDNO, 0x286EDC},       {0x04, L"button.yes", IDYES, 0x1EAA3C},
  };
  // Taken once before the loop, so a box left behind by any case also fails the cases after it.
  const int dialogsBefore = TavSystem::Instance()->GetDialogCount();
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << "type " << test.type << " " << CString(test.button));
    ShownBox shown;
    EXPECT_EQ(test.result, RunAndClick(L"Some text", L"", test.type, 0, test.button, shown));
    EXPECT_TRUE(shown.clicked);
    EXPECT_STREQ(L"Some text", shown.text);
    EXPECT_EQ(1, shown.visibleTypes);
    EXPECT_EQ(static_cast<int>(test.type & 0xF), shown.shownType);
    EXPECT_EQ(test.icon, shown.iconPixel);
    EXPECT_EQ(dialogsBefore, TavSystem::Instance()->GetDialogCount()) << "the box is removed";
  }
}

TEST(MessageBoxWindow, ACaptionReplacesTheTitleAndAWidthTheSize) {
  BrowserPackageSystem system;
  ASSERT_TRUE(system.HasPackage());
  ShownBox plain;
  // An empty caption and a width of 0 keep what the XML gives; the second run overrides both.
  EXPECT_EQ(IDOK, RunAndClick(L"t", L"", 0, 0, L"button.ok", plain));
  EXPECT_STREQ(L"TavrinSurf", plain.title) << "the XML's own title";
  EXPECT_EQ(380, plain.width);
  ShownBox captioned;
  EXPECT_EQ(IDOK, RunAndClick(L"t", L"Careful", 0, 500, L"button.ok", captioned));
  EXPECT_STREQ(L"Careful", captioned.title);
  EXPECT_EQ(500, captioned.width);
}

TEST(MessageBoxWindow, WithoutItsXmlThereIsNoBoxAndTheResultIsZero) {
  // The path is set on the class and would outlive this test, so it is set again at the end, after
  // another Release.
  TavSystem::Release();
  TavSystem::SetExePath(L"C:\\no-such-folder\\");
  EXPECT_EQ(0, TavSystem::ShowMessageBox(nullptr, L"t", L"", 0));
  TavSystem::Release();
  TavSystem::SetExePath(L"");
}

namespace {
// Compares the window's right and bottom edges with the size of a full-screen client area on the
// primary monitor, whose origin is 0,0. The match must be exact to the pixel.
bool AtTheCorner(HWND window) {
  CRect rect;
  GetWindowRect(window, &rect);
  return rect.right == GetSystemMetrics(SM_CXFULLSCREEN) &&
         rect.bottom == GetSystemMetrics(SM_CYFULLSCREEN);
}
}  // namespace

TEST(NotifyBoxWindow, ShowsAtTheCornerOnTopAndHidesAfterItsDelayEachTime) {
  BrowserPackageSystem system;
  ASSERT_TRUE(system.HasPackage());
  TavSystem* tav = TavSystem::Instance();
  tav->CreateNotifyBox(L"dlg_notifymsg", L"");
  CDlgBase* box = tav->GetNotifyBox();
  ASSERT_TRUE(box && box->GetSafeHwnd());
  const HWND window = box->GetSafeHwnd();
  EXPECT_FALSE(IsWindowVisible(window)) << "hidden until shown";
  // The second round shows that the same window can be shown again. Each round first moves it to
  // 10,10, so the corner position must come from ShowNotifyBox and not from the round before.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ::SetWindowPos(window, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const DWORD shownAt = GetTickCount();
    TavSystem::ShowNotifyBox(400);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(AtTheCorner(window));
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The box hides only while messages are handled, so the wait has to pump them; 4000 ms bounds
    // it.
    EXPECT_TRUE(MessagePump::RunUntil([&] { return !IsWindowVisible(window); }, 4000));
    // The 50 ms of slack allow for the coarse steps of GetTickCount. The unsigned subtraction
    // stays right even if the counter wraps in between.
    EXPECT_GE(GetTickCount() - shownAt, 350u) << "not before its delay";
    EXPECT_EQ(box, tav->GetNotifyBox()) << "hidden, not closed";
  }
}

TEST(NotifyBoxWindow, TheNotifyTaskFillsAndShowsItThroughTheMainDialog) {
  BrowserPackageSystem system;
  ASSERT_TRUE(system.HasPackage());
  TavSystem* tav = TavSystem::Instance();
  // Not the browser's main dialog, whose title a test of the program looks for.
  const wchar_t xml[] =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg title=\"main\" width=\"200\" height=\"100\"/>";
  // Created before the notify box, so that it is the first dialog and takes the role of the main
  // one.
  CDlgBase* mainDialog = TavSystem::CreateXmlDialog(xml, nullptr, L"", FALSE, 102, TRUE);
  ASSERT_TRUE(mainDialog && mainDialog->GetSafeHwnd());
  tav->CreateNotifyBox(L"dlg_notifymsg", L"");
  CDlgBase* box = tav->GetNotifyBox();
  ASSERT_TRUE(box);
  ASSERT_NE(0u, TavSystem::AddNotifyMsgTask(L"News", 0x41, L"Caption", 600, 0, 0));
  // Adding the task does not wait for the box, so messages are pumped until it shows. Its texts
  // are read only after that, when the task has filled them in.
  ASSERT_TRUE(MessagePump::RunUntil([&] { return IsWindowVisible(box->GetSafeHwnd()) != FALSE; }));
  EXPECT_TRUE(AtTheCorner(box->GetSafeHwnd()));
  EXPECT_STREQ(L"News", TitleOf(box->FindControl(L"notify.text")));
  EXPECT_STREQ(L"Caption", TitleOf(box->FindBaseControl(L"notify.title")));
  for (int i = 0; i < 10; ++i) {
    CString name;
    name.Format(L"notify.type.%d", i);
    CControlBase* type = box->FindControl(name);
    ASSERT_TRUE(type) << i;
    // The type 0x41 has 1 in its low four bits, so notify.type.1 is the one control of the ten
    // that may be visible.
    EXPECT_EQ(i == 1, type->GetVisible() != FALSE) << i;
  }
  EXPECT_TRUE(MessagePump::RunUntil([&] { return !IsWindowVisible(box->GetSafeHwnd()); }, 4000));
}
