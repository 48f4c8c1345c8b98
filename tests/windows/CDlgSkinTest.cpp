// The background chooser on real windows under the test display: opened from a dialog's skin
// button, its pages switched and its picks applied to every open dialog and stored through the
// application's real settings (in a registry key of the test's own), so that a dialog opened
// later, in a new system, shows the chosen background again.
#include "windows/CDlgSkin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CTavHandlerMain.h"
#include "controls/standard/CSelectBox.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMouse.h"
#include "tests/support/TestImageFile.h"
#include "tests/support/TestRegistryKey.h"
#include "tests/support/ThreadWindows.h"
#include "windows/CDlgBase.h"

using testing::HasSubstr;

namespace {

// Resource id of the dialog template the test dialogs are created from.
const UINT kTemplate = 102;
// The three solid colours differ clearly, so one sampled pixel tells which picture a dialog shows.
const COLORREF kRed = RGB(220, 0, 0);
const COLORREF kGreen = RGB(0, 200, 0);
const COLORREF kBlue = RGB(0, 0, 210);
const wchar_t kConfig[] = L"Software\\TavrinSurf\\Tavrin\\Config";
// The chooser's colour cells: the box is 180 x 60 with 3 columns, cells of 60 x 60.
const COLORREF kCellColors[] = {RGB(0x33, 0x66, 0x99), RGB(0xCC, 0x88, 0x22),
                                RGB(0x44, 0xAA, 0x55)};

// COLORREF keeps red in its low byte, while ClientPicture gives pixels as 0xRRGGBB. An expected
// colour therefore passes through here first: RGB(220, 0, 0) is 0x0000DC as a COLORREF and
// 0xDC0000 here.
DWORD Rgb(COLORREF color) {
  return ClientPicture::RgbOf(color);
}

// A picture of one colour, so a sampled pixel reads the same however the picture is scaled or
// placed.
std::string Bmp(COLORREF color, int width = 40, int height = 30) {
  return TestImageFile::BmpBytes(width, height, [color](int, int) { return color; });
}

// Red first, as the XML writes colours: RGB(0x33, 0x66, 0x99) becomes "336699".
std::string Hex(COLORREF color) {
  // Six digits and the closing null take seven of the eight characters.
  char text[8];
  snprintf(text, sizeof(text), "%02X%02X%02X", GetRValue(color), GetGValue(color),
           GetBValue(color));
  return text;
}

// The chooser's XML, as the browser's package has it in spirit: two page buttons with a marker
// under them, a picture box and a colour box in the same place, and the own-picture button.
std::string ChooserXml(bool withMarker) {
  std::string colors;
  // The items follow the order of kCellColors, so a picked cell's index is also the index of its
  // expected colour.
  for (COLORREF color : kCellColors) colors += "<item color='" + Hex(color) + "'/>";
  // The colour box starts with show="0", so the chooser opens on its picture page. Both boxes
  // share one place, and a click there reaches the page that is showing.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<popup width="200" height="140" autoclose="0">
  <button name="skin.button.image" pos="10,6,50,26" title="P"/>
  <button name="skin.button.color" pos="50,6,90,26" title="C"/>)" +
         std::string(withMarker
                         ? R"(<rect name="skin.pic.select" pos="20,28,40,31" color="FF00FF"/>)"
                         : "") +
         R"(<selectbox name="skin.box.image" pos="10,40,190,100" col="3" row="1" crselect="255,255,0">
    <item image="skin:SKIN_PIC_1"/><item image="skin:SKIN_PIC_2"/>
  </selectbox>
  <selectbox name="skin.box.color" pos="10,40,190,100" col="3" row="1" show="0"
             crselect="255,255,0">)" +
         colors + R"(</selectbox>
  <button name="skin.button.customize" pos="10,106,90,130" title="Own"/>
</popup>)";
}

// resource.xml has to stay first, because a test replaces files[0] to drop the entries. SKIN_PIC_0
// is the default background and is not offered by the chooser, whose picture box lists just
// SKIN_PIC_1 and SKIN_PIC_2.
std::vector<DialogTestSystem::File> Package(bool withMarker = true) {
  return {{L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?><root>
    <res type="img" name="SKIN_PIC_0" file="pics\red.bmp"/>
    <res type="img" name="SKIN_PIC_1" file="pics\green.bmp"/>
    <res type="img" name="SKIN_PIC_2" file="pics\blue.bmp"/>
    <res type="xml" name="dlg_skin" file="dlg_skin.xml"/></root>)"},
          {L"xml\\dlg_skin.xml", ChooserXml(withMarker)},
          {L"pics\\red.bmp", Bmp(kRed)},
          {L"pics\\green.bmp", Bmp(kGreen)},
          {L"pics\\blue.bmp", Bmp(kBlue)}};
}

