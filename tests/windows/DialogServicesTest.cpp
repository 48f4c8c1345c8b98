// What a dialog offers the rest of the system, shown on real windows under the test display:
// the window background and the application's stored choice of it, dropped files, the tray
// icon's messages, automatic closing, the tooltip, and values queued before the window exists.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/base/CControlBaseFont.h"
#include "controls/standard/CCheckButton.h"
#include "controls/standard/CTavProgress.h"
#include "controls/standard/CTavRadioButton.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScheduledCall.h"
#include "tests/support/TestImageFile.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"
#include "windows/DialogBackground.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const UINT kTemplate = 102;
// Returned by the modal loop only when the watchdog ends it. It differs from IDCANCEL (2), so a
// dialog that did not close in time fails the comparison instead of passing for a closed one.
const int kTimedOut = -99;
const COLORREF kRed = RGB(220, 0, 0);
const COLORREF kGreen = RGB(0, 200, 0);
const COLORREF kBlue = RGB(0, 0, 210);

using DialogPtr = std::unique_ptr<CDlgBase>;

// A COLORREF keeps red in its low byte, while the pixels here are compared as 0xRRGGBB: RGB(220,
// 0, 0) is 0x0000DC as a COLORREF and 0xDC0000 as a pixel. Expected colours have to pass through
// this before they are compared with a pixel.
DWORD Rgb(COLORREF color) {
  return ClientPicture::RgbOf(color);
}

// The default size equals the 160 by 90 of DialogXml. A picture as large as its dialog has no
// fade, so a sampled pixel is exactly the given colour.
std::string Solid(COLORREF color, int width = 160, int height = 90) {
  return TestImageFile::BmpBytes(width, height, [color](int, int) { return color; });
}

// The package of these tests: pictures for the default entry and the chooser's cells, one
// named through "skin:", one that is not a picture at all.
DialogTestSystem::File Index(const std::string& extraEntries = "") {
  // The number after SKIN_PIC_ is the index a chooser cell sends: index 1 leads to green.bmp and
  // index 2 to broken.png. Entries passed in go inside the root element, after the fixed ones.
  return {L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?><root>
    <res type="img" name="SKIN_PIC_0" file="pics\red.bmp"/>
    <res type="img" name="SKIN_PIC_1" file="pics\green.bmp"/>
    <res type="img" name="SKIN_PIC_2" file="pics\broken.png"/>
    <res type="img" name="PIC_BLUE" file="pics\blue.bmp"/>)" +
                                    extraEntries + "</root>"};
}

std::vector<DialogTestSystem::File> Package(const std::string& extraEntries = "") {
  // broken.png exists and is listed in the index, so a test that uses it gets past the lookup and
  // fails only when the bytes are read as a picture.
  return {Index(extraEntries),
          {L"pics\\red.bmp", Solid(kRed)},
          {L"pics\\green.bmp", Solid(kGreen)},
          {L"pics\\blue.bmp", Solid(kBlue)},
          {L"pics\\broken.png", "not a picture"}};
}

std::wstring DialogXml(const std::wstring& attributes, const std::wstring& content = L"") {
  return L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"160\" height=\"90\" " +
         attributes + L">" + content + L"</dlg>";
}

// A modeless dialog; listed (and so owned by the system) when asked.
CDlgBase* Make(const std::wstring& xml, BOOL listed) {
  // The FALSE before the template id has the window created at once; tests that pass TRUE there
  // call Create themselves. The last argument decides ownership: a listed dialog belongs to the
  // system and must not be deleted by the test.
  CDlgBase* dialog =
      TavSystem::CreateXmlDialog(xml.c_str(), nullptr, L"", FALSE, kTemplate, listed);
  AsideDialog::Move(dialog, {40, 560});
  return dialog;
}

// The dialog is left out of the system's list so that the smart pointer is its one owner. Declare
// the result after the DialogTestSystem: locals are destroyed in reverse order, so the dialog then
// goes before the system it uses.
DialogPtr Open(const std::wstring& xml) {
  return DialogPtr(Make(xml, FALSE));
}

// Takes a new picture of the client area on each call, so the same point can be read before and
// after a change. The coordinates are client coordinates.
DWORD PixelAt(CDlgBase& dialog, int x, int y) {
  return ClientPicture(dialog.GetSafeHwnd(), ClientPicture::Source::kRepainted).Rgb(x, y);
}

// The application's side of the background protocol: it answers with what it holds and
// writes down what it is told to store.
class StoredBackground : public CTavHandler {
 public:
  // The value is the raw LPARAM. For type 2 it is a pointer to the sender's CString, which may be
  // gone after the call, so the path is copied into the file member and the pointer must not be
  // followed later.
  struct Stored {
    WPARAM type;
    LPARAM value;
    std::wstring file;
  };
  int type = -1;  // -1: nothing stored, the handler does not answer
  int resourceId = 0;
  COLORREF color = 0;
  CString file;
  std::vector<Stored> stored;

