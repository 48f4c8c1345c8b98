// Skinned dialogs as real windows under the test display: made from XML by the system, drawn
// (read back through WM_PRINTCLIENT, or from the screen after real paints), driven with mouse and
// key messages sent or posted to the window, run modally, ticked by their timers, and opened and
// closed many times.
#include "windows/CDlgBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/CTavButton.h"
#include "core/CTickClock.h"
#include "core/TavSystem.h"
#include "platform/mfc/CWnd.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/HeldKeys.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScheduledCall.h"
#include "tests/support/SentMouse.h"
#include "tests/support/TestImageFile.h"
#include "tests/support/TickMessageCounter.h"
#include "tests/support/ThreadWindows.h"
#include "controls/standard/CTavPicture.h"
#include "windows/CWndShadow.h"

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

// The dialog resource that windows are made from. Its caption and frame are replaced, and its size
// is what a dialog falls back to when its XML gives none that can be shown.
const UINT kTemplate = 102;
// Ends a modal run with its wParam as the result: posted with 42, the run returns 42.
const UINT kEndMessage = WM_USER + 5;
// Longest wait for anything a test expects from a message loop; a modal run that has not
// ended by then is ended with kTimedOut.
const DWORD kWaitMs = 5000;
// Differs from each result the tests expect, so a run ended by the watchdog fails its comparison
// instead of passing by chance.
const int kTimedOut = -99;

// Where the test windows go: away from the screen centre, where other programs' dialogs open
// and their tests may put the pointer, and away from the pointer's parking place.
const int kAsideX = 40;
const int kAsideY = 560;

using DialogPtr = std::unique_ptr<CDlgBase>;

// A modeless dialog from inline XML, not in the system's list (the test owns it), moved aside.
DialogPtr Open(const std::wstring& xml) {
  return AsideDialog::Open(xml, {kAsideX, kAsideY});
}

// Attributes go into the root tag and content between the tags just as given, so the caller writes
// both as XML, quotes included.
std::wstring DialogXml(const std::wstring& attributes, const std::wstring& content) {
  return L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg " + attributes + L">" + content +
         L"</dlg>";
}

// Null when the control found is of another class as well as when none is found. Tests that
// dereference the result at once rely on their own XML naming such a control.
DialogTestControl* Control(CDlgBase& dialog, LPCWSTR name) {
  return dynamic_cast<DialogTestControl*>(TavSystem::FindControl(&dialog, name));
}

std::vector<std::wstring> Names(const std::vector<CControlBase*>& controls) {
  std::vector<std::wstring> names;
  for (CControlBase* control : controls) names.push_back(control->GetName().GetString());
  return names;
}

// Handles no message itself, so a window made with it keeps the size the template and the system
// give it.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

// The dialog reads the pointer (to refresh the hover state) and the system sends moves of the
// real pointer; parked in the corner it is over none of the test windows.
void ParkPointer() {
  ::SetCursorPos(0, 0);
}

// The point is in the dialog's client pixels, the same numbers the controls record in their
// events. The effects can be checked right after the call, with no message loop in between.
LRESULT SendMouse(CDlgBase& dialog, UINT message, int x, int y, WPARAM flags = 0) {
  return SentMouse::Send(dialog.GetSafeHwnd(), message, x, y, flags);
}

// The flags go with the release, which is the part of a click that a handler is told about.
void Click(CDlgBase& dialog, int x, int y, WPARAM upFlags = 0) {
  SentMouse::Click(dialog.GetSafeHwnd(), x, y, upFlags);
}

// Posted, so the key waits in the queue until the test drains it or runs the modal loop. Its
// lParam holds a repeat count of 1 and no scan code.
void PostKey(CDlgBase& dialog, UINT key) {
  ::PostMessageW(dialog.GetSafeHwnd(), WM_KEYDOWN, key, 1);
}

// The base layer comes first in the XML but is drawn last. "over" and "under" overlap from 60,40
// to 120,100, and each layer has one element of an unknown type, to show that the controls beside
// it are still made.
const wchar_t kLayersXml[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="layers" title="Layered dialog" width="300" height="200" crbk="336699">
  <base>
    <testctl name="over" pos="60,40,160,120" color="0000FF"/>
    <bogus name="skipped"/>
  </base>
  <body>
    <testctl name="under" pos="20,20,120,100" color="FF0000"/>
    <unknownthing/>
    <testctl name="right" pos="200,20,280,180" color="00FF00"/>
  </body>
</dlg>)";

}  // namespace

TEST(CDlgBase, OpensAsATopLevelWindowOfItsSizeWithBothLayers) {
  DialogTestSystem system;
  DialogPtr dialog = Open(kLayersXml);
  ASSERT_TRUE(dialog);
  const HWND hWnd = dialog->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(hWnd));
  EXPECT_TRUE(::IsWindowVisible(hWnd));
  EXPECT_TRUE(dialog->IsInitialised());
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_STYLE));
  // Three separate questions: the style says the window is no child, the desktop as its parent
  // says it is top-level, and GW_OWNER says that no other window owns it, which the style would
  // not show.
  EXPECT_EQ(0u, style & WS_CHILD);
  EXPECT_EQ(::GetDesktopWindow(), ::GetAncestor(hWnd, GA_PARENT));
  EXPECT_EQ(nullptr, ::GetWindow(hWnd, GW_OWNER));
  EXPECT_EQ(0u, style & WS_CAPTION) << "the template's caption and frame are replaced";

  RECT window, client;
  ::GetWindowRect(hWnd, &window);
  ::GetClientRect(hWnd, &client);
  EXPECT_EQ(300, window.right - window.left);
  EXPECT_EQ(200, window.bottom - window.top);
  // With a frame of one pixel on each side this would be 298, so equal sizes show that nothing of
  // the template's frame is left.
  EXPECT_EQ(300, client.right) << "the whole window is client area";
  EXPECT_EQ(200, client.bottom);
  EXPECT_EQ(CSize(300, 200), dialog->GetMinSize());
  wchar_t title[64] = {};
  ::GetWindowTextW(hWnd, title, 64);
  EXPECT_STREQ(L"Layered dialog", title);

  // Each list keeps the order of the XML, and an element of unknown type leaves no gap in it.
  EXPECT_THAT(Names(dialog->GetBaseControls()), ElementsAre(L"over"));
  EXPECT_THAT(Names(dialog->GetControls()), ElementsAre(L"under", L"right"));
  for (CControlBase* control : dialog->GetControls()) {
    EXPECT_EQ(dialog.get(), control->GetParent());
    EXPECT_EQ(hWnd, control->GetHWND());
  }
  // Skipping an element is not silent: the log names the type, which is how a misspelt tag in a
  // skin is found.
  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("no control of type bogus"));
  EXPECT_THAT(log, HasSubstr("no control of type unknownthing"));
}

TEST(CDlgBase, OpensCentredOnTheWorkAreaWithARegionOfItsSize) {
  DialogTestSystem system;
  ParkPointer();
  // The template's own window size: a dialog of that size gets no WM_SIZE when it is sized.
  HWND plain = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplate),
                                    nullptr, &PlainDialogProc, 0);
  ASSERT_TRUE(plain);
  RECT made;
  ::GetWindowRect(plain, &made);
  ::DestroyWindow(plain);
  const struct {
    int width, height;
    const char* what;
  } sizes[] = {{300, 200, "a size of its own"},
               {made.right - made.left, made.bottom - made.top, "the template's size"}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.what);
    // Made through the system directly because Open() moves its dialogs aside, and the centred
    // position is what is checked here.
    DialogPtr dialog(TavSystem::CreateXmlDialog(
        DialogXml(L"width=\"" + std::to_wstring(size.width) + L"\" height=\"" +
                      std::to_wstring(size.height) + L"\"",
                  L"<body/>")
            .c_str(),
        nullptr, L"", FALSE, kTemplate, FALSE));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    const HWND hWnd = dialog->GetSafeHwnd();
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    RECT window;
    ::GetWindowRect(hWnd, &window);
    // Half the size is taken off first and the whole size added back, so an odd size loses no
    // pixel: 301 wide around a centre of 960 runs from 810 to 1111.
    EXPECT_EQ(CRect((work.left + work.right) / 2 - size.width / 2,
                    (work.top + work.bottom) / 2 - size.height / 2,
                    (work.left + work.right) / 2 - size.width / 2 + size.width,
                    (work.top + work.bottom) / 2 - size.height / 2 + size.height),
              CRect(window));
    // GetWindowRgn copies into a region that must already exist. It returns ERROR for a window
    // without one, so SIMPLEREGION shows both that a region is set and that it is a single
    // rectangle.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(SIMPLEREGION, ::GetWindowRgn(hWnd, region));
    RECT box;
    ::GetRgnBox(region, &box);
    ::DeleteObject(region);
    // A window region is measured from the window's own corner, so it starts at 0,0 wherever the
    // dialog is centred.
    EXPECT_EQ(CRect(0, 0, size.width, size.height), CRect(box));
    EXPECT_EQ(nullptr, reinterpret_cast<HICON>(::SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0)))
        << "no icon entry, no icon";
  }
}