// A dialog with the skin button in its base layer and no background of its own, so that it
// shows the stored choice. Listed, and so owned by the system.
CDlgBase* OpenDialog(int x) {
  const std::wstring xml =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"300\" height=\"160\"><base>"
      L"<button name=\"button.skin\" pos=\"200,10,240,30\" title=\"S\"/></base><body/></dlg>";
  CDlgBase* dialog = TavSystem::CreateXmlDialog(xml.c_str(), nullptr, L"", FALSE, kTemplate, TRUE);
  AsideDialog::Move(dialog, {x, 300});
  // SW_SHOWNA shows the window without activating it.
  if (dialog && dialog->GetSafeHwnd()) dialog->ShowWindow(SW_SHOWNA);
  return dialog;
}

// The visible popup that the dialog owns, or null.
CDlgSkin* ChooserOf(CDlgBase& dialog) {
  for (HWND window : ThreadWindows::OwnedBy(dialog.GetSafeHwnd(), true)) {
    // FromHandlePermanent gives null for a window that has no lasting CWnd object. The cast passes
    // null on, so such windows are skipped like popups of another class.
    if (auto* chooser = dynamic_cast<CDlgSkin*>(CWnd::FromHandlePermanent(window))) return chooser;
  }
  return nullptr;
}

CDlgSkin* OpenChooser(CDlgBase& dialog) {
  // The centre of the skin button, which lies at 200,10 to 240,30 in OpenDialog's XML.
  SentMouse::Click(dialog.GetSafeHwnd(), 220, 20);
  // Work the click has posted must run before the dialog's popups are searched.
  MessagePump::Drain();
  return ChooserOf(dialog);
}

DWORD PixelAt(CDlgBase& dialog, int x, int y) {
  // Taken from a fresh repaint, so the pixel shows the dialog's present background.
  return ClientPicture(dialog.GetSafeHwnd(), ClientPicture::Source::kRepainted).Rgb(x, y);
}

CSelectBox* Box(CDlgSkin& chooser, LPCWSTR name) {
  // Null both when no control has the name and when the control is not a select box, so a test
  // that checks the pointer covers both.
  return dynamic_cast<CSelectBox*>(chooser.FindControl(name));
}

}  // namespace

TEST(CDlgSkin, OpensUnderTheSkinButtonFromTheDialogsXmlEntry) {
  DialogTestSystem system(Package());
  TestRegistryKey key;
  TavSystem::Instance()->AddHandler(new CTavHandlerMain(key.Get()));
  CDlgBase* dialog = OpenDialog(40);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CDlgSkin* chooser = OpenChooser(*dialog);
  ASSERT_NE(nullptr, chooser) << system.Log();
  CRect button(200, 10, 240, 30);
  // Converts both corners, which leaves the rectangle in the screen coordinates GetWindowRect
  // uses.
  dialog->ClientToScreen(&button);
  CRect window;
  chooser->GetWindowRect(&window);
  EXPECT_EQ(button.left - 95, window.left);
  // The button is 20 high (10 to 30), so its top plus 20 is its lower edge.
  EXPECT_EQ(button.top + 20, window.top);
  EXPECT_EQ(200, window.Width()) << "the size the chooser's XML gives";
  EXPECT_TRUE(chooser->IsImagePage());
  EXPECT_NE(nullptr, Box(*chooser, L"skin.box.image"));

  // Another click closes the open chooser before the next one opens.
  SentMouse::Click(dialog->GetSafeHwnd(), 220, 20);
  MessagePump::Drain();
  int choosers = 0;
  // Counted without asking for visible windows alone as ChooserOf does, since a first chooser left
  // behind hidden would be a failure too.
  for (HWND w : ThreadWindows::OwnedBy(dialog->GetSafeHwnd())) {
    if (dynamic_cast<CDlgSkin*>(CWnd::FromHandlePermanent(w))) ++choosers;
  }
  EXPECT_EQ(1, choosers);
}

TEST(CDlgSkin, WithoutItsXmlEntryTheChooserDoesNotOpen) {
  std::vector<DialogTestSystem::File> files = Package();
  // Only the resource entry goes. The file dlg_skin.xml stays in the package, so this shows that
  // the chooser is looked up through its entry.
  files[0].content = R"(<?xml version="1.0" encoding="utf-8"?><root/>)";
  DialogTestSystem system(files);
  CDlgBase* dialog = OpenDialog(40);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  EXPECT_EQ(nullptr, OpenChooser(*dialog));
  EXPECT_THAT(system.Log(), HasSubstr("the background chooser \"dlg_skin\" is not in the package"));
}

