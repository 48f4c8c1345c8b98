// "activex" elements in real dialogs under the test display, hosting the fake objects of the
// test module: a windowed object in its child window over the control, following the dialog's
// size; a windowless one drawn in the dialog's own paint; nothing left once the dialog goes.
#include "controls/hosted/CTavActiveX.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/hosted/CActiveXCtrl.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/FakeObjectModule.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"

using testing::ElementsAre;

namespace {

// Away from the screen centre and from the places of the other window tests.
const int kAsideX = 760;
const int kAsideY = 80;
// The same value as crbk in the dialog's XML, written as red, green, blue. The fake's own colours
// go through RgbOf before they are compared with a pixel.
const DWORD kBackground = 0x336699;

using DialogPtr = std::unique_ptr<CDlgBase>;

DialogPtr Open(const std::wstring& xml) {
  return AsideDialog::Open(xml, {kAsideX, kAsideY});
}

// Negative numbers in pos count from the right and bottom edges. In a dialog of 300 by 200 the
// control spans 20 to 280 across and 30 to 160 down, and it grows when the dialog does.
std::wstring DialogWith(const std::wstring& clsid, const std::wstring& module) {
  return LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" crbk="336699" resize="1">
  <body>
    <activex name="object" modulename=")" +
         module + LR"(" clsid=")" + clsid +
         LR"(" pos="20,30,-20,-40"/>
  </body>
</dlg>)";
}

// Brings the child's screen rectangle into the dialog's client coordinates, in which GetRect of a
// control answers.
CRect ChildRectInClient(HWND child, HWND dialog) {
  RECT rect = {};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return CRect(rect);
}

}  // namespace