TEST(CDlgBase, DrawsTheBackgroundColourAndTheBaseLayerOverTheBody) {
  DialogTestSystem system;
  DialogPtr dialog = Open(kLayersXml);
  ASSERT_TRUE(dialog);
  ClientPicture picture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
  ASSERT_TRUE(picture.IsValid());
  EXPECT_TRUE(picture.SavePng(ClientPicture::ScreenshotPath(L"dialog-layers.png")));

  // Each control has one pure channel, so a wrong layer or red and blue swapped shows at once.
  // "under" ends at 120,100 and that edge is outside it, which makes 119,99 its last pixel.
  const struct {
    int x, y;
    DWORD rgb;
    const char* where;
  } kPoints[] = {{5, 5, 0x336699, "background, top left"},
                 {295, 195, 0x336699, "background, bottom right"},
                 {190, 100, 0x336699, "background between the controls"},
                 {30, 30, 0xFF0000, "body control alone"},
                 {100, 60, 0x0000FF, "base control over the body control"},
                 {119, 99, 0x0000FF, "last pixel of the body control, under the base control"},
                 {150, 110, 0x0000FF, "base control alone"},
                 {240, 100, 0x00FF00, "second body control"}};
  for (const auto& point : kPoints) {
    SCOPED_TRACE(point.where);
    EXPECT_EQ(point.rgb, picture.Rgb(point.x, point.y))
        << std::hex << picture.Rgb(point.x, point.y);
  }
}

// appwin chooses between a tool window and an ordinary one, resize adds the thick frame, and
// neither affects the other. A missing attribute acts like 0, and so does an empty resize.
TEST(CDlgBase, WindowStylesFollowAppwinAndResize) {
  DialogTestSystem system;
  const struct {
    const wchar_t* attributes;
    bool toolWindow;
    bool thickFrame;
  } kCases[] = {{L"", true, false},
                {L"appwin=\"0\"", true, false},
                {L"appwin=\"1\"", false, false},
                {L"resize=\"1\"", true, true},
                {L"resize=\"0\"", true, false},
                {L"resize=\"\"", true, false}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.attributes)));
    DialogPtr dialog =
        Open(DialogXml(std::wstring(L"width=\"160\" height=\"90\" ") + test.attributes, L""));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    const HWND hWnd = dialog->GetSafeHwnd();
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_EXSTYLE));
    EXPECT_EQ(test.toolWindow, (exStyle & WS_EX_TOOLWINDOW) != 0);
    // The two extended styles must not come together. For appwin="1" the test asks just that the
    // tool style is gone.
    if (test.toolWindow) {
      EXPECT_EQ(0u, exStyle & WS_EX_APPWINDOW);
    }
    EXPECT_EQ(test.thickFrame, (style & WS_THICKFRAME) != 0);
    // These bits are expected in every row, though the caption that would show their buttons is
    // absent. Comparing the whole mask makes one missing bit fail.
    const DWORD kAdded = WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN;
    EXPECT_EQ(kAdded, style & kAdded);
    EXPECT_EQ(0u, style & WS_CAPTION);
    RECT window, client;
    ::GetWindowRect(hWnd, &window);
    ::GetClientRect(hWnd, &client);
    EXPECT_EQ(window.right - window.left, client.right) << "no frame, even a thick one";
    EXPECT_EQ(window.bottom - window.top, client.bottom);
  }
}

TEST(CDlgBase, ResizeBordersAnswerTheHitTestTableUnlessMaximisedOrFixed) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\" resize=\"1\"", L""));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  // WM_NCHITTEST takes screen coordinates. The window's position is read anew on each call because
  // maximising and restoring move it.
  auto hitTest = [&dialog](int x, int y) {
    RECT window;
    ::GetWindowRect(dialog->GetSafeHwnd(), &window);
    return ::SendMessageW(dialog->GetSafeHwnd(), WM_NCHITTEST, 0,
                          MAKELPARAM(window.left + x, window.top + y));
  };
  // 300 x 200 with borders 3 deep; the rows of the table are tried in order.
  const struct {
    int x, y;
    LRESULT expected;
  } kCases[] = {{0, 0, HTTOPLEFT},    {2, 2, HTTOPLEFT},         {3, 1, HTTOP},
                {150, 2, HTTOP},      {150, 3, HTCLIENT},        {298, 1, HTTOPRIGHT},
                {297, 1, HTRIGHT},    {0, 199, HTBOTTOMLEFT},    {3, 197, HTBOTTOMLEFT},
                {3, 196, HTCLIENT},   {2, 196, HTLEFT},          {3, 100, HTCLIENT},
                {2, 100, HTLEFT},     {297, 197, HTBOTTOMRIGHT}, {299, 199, HTBOTTOMRIGHT},
                {297, 100, HTRIGHT},  {296, 100, HTCLIENT},      {150, 198, HTBOTTOM},
                {150, 197, HTCLIENT}, {4, 198, HTBOTTOM},        {150, 100, HTCLIENT}};
  // The table is not symmetric, and the rows pin that down. At the top right 298,1 is the corner
  // but 297,1 is already the right edge. At the bottom left 3,197 is the corner, 4,198 the bottom
  // edge, and 150,197 on the same row as the corner is client area.
  for (const auto& test : kCases) {
    EXPECT_EQ(test.expected, hitTest(test.x, test.y)) << "at " << test.x << "," << test.y;
  }

  // OnMaximize toggles: TRUE when it has maximised the window, FALSE when it has restored it, as
  // the second call below shows.
  ASSERT_TRUE(dialog->OnMaximize());
  ASSERT_TRUE(dialog->IsZoomed());
  RECT maximised;
  ::GetWindowRect(dialog->GetSafeHwnd(), &maximised);
  // The right and bottom of a window rectangle lie just outside it, so one less is the last pixel
  // that still belongs to the window.
  const int right = maximised.right - maximised.left - 1;
  const int bottom = maximised.bottom - maximised.top - 1;
  for (POINT corner : {POINT{0, 0}, POINT{right, 0}, POINT{0, bottom}, POINT{right, bottom}}) {
    EXPECT_EQ(HTCLIENT, hitTest(corner.x, corner.y))
        << "maximised, at " << corner.x << "," << corner.y;
  }
  EXPECT_FALSE(dialog->OnMaximize());  // restores
  EXPECT_EQ(HTTOPLEFT, hitTest(0, 0)) << "restored";

  // Without resize the same corners, and a point on the left edge, are plain client area.
  DialogPtr fixed = Open(DialogXml(L"width=\"300\" height=\"200\"", L""));
  ASSERT_TRUE(fixed && fixed->GetSafeHwnd());
  RECT window;
  ::GetWindowRect(fixed->GetSafeHwnd(), &window);
  for (POINT corner : {POINT{0, 0}, POINT{299, 199}, POINT{0, 100}}) {
    EXPECT_EQ(HTCLIENT, ::SendMessageW(fixed->GetSafeHwnd(), WM_NCHITTEST, 0,
                                       MAKELPARAM(window.left + corner.x, window.top + corner.y)))
        << "not resizable, at " << corner.x << "," << corner.y;
  }
}

// With both attributes given the translucency wins and the colour key is not set. A value above
// 255 ends up fully opaque, and then the window gets no layered style at all.
TEST(CDlgBase, TranslucencyAndTheColourKeyMakeALayeredWindow) {
  DialogTestSystem system;
  const struct {
    const wchar_t* attributes;
    bool layered;
    DWORD flags;
    BYTE alpha;
    COLORREF key;
  } kCases[] = {{L"translucent=\"200\"", true, LWA_ALPHA, 200, 0},
                {L"translucent=\"200\" crtransparent=\"FF00FF\"", true, LWA_ALPHA, 200, 0},
                {L"crtransparent=\"FF00FF\"", true, LWA_COLORKEY, 255, RGB(255, 0, 255)},
                // Beyond the byte's range: the nearest end, not the value cut to a byte (256
                // would be 0, an invisible window).
                {L"translucent=\"256\"", false, 0, 0, 0},
                {L"translucent=\"100000\"", false, 0, 0, 0},
                {L"", false, 0, 0, 0}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.attributes)));
    DialogPtr dialog =
        Open(DialogXml(std::wstring(L"width=\"160\" height=\"90\" ") + test.attributes, L""));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    const HWND hWnd = dialog->GetSafeHwnd();
    const bool layered = (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    EXPECT_EQ(test.layered, layered);
    // GetLayeredWindowAttributes fails on a window without the layered style, so for those rows
    // there is nothing more to read.
    if (!layered) continue;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(hWnd, &key, &alpha, &flags));
    EXPECT_EQ(test.flags, flags);
    // Alpha and key mean something just when their flag is set, so each is compared under its own
    // flag. The 255 in the colour key row is therefore not compared.
    if (flags & LWA_ALPHA) {
      EXPECT_EQ(test.alpha, alpha);
    }
    if (flags & LWA_COLORKEY) {
      EXPECT_EQ(test.key, key);
    }
  }
}