  // Message 1 asks for the type through a pointer in wParam, message 2 asks for the value of the
  // type in wParam, and message 3 hands over a value to store. Returning 1 means answered; 0
  // leaves the sender without an answer and its variables untouched.
  LRESULT OnTavMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (id != 905 || name != L"skin.wnd") return 0;
    if (msg == 1) {
      if (type < 0) return 0;
      *reinterpret_cast<int*>(wParam) = type;
      return 1;
    }
    // What lParam points to depends on the type: an int for 0, a COLORREF for 1, a CString for 2.
    // The casts must match the sender's variables, since nothing checks them.
    if (msg == 2) {
      if (wParam == 0) *reinterpret_cast<int*>(lParam) = resourceId;
      if (wParam == 1) *reinterpret_cast<COLORREF*>(lParam) = color;
      if (wParam == 2) *reinterpret_cast<CString*>(lParam) = file;
      return 1;
    }
    if (msg == 3) {
      // Only the record grows here. The members that answer messages 1 and 2 stay as they were, so
      // a test sets them itself when a dialog is to load the new choice.
      Stored entry{wParam, lParam, L""};
      if (wParam == 2) entry.file = reinterpret_cast<const CString*>(lParam)->GetString();
      stored.push_back(entry);
      return 1;
    }
    return 0;
  }
};

// Registered as handler 0, owned by the system.
StoredBackground* InstallStoredBackground() {
  // The background protocol talks to handler 0, so this one has to be added before any other
  // handler.
  auto* handler = new StoredBackground;
  TavSystem::Instance()->AddHandler(handler);
  return handler;
}

}  // namespace

// An edge fades when the picture is shorter than the dialog less 2; the fade then covers the
// picture less 2, at most 100 and at least 0. A 50 by 30 picture in 500 by 400 gives 48 and 28,
// while 1 by 1 would give -1 and is held at 0.
TEST(DialogBackground, FadesRunAlongTheEdgesWhereThePictureIsSmallerThanTheDialog) {
  struct Case {
    CSize picture, dialog, fade;
  };
  const Case cases[] = {
      {{300, 200}, {500, 400}, {100, 100}},  // both edges, at most 100 pixels
      {{498, 398}, {500, 400}, {0, 0}},      // as large as the dialog less 2: no fade
      {{497, 200}, {500, 400}, {100, 100}},  // one pixel short of that
      {{50, 30}, {500, 400}, {48, 28}},      // small pictures fade over all but 2 pixels
      {{300, 500}, {500, 400}, {100, 0}},    // taller than the dialog: only the right edge
      {{1, 1}, {500, 400}, {0, 0}},          // nothing left to fade
  };
  for (const Case& c : cases) {
    const CSize fade = DialogBackground::FadeSize(c.picture, c.dialog);
    EXPECT_EQ(c.fade.cx, fade.cx) << c.picture.cx << "x" << c.picture.cy;
    EXPECT_EQ(c.fade.cy, fade.cy) << c.picture.cx << "x" << c.picture.cy;
  }
}

