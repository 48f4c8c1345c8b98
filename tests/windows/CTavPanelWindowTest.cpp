// A panel in a real dialog under the test display: its content scrolled by the wheel, by
// dragging the thumb and by paging, read back as pixels, and clicks sent to the window reaching
// the children at their scrolled places; broken sub-files leave the rest of the dialog working.
#include "controls/base/CTavPanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "controls/base/CTavScrollVertical.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/SentMouse.h"
#include "windows/CDlgBase.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Away from the screen centre and from the pointer's parking place, as the other window tests.
const int kAsideX = 40;
const int kAsideY = 560;

const DWORD kBackground = 0x336699;
const DWORD kThumb = 0xFFFF00;
const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00FF00;
const DWORD kBlue = 0x0000FF;

using DialogPtr = std::unique_ptr<CDlgBase>;

DialogPtr Open(const std::wstring& xml) {
  return AsideDialog::Open(xml, {kAsideX, kAsideY});
}

// The bar image: 10-pixel cells, the track brown and the thumb yellow, magenta and cyan.
bool WriteBarImage(const std::wstring& path) {
  const Gdiplus::ARGB looks[] = {0xFF804000, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
  Gdiplus::Bitmap bitmap(40, 30, PixelFormat32bppARGB);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(looks[x / 10]));
  }
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    return bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  }
  return false;
}

LRESULT SendMouse(CDlgBase& dialog, UINT message, int x, int y, WPARAM flags = 0) {
  return SentMouse::Send(dialog.GetSafeHwnd(), message, x, y, flags);
}

void Click(CDlgBase& dialog, int x, int y) {
  SentMouse::Click(dialog.GetSafeHwnd(), x, y);
}

// Wheel notches (negative: toward the user) with the pointer over the client point.
void Wheel(CDlgBase& dialog, int x, int y, int notches) {
  SendMouse(dialog, WM_MOUSEMOVE, x, y);
  POINT screen = {x, y};
  ::ClientToScreen(dialog.GetSafeHwnd(), &screen);
  ::SendMessageW(dialog.GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA),
                 MAKELPARAM(screen.x, screen.y));
}

// A panel 200 pixels high (client y 20 to 220) whose children reach 500 pixels down; its
// 10-pixel bar lies at x 210 to 220.
const wchar_t kScrollingDialog[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="240" crbk="336699">
  <body>
    <div name="panel" pos="20,20,220,220" img-scroll="bar.png" scroll-width="10">
      <testctl name="a" pos="0,0,100,50" color="FF0000"/>
      <testctl name="b" pos="0,100,100,150" color="00FF00"/>
      <testctl name="c" pos="0,450,100,500" color="0000FF"/>
    </div>
    <testctl name="outside" pos="240,20,290,60" color="FFFFFF"/>
  </body>
</dlg>)";

}  // namespace