TEST(CDlgBase, MouseMessagesGoToTheBaseControlOverTheBodyControl) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog =
      Open(DialogXml(L"width=\"300\" height=\"200\"",
                     L"<body><testctl name=\"under\" pos=\"20,20,120,100\"/></body>"
                     L"<base><testctl name=\"over\" pos=\"60,40,160,120\"/></base>"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  DialogTestControl* under = Control(*dialog, L"under");
  DialogTestControl* over = Control(*dialog, L"over");
  ASSERT_TRUE(under && over);

  Click(*dialog, 100, 60);  // where both are
  // A release inside the control leaves it hot, because the pointer is still over it. A release
  // outside clears the hot control, as the capture test below shows.
  EXPECT_EQ(over, dialog->GetHotControl());
  EXPECT_TRUE(over->Saw("ldown 100,60"));
  EXPECT_TRUE(over->Saw("lup 100,60"));
  // Asked without coordinates, so a press passed on to both controls would be noticed whatever
  // point it came with.
  EXPECT_FALSE(under->SawAny("ldown"));
  EXPECT_FALSE(under->SawAny("lup"));

  Click(*dialog, 30, 30);  // the body control alone
  EXPECT_EQ(under, dialog->GetHotControl());
  EXPECT_TRUE(under->Saw("ldown 30,30"));
  EXPECT_TRUE(under->Saw("lup 30,30"));
  EXPECT_FALSE(over->Saw("ldown 30,30"));
}

TEST(CDlgBase, TheLastControlInOrderThatContainsThePointTakesIt) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\"",
                                    LR"(<body>
      <testctl name="first" pos="20,20,140,140"/>
      <testctl name="second" pos="80,80,200,180"/>
      <testctl name="box" pos="210,20,290,180">
        <testctl name="c1" pos="0,0,60,100"/>
        <testctl name="c2" pos="20,40,80,140"/>
      </testctl>
    </body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  DialogTestControl* first = Control(*dialog, L"first");
  DialogTestControl* second = Control(*dialog, L"second");
  DialogTestControl* box = Control(*dialog, L"box");
  DialogTestControl* c1 = Control(*dialog, L"c1");
  DialogTestControl* c2 = Control(*dialog, L"c2");
  ASSERT_TRUE(first && second && box && c1 && c2);
  // The position in the XML is relative to the parent: 20,40,80,140 inside the box at 210,20
  // becomes 230,60,290,160 in the dialog.
  ASSERT_EQ(CRect(230, 60, 290, 160), c2->GetRect()) << "children are placed in their parent";

  Click(*dialog, 100, 100);  // first and second overlap here
  EXPECT_TRUE(second->Saw("ldown 100,100"));
  EXPECT_FALSE(first->SawAny("ldown"));

  // In the dialog's pixels c1 runs from 210,20 to 270,120 and c2 from 230,60 to 290,160, so this
  // point is in both and the later one takes it. The event still reports 240,80, not a point
  // relative to the box.
  Click(*dialog, 240, 80);  // c1 and c2 overlap here
  EXPECT_TRUE(c2->Saw("ldown 240,80"));
  EXPECT_TRUE(c2->Saw("lup 240,80"));
  EXPECT_FALSE(c1->SawAny("ldown"));
  EXPECT_FALSE(box->SawAny("ldown")) << "a child took the press";

  // Shows that c1 can be reached where its later sibling does not cover it, so the missing press
  // above was a matter of order.
  Click(*dialog, 215, 30);  // c1 alone
  EXPECT_TRUE(c1->Saw("ldown 215,30"));
}

TEST(CDlgBase, APressedControlHoldsTheCaptureAndGetsTheMovesAndTheReleaseOutsideIt) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\"",
                                    LR"(<body>
      <testctl name="drag" pos="20,20,120,100"/>
      <testctl name="other" pos="150,20,280,180"/>
    </body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  DialogTestControl* drag = Control(*dialog, L"drag");
  DialogTestControl* other = Control(*dialog, L"other");
  ASSERT_TRUE(drag && other);
  const HWND hWnd = dialog->GetSafeHwnd();

  // The pointer arrives before it presses, as a real one does.
  SendMouse(*dialog, WM_MOUSEMOVE, 50, 50);
  SendMouse(*dialog, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
  EXPECT_TRUE(drag->Saw("ldown 50,50"));
  EXPECT_EQ(hWnd, ::GetCapture());

  SendMouse(*dialog, WM_MOUSEMOVE, 200, 100, MK_LBUTTON);  // over the other control
  // Client coordinates go negative to the left of and above the window. The halves of the lParam
  // have to be read as signed numbers: taken unsigned, -10 would arrive as 65526.
  SendMouse(*dialog, WM_MOUSEMOVE, -10, -20, MK_LBUTTON);  // outside the window
  EXPECT_TRUE(drag->Saw("move 200,100"));
  EXPECT_TRUE(drag->Saw("move -10,-20"));
  EXPECT_FALSE(other->Saw("move 200,100")) << "the pressed control keeps the moves";
  EXPECT_EQ(drag, dialog->GetHotControl());

  // Released where no control is: the pressed control still gets the event, the capture is given
  // up, and the hot control is worked out from the release point, which is over nothing.
  SendMouse(*dialog, WM_LBUTTONUP, -10, -20);
  EXPECT_TRUE(drag->Saw("lup -10,-20"));
  EXPECT_FALSE(other->SawAny("lup"));
  EXPECT_NE(hWnd, ::GetCapture());
  EXPECT_EQ(nullptr, dialog->GetHotControl()) << "released outside";

  // With the capture gone, moves go to whatever lies under the pointer again.
  SendMouse(*dialog, WM_MOUSEMOVE, 200, 100);
  EXPECT_EQ(other, dialog->GetHotControl());
  EXPECT_TRUE(other->Saw("move 200,100"));
}

// When a press is cut short, the control is told so by a release at -1,-1, a point outside its
// rectangle, and so does not stay pressed waiting for a button-up that goes elsewhere.
TEST(CDlgBase, APressEndsWhenAnotherWindowTakesTheCaptureOrTheDialogIsDeactivated) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\"",
                                    LR"(<body><testctl name="drag" pos="20,20,120,100"/></body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  DialogTestControl* drag = Control(*dialog, L"drag");
  DialogPtr other = Open(DialogXml(L"width=\"50\" height=\"50\"", L""));
  ASSERT_TRUE(drag && other);

  SendMouse(*dialog, WM_MOUSEMOVE, 50, 50);
  SendMouse(*dialog, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
  ASSERT_EQ(dialog->GetSafeHwnd(), ::GetCapture());
  ::SetCapture(other->GetSafeHwnd());
  // SetCapture sends the losing window WM_CAPTURECHANGED before it returns, so the event is there
  // without a message loop having run.
  EXPECT_TRUE(drag->Saw("lup -1,-1")) << "the press ends where the mouse went";
  EXPECT_EQ(nullptr, dialog->GetHotControl());
  ::ReleaseCapture();

  SendMouse(*dialog, WM_MOUSEMOVE, 50, 50);
  SendMouse(*dialog, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
  ASSERT_EQ(dialog->GetSafeHwnd(), ::GetCapture());
  ::SendMessageW(dialog->GetSafeHwnd(), WM_NCACTIVATE, FALSE, 0);
  EXPECT_NE(dialog->GetSafeHwnd(), ::GetCapture()) << "deactivation gives the mouse back";
  // The button-up that follows comes after the press was already ended.
  SendMouse(*dialog, WM_LBUTTONUP, 50, 50);
  // Two presses were cut short, one by the capture and one by the deactivation. A third event here
  // would mean that one press had been ended twice.
  EXPECT_EQ(2, std::count(drag->Events().begin(), drag->Events().end(), "lup -1,-1"));
}

TEST(CDlgBase, AHandlerOnTheDialogReceivesTheClicksOfItsControls) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\"",
                                    LR"(
      <base><testctl id="502" name="basebtn" pos="150,20,280,100"/></base>
      <body><testctl id="501" name="ok1" pos="20,20,120,100"/></body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));

  Click(*dialog, 40, 50, MK_SHIFT);
  Click(*dialog, 200, 60, MK_CONTROL);
  // The whole list is compared, so it also shows what is not reported: a click gives one
  // NOTIFY_BUTTON_UP and no call for the press. wParam carries the flags of the release and lParam
  // the point in the dialog's pixels, for controls of both layers.
  EXPECT_THAT(handler->calls,
              ElementsAre(DialogTestHandler::Call{501, L"ok1", NOTIFY_BUTTON_UP, MK_SHIFT,
                                                  MAKELPARAM(40, 50)},
                          DialogTestHandler::Call{502, L"basebtn", NOTIFY_BUTTON_UP, MK_CONTROL,
                                                  MAKELPARAM(200, 60)}));
}