// Rows that name their own background also carry a different stored choice, so the sampled colour
// tells which source won. The last row shows that an unknown picture name leads to the default red
// picture and not to the stored green.
TEST(DialogServices, BackgroundComesFromBkimgCrbkTheStoredChoiceOrTheDefaultPicture) {
  struct Case {
    const char* what;
    std::wstring attributes;
    int storedType;  // -1: no stored choice
    COLORREF storedColor;
    std::wstring storedFile;  // relative to the package
    DWORD expected;           // at (50, 50)
    bool picture;
  };
  const Case cases[] = {
      {"skin: name", L"bkimg=\"skin:PIC_BLUE\"", 1, kGreen, L"", Rgb(kBlue), true},
      {"file name", L"bkimg=\"pics\\blue.bmp\"", 1, kGreen, L"", Rgb(kBlue), true},
      {"colour", L"crbk=\"102030\"", 2, 0, L"pics\\green.bmp", 0x102030, false},
      {"black means none", L"crbk=\"000000\"", 1, RGB(0x40, 0x50, 0x60), L"", 0x405060, false},
      {"stored file", L"", 2, 0, L"pics\\green.bmp", Rgb(kGreen), true},
      {"stored type 0 with id 0", L"", 0, 0, L"", Rgb(kRed), true},
      {"nothing stored", L"", -1, 0, L"", Rgb(kRed), true},
      {"unknown skin: name", L"bkimg=\"skin:NONE\"", 1, kGreen, L"", Rgb(kRed), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new system for each row keeps the handler and its records from one row out of the next.
    DialogTestSystem system(Package());
    StoredBackground* stored = InstallStoredBackground();
    stored->type = c.storedType;
    stored->color = c.storedColor;
    // The table holds names relative to the package because the full path is known only once this
    // row's system exists.
    if (!c.storedFile.empty()) stored->file = system.PathOf(c.storedFile).c_str();
    DialogPtr dialog = Open(DialogXml(c.attributes));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    // HasBkPicture returns a BOOL, in which any nonzero value means true; comparing with FALSE
    // turns it into a bool that can be matched with the table.
    EXPECT_EQ(c.picture, dialog->HasBkPicture() != FALSE);
    EXPECT_EQ(c.expected, PixelAt(*dialog, 50, 50));
    EXPECT_THAT(stored->stored, IsEmpty()) << "loading a background stores nothing";
  }
}

TEST(DialogServices, APictureSmallerThanTheDialogFadesIntoItsAverageColour) {
  // Red with a green third on the right: the average, the window's colour, is in between.
  DialogTestSystem system(
      {Index(), {L"pics\\red.bmp", TestImageFile::BmpBytes(300, 200, [](int x, int) {
                   // Columns 0 to 199 are red and 200 to 299 green. The dialog is 500 wide, so the
                   // last 100 columns fade, which is exactly the green part.
                   return x < 200 ? kRed : kGreen;
                 })}});
  DialogPtr dialog = Open(L"<?xml version=\"1.0\"?><dlg width=\"500\" height=\"400\"/>");
  ASSERT_TRUE(dialog && dialog->HasBkPicture());
  const COLORREF average = dialog->GetBkColor();
  // Two thirds of the picture have red 220 and one third has green 200: 220 * 2 / 3 is 146.7 and
  // 200 / 3 is 66.7. The tolerance of 1 accepts rounding either way.
  EXPECT_NEAR(GetRValue(average), 146, 1);
  EXPECT_NEAR(GetGValue(average), 66, 1);

  ClientPicture picture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
  ASSERT_TRUE(picture.IsValid());
  // Saved before the pixel checks, so the picture is there to look at when one of them fails.
  EXPECT_TRUE(picture.SavePng(ClientPicture::ScreenshotPath(L"dialog-background-fade.png")));
  // Row 50 lies above the bottom fade, which covers rows 100 to 199 of this 200 pixel high
  // picture, so only the fade on the right affects these samples.
  EXPECT_EQ(Rgb(kRed), picture.Rgb(100, 50)) << "the picture itself";
  EXPECT_EQ(Rgb(kRed), picture.Rgb(199, 50));
  EXPECT_EQ(Rgb(kGreen), picture.Rgb(200, 50)) << "the fade starts at full strength";
  // Column 290 is 90 columns into the fade of 100. Plain green has no red at all, so an even blend
  // towards the average's red of about 146 gives roughly 131, well above the limit of 100.
  const DWORD faded = picture.Rgb(290, 50);
  EXPECT_NE(Rgb(kGreen), faded);
  EXPECT_GT((faded >> 16) & 0xFF, 100u) << "close to the average at the far edge";
  EXPECT_EQ(Rgb(average), picture.Rgb(400, 300)) << "the window beyond the picture";
  EXPECT_EQ(Rgb(average), picture.Rgb(0, 0)) << "the first row and column keep the colour";
}

TEST(DialogServices, TheBackgroundProtocolGoesThroughHandlerZero) {
  DialogTestSystem system(Package());
  TavSystem* tav = TavSystem::Instance();
  // The odd starting values show whether a call wrote to its output parameters; without a handler
  // they have to come back unchanged.
  int type = 7, id = 7;
  COLORREF color = 7;
  CString file = L"kept";
  EXPECT_FALSE(tav->GetWindowBkInfo(type, id, color, file)) << "no handler";
  EXPECT_EQ(7, type);
  EXPECT_STREQ(L"kept", file.GetString());
  EXPECT_FALSE(tav->SetWindowBkInfo(1, 0, kRed, CString()));

  StoredBackground* stored = InstallStoredBackground();
  stored->type = 2;
  stored->file = L"C:\\pictures\\sea.png";
  ASSERT_TRUE(tav->GetWindowBkInfo(type, id, color, file));
  EXPECT_EQ(2, type);
  EXPECT_STREQ(L"C:\\pictures\\sea.png", file.GetString());
  // Each call fills only the argument that belongs to its type: the id for 0, the colour for 1,
  // the path for 2. The records checked below show that this argument is the one sent on.
  EXPECT_TRUE(tav->SetWindowBkInfo(0, 12, 0, CString()));
  EXPECT_TRUE(tav->SetWindowBkInfo(1, 0, kBlue, CString()));
  EXPECT_TRUE(tav->SetWindowBkInfo(2, 0, 0, L"D:\\x.bmp"));
  EXPECT_TRUE(tav->SetWindowBkInfo(9, 0, 0, CString())) << "other types: nothing to store";
  // An ASSERT, because the lines after it index the vector. Three records for four calls show that
  // type 9 succeeded without reaching the handler's store.
  ASSERT_EQ(3u, stored->stored.size());
  EXPECT_EQ(12, stored->stored[0].value);
  EXPECT_EQ(static_cast<LPARAM>(kBlue), stored->stored[1].value);
  EXPECT_EQ(L"D:\\x.bmp", stored->stored[2].file);
}

TEST(DialogServices, AChooserPickChangesEveryDialogAndIsStored) {
  DialogTestSystem system(Package());
  StoredBackground* stored = InstallStoredBackground();
  // Both dialogs are listed, which is how a pick sent to the first can reach the second. The
  // system owns them, so plain pointers are enough here.
  CDlgBase* first = Make(DialogXml(L""), TRUE);
  CDlgBase* second = Make(DialogXml(L""), TRUE);
  ASSERT_TRUE(first && second);

  TavSelectBoxPickInfo colour;
  colour.kind = 1;
  colour.color = Gdiplus::Color::MakeARGB(255, 0x12, 0x34, 0x56);
  // The application stores what it is told; the dialogs then load the stored choice.
  stored->type = 1;
  // The handler records what it is told but does not change its answers, so the test plays the
  // application and sets the new answer before the pick is sent.
  stored->color = RGB(0x12, 0x34, 0x56);
  CDlgBase::SendBackgroundPick(first->GetSafeHwnd(), colour);
  EXPECT_EQ(0x123456u, PixelAt(*first, 50, 50));
  EXPECT_EQ(0x123456u, PixelAt(*second, 50, 50));
  ASSERT_EQ(1u, stored->stored.size());
  EXPECT_EQ(1u, stored->stored[0].type);

  TavSelectBoxPickInfo cell;
  cell.kind = 0;
  cell.index = 1;
  stored->type = 2;
  // The cell is picked by index, yet the choice is stored as type 2 with a file path, so the
  // answer prepared here is a path as well.
  stored->file = system.PathOf(L"pics\\green.bmp").c_str();
  CDlgBase::SendBackgroundPick(first->GetSafeHwnd(), cell);
  EXPECT_EQ(Rgb(kGreen), PixelAt(*first, 50, 50));
  EXPECT_EQ(Rgb(kGreen), PixelAt(*second, 50, 50));
  ASSERT_EQ(2u, stored->stored.size());
  EXPECT_EQ(2u, stored->stored[1].type);
  EXPECT_THAT(stored->stored[1].file, HasSubstr(L"green.bmp"));

  cell.index = 2;  // a cell whose picture does not load is not stored
  CDlgBase::SendBackgroundPick(first->GetSafeHwnd(), cell);
  // Still two records: the failed pick added none, and the dialog keeps the green background of
  // the pick before it.
  EXPECT_EQ(2u, stored->stored.size());
  EXPECT_EQ(Rgb(kGreen), PixelAt(*first, 50, 50));
}

TEST(DialogServices, APickRecordThatThisProcessIsNotHandingOverIsIgnored) {
  DialogTestSystem system(Package());
  StoredBackground* stored = InstallStoredBackground();
  DialogPtr dialog = Open(DialogXml(L""));
  ASSERT_TRUE(dialog);
  // This record is well formed and lies in this process; it is refused because it does not arrive
  // through SendBackgroundPick. The second message carries a number that points to no record, so
  // the dialog has to decide before it reads through the pointer.
  TavSelectBoxPickInfo forged;
  forged.kind = 1;
  ::SendMessageW(dialog->GetSafeHwnd(), CDlgBase::kBackgroundMessage, CDlgBase::kBackgroundPick,
                 reinterpret_cast<LPARAM>(&forged));
  ::SendMessageW(dialog->GetSafeHwnd(), CDlgBase::kBackgroundMessage, CDlgBase::kBackgroundPick,
                 0x1234);
  EXPECT_EQ(Rgb(kRed), PixelAt(*dialog, 50, 50));
  EXPECT_THAT(stored->stored, IsEmpty());
  EXPECT_THAT(system.Log(), HasSubstr("a background pick this process did not send"));
}

namespace {
// The file picker is a plain function pointer and cannot capture anything, so the path it returns
// is passed through this global.
std::wstring g_pickedFile;
BOOL PickTheFile(CWnd*, CString& path) {
  path = g_pickedFile.c_str();
  return TRUE;
}
}  // namespace

TEST(DialogServices, AnOwnPictureIsUsedAndStoredOnlyWhenItIsAPictureThatLoads) {
  DialogTestSystem system(Package());
  StoredBackground* stored = InstallStoredBackground();
  DialogPtr dialog = Open(DialogXml(L"crbk=\"102030\""));
  ASSERT_TRUE(dialog);
  // The picker is set for the class and not for one dialog, so it would stay in place for later
  // tests. It is reset below before the ASSERT that could leave the test early.
  CDlgBase::SetFilePicker(&PickTheFile);
  auto choose = [&](const std::wstring& relative) {
    g_pickedFile = system.PathOf(relative);
    ::SendMessageW(dialog->GetSafeHwnd(), CDlgBase::kBackgroundMessage,
                   CDlgBase::kBackgroundOwnPicture, 0);
  };
  // Two kinds of wrong file: one with a picture's extension but no picture inside, and one that
  // does not even look like a picture. Neither may replace the colour or be stored.
  choose(L"pics\\broken.png");
  choose(L"xml\\resource.xml");
  EXPECT_EQ(0x102030u, PixelAt(*dialog, 50, 50));
  EXPECT_THAT(stored->stored, IsEmpty());
  choose(L"pics\\blue.bmp");
  CDlgBase::SetFilePicker(nullptr);
  EXPECT_EQ(Rgb(kBlue), PixelAt(*dialog, 50, 50));
  ASSERT_EQ(1u, stored->stored.size());
  EXPECT_THAT(stored->stored[0].file, HasSubstr(L"blue.bmp"));
}

namespace {

// A drop record as the shell makes it: the paths one after another, each ended by a 0, then
// one more 0. The dialog's drop handling frees it.
HDROP MakeDrop(POINT point, const std::vector<std::wstring>& paths) {
  // Starts at 1 for the 0 that closes the list. For the paths "a" and "bc" the count is 1 + 2 + 3
  // = 6 characters.
  size_t chars = 1;
  for (const std::wstring& path : paths) chars += path.size() + 1;
  // GHND gives movable memory filled with zeros. The loop below writes the paths with their own
  // terminators only, so the closing 0 of the list comes from this filling.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // An offset in bytes from the start of the record to the first path. The text follows the header
  // directly, which is why writing begins at drop + 1.
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = point;
  // FALSE means that the drop point is in client coordinates; fWide tells the reader that the
  // paths are UTF-16.
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& path : paths) {
    std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    text += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

}  // namespace

TEST(DialogServices, DroppedFilesGoToTheControlOrBecomeTheBackgroundAsConfigured) {
  struct Case {
    const char* mode;                   // "enableDragFile"
    std::vector<std::wstring> control;  // what the control is offered, by file name
    DWORD background;
  };
  // 1 + 290 + 4 = 295 characters for the name alone, more than MAX_PATH (260), so a reader with a
  // fixed buffer of that size would cut it. No such file is created; only its path is dropped.
  const std::wstring longName = L"n" + std::wstring(290, L'x') + L".txt";
  // With an empty setting each path is offered to the control and a picture also becomes the
  // background, which stops the drop before green.bmp. With "1" the control gets the files and the
  // background stays; with "2" the control gets nothing and the first picture is used.
  const Case cases[] = {
      {"", {longName, L"blue.PNG"}, Rgb(kBlue)},  // both: the picture ends the drop
      {"1", {longName, L"blue.PNG", L"green.bmp"}, 0x102030},
      {"2", {}, Rgb(kBlue)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("enableDragFile=\"") + c.mode + "\"");
    std::vector<DialogTestSystem::File> files =
        Package(std::string(R"(<res type="cfg" name="enableDragFile" value=")") + c.mode + "\"/>");
    // The extension is in capitals and the bytes are those of a BMP, so the picture must be
    // recognised whatever the case of its extension and loaded by its content.
    files.push_back({L"pics\\blue.PNG", Solid(kBlue)});
    DialogTestSystem system(files);
    DialogPtr dialog = Open(
        DialogXml(L"crbk=\"102030\"", L"<body><testctl name=\"well\" pos=\"0,0,40,40\"/></body>"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->GetExStyle() & WS_EX_ACCEPTFILES);
    ::SendMessageW(dialog->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    // Dropped files go to the control under the mouse. The move to (20, 20) makes the 40 by 40
    // control the hot one before the drop arrives at the same point.
    ASSERT_NE(nullptr, dialog->GetHotControl());

    const std::wstring folder = system.PathOf(L"pics");
    const std::wstring dropped[] = {folder, system.PathOf(longName), folder + L"\\blue.PNG",
                                    folder + L"\\green.bmp"};
    ::SendMessageW(
        dialog->GetSafeHwnd(), WM_DROPFILES,
        reinterpret_cast<WPARAM>(MakeDrop({20, 20}, {std::begin(dropped), std::end(dropped)})), 0);
    std::vector<std::wstring> offered;
    for (const std::wstring& path :
         static_cast<DialogTestControl*>(dialog->GetHotControl())->Drops()) {
      // Keeps the part after the last backslash, because the package folder differs from the names
      // in the table.
      offered.push_back(path.substr(path.rfind(L'\\') + 1));
    }
    EXPECT_EQ(c.control, offered) << "folders are skipped, long paths come whole";
    // The point (100, 60) lies outside the control, so it shows the dialog's background.
    EXPECT_EQ(c.background, PixelAt(*dialog, 100, 60));
  }
}

TEST(DialogServices, DroppingCanBeSwitchedOff) {
  DialogTestSystem system(Package(R"(<res type="cfg" name="enableDragFile" value="0"/>)"));
  DialogPtr dialog = Open(DialogXml(L""));
  ASSERT_TRUE(dialog);
  // Without this style the shell does not send the window WM_DROPFILES at all.
  EXPECT_FALSE(dialog->GetExStyle() & WS_EX_ACCEPTFILES);
}

TEST(DialogServices, TrayClicksReachTheHandlersAsTrayIconEvents) {
  struct Case {
    const char* config;  // "trayDbClickMsg"
    LPARAM mouse;
    std::vector<UINT> codes;
  };
  const Case cases[] = {
      {"", WM_LBUTTONDOWN, {2}},
      {"1", WM_LBUTTONDBLCLK, {1}},
      {"", WM_LBUTTONDBLCLK, {}},  // restores the window instead
      {"", WM_MOUSEMOVE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config) + " / mouse message " + std::to_string(c.mouse));
    DialogTestSystem system(Package(
        std::string(R"(<res type="cfg" name="trayDbClickMsg" value=")") + c.config + "\"/>"));
    auto* handler = new DialogTestHandler;
    TavSystem::Instance()->AddHandler(handler);  // owned by the system
    CDlgBase* dialog = Make(DialogXml(L""), TRUE);
    ASSERT_TRUE(dialog);
    ::SendMessageW(dialog->GetSafeHwnd(), CDlgBase::kTrayMessage, 1, c.mouse);
    // The events arrive through the message queue, not during SendMessage, so messages have to be
    // pumped. When an event is expected the wait ends with the first one; when none is, the full
    // 300 milliseconds pass to show that nothing comes.
    MessagePump::RunUntil([&] { return !handler->calls.empty(); }, c.codes.empty() ? 300 : 5000);
    std::vector<UINT> codes;
    for (const DialogTestHandler::Call& call : handler->calls) {
      EXPECT_EQ(800u, call.id);
      EXPECT_EQ(L"tray.icon", call.name);
      codes.push_back(call.code);
    }
    EXPECT_EQ(c.codes, codes);
  }
}

TEST(DialogServices, ADoubleClickOnTheTrayIconBringsTheWindowBack) {
  DialogTestSystem system(Package());
  DialogPtr dialog = Open(DialogXml(L""));
  ASSERT_TRUE(dialog);
  dialog->ShowWindow(SW_HIDE);
  ::SendMessageW(dialog->GetSafeHwnd(), CDlgBase::kTrayMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_FALSE(dialog->IsIconic());
  ::SendMessageW(dialog->GetSafeHwnd(), CDlgBase::kTrayMessage, 1, WM_RBUTTONUP);
  // The package holds no menu of this name, so the log entry is the visible trace that the right
  // click tried to open it.
  EXPECT_THAT(system.Log(), HasSubstr("menu_tray"));
}

TEST(DialogServices, TheTrayMenuOpensAboveTheCursorAndStaysOnTheScreen) {
  struct Case {
    CRect atCursor, expected;
  };
  const Case cases[] = {
      {{500, 700, 600, 800}, {500, 600, 600, 700}},      // above the cursor
      {{1250, 700, 1350, 800}, {1150, 600, 1250, 700}},  // left of it at the right edge
      {{500, 50, 600, 150}, {500, 10, 600, 110}},        // 10 pixels below the top
  };
  for (const Case& c : cases) {
    // The first rectangle has its upper left corner at the cursor and is moved up by its height,
    // 700 to 600. It moves left by its width when it passes the screen width, as 1350 does with
    // 1280, and a top of 50 - 100 = -50 becomes 10.
    const CRect rect = CDlgBase::TrayMenuRect(c.atCursor, 1280);
    EXPECT_TRUE(EqualRect(&rect, &c.expected))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  }
}

TEST(DialogServices, AutoCloseHidesOrClosesTheWindowOnceTheMouseIsAway) {
  DialogTestSystem system(Package());
  DialogPtr hiding = Open(DialogXml(L""));
  ASSERT_TRUE(hiding);
  // The second argument chooses the ending: TRUE hides the window and keeps the dialog, FALSE
  // closes it.
  hiding->SetAutoClose(50, TRUE);
  EXPECT_TRUE(MessagePump::RunUntil([&] { return !hiding->IsWindowVisible(); }));

  DialogPtr switchedOff = Open(DialogXml(L""));
  switchedOff->SetAutoClose(50, FALSE);
  // A delay of 0 cancels the timer set just before. The 200 milliseconds pumped below are four
  // times the cancelled delay, so a timer left running would show.
  switchedOff->SetAutoClose(0, FALSE);
  MessagePump::RunFor(200);
  EXPECT_TRUE(switchedOff->IsWindowVisible());

  DialogPtr closing = Open(DialogXml(L""));
  closing->SetAutoClose(50, FALSE);
  // Keeps the test from hanging if the dialog does not close. It is declared after the dialog it
  // refers to and is therefore destroyed first.
  ScheduledCall watchdog(5000, [&closing] { closing->EndModalLoop(kTimedOut); });
  EXPECT_EQ(IDCANCEL, closing->RunModalLoop(0));
}

TEST(DialogServices, AControlWithATipShowsItThroughTheDialogsTooltip) {
  DialogTestSystem system(Package());
  DialogPtr dialog =
      Open(DialogXml(L"",
                     L"<body><testctl name=\"tipped\" tip=\"Hello\" pos=\"10,10,60,60\"/>"
                     L"<testctl name=\"plain\" pos=\"80,10,130,60\"/></body>"));
  ASSERT_TRUE(dialog);
  // The reference is valid before the tooltip has a window; the window is created when the mouse
  // first reaches a control with a tip.
  CToolTipCtrl& tooltip = dialog->GetTooltipCtrl();
  ::SendMessageW(dialog->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 30));
  EXPECT_FALSE(tooltip.GetSafeHwnd()) << "the tooltip window waits for the first tip";
  CControlBase* tipped = dialog->FindControl(L"tipped");
  ::SendMessageW(dialog->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  ASSERT_TRUE(tooltip.GetSafeHwnd());
  EXPECT_EQ(dialog->GetSafeHwnd(), ::GetWindow(tooltip.GetSafeHwnd(), GW_OWNER));
  EXPECT_EQ(tipped->GetID(), dialog->GetTooltipCtrlID());
  EXPECT_EQ(1, tooltip.GetToolCount());

  // Only the text decides here: the same control and rectangle with an empty text take the tool
  // away, and the next call adds it again.
  dialog->SetTooltip(tipped, L"", CRect(0, 0, 5, 5), FALSE, 0);
  EXPECT_EQ(0, tooltip.GetToolCount()) << "empty text removes the tool";
  dialog->SetTooltip(tipped, L"Again", CRect(0, 0, 5, 5), TRUE, 0);
  EXPECT_EQ(1, tooltip.GetToolCount());
  dialog->ClearTooltip();
  EXPECT_EQ(0, tooltip.GetToolCount());
}

TEST(DialogServices, QueuedValuesApplyAtInitialisationByTheirTable) {
  DialogTestSystem system(Package());
  // The TRUE argument leaves the window uncreated, so values can be queued until Create below
  // applies them.
  CDlgBase* dialog =
      TavSystem::CreateXmlDialog(DialogXml(L"",
                                           L"<body><testctl name=\"a\" pos=\"0,0,10,10\"/>"
                                           L"<button name=\"b\" pos=\"20,0,60,20\"/></body>")
                                     .c_str(),
                                 nullptr, L"", TRUE, kTemplate, FALSE);
  ASSERT_TRUE(dialog);
  // Not listed with the system, so the test owns the dialog and hands it to the smart pointer at
  // once; a failing ASSERT further down then still deletes it.
  DialogPtr owner(dialog);
  // An empty control name addresses the dialog itself; 240 replaces the width of 160 from the XML.
  dialog->SetControlValue(L"", L"width", L"240");
  dialog->SetControlValue(L"a", L"visible", L"0");
  dialog->SetControlValue(L"b", L"disable", L"1");
  dialog->SetControlValue(L"b", L"title", L"Queued");
  dialog->SetControlValue(L"a", L"pos", L"50,50,60,60");  // not a value of the table
  // A name that matches no control must not make Create fail.
  dialog->SetControlValue(L"nobody", L"visible", L"0");
  ASSERT_TRUE(dialog->Create(kTemplate));

  CRect window;
  dialog->GetWindowRect(&window);
  EXPECT_EQ(240, window.Width());
  EXPECT_FALSE(dialog->FindControl(L"a")->GetVisible());
  EXPECT_TRUE(dialog->FindControl(L"b")->GetDisable());
  EXPECT_STREQ(L"Queued",
               dynamic_cast<CControlBaseFont*>(dialog->FindControl(L"b"))->GetTitle().GetString());
  // Still 0 from the XML and not the queued 50, which shows that the position was ignored.
  EXPECT_EQ(0, dialog->FindControl(L"a")->GetRect().left);
  dialog->SetControlValue(L"a", L"visible", L"1");  // after initialisation: no effect
  EXPECT_FALSE(dialog->FindControl(L"a")->GetVisible());
}

TEST(DialogServices, QueuedChecksAndValuesApplyToTheControlsThatTakeThem) {
  DialogTestSystem system(Package());
  CDlgBase* dialog = TavSystem::CreateXmlDialog(
      DialogXml(L"",
                L"<body><radiobtn name=\"ie\" group=\"web\" value=\"ie\" pos=\"0,0,50,10\" "
                L"check=\"true\"/><radiobtn name=\"wke\" group=\"web\" value=\"wke\" "
                L"pos=\"0,10,50,20\"/><chkbtn name=\"box\" pos=\"0,20,50,30\"/>"
                L"<chkbtn name=\"off\" pos=\"0,30,50,40\" disable=\"1\"/>"
                L"<progress name=\"bar\" pos=\"0,40,50,50\"/>"
                L"<button name=\"b\" pos=\"60,0,100,20\"/></body>")
          .c_str(),
      nullptr, L"", TRUE, kTemplate, FALSE);
  ASSERT_TRUE(dialog);
  DialogPtr owner(dialog);
  // As the options dialog queues them: one "true", the others "false".
  dialog->SetControlValue(L"ie", L"check", L"false");
  dialog->SetControlValue(L"wke", L"check", L"true");
  dialog->SetControlValue(L"box", L"check", L"1");  // only "true" checks
  dialog->SetControlValue(L"box", L"check", L"true");
  dialog->SetControlValue(L"off", L"check", L"true");  // disabled: refused
  dialog->SetControlValue(L"bar", L"value", L"40");
  dialog->SetControlValue(L"b", L"check", L"true");
  ASSERT_TRUE(dialog->Create(kTemplate));

  auto* ie = dynamic_cast<CTavRadioButton*>(dialog->FindControl(L"ie"));
  auto* wke = dynamic_cast<CTavRadioButton*>(dialog->FindControl(L"wke"));
  ASSERT_TRUE(ie && wke);
  EXPECT_FALSE(ie->GetCheck());
  EXPECT_TRUE(wke->GetCheck());
  // Asked through the unchecked button on purpose: the value belongs to the group, so either
  // button reports the one that is checked.
  EXPECT_STREQ(L"wke", ie->GetGroupValue().GetString());
  EXPECT_TRUE(dynamic_cast<CCheckButton*>(dialog->FindControl(L"box"))->GetCheck());
  EXPECT_FALSE(dynamic_cast<CCheckButton*>(dialog->FindControl(L"off"))->GetCheck());
  EXPECT_EQ(40, dynamic_cast<CTavProgress*>(dialog->FindControl(L"bar"))->GetProgress());
  // Read after Create, because the queued values are applied, and the refused ones logged, at that
  // point.
  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("\"check\" of b is not applied: button has no such value"));
  EXPECT_THAT(log, testing::Not(HasSubstr("of ie is not applied")));
  EXPECT_THAT(log, testing::Not(HasSubstr("of bar is not applied")));
}

TEST(DialogServices, FindDialogControlLooksInTheBodyThenTheBase) {
  DialogTestSystem system(Package());
  CDlgBase* dialog = TavSystem::CreateXmlDialog(
      DialogXml(L"",
                L"<base><testctl name=\"x\" pos=\"0,0,5,5\"/><testctl name=\"onlybase\" "
                L"pos=\"0,0,5,5\"/></base><body><testctl name=\"x\" pos=\"9,9,20,20\"/></body>")
          .c_str(),
      nullptr, L"tools", FALSE, kTemplate, TRUE);
  ASSERT_TRUE(dialog);
  // Both parts hold a control named "x", so only the search order decides which one is returned.
  // The dialog is found by its name "tools", for which it has to be listed.
  EXPECT_EQ(dialog->FindControl(L"x"), TavSystem::FindDialogControl(L"tools", L"x"));
  EXPECT_EQ(dialog->FindBaseControl(L"onlybase"),
            TavSystem::FindDialogControl(L"tools", L"onlybase"));
  EXPECT_EQ(nullptr, TavSystem::FindDialogControl(L"tools", L"none"));
  EXPECT_EQ(nullptr, TavSystem::FindDialogControl(L"other", L"x"));
}

namespace {

// A popup that stays open when the focus moves (the test windows are never active).
CDlgPopup* NewPopup() {
  auto* popup = new CDlgPopup;  // handed to OpenDlgPopup, which makes it its own owner
  popup->SetAutoClose(FALSE);
  return popup;
}

}  // namespace

TEST(DialogServices, TheDialogAndItsControlsKeepOneOpenPopupEachAndForgetOnesThatClosed) {
  DialogTestSystem system(Package());
  DialogPtr dialog =
      Open(DialogXml(L"", L"<body><testctl name=\"opener\" pos=\"10,10,60,60\"/></body>"));
  ASSERT_TRUE(dialog);
  CControlBase* opener = dialog->FindControl(L"opener");
  // The dialog and a control each manage a popup through calls of the same form; wrapping them
  // lets one sequence check both.
  struct Slot {
    const char* what;
    std::function<BOOL(CDlgPopup*)> open;
    std::function<void()> close;
  };
  const Slot slots[] = {
      {"dialog",
       [&](CDlgPopup* popup) {
         return dialog->OpenDlgPopup(popup, CRect(10, 20, 70, 50), 1044, TRUE);
       },
       [&] { dialog->CloseDlgPopup(); }},
      {"control",
       [&](CDlgPopup* popup) {
         return opener->OpenDlgPopup(popup, CRect(10, 20, 70, 50), 1044, TRUE);
       },
       [&] { opener->CloseDlgPopup(); }},
  };
  for (const Slot& slot : slots) {
    SCOPED_TRACE(slot.what);
    CDlgPopup* first = NewPopup();
    ASSERT_TRUE(slot.open(first));
    CRect client(10, 20, 70, 50), placed;
    // The dialog does the conversion for both rows, so a control also takes the rectangle in the
    // dialog's client coordinates and not relative to itself.
    dialog->ClientToScreen(&client);
    first->GetWindowRect(&placed);
    EXPECT_EQ(client, placed) << "at the rectangle, in screen coordinates";
    EXPECT_TRUE(first->IsWindowVisible());

    CDlgPopup* second = NewPopup();
    ASSERT_TRUE(slot.open(second));
    // Closing finishes through the message queue, so messages are pumped until the popup is gone.
    // From then on the pointer may only be passed to IsAlive and not used otherwise.
    EXPECT_TRUE(MessagePump::RunUntil([&] { return !CDlgPopup::IsAlive(first); }))
        << "opening another closes the first";

    second->CloseWindow();  // closes by itself: the slot must not touch it again
    EXPECT_TRUE(MessagePump::RunUntil([&] { return !CDlgPopup::IsAlive(second); }));
    // The popup has already been deleted, so this call must find the slot empty. Opening the third
    // one shows that the slot can be used again.
    slot.close();
    CDlgPopup* third = NewPopup();
    EXPECT_TRUE(slot.open(third));
    slot.close();
    EXPECT_TRUE(MessagePump::RunUntil([&] { return !CDlgPopup::IsAlive(third); }));
  }
}

TEST(DialogServices, APopupWhoseOpenerGoesWhileItClosesKeepsNoPointerToIt) {
  DialogTestSystem system(Package());
  DialogPtr dialog =
      Open(DialogXml(L"",
                     L"<body><div name=\"holder\" pos=\"0,0,100,100\"><testctl name=\"opener\" "
                     L"pos=\"10,10,60,60\"/></div></body>"));
  ASSERT_TRUE(dialog);
  CControlBase* holder = dialog->FindControl(L"holder");
  CControlBase* opener = dialog->FindControl(L"opener");
  ASSERT_TRUE(holder && opener);
  CDlgPopup* popup = NewPopup();
  popup->SetParentObject(opener);
  ASSERT_TRUE(opener->OpenDlgPopup(popup, CRect(10, 20, 70, 50), 1044, TRUE));
  // Read while the popup is alive. A later popup could be given the same address, so the pointer
  // alone would not identify this one.
  const UINT serial = popup->GetSerial();

  // The opener's pointer is dangling from here on. No messages may be pumped before the parent is
  // checked, or the popup would finish closing and could no longer be asked.
  ASSERT_TRUE(holder->RemoveControl(opener));  // outside any message: deleted at once
  ASSERT_TRUE(CDlgPopup::IsAlive(popup, serial)) << "its close is still on its way";
  EXPECT_EQ(nullptr, popup->GetParentObject());
  EXPECT_TRUE(MessagePump::RunUntil([&] { return !CDlgPopup::IsAlive(popup, serial); }));
}