TEST(CTavPanelWindow, ContentScrollsByWheelThumbAndPageAndIsDrawnAndHitWhereItShows) {
  ::SetCursorPos(0, 0);
  DialogTestSystem system;
  ASSERT_TRUE(WriteBarImage(system.PathOf(L"bar.png")));
  DialogPtr dialog = Open(kScrollingDialog);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* panel = dynamic_cast<CTavPanel*>(dialog->FindControl(L"panel"));
  ASSERT_TRUE(panel);
  CTavScroll* bar = panel->GetScrollVertical();
  auto* b = dynamic_cast<DialogTestControl*>(dialog->FindControl(L"b"));
  auto* c = dynamic_cast<DialogTestControl*>(dialog->FindControl(L"c"));
  ASSERT_TRUE(b && c);
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  const HWND hWnd = dialog->GetSafeHwnd();
  ASSERT_EQ(500, panel->GetContentHeight());
  ASSERT_TRUE(bar->GetVisible());

  {
    ClientPicture picture(hWnd, ClientPicture::Source::kRepainted);
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(kRed, picture.Rgb(50, 40));
    EXPECT_EQ(kGreen, picture.Rgb(50, 140));
    EXPECT_EQ(kThumb, picture.Rgb(215, 60)) << "the thumb, 100 long at the top";
    EXPECT_EQ(kBackground, picture.Rgb(215, 180)) << "the track only shows under the mouse";
  }

  // Five notches toward the user over an empty part of the panel: 5 rows of 10, 30 pixels.
  Wheel(*dialog, 160, 100, -5);
  EXPECT_EQ(50, bar->GetScrollCurrentPos());
  EXPECT_EQ(30, panel->GetVerticalOffset());
  {
    ClientPicture picture(hWnd, ClientPicture::Source::kRepainted);
    EXPECT_EQ(kGreen, picture.Rgb(50, 90)) << "b, 30 pixels higher";
    EXPECT_EQ(kBackground, picture.Rgb(50, 89));
    EXPECT_EQ(kGreen, picture.Rgb(50, 139));
    EXPECT_EQ(kBackground, picture.Rgb(50, 141));
    EXPECT_EQ(kRed, picture.Rgb(50, 20)) << "a is cut at the panel's top edge";
    EXPECT_EQ(kBackground, picture.Rgb(50, 19));
  }
  Click(*dialog, 50, 100);
  EXPECT_TRUE(b->Saw("ldown 50,130")) << "the point in content coordinates";
  EXPECT_THAT(handler->calls, ElementsAre(DialogTestHandler::Call{
                                  b->GetID(), L"b", NOTIFY_BUTTON_UP, 0, MAKELPARAM(50, 130)}));

  // The thumb (now at 30 to 130) dragged down past the end of its track.
  SendMouse(*dialog, WM_MOUSEMOVE, 215, 60);
  SendMouse(*dialog, WM_LBUTTONDOWN, 215, 60, MK_LBUTTON);
  EXPECT_EQ(CTavScroll::kThumbPressed, bar->GetThumbState());
  SendMouse(*dialog, WM_MOUSEMOVE, 215, 110, MK_LBUTTON);
  EXPECT_EQ(300, bar->GetScrollCurrentPos()) << "50 pixels of a 100-pixel run over 500";
  SendMouse(*dialog, WM_MOUSEMOVE, 215, 400, MK_LBUTTON);
  SendMouse(*dialog, WM_LBUTTONUP, 215, 400);
  EXPECT_EQ(500, bar->GetScrollCurrentPos());
  EXPECT_EQ(300, panel->GetVerticalOffset());
  {
    ClientPicture picture(hWnd, ClientPicture::Source::kRepainted);
    EXPECT_EQ(kBlue, picture.Rgb(50, 170)) << "c at the panel's bottom";
    EXPECT_EQ(kBlue, picture.Rgb(50, 219));
    EXPECT_EQ(kBackground, picture.Rgb(50, 160));
    EXPECT_EQ(kThumb, picture.Rgb(215, 215)) << "the thumb at the end";
    EXPECT_TRUE(picture.SavePng(ClientPicture::ScreenshotPath(L"panel-scrolled.png")));
  }
  Click(*dialog, 50, 200);
  EXPECT_TRUE(c->Saw("ldown 50,500"));

  // A press on the track above the thumb pages up by 200 × 200 / 500 = 80 pixels.
  SendMouse(*dialog, WM_MOUSEMOVE, 215, 40);
  SendMouse(*dialog, WM_LBUTTONDOWN, 215, 40, MK_LBUTTON);
  SendMouse(*dialog, WM_LBUTTONUP, 215, 40);
  EXPECT_EQ(100, bar->GetScrollCurrentPos());
  EXPECT_EQ(60, panel->GetVerticalOffset());
  b->SetColor(RGB(255, 0, 255));
  {
    ClientPicture picture(hWnd, ClientPicture::Source::kRepainted);
    EXPECT_EQ(0xFF00FFu, picture.Rgb(50, 60)) << "b, repainted at its scrolled place";
    EXPECT_EQ(kBackground, picture.Rgb(50, 59));
    EXPECT_EQ(0x804000u, picture.Rgb(215, 180)) << "the track, with the mouse over the bar";
    EXPECT_EQ(0xFFFFFFu, picture.Rgb(260, 40)) << "the control beside the panel";
  }
}