TEST(CDlgBase, ARepaintOfABodyControlRepaintsTheBaseControlOverItAndNothingEarlier) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\" crbk=\"336699\"",
                                    LR"(
      <base>
        <testctl name="over" pos="100,80,200,160" color="0000FF"/>
        <testctl name="apart" pos="220,20,280,60" color="00FF00"/>
      </base>
      <body>
        <testctl name="before" pos="10,10,60,60" color="FFFFFF"/>
        <testctl name="under" pos="20,20,120,100" color="FF0000"/>
      </body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  DialogTestControl* over = Control(*dialog, L"over");
  DialogTestControl* apart = Control(*dialog, L"apart");
  DialogTestControl* before = Control(*dialog, L"before");
  DialogTestControl* under = Control(*dialog, L"under");
  ASSERT_TRUE(over && apart && before && under);
  ::UpdateWindow(hWnd);
  ::ValidateRect(hWnd, nullptr);
  // The counts are taken as a starting point because opening may paint more than once. What
  // matters below is the difference, not the number.
  const int overBuilds = over->CacheBuilds();
  const int apartBuilds = apart->CacheBuilds();
  const int beforeBuilds = before->CacheBuilds();
  ASSERT_GT(overBuilds, 0) << "painted once";

  // The window has just been painted and validated, so whatever the update region holds from here
  // on comes from this one change.
  under->SetColor(RGB(255, 255, 0));

  // Read before the next UpdateWindow, which paints the region and leaves it empty.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(NULLREGION, ::GetUpdateRgn(hWnd, region, FALSE));
  EXPECT_TRUE(::PtInRegion(region, 30, 30)) << "the control itself";
  // "over" shares just the corner from 100,80 to 120,100 with the changed control, yet this point
  // far from that corner must be included: a control is made again as a whole.
  EXPECT_TRUE(::PtInRegion(region, 195, 155)) << "all of the base control over it";
  EXPECT_FALSE(::PtInRegion(region, 250, 40)) << "a base control elsewhere";
  // "before" overlaps the changed control from 20,20 on, so 12,12 is a point that belongs to
  // "before" alone.
  EXPECT_FALSE(::PtInRegion(region, 12, 12)) << "a body control drawn before it";
  ::DeleteObject(region);
  EXPECT_FALSE(over->IsUpdateValid());
  EXPECT_TRUE(apart->IsUpdateValid());
  // It stays valid in spite of the overlap, because the changed control is drawn over it and not
  // under it.
  EXPECT_TRUE(before->IsUpdateValid());

  ::UpdateWindow(hWnd);
  // Exactly one more: two would mean that the same change was drawn twice.
  EXPECT_EQ(overBuilds + 1, over->CacheBuilds()) << "the base control is drawn again";
  EXPECT_EQ(apartBuilds, apart->CacheBuilds());
  EXPECT_EQ(beforeBuilds, before->CacheBuilds());
  ClientPicture picture(hWnd, ClientPicture::Source::kRepainted);
  ASSERT_TRUE(picture.IsValid());
  EXPECT_EQ(0xFFFF00u, picture.Rgb(80, 50)) << "the new look";
  EXPECT_EQ(0x0000FFu, picture.Rgb(110, 90)) << "the base control stays on top";
  EXPECT_EQ(0xFFFFFFu, picture.Rgb(12, 12));
}

namespace {

// Five controls in a row, each a colour, on the dialog's background.
const wchar_t kRowXml[] =
    LR"(
      <body>
        <testctl name="c0" pos="10,10,50,50" color="FF0000"/>
        <testctl name="c1" pos="60,10,100,50" color="00FF00"/>
        <testctl name="c2" pos="110,10,150,50" color="0000FF"/>
        <testctl name="c3" pos="160,10,200,50" color="FFFFFF"/>
        <testctl name="c4" pos="210,10,250,50" color="000000"/>
      </body>)";

// The draw counts of c0, c1 and so on, by index. A missing control gives -1, which keeps the other
// indexes in step.
std::vector<int> DrawsOf(CDlgBase& dialog, int count) {
  std::vector<int> draws;
  for (int i = 0; i < count; ++i) {
    DialogTestControl* control = Control(dialog, (L"c" + std::to_wstring(i)).c_str());
    draws.push_back(control ? control->Draws() : -1);
  }
  return draws;
}

// 0xRRGGBB halfway between a colour and white, as a half transparent white rectangle shows it.
bool WashedNear(DWORD colour, DWORD shown) {
  for (int shift : {0, 8, 16}) {
    // For blue, 0x0000FF, red and green come to (0 + 255) / 2 = 127 and blue to (255 + 255) / 2 =
    // 255, so about 0x7F7FFF is expected.
    const int expected = (((colour >> shift) & 0xFF) + 255) / 2;
    // Three levels either way in each channel leave room for the rounding of the blend.
    if (std::abs(expected - static_cast<int>((shown >> shift) & 0xFF)) > 3) return false;
  }
  return true;
}

}  // namespace

TEST(CDlgBase, AWholeRepaintWithNothingChangedDrawsNoControlAndTheScreenKeepsItsPicture) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"100\" crbk=\"336699\"", kRowXml));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  ::UpdateWindow(hWnd);
  // Taken after the first paint, so that the comparison below covers the second one alone.
  const std::vector<int> before = DrawsOf(*dialog, 5);
  ASSERT_GT(before[0], 0) << "painted once";

  ::InvalidateRect(hWnd, nullptr, TRUE);
  ::UpdateWindow(hWnd);
  EXPECT_EQ(before, DrawsOf(*dialog, 5)) << "the kept surface is copied, nothing drawn";
  // Read from the screen, since a picture made by a fresh repaint would not show whether the last
  // paint copied the right pixels.
  ClientPicture screen(hWnd, ClientPicture::Source::kScreen);
  ASSERT_TRUE(screen.IsValid());
  EXPECT_EQ(0xFF0000u, screen.Rgb(30, 30));
  EXPECT_EQ(0x0000FFu, screen.Rgb(130, 30));
  EXPECT_EQ(0x336699u, screen.Rgb(55, 30));
  EXPECT_EQ(0x336699u, screen.Rgb(280, 80));
}

TEST(CDlgBase, ControlsThatChangeFarApartAreDrawnAloneNotWhatLiesBetweenThem) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"100\" crbk=\"336699\"", kRowXml));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  ::UpdateWindow(hWnd);
  std::vector<int> expected = DrawsOf(*dialog, 5);

  // The two changed controls are the outer ones of the row. A rectangle around both runs from
  // 10,10 to 250,50 and takes in the three between them, so painting by that one rectangle would
  // raise all five counts.
  Control(*dialog, L"c0")->SetColor(RGB(255, 255, 0));
  Control(*dialog, L"c4")->SetColor(RGB(0, 255, 255));
  ::UpdateWindow(hWnd);
  ++expected[0];
  ++expected[4];
  EXPECT_EQ(expected, DrawsOf(*dialog, 5)) << "the controls between are left as they are";
  ClientPicture screen(hWnd, ClientPicture::Source::kScreen);
  ASSERT_TRUE(screen.IsValid());
  EXPECT_EQ(0xFFFF00u, screen.Rgb(30, 30));
  EXPECT_EQ(0x00FFFFu, screen.Rgb(230, 30));
  // Two of the untouched controls and a gap between controls: not drawn again, and not wiped
  // either.
  EXPECT_EQ(0x00FF00u, screen.Rgb(80, 30));
  EXPECT_EQ(0xFFFFFFu, screen.Rgb(180, 30));
  EXPECT_EQ(0x336699u, screen.Rgb(105, 30));
}

// A control that asks its window for a repaint itself, past the repaint requests of its parent,
// is drawn again as well: its look changed.
TEST(CDlgBase, AControlsOwnInvalidationCountsAsAChangeOfItsLook) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"100\" crbk=\"336699\"", kRowXml));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  ::UpdateWindow(hWnd);
  DialogTestControl* control = Control(*dialog, L"c2");
  const int builds = control->CacheBuilds();
  control->SetUpdate(FALSE);
  const CRect rect = control->GetRect();
  // No colour is set here. The control asks for its own rectangle, and the next paint must build
  // its cache once more rather than copy the old look.
  control->InvalidateRect(&rect);
  ::UpdateWindow(hWnd);
  EXPECT_EQ(builds + 1, control->CacheBuilds());
}

// A control under the changed one draws whole, but the kept surface beyond the changed part
// must stay as it was: a later whole repaint copies it to the screen.
TEST(CDlgBase, DrawingAChangedPartLeavesTheRestOfTheKeptSurfaceAsItWas) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"100\" crbk=\"336699\"",
                                    LR"(
      <body>
        <testctl name="ground" pos="0,0,300,100" color="808080"/>
        <testctl name="changed" pos="10,10,50,50" color="FF0000"/>
        <testctl name="apart" pos="200,10,250,50" color="00FF00"/>
      </body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  ::UpdateWindow(hWnd);
  // Painting 10,10 to 50,50 begins with the grey ground, which spans the whole dialog. Unless that
  // drawing is held to the changed part, it also covers "apart" in the kept surface, and the full
  // repaint below would then put grey at 220,30.
  Control(*dialog, L"changed")->SetColor(RGB(0, 0, 255));
  ::UpdateWindow(hWnd);
  ::InvalidateRect(hWnd, nullptr, TRUE);
  ::UpdateWindow(hWnd);
  ClientPicture screen(hWnd, ClientPicture::Source::kScreen);
  ASSERT_TRUE(screen.IsValid());
  EXPECT_EQ(0x0000FFu, screen.Rgb(30, 30));
  EXPECT_EQ(0x00FF00u, screen.Rgb(220, 30)) << "not covered by the ground drawn under the change";
  EXPECT_EQ(0x808080u, screen.Rgb(150, 80));
}