TEST(CDlgSkin, PageButtonsSwapTheBoxesAndMoveTheMarkerOnlyOnAChange) {
  // The marker is optional in the chooser's XML, and the pages must switch without it too.
  for (const bool withMarker : {true, false}) {
    DialogTestSystem system(Package(withMarker));
    CDlgBase* dialog = OpenDialog(40);
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CDlgSkin* chooser = OpenChooser(*dialog);
    ASSERT_NE(nullptr, chooser);
    HWND window = chooser->GetSafeHwnd();
    CControlBase* marker = chooser->FindControl(L"skin.pic.select");
    ASSERT_EQ(withMarker, marker != nullptr);
    // Without a marker this yields 0 at each step, which is what the expectations below ask for in
    // that round.
    auto markerLeft = [&] { return marker ? marker->GetRect().left : 0; };
    const int start = markerLeft();
    CSelectBox* images = Box(*chooser, L"skin.box.image");
    CSelectBox* colors = Box(*chooser, L"skin.box.color");
    ASSERT_TRUE(images && colors);

    SentMouse::Click(window, 20, 16);  // pictures while pictures show: nothing
    EXPECT_EQ(start, markerLeft());
    SentMouse::Click(window, 70, 16);
    EXPECT_FALSE(chooser->IsImagePage());
    // The marker moves by the distance between the page buttons, whose left edges are at 10 and
    // 50. It keeps its own offset from the button, so 20 becomes 60.
    EXPECT_EQ(withMarker ? start + 40 : 0, markerLeft());
    EXPECT_FALSE(images->GetVisible());
    EXPECT_TRUE(colors->GetVisible());
    SentMouse::Click(window, 70, 16);
    EXPECT_EQ(withMarker ? start + 40 : 0, markerLeft()) << "the marker does not move twice";
    SentMouse::Click(window, 20, 16);
    EXPECT_TRUE(chooser->IsImagePage());
    EXPECT_EQ(start, markerLeft());
    EXPECT_TRUE(images->GetVisible());
    EXPECT_FALSE(colors->GetVisible());
  }
}

TEST(CDlgSkin, AColourPickColoursEveryDialogAndIsStoredForTheNextStart) {
  // Declared outside the block so that the settings outlive the first system and can be read by
  // the second.
  TestRegistryKey key;
  {
    DialogTestSystem system(Package());
    TavSystem::Instance()->AddHandler(new CTavHandlerMain(key.Get()));
    CDlgBase* dialog = OpenDialog(40);
    // The first dialog reaches from x 40 to 340, so the second one at 380 does not cover it.
    CDlgBase* other = OpenDialog(380);
    ASSERT_TRUE(dialog && other && dialog->GetSafeHwnd() && other->GetSafeHwnd());
    EXPECT_EQ(Rgb(kRed), PixelAt(*dialog, 20, 100)) << "nothing stored: the default picture";

    CDlgSkin* chooser = OpenChooser(*dialog);
    ASSERT_NE(nullptr, chooser);
    HWND window = chooser->GetSafeHwnd();
    // The colour page has to show first, or the mouse messages below would land on the picture box
    // in the same place.
    SentMouse::Click(window, 70, 16);
    SentMouse::Send(window, WM_MOUSEMOVE, 100, 70);  // the middle cell, at (90..150, 40..100)
    MessagePump::Drain();
    ClientPicture hovered(window);  // a layered window is read by printing it
    EXPECT_TRUE(hovered.SavePng(ClientPicture::ScreenshotPath(L"skin-chooser-hover.png")));
    // Press and release are sent apart from the move so that the hover picture above could be
    // taken in between.
    SentMouse::Send(window, WM_LBUTTONDOWN, 100, 70, MK_LBUTTON);
    SentMouse::Send(window, WM_LBUTTONUP, 100, 70);
    MessagePump::Drain();

    EXPECT_EQ(Rgb(kCellColors[1]), PixelAt(*dialog, 20, 100));
    EXPECT_EQ(Rgb(kCellColors[1]), PixelAt(*other, 20, 100)) << "every open dialog";
    // Checked before the window handle is used again, since a closed chooser would leave it stale.
    ASSERT_EQ(chooser, ChooserOf(*dialog)) << "the chooser stays open after a pick";
    ClientPicture picked(window);
    // Yellow from the box's crselect of 255,255,0, in ClientPicture's 0xRRGGBB order.
    EXPECT_EQ(0xFFFF00u, picked.Rgb(91, 41)) << "the picked cell's outline";
    EXPECT_TRUE(picked.SavePng(ClientPicture::ScreenshotPath(L"skin-chooser-colours.png")));

    DWORD type = 0, number = 0;
    std::wstring text;
    ASSERT_TRUE(key.Read(kConfig, L"BkType", type, text, number));
    // A colour pick stores type 1; a picture pick stores type 2, as the next test checks.
    EXPECT_EQ(1u, number);
    ASSERT_TRUE(key.Read(kConfig, L"BkColor", type, text, number));
    // The registry holds the plain COLORREF, so this comparison goes without Rgb(): the stored
    // number is 0x2288CC for a pixel that reads 0xCC8822.
    EXPECT_EQ(kCellColors[1], number);
  }
  // The next start: a new system, a new handler over the same settings.
  DialogTestSystem system(Package());
  TavSystem::Instance()->AddHandler(new CTavHandlerMain(key.Get()));
  CDlgBase* dialog = OpenDialog(40);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  EXPECT_EQ(Rgb(kCellColors[1]), PixelAt(*dialog, 20, 100));
}