// In a panel that does not scroll, a child that changes is all that is drawn again: its
// siblings keep what the window shows.
TEST(CTavPanelWindow, AChildThatChangesIsDrawnAgainAloneNotItsPanelsOtherChildren) {
  ::SetCursorPos(0, 0);
  DialogTestSystem system;
  DialogPtr dialog = Open(
      LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="240" crbk="336699">
  <body>
    <div name="outer" pos="10,10,290,230">
      <div name="panel" pos="10,10,270,210">
        <testctl name="a" pos="0,0,60,50" color="FF0000"/>
        <testctl name="b" pos="100,0,160,50" color="00FF00"/>
        <testctl name="c" pos="200,0,260,50" color="0000FF"/>
      </div>
    </div>
  </body>
</dlg>)");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  auto* a = dynamic_cast<DialogTestControl*>(dialog->FindControl(L"a"));
  auto* b = dynamic_cast<DialogTestControl*>(dialog->FindControl(L"b"));
  auto* c = dynamic_cast<DialogTestControl*>(dialog->FindControl(L"c"));
  ASSERT_TRUE(a && b && c);
  ::UpdateWindow(hWnd);
  const int aDraws = a->Draws();
  const int bDraws = b->Draws();
  const int cDraws = c->Draws();
  ASSERT_GT(aDraws, 0);

  b->SetColor(RGB(255, 255, 255));
  ::UpdateWindow(hWnd);
  EXPECT_EQ(aDraws, a->Draws());
  EXPECT_EQ(bDraws + 1, b->Draws());
  EXPECT_EQ(cDraws, c->Draws());
  ClientPicture screen(hWnd, ClientPicture::Source::kScreen);
  ASSERT_TRUE(screen.IsValid());
  EXPECT_EQ(0xFFFFFFu, screen.Rgb(150, 40));
  EXPECT_EQ(kRed, screen.Rgb(40, 40));
  EXPECT_EQ(kBlue, screen.Rgb(250, 40));
  EXPECT_EQ(kBackground, screen.Rgb(100, 150));
}

TEST(CTavPanelWindow, BrokenSubFilesAreLoggedAndTheRestOfTheDialogWorks) {
  ::SetCursorPos(0, 0);
  DialogTestSystem system({{L"self.xml", R"(<?xml version="1.0"?><div xml="self.xml">
      <testctl name="once" pos="0,0,40,40" color="00FF00"/></div>)"}});
  DialogPtr dialog = Open(
      LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" crbk="336699">
  <body>
    <div name="gone" xml="missing.xml" pos="10,10,100,100">
      <testctl name="kept" pos="0,0,40,40" color="FF0000"/>
    </div>
    <div name="self" xml="self.xml" pos="110,10,200,100"/>
    <testctl name="button" pos="210,10,290,100" color="0000FF"/>
  </body>
</dlg>)");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  // A sub-file's children are made before the panel's own "pos" applies; they take their places
  // when the tree places its controls again, as a resize of the window does.
  for (CControlBase* control : dialog->GetControls()) control->OnPositionChange();
  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("CTavPanel::LoadXmlFile missing.xml failed"));
  EXPECT_THAT(log, HasSubstr("CTavPanel::LoadXmlFile self.xml failed, the file includes itself"));

  auto* self = dynamic_cast<CTavPanel*>(dialog->FindControl(L"self"));
  ASSERT_TRUE(self);
  int made = 0;
  for (CControlBase* child : self->GetControls()) made += child->GetName() == L"once" ? 1 : 0;
  EXPECT_EQ(1, made) << "the file was applied once";

  ClientPicture picture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
  ASSERT_TRUE(picture.IsValid());
  EXPECT_EQ(kRed, picture.Rgb(20, 20)) << "the panel's own children";
  EXPECT_EQ(kGreen, picture.Rgb(120, 20));
  EXPECT_EQ(kBlue, picture.Rgb(250, 50));
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  Click(*dialog, 250, 50);
  Click(*dialog, 20, 20);
  ASSERT_EQ(2u, handler->calls.size());
  EXPECT_EQ(L"button", handler->calls[0].name);
  EXPECT_EQ(L"kept", handler->calls[1].name);
}