// Two controls side by side change, and a wash over both (drawn after them) makes its cache
// again from what lies under it: both new colours, neither old one.
TEST(CDlgBase, AControlOverTwoChangedOnesIsMadeAgainOverBothOfTheirNewLooks) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"100\" crbk=\"336699\"",
                                    LR"(
      <base>
        <rect name="wash" pos="50,20,150,80" color="FFFFFF" begin-transparent="50"
              end-transparent="50"/>
      </base>
      <body>
        <testctl name="left" pos="0,0,100,100" color="FF0000"/>
        <testctl name="right" pos="100,0,200,100" color="00FF00"/>
      </body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  ::UpdateWindow(hWnd);
  // Both colours change before a single paint. The wash spans x 50 to 150 and the two controls
  // meet at x 100, so a cache made after the first of them alone would keep the old green in its
  // right half.
  Control(*dialog, L"left")->SetColor(RGB(0, 0, 255));
  Control(*dialog, L"right")->SetColor(RGB(0, 0, 0));
  ::UpdateWindow(hWnd);
  ClientPicture screen(hWnd, ClientPicture::Source::kScreen);
  ASSERT_TRUE(screen.IsValid());
  // First the parts of the controls that the wash does not cover, then points under it on either
  // side of x 100.
  EXPECT_EQ(0x0000FFu, screen.Rgb(20, 50));
  EXPECT_EQ(0x000000u, screen.Rgb(180, 50));
  EXPECT_PRED2(WashedNear, 0x0000FFu, screen.Rgb(60, 50));
  EXPECT_PRED2(WashedNear, 0x000000u, screen.Rgb(140, 50));
  // The wash ends at 150,80 and the left control at x 100, which makes 99,79 the lowest and
  // rightmost pixel where the two meet.
  EXPECT_PRED2(WashedNear, 0x0000FFu, screen.Rgb(99, 79)) << "the wash's corner over the left";
}

namespace {

// Six body controls of which a, c and f are tab stops; d is hidden and e disabled.
const wchar_t kTabXml[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200"><body>
  <testctl name="a" pos="10,10,40,30" tabstop="1"/>
  <testctl name="b" pos="50,10,80,30"/>
  <testctl name="c" pos="90,10,120,30" tabstop="1"/>
  <testctl name="d" pos="130,10,160,30" tabstop="1" show="0"/>
  <testctl name="e" pos="170,10,200,30" tabstop="1" disable="1"/>
  <testctl name="f" pos="210,10,240,30" tabstop="1"/>
</body></dlg>)";

}  // namespace

TEST(CDlgBase, TabInTheModalLoopMovesTheFocusInOrderAndWrapsAround) {
  DialogTestSystem system;
  // A Shift or Ctrl held down on the machine running the test would turn these Tabs into other
  // commands.
  HeldKeys noModifiers({});
  DialogPtr dialog = Open(kTabXml);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  // One Tab more than there are stops, to see the wrap: a, c, f and a again. The hidden d and the
  // disabled e are passed over although both are marked as tab stops.
  for (int i = 0; i < 4; ++i) PostKey(*dialog, VK_TAB);
  // The request to end waits in the queue behind the four keys, so the loop handles all of them
  // before it stops.
  dialog->DoOK();
  // If the loop did not end by itself, the test would hang. This ends it after kWaitMs with a
  // result that fails the check.
  ScheduledCall watchdog(kWaitMs, [&dialog] { dialog->EndModalLoop(kTimedOut); });
  EXPECT_EQ(IDOK, dialog->RunModalLoop());
  EXPECT_THAT(DialogTestControl::FocusJournal(), ElementsAre(L"a", L"c", L"f", L"a"));
  EXPECT_EQ(Control(*dialog, L"a"), dialog->GetFocusControl());
}

TEST(CDlgBase, ShiftTabMovesTheFocusBackAndCtrlTabLeavesIt) {
  DialogTestSystem system;
  DialogPtr dialog = Open(kTabXml);
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  {
    // The braces matter: the key state holds while its object lives. PostKey just queues the key,
    // so it has to be drained inside the same block to be handled under that state.
    HeldKeys none({});
    PostKey(*dialog, VK_TAB);
    MessagePump::Drain();
  }
  {
    HeldKeys shift({VK_SHIFT});
    // GetKeyState sets the high bit of its short result for a key that is down, which makes the
    // value negative.
    ASSERT_LT(::GetKeyState(VK_SHIFT), 0) << "the keyboard state cannot be set";
    // The focus starts on a, so the first step back already wraps, to f. The next two reach c and
    // a.
    for (int i = 0; i < 3; ++i) {
      PostKey(*dialog, VK_TAB);
      MessagePump::Drain();
    }
  }
  EXPECT_THAT(DialogTestControl::FocusJournal(), ElementsAre(L"a", L"f", L"c", L"a"));
  {
    HeldKeys ctrl({VK_CONTROL});
    PostKey(*dialog, VK_TAB);
    MessagePump::Drain();
  }
  // Still the four entries from before: the focus neither moved nor was set again on the same
  // control.
  EXPECT_THAT(DialogTestControl::FocusJournal(), SizeIs(4)) << "Ctrl+Tab is no focus move";
  EXPECT_EQ(Control(*dialog, L"a"), dialog->GetFocusControl());
}

TEST(CDlgBase, AShortcutKeyReachesItsControlWithTheRightModifier) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\"",
                                    LR"(<body>
      <testctl id="601" name="refresh" pos="10,10,60,40" shortcut="F5"/>
      <testctl id="602" name="keep" pos="70,10,120,40" shortcut="ctrl+k"/>
    </body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  const struct {
    UINT key;
    bool ctrl;
    UINT id;  // 0: no control takes it
    const wchar_t* name;
  } kCases[] = {{VK_F5, false, 601, L"refresh"},
                {VK_F5, true, 0, L""},
                {'K', false, 0, L""},
                {'K', true, 602, L"keep"}};
  // The modifier has to match both ways: F5 with Ctrl does nothing, and neither does K without it.
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << "key " << test.key << (test.ctrl ? " with Ctrl" : ""));
    // One handler serves all rows, so its calls are emptied to keep one row's from counting for
    // the next.
    handler->calls.clear();
    {
      HeldKeys held(test.ctrl ? std::vector<int>{VK_CONTROL} : std::vector<int>{});
      PostKey(*dialog, test.key);
      MessagePump::Drain();
    }
    if (test.id == 0) {
      EXPECT_THAT(handler->calls, IsEmpty());
      continue;
    }
    // A shortcut is reported as a press and a release, unlike a mouse click, which gives the
    // release alone. There is no pointer in it, so both parameters are 0.
    EXPECT_THAT(handler->calls,
                ElementsAre(DialogTestHandler::Call{test.id, test.name, NOTIFY_BUTTON_DOWN, 0, 0},
                            DialogTestHandler::Call{test.id, test.name, NOTIFY_BUTTON_UP, 0, 0}));
  }
}

TEST(CDlgBase, ModalRunEndsWithTheResultOfTheEndMessage) {
  DialogTestSystem system;
  const struct {
    const char* how;
    std::function<void(CDlgBase&)> end;
    INT_PTR expected;
  } kCases[] = {
      {"DoOK", [](CDlgBase& d) { d.DoOK(); }, IDOK},
      {"DoCancel", [](CDlgBase& d) { d.DoCancel(); }, IDCANCEL},
      {"DoYes", [](CDlgBase& d) { d.DoYes(); }, IDYES},
      {"DoNo", [](CDlgBase& d) { d.DoNo(); }, IDNO},
      {"DoClose", [](CDlgBase& d) { d.DoClose(); }, IDCANCEL},
      {"own value", [](CDlgBase& d) { d.PostMessage(kEndMessage, 42, 0); }, 42},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.how);
    // TRUE makes it a modal dialog, whose window is not made until DoModal. FALSE keeps it out of
    // the system's list, so the unique_ptr can own it.
    DialogPtr dialog(
        TavSystem::CreateXmlDialog(DialogXml(L"width=\"160\" height=\"90\"", L"").c_str(), nullptr,
                                   L"", TRUE, kTemplate, FALSE));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(nullptr, dialog->GetSafeHwnd()) << "a modal dialog's window comes with its run";
    auto* handler = new DialogTestHandler;  // owned by the system
    // DoModal does not return until the run is over, so the end has to be asked for from inside
    // it. The handler's init call is the first chance, and it gets the dialog as a plain
    // CTavObject.
    handler->onInit = [&test](CTavObject* object) { test.end(*static_cast<CDlgBase*>(object)); };
    ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
    ScheduledCall watchdog(kWaitMs, [&dialog] { dialog->EndModalLoop(kTimedOut); });
    // DoClose counts as a cancel, and a value that is no standard button result comes back
    // unchanged.
    EXPECT_EQ(test.expected, dialog->DoModal());
    EXPECT_EQ(1, handler->inits);
    EXPECT_EQ(nullptr, dialog->GetSafeHwnd()) << "the run's window is gone";
  }
}

TEST(CDlgBase, TheEndMessageStopsTheDialogsTimersBeforeTheRunEnds) {
  DialogTestSystem system;
  // One standard button result and one value of the application's own: both have to stop the
  // timers.
  for (WPARAM result : {static_cast<WPARAM>(IDOK), static_cast<WPARAM>(42)}) {
    SCOPED_TRACE(testing::Message() << "result " << result);
    DialogPtr dialog = Open(DialogXml(L"width=\"160\" height=\"90\"", L""));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    dialog->CTimer::SetTimer(500, L"app", TRUE);
    // The dialog's own animation timer goes by the empty name, which keeps it apart from timers
    // that an application starts under a name.
    ASSERT_TRUE(dialog->HasTimerName(L"")) << "the animation timer runs";
    ASSERT_TRUE(dialog->HasTimerName(L"app"));
    dialog->PostMessage(kEndMessage, result, 0);
    ScheduledCall watchdog(kWaitMs, [&dialog] { dialog->EndModalLoop(kTimedOut); });
    EXPECT_EQ(static_cast<int>(result), dialog->RunModalLoop());
    // RunModalLoop runs on a window that already exists and leaves it there. DoModal, in the test
    // above, makes the window and takes it away again.
    EXPECT_TRUE(dialog->IsWindow()) << "the window outlives a loop it did not start";
    // Both kinds must be gone by now: the window lives on, so a timer left running would keep
    // ticking into a dialog whose run is over.
    EXPECT_FALSE(dialog->HasTimerName(L""));
    EXPECT_FALSE(dialog->HasTimerName(L"app"));
  }
}