TEST(CTavActiveXWindow, AWindowedObjectSitsOverTheControlFollowsTheDialogAndGoesWithIt) {
  ::SetCursorPos(0, 0);
  DialogTestSystem system;
  FakeObjectModule fake;
  ASSERT_TRUE(fake.IsLoaded());
  // The dialog is declared after the fake module, so even when an assertion leaves the test early,
  // the dialog releases its object before the module goes.
  DialogPtr dialog = Open(DialogWith(L"{6A0E1F10-7C2B-4B8E-9D1A-3C5F00000001}", fake.Path()));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  auto* control = dynamic_cast<CTavActiveX*>(dialog->FindControl(L"object"));
  ASSERT_TRUE(control);
  // Seven entries make up the activation.
  std::vector<std::wstring> activation =
      fake.JournalOf({L"CreateInstance", L"InitNew", L"SetClientSite", L"SetHostNames", L"DoVerb",
                      L"OnInPlace", L"SetSite"});
  // The dialog's focus may reach the child window later, which asks for UI activation.
  if (activation.size() > 7) activation.resize(7);
  EXPECT_THAT(activation, ElementsAre(L"CreateInstance", L"InitNew", L"SetClientSite(site)",
                                      L"SetHostNames(UIActiveX)", L"DoVerb(-5,host,0,0,0,0)",
                                      L"OnInPlaceActivate", L"SetSite(site)"));

  const HWND child = ::FindWindowExW(hWnd, nullptr, L"ActiveXWnd", nullptr);
  ASSERT_TRUE(child);
  EXPECT_EQ(child, control->GetControlWindow());
  EXPECT_EQ(CRect(20, 30, 280, 160), control->GetRect());
  EXPECT_EQ(control->GetRect(), ChildRectInClient(child, hWnd));
  // Lets the windows handle their pending paint messages first, as the picture is read from the
  // screen.
  MessagePump::Drain();
  {
    ClientPicture screen(hWnd, ClientPicture::Source::kScreen);
    ASSERT_TRUE(screen.IsValid());
    // The point 150,100 lies inside the control, and 10,10 below lies left of and above it, where
    // the dialog's background must show.
    EXPECT_EQ(ClientPicture::RgbOf(kFakeWindowedColor), screen.Rgb(150, 100))
        << "the object's own window paints the control's place";
    EXPECT_EQ(kBackground, screen.Rgb(10, 10));
  }

  ::SetWindowPos(hWnd, nullptr, 0, 0, 400, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The right and bottom distances stay: 400-20 is 380 and 260-40 is 220. The object hears of it
  // as a size of 360 by 190 from its own window's corner.
  EXPECT_EQ(CRect(20, 30, 380, 220), control->GetRect());
  EXPECT_EQ(control->GetRect(), ChildRectInClient(child, hWnd));
  EXPECT_THAT(fake.JournalOf({L"SetObjectRects"}).back(), L"SetObjectRects(0,0,360,190)");

  // Drops the calls of the activation and the resizing, so that the journal holds the release
  // alone.
  fake.Reset();
  dialog.reset();
  EXPECT_THAT(
      fake.JournalOf({L"SetSite", L"Close", L"OnInPlace", L"SetClientSite"}),
      ElementsAre(L"SetSite(null)", L"Close(1)", L"OnInPlaceDeactivate", L"SetClientSite(null)"));
  EXPECT_EQ(0, fake.LiveObjects()) << "every reference released";
  EXPECT_EQ(0, fake.LiveWindows());
  EXPECT_FALSE(::IsWindow(child));
}

TEST(CTavActiveXWindow, AWindowlessObjectDrawsInTheDialogsPaintAndAsksForItsRepaints) {
  ::SetCursorPos(0, 0);
  DialogTestSystem system;
  FakeObjectModule fake;
  ASSERT_TRUE(fake.IsLoaded());
  DialogPtr dialog = Open(DialogWith(L"{6A0E1F10-7C2B-4B8E-9D1A-3C5F00000002}", fake.Path()));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  auto* control = dynamic_cast<CTavActiveX*>(dialog->FindControl(L"object"));
  ASSERT_TRUE(control && control->GetSite());
  EXPECT_TRUE(control->GetSite()->IsWindowless());
  EXPECT_EQ(nullptr, ::FindWindowExW(hWnd, nullptr, L"ActiveXWnd", nullptr));
  EXPECT_EQ(hWnd, control->GetControlWindow());
  ::UpdateWindow(hWnd);
  // The object draws at the control's rectangle in the dialog's client area, since it has no
  // window with an origin of its own.
  EXPECT_THAT(fake.JournalOf({L"Draw"}), testing::Contains(L"Draw(20,30,280,160)"));
  {
    ClientPicture screen(hWnd, ClientPicture::Source::kScreen);
    ASSERT_TRUE(screen.IsValid());
    // Right and bottom edges do not belong to the rectangle, so 278,158 is still inside 280,160.
    // The points 19,31 and 150,161 lie just outside the left and lower edges and must keep the
    // background: the object may not paint beyond its place.
    EXPECT_EQ(ClientPicture::RgbOf(kFakeWindowlessColor), screen.Rgb(21, 31));
    EXPECT_EQ(ClientPicture::RgbOf(kFakeWindowlessColor), screen.Rgb(278, 158));
    EXPECT_EQ(kBackground, screen.Rgb(19, 31));
    EXPECT_EQ(kBackground, screen.Rgb(150, 161));
  }

  // The object asks for a repaint through its site: the control's place is to be drawn again.
  fake.Reset();
  // Nothing may be waiting for a repaint yet, or the region found below could not be put down to
  // the site. The null rectangle in the next call stands for the object's entire area.
  ASSERT_FALSE(::GetUpdateRect(hWnd, nullptr, FALSE));
  ASSERT_EQ(S_OK, control->GetSite()->InvalidateRect(nullptr, FALSE));
  RECT update = {};
  ASSERT_TRUE(::GetUpdateRect(hWnd, &update, FALSE));
  EXPECT_TRUE(CRect(update).PtInRect(CPoint(150, 100)));
  ::UpdateWindow(hWnd);
  // One request leads to exactly one drawing.
  EXPECT_THAT(fake.JournalOf({L"Draw"}), ElementsAre(L"Draw(20,30,280,160)"));

  // The control and its site go with the dialog, so neither pointer may be used after this.
  dialog.reset();
  EXPECT_EQ(0, fake.LiveObjects());
}