TEST(CDlgSkin, APicturePickShowsThatPictureAndStoresItsFile) {
  TestRegistryKey key;
  DialogTestSystem system(Package());
  TavSystem::Instance()->AddHandler(new CTavHandlerMain(key.Get()));
  CDlgBase* dialog = OpenDialog(40);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CDlgSkin* chooser = OpenChooser(*dialog);
  ASSERT_NE(nullptr, chooser);
  // Taken before the first pick, so the cells are drawn without a choice made in this test.
  ClientPicture pictures(chooser->GetSafeHwnd());
  EXPECT_EQ(Rgb(kGreen), pictures.Rgb(40, 70)) << "the first picture in its cell";
  EXPECT_TRUE(pictures.SavePng(ClientPicture::ScreenshotPath(L"skin-chooser-pictures.png")));

  SentMouse::Click(chooser->GetSafeHwnd(), 40, 70);  // cell 0 shows SKIN_PIC_1... and names index 0
  MessagePump::Drain();
  // The dialog takes the picture of the cell's index: "SKIN_PIC_0" for cell 0.
  EXPECT_EQ(Rgb(kRed), PixelAt(*dialog, 20, 100));
  // The centre of the second cell: the box starts at 10, so 10 + 60 + 30 = 100. Index 1 names
  // SKIN_PIC_1, the green picture. Red was also the default background, so this change to green is
  // the one that shows a picture pick taking effect.
  SentMouse::Click(chooser->GetSafeHwnd(), 100, 70);
  MessagePump::Drain();
  EXPECT_EQ(Rgb(kGreen), PixelAt(*dialog, 20, 100));
  DWORD type = 0, number = 0;
  std::wstring file;
  ASSERT_TRUE(key.Read(kConfig, L"BkType", type, file, number));
  EXPECT_EQ(2u, number);
  ASSERT_TRUE(key.Read(kConfig, L"BkPicFile", type, file, number));
  // Matched by its end part, which leaves the folder in front of the file name open.
  EXPECT_THAT(file, HasSubstr(L"green.bmp"));
  // The box has three columns but two items, so the third cell is empty. The background must stay
  // green.
  SentMouse::Click(chooser->GetSafeHwnd(), 160, 70);  // no third picture: nothing happens
  MessagePump::Drain();
  EXPECT_EQ(Rgb(kGreen), PixelAt(*dialog, 20, 100));
}

namespace {
// A global, because the picker is set as a plain function pointer and can carry no state of its
// own.
int g_pickerCalls = 0;
// Answers FALSE and leaves the string alone, so the test chooses no file and opens no system
// dialog.
BOOL RefusePicking(CWnd*, CString&) {
  ++g_pickerCalls;
  return FALSE;
}
}  // namespace

TEST(CDlgSkin, TheCustomizeButtonAsksTheDialogsFilePickerAfterThePress) {
  DialogTestSystem system(Package());
  CDlgBase* dialog = OpenDialog(40);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CDlgSkin* chooser = OpenChooser(*dialog);
  ASSERT_NE(nullptr, chooser);
  g_pickerCalls = 0;
  // The picker belongs to the class and not to one dialog, so it has to be set back before another
  // test runs.
  CDlgBase::SetFilePicker(&RefusePicking);
  HWND window = chooser->GetSafeHwnd();
  // The point lies in the own-picture button, at 10,106 to 90,130.
  SentMouse::Send(window, WM_MOUSEMOVE, 40, 118);
  SentMouse::Send(window, WM_LBUTTONDOWN, 40, 118, MK_LBUTTON);
  EXPECT_EQ(0, g_pickerCalls) << "posted: nothing during the press";
  SentMouse::Send(window, WM_LBUTTONUP, 40, 118);
  // Runs the message the press posted; the picker is called from here.
  MessagePump::Drain();
  CDlgBase::SetFilePicker(nullptr);
  EXPECT_EQ(1, g_pickerCalls);
}