TEST(CDlgBase, EscapeAndEnterDoNotEndTheModalRun) {
  DialogTestSystem system;
  HeldKeys noModifiers({});
  DialogPtr dialog = Open(DialogXml(L"width=\"160\" height=\"90\"", L""));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  // The keys stand in the queue before the end message. If either of them ended the run, the
  // result would be the usual IDCANCEL or IDOK and not 42.
  PostKey(*dialog, VK_ESCAPE);
  PostKey(*dialog, VK_RETURN);
  dialog->PostMessage(kEndMessage, 42, 0);
  ScheduledCall watchdog(kWaitMs, [&dialog] { dialog->EndModalLoop(kTimedOut); });
  EXPECT_EQ(42, dialog->RunModalLoop());
}

TEST(CDlgBase, TheAnimationTickReachesEveryControlOnTheUiThread) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\"",
                                    LR"(
      <base><testctl name="top" pos="0,0,20,20"/></base>
      <body><testctl name="box" pos="30,30,130,130">
        <testctl name="inner" pos="0,0,20,20" animate="forever"/>
      </testctl></body>)"));
  // The three controls cover both layers and a child inside another control, so a tick that
  // stopped at the top of the tree would miss "inner".
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  std::vector<DialogTestControl*> controls = {Control(*dialog, L"top"), Control(*dialog, L"box"),
                                              Control(*dialog, L"inner")};
  for (DialogTestControl* control : controls) ASSERT_TRUE(control);
  const bool ticked = MessagePump::RunUntil([&controls] {
    for (DialogTestControl* control : controls) {
      // The control with the fewest ticks decides, so one that is left out makes the whole wait
      // fail.
      if (control->TickThreads().size() < 3) return false;
    }
    return true;
  });
  // One control deep in the tree that moves keeps the whole dialog ticking.
  ASSERT_TRUE(ticked) << "no three ticks within " << kWaitMs << " ms";
  // Each control notes the thread it was called on. Ticks are timed on the clock's own thread, and
  // a control called straight from there would record another id than the one running this test.
  for (DialogTestControl* control : controls) {
    EXPECT_THAT(control->TickThreads(), Each(::GetCurrentThreadId()));
  }
}

TEST(CDlgBase, AtRestTheAnimationTimerCostsNothingUntilAControlMoves) {
  DialogTestSystem system;
  ParkPointer();
  DialogPtr dialog = Open(DialogXml(L"width=\"300\" height=\"200\"",
                                    LR"(
      <body><testctl name="still" pos="0,0,20,20"/>
      <testctl name="box" pos="30,30,130,130"><testctl name="mover" pos="0,0,20,20"/></testctl>
      <imgbtn name="fader" pos="150,30,250,70"/></body>)"));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  DialogTestControl* still = Control(*dialog, L"still");
  DialogTestControl* mover = Control(*dialog, L"mover");
  auto* fader = dynamic_cast<CTavButton*>(TavSystem::FindControl(dialog.get(), L"fader"));
  ASSERT_TRUE(still && mover && fader);
  // The id is needed to ask whether this one timer is suspended. The clock below is shared, and
  // its resting state is looked at separately.
  const UINT timer = dialog->GetAnimationTimer();
  ASSERT_NE(0u, timer);
  CTickClock* clock = CTickClock::Instance();
  ASSERT_NE(nullptr, clock);
  TickMessageCounter ticks;
  ASSERT_TRUE(ticks.IsHooked());
  HWND window = dialog->GetSafeHwnd();

  // Nothing moves from the start: after the first tick the timer rests, and then no tick is
  // posted, none reaches a control and the clock's thread sleeps.
  auto expectRest = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(MessagePump::RunUntil([&] { return dialog->IsTimerSuspended(timer) != FALSE; }));
    // The clock's last wait, planned before, ends with nothing to post.
    ASSERT_TRUE(MessagePump::RunUntil([clock] { return clock->IsResting() != FALSE; }));
    // Counting starts once both the timer and the clock are at rest. After that, 300 ms of running
    // messages must leave three things as they were: ticks taken from the queue, ticks seen by a
    // control, and wake-ups of the clock's thread.
    ticks.Clear();
    const size_t reached = still->TickThreads().size();
    const UINT wakes = clock->GetWakeCount();
    MessagePump::RunFor(300);
    EXPECT_EQ(0, ticks.For(window));
    EXPECT_EQ(reached, still->TickThreads().size());
    EXPECT_EQ(wakes, clock->GetWakeCount());
  };
  // A failed ASSERT inside the lambda leaves the lambda alone. This wrapper makes the failure end
  // the test as well, before later steps build on a timer that never rested.
  ASSERT_NO_FATAL_FAILURE(expectRest("after opening"));

  // A control that starts to move wakes the timer; each of its moving ticks and the one still
  // tick after them reach every control, then the timer rests again.
  const size_t before = still->TickThreads().size();
  mover->Animate(3);
  // The timer is awake at once, before a single message has been handled.
  EXPECT_FALSE(dialog->IsTimerSuspended(timer));
  ASSERT_TRUE(MessagePump::RunUntil([&] { return dialog->IsTimerSuspended(timer) != FALSE; }));
  // Animate(3) gives three moving ticks and one still one, hence four more. "still" never moves
  // itself, but it gets the same four because a tick goes to the whole dialog.
  EXPECT_EQ(before + 4, still->TickThreads().size());
  EXPECT_EQ(still->TickThreads().size(), mover->TickThreads().size());
  EXPECT_THAT(mover->TickThreads(), Each(::GetCurrentThreadId()));
  ASSERT_NO_FATAL_FAILURE(expectRest("after the control stopped"));

  // A button's hover fade wakes it too and runs by the dialog's own ticks; so does the fade
  // back when the pointer leaves (the platform may tell of the leave itself any time, since
  // the real pointer is elsewhere). The timer rests once the fades are over.
  SendMouse(*dialog, WM_MOUSEMOVE, 200, 50);
  // The point 200,50 lies inside the button, which spans 150,30 to 250,70.
  ASSERT_TRUE(fader->IsFadeRunning());
  EXPECT_FALSE(dialog->IsTimerSuspended(timer));
  ASSERT_TRUE(MessagePump::RunUntil([&] { return !fader->IsFadeRunning(); }));
  ::SendMessageW(window, WM_MOUSELEAVE, 0, 0);
  // Waits for the fade to run out rather than for a set time, so a slow machine does not fail the
  // test.
  ASSERT_TRUE(MessagePump::RunUntil([&] { return !fader->IsFadeRunning(); }));
  // Step 0 is the look without hover: the fade back has gone all the way and did not just stop.
  EXPECT_EQ(0, fader->GetFadeStep());
  ASSERT_NO_FATAL_FAILURE(expectRest("after the fades"));
}

TEST(CDlgBase, AnApplicationTimerReachesTheHandlersOnTheUiThread) {
  DialogTestSystem system;
  DialogPtr dialog = Open(DialogXml(L"width=\"160\" height=\"90\"", L""));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  // The id returned here comes back in each tick together with the name, which lets a handler tell
  // several timers apart.
  const UINT timerId = dialog->CTimer::SetTimer(40, L"apptick", TRUE);
  ASSERT_NE(0u, timerId);
  // Three ticks are also what gives the check below its weight, since Each passes on an empty
  // list.
  ASSERT_TRUE(MessagePump::RunUntil([handler] { return handler->ticks.size() >= 3; }))
      << "no three ticks within " << kWaitMs << " ms";
  dialog->KillAllTimers();
  // The dialog's animation ticks, which came in between, are not the handlers' business.
  EXPECT_THAT(handler->ticks,
              Each(DialogTestHandler::Tick{timerId, L"apptick", ::GetCurrentThreadId()}));
}

TEST(CDlgBase, TheFramePictureLiesOverTheWholeWindowInTheBaseLayer) {
  DialogTestSystem system;
  const COLORREF blue = RGB(0, 0, 200);
  // A blue border of 3 pixels around a clear inside.
  ASSERT_FALSE(TestImageFile::WritePng(system.Folder(), L"frame.png", 30, 30, [](int x, int y) {
                 // Of the 30 pixels in each direction, 0 to 2 and 27 to 29 are border.
                 const bool border = x < 3 || y < 3 || x >= 27 || y >= 27;
                 return Gdiplus::Color::MakeARGB(border ? 255 : 0, 0, 0, 200);
               }).empty());
  struct Case {
    const wchar_t* attributes;
    int mode;
  };
  // One framesize for all sides gives the plain frame mode, four separate widths the nine-grid
  // mode. With 3 on each side the opened dialog looks the same in both.
  const Case cases[] = {{L"frame=\"frame.png\" framesize=\"3\"", CTavPicture::kFrame},
                        {L"frame=\"frame.png\" width-lt=\"3\" height-lt=\"3\" width-rb=\"3\" "
                         L"height-rb=\"3\"",
                         CTavPicture::kMid}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    DialogPtr dialog =
        Open(DialogXml(std::wstring(L"width=\"160\" height=\"90\" ") + c.attributes, L""));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    // The dialog makes this picture control itself: the XML has no element for it, and it is found
    // in the base layer by its fixed id.
    auto* frame = dynamic_cast<CTavPicture*>(dialog->FindBaseControlByID(903));
    ASSERT_TRUE(frame);
    EXPECT_EQ(c.mode, frame->GetShowMode());
    EXPECT_EQ(CRect(0, 0, 160, 90), frame->GetRect());
    ClientPicture picture(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
    // At 1,45 the point is within the 3 pixel border on the left. At 80,45 the picture is clear,
    // so the dialog's own background has to show through.
    EXPECT_EQ(ClientPicture::RgbOf(blue), picture.Rgb(1, 45)) << "the frame";
    EXPECT_EQ(ClientPicture::RgbOf(dialog->GetBkColor()), picture.Rgb(80, 45)) << "the inside";
    ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, 0, 0, 200, 120,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(CRect(0, 0, 200, 120), frame->GetRect()) << "it follows the window";
    // Maximised, a plain frame is hidden and a nine-grid one stays; restored, both show.
    ::ShowWindow(dialog->GetSafeHwnd(), SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(dialog->GetSafeHwnd()));
    // Expects true for the nine-grid frame and false for the plain one.
    EXPECT_EQ(c.mode == CTavPicture::kMid, frame->GetVisible() != FALSE);
    ::ShowWindow(dialog->GetSafeHwnd(), SW_RESTORE);
    EXPECT_TRUE(frame->GetVisible());
  }
}

TEST(CDlgBase, TheShadowFollowsShadowSizeOrTheShadowImage) {
  DialogTestSystem system;
  ASSERT_FALSE(TestImageFile::WritePng(system.Folder(), L"shadow.png", 40, 40, [](int, int) {
                 // The shadow's picture is half-clear black, 40 by 40, which leaves a middle of 20
                 // by 20 between borders of 10.
                 return Gdiplus::Color::MakeARGB(80, 0, 0, 0);
               }).empty());
  struct Case {
    const wchar_t* attributes;
    int reach;  // beyond every side of the window; -1: no shadow
  };
  const Case cases[] = {
      {L"shadow-size=\"4\"", 4},
      {L"img-shadow=\"shadow.png\" shadow-wlt=\"10\" shadow-hlt=\"10\" shadow-wrb=\"10\" "
       L"shadow-hrb=\"10\"",
       10},
      {L"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    DialogPtr dialog =
        Open(DialogXml(std::wstring(L"width=\"160\" height=\"90\" ") + c.attributes, L""));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CWndShadow* shadow = CWndShadow::FromParent(dialog->GetSafeHwnd());
    // Without either attribute no shadow object may exist for the window, so there is nothing to
    // measure.
    if (c.reach < 0) {
      EXPECT_EQ(nullptr, shadow);
      continue;
    }
    ASSERT_TRUE(shadow && shadow->GetShadowWindow());
    MessagePump::Drain();  // a growing window updates its shadow at the next paint
    CRect window, expected;
    dialog->GetWindowRect(&window);
    // The shadow window reaches past the dialog on all four sides. For a dialog of 160 x 90 a size
    // of 4 makes it 168 x 98, and image borders of 10 make it 180 x 110.
    expected = window;
    expected.InflateRect(c.reach, c.reach);
    RECT actual;
    ::GetWindowRect(shadow->GetShadowWindow(), &actual);
    EXPECT_EQ(expected, CRect(actual));
    EXPECT_TRUE(::IsWindowVisible(shadow->GetShadowWindow()));
  }
}

TEST(CDlgBase, HostileShadowBordersGiveABoundedShadow) {
  DialogTestSystem system;
  // Clear, so that a shadow as large as the screen darkens nothing the tests beside this one
  // read from the screen.
  ASSERT_FALSE(TestImageFile::WritePng(system.Folder(), L"shadow.png", 40, 40, [](int, int) {
                 return Gdiplus::Color::MakeARGB(0, 0, 0, 0);
               }).empty());
  struct Case {
    const wchar_t* border;
    int reach;
  };
  // Too large goes to the limit, below zero goes to 0. The first and third rows are the two ends
  // of a 32-bit int, where adding to the value or changing its sign before the range check would
  // overflow.
  const Case cases[] = {
      {L"2147483647", CWndShadow::kMaxImageBorder},
      {L"99999", CWndShadow::kMaxImageBorder},
      {L"-2147483648", 0},
      {L"-50", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.border)));
    const std::wstring border(c.border);
    DialogPtr dialog =
        Open(DialogXml(L"width=\"160\" height=\"90\" img-shadow=\"shadow.png\" "
                       L"shadow-wlt=\"" +
                           border + L"\" shadow-hlt=\"" + border + L"\" shadow-wrb=\"" + border +
                           L"\" shadow-hrb=\"" + border + L"\"",
                       L""));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CWndShadow* shadow = CWndShadow::FromParent(dialog->GetSafeHwnd());
    ASSERT_TRUE(shadow && shadow->GetShadowWindow());
    MessagePump::Drain();
    CRect expected;
    dialog->GetWindowRect(&expected);
    // With a reach of 0 the shadow window still exists and has exactly the dialog's rectangle.
    expected.InflateRect(c.reach, c.reach);
    RECT actual;
    ::GetWindowRect(shadow->GetShadowWindow(), &actual);
    EXPECT_EQ(expected, CRect(actual));
  }
  // The log gives the value as it was read, before it was limited, together with the range it had
  // to fit.
  EXPECT_THAT(system.Log(), HasSubstr("border 2147483647 is outside 0 to 1024"));
}

// An icon handle still names an icon.
bool IconIsAlive(HICON icon) {
  ICONINFO info = {};
  // GetIconInfo fails for a handle that has been destroyed. On success it makes new bitmaps that
  // belong to the caller, and without the two deletions each call would leak them.
  if (!::GetIconInfo(icon, &info)) return false;
  // An icon in black and white has no colour bitmap, so this handle may be null.
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return true;
}

TEST(CDlgBase, TheIconFromAResourceIsTheDialogsOwnAndGoesWithIt) {
  // The entry names icon resource 301, and the dialog picks it up with no attribute of its own.
  // The centring test above, without such an entry, expects no icon.
  DialogTestSystem system({{L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root><res type="img" name="IDB_TRAY_ICON" file="301"/></root>)"}});
  // The system's shared copy, which every other loader of the resource gets too.
  const HICON shared = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(301));
  ASSERT_TRUE(shared);
  // Declared outside the block so that the handle can still be asked about once the dialog is
  // gone.
  HICON own = nullptr;
  {
    DialogPtr dialog = Open(DialogXml(L"width=\"160\" height=\"90\"", L""));
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    own = reinterpret_cast<HICON>(::SendMessageW(dialog->GetSafeHwnd(), WM_QUERYDRAGICON, 0, 0));
    ASSERT_TRUE(own);
    EXPECT_NE(shared, own) << "a shared icon is not the dialog's to destroy";
    // Both messages must answer with the same handle, so there is one icon to destroy and not two.
    EXPECT_EQ(reinterpret_cast<LRESULT>(own),
              ::SendMessageW(dialog->GetSafeHwnd(), WM_GETICON, ICON_BIG, 0));
  }
  // Destroying the shared copy would take the icon away from everything else in the process that
  // had loaded it.
  EXPECT_TRUE(IconIsAlive(shared)) << "the shared icon outlives the dialog";
  EXPECT_FALSE(IconIsAlive(own)) << "the dialog's own icon went with it";
}

TEST(CDlgBase, OpeningAndClosingTwoHundredTimesLeavesNoWindowsGdiObjectsOrMemory) {
  DialogTestSystem system;
  const std::wstring xml = DialogXml(L"width=\"300\" height=\"200\" crbk=\"336699\"",
                                     LR"(
      <base><testctl name="over" pos="60,40,160,120" color="0000FF"/></base>
      <body><testctl name="under" pos="20,20,120,100" color="FF0000">
        <testctl name="inner" pos="5,5,30,30" color="00FF00"/></testctl></body>)");
  std::vector<HWND> windows;
  // TRUE as the last argument puts the dialog in the system's list, so RemoveDialog ends it here
  // and no unique_ptr may own it.
  auto openAndClose = [&xml, &windows] {
    CDlgBase* dialog =
        TavSystem::CreateXmlDialog(xml.c_str(), nullptr, L"", FALSE, kTemplate, TRUE);
    if (!dialog) return false;
    windows.push_back(dialog->GetSafeHwnd());
    ::UpdateWindow(dialog->GetSafeHwnd());  // paints: the memory surface and the caches
    // Posted messages are handled while the window still exists, and after the removal once more,
    // so that nothing of one round is left over for the next.
    MessagePump::Drain();
    TavSystem::Instance()->RemoveDialog(dialog);
    MessagePump::Drain();
    return true;
  };
  // The first dialogs make what a process makes once (classes, fonts, caches).
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(openAndClose());
  // Three measures, because each sees what the others miss: window objects still in the handle
  // map, GDI objects, and plain memory.
  const int objectsBefore = CWnd::GetPermanentHandleCount();
  const int gdiBefore = LiveGdiObjects();
  const SIZE_T memoryBefore = PrivateBytes();
  ASSERT_GE(gdiBefore, 0) << "the GDI object count cannot be taken";

  const DWORD start = ::GetTickCount();
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(openAndClose()) << "dialog " << i;
  std::printf("200 dialogs opened and closed in %lu ms\n", ::GetTickCount() - start);

  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount());
  int alive = 0;
  // The handles were noted while the dialogs lived, the five of the warm-up included.
  for (HWND hWnd : windows) alive += ::IsWindow(hWnd) ? 1 : 0;
  EXPECT_EQ(0, alive) << "windows left of " << windows.size();
  EXPECT_EQ(objectsBefore, CWnd::GetPermanentHandleCount());
  const int gdiAfter = LiveGdiObjects();
  // The count is negative when it could not be taken, and a negative number would pass the
  // comparison below.
  ASSERT_GE(gdiAfter, 0) << "the GDI object count cannot be taken";
  // One object kept per dialog would be 200.
  EXPECT_LT(gdiAfter - gdiBefore, 20)
      << gdiBefore << " GDI objects before, " << gdiAfter << " after";
  const SIZE_T memoryAfter = PrivateBytes();
  ASSERT_NE(0u, memoryAfter) << "the private memory cannot be read";
  std::printf("private memory %lu KB before, %lu KB after\n",
              static_cast<unsigned long>(memoryBefore / 1024),
              static_cast<unsigned long>(memoryAfter / 1024));
  // A paint surface (300 x 200 x 4 bytes) kept per dialog would be 48 MB, its controls'
  // drawing caches 9 MB; without a leak about 250 KB of heap noise was seen.
  const SIZE_T grown = memoryAfter > memoryBefore ? memoryAfter - memoryBefore : 0;
  // Far above the noise, yet a third of what the drawing caches alone would leave behind, so
  // either leak is caught.
  EXPECT_LT(grown, 3u * 1024 * 1024);
}

namespace {

// The size a window made from the dialog template alone has.
CSize TemplateWindowSize() {
  // No CDlgBase takes part in this, so the result is a measure from outside to hold the dialog's
  // own fallback size against.
  HWND plain = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplate),
                                    nullptr, &PlainDialogProc, 0);
  // Zeroed, so that a window that could not be made gives 0 x 0, which the caller's checks refuse.
  RECT made = {};
  ::GetWindowRect(plain, &made);
  ::DestroyWindow(plain);
  return CSize(made.right - made.left, made.bottom - made.top);
}

// Counts the top-level windows of this thread: a dialog that is refused leaves none behind.
int ThreadWindowCount() {
  return static_cast<int>(ThreadWindows::All().size());
}

}  // namespace

TEST(CDlgBase, UnreadableXmlMakesNoWindowWhereverTheDialogIsAskedFor) {
  // Three kinds of broken file: one with nothing in it, one that parses but has the wrong root
  // element, and one cut off inside a tag. missing.xml is left out on purpose, as the fourth.
  DialogTestSystem system({{L"xml\\empty.xml", ""},
                           {L"xml\\popup.xml", "<?xml version=\"1.0\"?><popup width=\"100\"/>"},
                           {L"xml\\cut.xml", "<?xml version=\"1.0\"?><dlg width=\"100\" <bo"}});
  const struct {
    const wchar_t* xml;
    const char* logged;
  } kCases[] = {
      {L"<?xml version=\"1.0\"?><dlg width=\"100\" <body>", "does not parse"},
      {L"<?xml version=\"1.0\"?><popup width=\"100\"><body><testctl name=\"x\"/></body></popup>",
       "has no <dlg> element"},
      {L"missing.xml", "missing.xml failed"},
      {L"empty.xml", "empty.xml failed"},
      {L"popup.xml", "has no <dlg> element"},
      {L"cut.xml", "cut.xml failed"},
  };
  // Taken before the first dialog, so a window left by a refused dialog shows as a difference at
  // the end.
  const int windowsBefore = ThreadWindowCount();
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.logged);
    EXPECT_EQ(nullptr, Open(test.xml)) << "modeless";
    EXPECT_THAT(system.Log(), HasSubstr(test.logged));

    // Made by its own caller, modal and modeless; a modal one leaves its owner enabled.
    DialogPtr owner = Open(DialogXml(L"width=\"120\" height=\"80\"", L""));
    ASSERT_TRUE(owner && owner->GetSafeHwnd());
    // The object is made even though its XML cannot be read, since a modal dialog has no window
    // yet. The refusal comes out as the result of the run.
    DialogPtr modal(TavSystem::CreateXmlDialog(test.xml, owner.get(), L"", TRUE, kTemplate, FALSE));
    ASSERT_TRUE(modal) << "a modal dialog's window is made when it runs";
    // If a window were made after all, DoModal would sit in its loop. The watchdog turns that into
    // a failed comparison.
    ScheduledCall watchdog(kWaitMs, [&modal] { modal->EndModalLoop(kTimedOut); });
    EXPECT_EQ(-1, modal->DoModal());
    // A modal run disables its owner while it lasts. An owner left disabled after a refused run
    // would take no more input.
    EXPECT_TRUE(::IsWindowEnabled(owner->GetSafeHwnd()));
    // Asking the same object again, by the modeless way this time, must be refused as well and
    // leave no handle behind.
    EXPECT_FALSE(modal->Create(kTemplate));
    EXPECT_EQ(nullptr, modal->GetSafeHwnd());
    // ShowXmlDialog tells of the refusal in two ways: -1 for a modal dialog, where 0 and up may be
    // results, and 0 for a modeless one.
    EXPECT_EQ(-1, TavSystem::ShowXmlDialog(test.xml, owner.get(), L"", TRUE));
    EXPECT_EQ(0, TavSystem::ShowXmlDialog(test.xml, owner.get(), L"", FALSE));
  }
  EXPECT_THAT(system.Log(), HasSubstr("cannot be read; its window is not made"));
  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount()) << "refused dialogs are not kept";
  // The owners made in the loop went at the end of their own round, so the count must be back
  // where it began.
  EXPECT_EQ(windowsBefore, ThreadWindowCount());
  // No control was destroyed, so none had been made, not even the one inside the <popup> element,
  // which is well formed.
  EXPECT_THAT(DialogTestControl::DestroyJournal(), IsEmpty()) << "nothing was made";
}

TEST(CDlgBase, ASizeThatCannotBeShownTakesTheTemplatesWithALogLine) {
  DialogTestSystem system;
  // Measured on this machine, since the size in pixels that a template gives depends on the
  // system's font and frame settings.
  const CSize made = TemplateWindowSize();
  ASSERT_GT(made.cx, 0);
  ASSERT_GT(made.cy, 0);
  const struct {
    const wchar_t* attributes;
    const wchar_t* pendingWidth;  // a value set before the window is made; null: none
    CSize size;
    const char* logged;  // null: no line
  } kCases[] = {
      {L"width=\"300\" height=\"200\"", nullptr, CSize(300, 200), nullptr},
      {L"width=\"0\" height=\"0\"", nullptr, made, "has width 0, which cannot be shown"},
      {L"width=\"-5\" height=\"90\"", nullptr, CSize(made.cx, 90), "has width -5"},
      {L"width=\"160\" height=\"-5\"", nullptr, CSize(160, made.cy), "has height -5"},
      {L"", nullptr, made, "has height 0"},
      {L"width=\"garbage\" height=\"90\"", nullptr, CSize(made.cx, 90), "has width 0"},
      {L"width=\"160\" height=\"90\"", L"-1", CSize(made.cx, 90), "has width -1"},
      {L"width=\"0\" height=\"90\"", L"240", CSize(240, 90), nullptr},
  };
  // Width and height are judged apart: -5 by 90 takes the template's width but keeps 90. A missing
  // or unreadable number counts as 0. A value set beforehand replaces the one in the XML before
  // the check, so -1 spoils a good 160, while 240 mends a 0 and nothing is logged.
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.attributes)));
    // Asked for as modal so that no window is made yet. That leaves time to set the pending width
    // before Create.
    DialogPtr dialog(TavSystem::CreateXmlDialog(DialogXml(test.attributes, L"").c_str(), nullptr,
                                                L"", TRUE, kTemplate, FALSE));
    ASSERT_TRUE(dialog);
    if (test.pendingWidth) dialog->SetControlValue(L"", L"width", test.pendingWidth);
    // Log lines of earlier rows have to go first. Otherwise the last row, which expects no such
    // line, would find theirs.
    system.Folder().Clear();
    ASSERT_TRUE(dialog->Create(kTemplate));
    RECT window;
    ::GetWindowRect(dialog->GetSafeHwnd(), &window);
    EXPECT_EQ(test.size, CSize(window.right - window.left, window.bottom - window.top));
    // The smallest size follows the size really used, not the number in the XML. A minimum of 0 or
    // -5 would be no limit at all.
    EXPECT_EQ(test.size, dialog->GetMinSize());
    EXPECT_TRUE(::IsWindowVisible(dialog->GetSafeHwnd()));
    if (test.logged) {
      EXPECT_THAT(system.Log(), HasSubstr(test.logged));
    } else {
      // The rows with usable sizes must stay quiet, so that a line in the log means a real
      // fallback.
      EXPECT_THAT(system.Log(), testing::Not(HasSubstr("cannot be shown")));
    }
  }
}
