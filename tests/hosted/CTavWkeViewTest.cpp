// "wkeview" elements in real dialogs under the test display, each given a recording fake view
// by a stand-in engine: when the view and its window are made, what is loaded, what the page
// tells its parent, when the renderer paints and what reaches the screen, which keys, characters
// and mouse messages the view hears through the dialog's own message loop, and that nothing is
// asked of the view once its control is gone.
#include "controls/hosted/CTavWkeView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WkeViewFactory.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/FakeWkeEngine.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PageNoticeHandler.h"
#include "tests/support/TypedKey.h"
#include "windows/CDlgBase.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Passed to CreateXmlDialog by the one test that opens its dialog itself. The others go through
// AsideDialog and never need it.
const UINT kTemplate = 102;
// Away from the screen centre and from the places of the other window tests.
const int kAsideX = 700;
const int kAsideY = 420;
// The same colour as crbk in DialogWith. The screen test compares pixels beside the control with
// it, so the two change together.
const DWORD kBackground = 0x336699;
const wchar_t kViewClass[] = L"class::wkeWebView";

using DialogPtr = std::unique_ptr<CDlgBase>;

// The attributes go into the element as they are, so the caller must give text already escaped for
// XML. In the 300 by 200 dialog the place "20,30,-20,-40" comes out as 20,30 to 280,160, a view of
// 260 by 130. The sizes, dirty areas and pixel positions in the tests below rest on these numbers.
std::wstring DialogWith(const std::wstring& attributes) {
  return LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" crbk="336699" resize="1">
  <body>
    <wkeview name="web" )" +
         attributes +
         LR"( pos="20,30,-20,-40"/>
  </body>
</dlg>)";
}

// The engine's stand-in outlives the system, whose end shuts the engine down.
class WebDialog {
 public:
  // When the dialog cannot be opened, control and handler stay null, which is why the tests assert
  // on them first. The handler is registered after the dialog is open, so notices sent while it
  // was being made are not in its list.
  explicit WebDialog(const std::wstring& attributes,
                     const std::vector<DialogTestSystem::File>& files = {})
      : system(files) {
    // The control type has to be known before the dialog's XML is read, or the "wkeview" element
    // would have nothing to make it. The release hands the factory over to the system.
    TavSystem::Instance()->RegisterControlFactory(CreateWkeViewFactory().release());
    dialog = AsideDialog::Open(DialogWith(attributes), {kAsideX, kAsideY});
    if (!dialog || !dialog->GetSafeHwnd()) return;
    control = dynamic_cast<CTavWkeView*>(dialog->FindControl(L"web"));
    handler = new PageNoticeHandler;  // owned by the system
    TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE);
  }
  HWND Window() const { return dialog ? dialog->GetSafeHwnd() : nullptr; }
  HWND Child() const { return control ? control->GetViewWindow() : nullptr; }
  // The first view the engine made, which is the dialog's own. Controls that a test makes by hand
  // get the numbers from 1 on.
  FakeWkeView* View() const { return engine.View(0); }

  // Members go in reverse order: first the dialog, then the system, then the engine. A dialog
  // closing at the end therefore still has its system and handler, and its view can still record
  // the last calls.
  FakeWkeEngine engine;
  DialogTestSystem system;
  DialogPtr dialog;
  CTavWkeView* control = nullptr;        // owned by the dialog
  PageNoticeHandler* handler = nullptr;  // owned by the system
};

// Window rectangles come in screen coordinates. Mapping both corners from the screen to the dialog
// gives client coordinates, which can be compared directly with the control's GetRect.
CRect ChildRectInClient(HWND child, HWND dialog) {
  RECT rect = {};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return CRect(rect);
}

// Changes one key in the thread's own keyboard table and keeps the rest as read. The bit 0x80
// means held down. Writing 0 also clears the toggle bit, and that is how the typing test switches
// Caps Lock off.
void SetKeyDown(UINT key, bool down) {
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  state[key] = down ? 0x80 : 0;
  ::SetKeyboardState(state);
}

}  // namespace

TEST(CTavWkeView, AddressesFindTheirPlaceByTheFilePrefix) {
  const CString folder = L"C:\\program\\";
  struct Case {
    LPCWSTR address;
    bool isFile;
    LPCWSTR text;
  } cases[] = {
      {L"http://a", false, L"http://a"},
      {L"file://C:\\page.htm", true, L"C:\\page.htm"},
      {L"file://help\\index.htm", true, L"C:\\program\\help\\index.htm"},
      {L"FILE://x", false, L"FILE://x"},
      {L"File://x", false, L"File://x"},
      {L"file:///C:/page.htm", false, L"file:///C:/page.htm"},
      {L"file://", true, L"C:\\program\\"},
      {L"file:/x", false, L"file:/x"},
      {L"", false, L""},
      {L"about:blank", false, L"about:blank"},
  };
  for (const Case& c : cases) {
    const CTavWkeView::Target target = CTavWkeView::NavigationTarget(c.address, folder);
    EXPECT_EQ(c.isFile, target.isFile) << c.address;
    EXPECT_STREQ(c.text, target.text) << c.address;
  }
}

// Every case opens a fresh dialog and compares the order of calls on its view: transparency, both
// handlers, then the load, so that the handlers are in place before a page can report anything.
// With both attributes given, the url wins. For transparent, "true" and "2" count as set, "yes"
// does not.
TEST(CTavWkeView, TheViewAndItsWindowAreMadeAtTheFirstPlacingAndLoadTheUrlElseTheHtml) {
  // Gives [GREETING] its text. In the html case the XML reader first turns the entities into angle
  // brackets, then the bracketed name is replaced, and the view is given "<p>Hello</p>".
  const std::vector<DialogTestSystem::File> files = {
      {L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root><res type="str" name="GREETING" value="Hello"/></root>)"}};
  struct Case {
    std::wstring attributes;
    std::vector<std::wstring> creation;
  } cases[] = {
      {LR"(url="http://a")",
       {L"setTransparent(0)", L"setClientHandler(set)", L"setBufHandler(set)",
        L"loadURL(http://a)"}},
      {LR"(url="http://a" html="<p>x</p>")",
       {L"setTransparent(0)", L"setClientHandler(set)", L"setBufHandler(set)",
        L"loadURL(http://a)"}},
      {LR"(html="&lt;p&gt;[GREETING]&lt;/p&gt;")",
       {L"setTransparent(0)", L"setClientHandler(set)", L"setBufHandler(set)",
        L"loadHTML(<p>Hello</p>)"}},
      {LR"(delaycreate="true" transparent="true")",
       {L"setTransparent(1)", L"setClientHandler(set)", L"setBufHandler(set)"}},
      {LR"(delaycreate="1" transparent="2" url="file://help\index.htm")",
       {L"setTransparent(1)", L"setClientHandler(set)", L"setBufHandler(set)", L"loadFile(*)"}},
      {LR"(transparent="yes" url="FILE://x")",
       {L"setTransparent(0)", L"setClientHandler(set)", L"setBufHandler(set)",
        L"loadURL(FILE://x)"}},
  };
  for (const Case& c : cases) {
    WebDialog web(c.attributes, files);
    ASSERT_TRUE(web.Window() && web.control) << c.attributes;
    ASSERT_EQ(1u, web.engine.ViewCount()) << c.attributes;
    // A beginning is enough to pick out calls, so "load" covers loadURL, loadHTML and loadFile.
    // Resizes are left out of this list and checked on their own further down.
    std::vector<std::wstring> creation =
        web.View()->JournalOf({L"setTransparent", L"setClientHandler", L"setBufHandler", L"load"});
    for (std::wstring& line : creation) {
      // The full path depends on where the test program lies, so it cannot stand in the table. It
      // is checked here against the program's folder and then replaced by a star, which the
      // table's entry can match.
      if (line.rfind(L"loadFile(", 0) == 0) {
        const std::wstring expected =
            L"loadFile(" + std::wstring(TavSystem::GetExePath().GetString()) + L"help\\index.htm)";
        EXPECT_EQ(expected, line) << c.attributes;
        line = L"loadFile(*)";
      }
    }
    EXPECT_EQ(c.creation, creation) << c.attributes;
    EXPECT_EQ(0, web.View()->callsAfterDestroy);

    const HWND child = web.Child();
    ASSERT_TRUE(child && ::IsWindow(child)) << c.attributes;
    wchar_t className[64] = {};
    ::GetClassNameW(child, className, 64);
    EXPECT_STREQ(kViewClass, className);
    EXPECT_EQ(web.Window(), ::GetParent(child));
    // From the dialog's size: 300 - 20 = 280 on the right and 200 - 40 = 160 at the bottom.
    EXPECT_EQ(CRect(20, 30, 280, 160), web.control->GetRect());
    EXPECT_EQ(web.control->GetRect(), ChildRectInClient(child, web.Window()));
    // The size is 280 - 20 by 160 - 30. Contains lets the view hear other sizes as well while the
    // dialog is being laid out.
    EXPECT_THAT(web.View()->JournalOf({L"resize"}), testing::Contains(L"resize(260,130)"));
  }
}

TEST(CTavWkeView, APlacedOrReleasedViewMakesNoSecondView) {
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.Child());
  const HWND child = web.Child();
  // Delayed and released again after the view was made: the view stays the one it was.
  EXPECT_EQ(1, web.control->SetAttribute(L"delaycreate", L"true", TRUE));
  EXPECT_EQ(0, web.control->SetAttribute(L"delaycreate", L"false", FALSE));
  web.control->SetControlRect(CRect(10, 10, 200, 150));
  // Even a direct request is refused once there is a view.
  EXPECT_FALSE(web.control->CreateView());
  EXPECT_EQ(1u, web.engine.ViewCount());
  EXPECT_EQ(child, web.Child());
  // The journal has not been cleared since the dialog opened, so a single handler call and no
  // destroy show that the view was never replaced or set up again.
  EXPECT_THAT(web.View()->JournalOf({L"setClientHandler", L"destroy"}),
              ElementsAre(L"setClientHandler(set)"));
}

// Three controls are made by hand, one after the other, beside the dialog's own. The engine's
// count runs on through the test, from 1 to 2 to 3, and it must stay at 3 for the control without
// a window.
TEST(CTavWkeView, DelayedCreationWaitsForTheReleaseOrTheFirstPlacing) {
  WebDialog web(L"");
  ASSERT_TRUE(web.Window());
  const HWND hWnd = web.Window();
  {
    // Not in the dialog's layout: only what the test does to it places it.
    CTavWkeView control(hWnd, web.dialog.get());
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"delaycreate", L"", TRUE));
    EXPECT_EQ(1, control.SetAttribute(L"delaycreate", L"true", TRUE));
    EXPECT_EQ(1u, web.engine.ViewCount()) << "only the dialog's own view so far";
    EXPECT_EQ(0, control.SetAttribute(L"delaycreate", L"false", FALSE));
    EXPECT_EQ(2u, web.engine.ViewCount()) << "leaving the delay makes the view at once";
    EXPECT_TRUE(control.GetViewWindow());
  }
  {
    CTavWkeView control(hWnd, web.dialog.get());
    control.SetAttribute(L"delaycreate", L"true", TRUE);
    // Placing is enough to make the view although the delay was never taken back.
    control.SetControlRect(CRect(0, 0, 50, 40));
    EXPECT_EQ(3u, web.engine.ViewCount()) << "the delay does not outlast the first placing";
  }
  {
    // No dialog window yet: nothing can hold the view's window, so nothing is made until one
    // exists.
    CTavWkeView control(nullptr, nullptr);
    control.SetControlRect(CRect(0, 0, 50, 40));
    // A placing without a window does not count as the creation. Navigate and GoBack must also
    // cope with having no view, and GoBack answers no.
    EXPECT_FALSE(control.IsCreated());
    control.Navigate(L"http://a");
    EXPECT_FALSE(control.GoBack());
    EXPECT_EQ(3u, web.engine.ViewCount());
  }
  // Both controls are gone by now, but the engine keeps their views' records, so calls made too
  // late would show here.
  EXPECT_EQ(0, web.engine.View(1)->callsAfterDestroy);
  EXPECT_EQ(0, web.engine.View(2)->callsAfterDestroy);
}

TEST(CTavWkeView, TitleAndAddressReachTheParentAndGetURLKeepsTheLastAddress) {
  WebDialog web(LR"(url="http://start")");
  ASSERT_TRUE(web.control && web.View());
  // Until the page reports an address, the one from the attribute is the answer.
  EXPECT_EQ(CString(L"http://start"), web.control->GetURL());
  web.View()->FireTitle(L"A page");
  web.View()->FireURL(L"http://next/");
  const std::wstring longTitle(100000, L'T');
  web.View()->FireTitle(longTitle.c_str());
  // Exactly the three notices fired above, in that order: title, address, title.
  ASSERT_EQ(3u, web.handler->pages.size());
  EXPECT_EQ(CTavWkeView::kTitleChanged, web.handler->pages[0].kind);
  // The plain numbers are checked beside the named constant because the parent receives them as
  // codes. Renumbering the constants would change what it hears.
  EXPECT_EQ(101u, web.handler->pages[0].kind);
  EXPECT_EQ(L"A page", web.handler->pages[0].text);
  EXPECT_EQ(100u, web.handler->pages[1].kind);
  EXPECT_EQ(L"http://next/", web.handler->pages[1].text);
  EXPECT_EQ(longTitle, web.handler->pages[2].text) << "the whole title, not cut";
  // The long title came after this address and must not have touched it.
  EXPECT_EQ(CString(L"http://next/"), web.control->GetURL());
}

// Only the dialog is destroyed here. The system, the engine and the handler live on, so the view's
// journal and the list of notices can still be read afterwards.
TEST(CTavWkeView, AGoneControlLetsItsViewGoAndHearsNothingMore) {
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.View());
  FakeWkeView* view = web.View();
  const HWND child = web.Child();
  // The record and its two functions are fetched while the control lives, since the control takes
  // the handler off the view as it goes. They are called later as an engine holding on to the old
  // record would call them.
  const wkeClientHandler* record = view->clientHandler_;
  ASSERT_TRUE(record);
  auto titleChanged = record->onTitleChanged;
  auto urlChanged = record->onURLChanged;
  view->ClearJournal();

  web.dialog.reset();
  EXPECT_FALSE(::IsWindow(child));
  // A null parent searches the top-level windows, so this finds a view window that was cut loose
  // from the dialog instead of destroyed.
  EXPECT_EQ(nullptr, ::FindWindowExW(nullptr, nullptr, kViewClass, nullptr));
  EXPECT_THAT(view->JournalOf({L"setClientHandler", L"setBufHandler", L"destroy"}),
              ElementsAre(L"setClientHandler(null)", L"setBufHandler(null)", L"destroy"));
  EXPECT_EQ(L"destroy", view->journal.back()) << "nothing after the end";
  // An engine that still called with the old record would reach no control.
  titleChanged(record, FakeWkeView::Text(L"late"));
  urlChanged(record, FakeWkeView::Text(L"http://late"));
  EXPECT_THAT(web.handler->pages, IsEmpty());
  EXPECT_EQ(0, view->callsAfterDestroy);
  // Messages still queued from the closing are handled here, and they must not reach the view
  // either.
  MessagePump::Drain();
  EXPECT_EQ(0, view->callsAfterDestroy);
}

TEST(CTavWkeView, TheRendererPaintsOnlyWithAWindowASizeAndSomethingToPaint) {
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.Child());
  FakeWkeView* view = web.View();
  const HWND child = web.Child();
  // The first load came before the window: it painted nothing.
  {
    // The journal still starts at the creation. A paint between the load and the first resize
    // would take the second place and fail the check below.
    const std::vector<std::wstring> early = view->JournalOf({L"loadURL", L"paint", L"resize"});
    ASSERT_GE(early.size(), 2u);
    EXPECT_EQ(L"loadURL(http://a)", early[0]);
    EXPECT_EQ(L"resize", early[1].substr(0, 6));
  }
  MessagePump::Drain();

  view->dirty = false;
  view->ClearJournal();
  ::SendMessageW(child, WM_TIMER, 0, 0);
  // The tick asks whether there is something to paint, hears no and leaves it at that.
  EXPECT_THAT(view->JournalOf({L"isDirty", L"paint"}), ElementsAre(L"isDirty"));

  view->dirty = true;
  view->ClearJournal();
  const UINT madeBefore = web.control->GetRenderer().GetBitmapsMade();
  EXPECT_GE(madeBefore, 1u);
  ::SendMessageW(child, WM_TIMER, 0, 0);
  EXPECT_THAT(view->JournalOf({L"isDirty", L"paint"}), ElementsAre(L"isDirty", L"paint(0)"));
  // The paint went into the bitmap that was already there.
  EXPECT_EQ(madeBefore, web.control->GetRenderer().GetBitmapsMade());

  // The same size again keeps the pixels; a new size makes them again at the next paint.
  web.control->SetControlRect(CRect(20, 30, 280, 160));
  view->dirty = true;
  ::SendMessageW(child, WM_TIMER, 0, 0);
  EXPECT_EQ(madeBefore, web.control->GetRenderer().GetBitmapsMade());
  web.control->SetControlRect(CRect(20, 30, 200, 100));
  // The new width, 200 - 20, holds at once, while the bitmap for it waits until the next paint.
  // Several resizes in a row thus cost no bitmap each.
  EXPECT_EQ(180, web.control->GetRenderer().GetWidth());
  EXPECT_EQ(madeBefore, web.control->GetRenderer().GetBitmapsMade()) << "made when painted";
  view->dirty = true;
  ::SendMessageW(child, WM_TIMER, 0, 0);
  EXPECT_EQ(madeBefore + 1, web.control->GetRenderer().GetBitmapsMade());

  // No size: the view is not even asked.
  web.control->SetControlRect(CRect(20, 30, 20, 30));
  view->dirty = true;
  view->ClearJournal();
  ::SendMessageW(child, WM_TIMER, 0, 0);
  web.control->DrawControl(web.control->GetMemDC(), CRect(0, 0, 300, 200));
  // Covers both ways to a paint, the timer and the dialog's own drawing. The view is marked dirty,
  // so only the empty size can have held them back.
  EXPECT_THAT(view->JournalOf({L"isDirty", L"paint"}), IsEmpty());
}

TEST(CTavWkeView, ChangedPixelsAskForARepaintThatReachesTheScreen) {
  ::SetCursorPos(0, 0);
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.Child());
  FakeWkeView* view = web.View();
  const HWND hWnd = web.Window();
  const HWND child = web.Child();
  MessagePump::Drain();
  ::UpdateWindow(hWnd);
  // Nothing may be waiting for a paint at this point, or the update areas read below would not be
  // those of FireDirty alone.
  ASSERT_FALSE(::GetUpdateRect(child, nullptr, FALSE));

  // The window over the control shows the pixels (the dialog clips it out of its own paint):
  // the changed part of it is to be painted again, in its own coordinates.
  view->FireDirty(5, 6, 10, 10);
  RECT update = {};
  ASSERT_TRUE(::GetUpdateRect(child, &update, FALSE));
  // The engine gives a corner and a size, the window wants two corners: 5 + 10 = 15 and 6 + 10 =
  // 16.
  EXPECT_EQ(CRect(5, 6, 15, 16), CRect(update));

  // An area off the view is kept on it.
  ::ValidateRect(child, nullptr);
  // Reaches from -1000 to 99000 both ways and is cut down to the view's 260 by 130.
  view->FireDirty(-1000, -1000, 100000, 100000);
  ASSERT_TRUE(::GetUpdateRect(child, &update, FALSE));
  EXPECT_EQ(CRect(0, 0, 260, 130), CRect(update));
  ::ValidateRect(child, nullptr);
  // One area lies wholly outside the view and the next has no width. Neither may leave anything to
  // paint.
  view->FireDirty(5000, 5000, 10, 10);
  view->FireDirty(10, 10, 0, 10);
  EXPECT_FALSE(::GetUpdateRect(child, nullptr, FALSE));

  // What the view paints is what the repaint shows, and only over the control.
  view->color = 0x00208040;
  view->FireDirty(0, 0, 260, 130);
  ClientPicture screen(hWnd, ClientPicture::Source::kRepainted);
  ASSERT_TRUE(screen.IsValid());
  screen.SavePng(ClientPicture::ScreenshotPath(L"wkeview-repaint.png"));
  // The control covers x from 20 to 279 and y from 30 to 159. These three points lie near its
  // first corner, inside it and on its last pixel, and the two after them lie just outside.
  EXPECT_EQ(0x208040u, screen.Rgb(21, 31));
  EXPECT_EQ(0x208040u, screen.Rgb(150, 100));
  EXPECT_EQ(0x208040u, screen.Rgb(279, 159));
  EXPECT_EQ(kBackground, screen.Rgb(19, 31));
  EXPECT_EQ(kBackground, screen.Rgb(150, 161));

  // A view that announces its area from inside its own paint does not paint for ever.
  view->announceInPaint = true;
  view->ClearJournal();
  view->FireDirty(0, 0, 10, 10);
  ::UpdateWindow(hWnd);
  EXPECT_FALSE(::GetUpdateRect(child, nullptr, FALSE));
  // The announcement made inside the paint must neither bring a second paint nor leave an area
  // waiting, as the check above shows.
  EXPECT_THAT(view->JournalOf({L"paint"}), ElementsAre(L"paint(0)"));

  // Uncovered without a change, the window shows the pixels it has without a new paint.
  view->ClearJournal();
  ::InvalidateRect(child, nullptr, TRUE);
  ClientPicture again(hWnd, ClientPicture::Source::kRepainted);
  EXPECT_EQ(0x208040u, again.Rgb(150, 100));
  EXPECT_THAT(view->JournalOf({L"paint"}), IsEmpty());

  // A page that finished loading while a small part of the window waited for its paint is
  // shown whole by that paint, not only in that part.
  view->announceInPaint = false;
  view->color = 0x00904010;
  view->pageWaiting = true;
  // In the dialog's coordinates the corner runs from 20,30 to 30,40. The point 25,35 below lies in
  // it, while 150,100 can only change if the whole view is painted.
  const RECT corner = {0, 0, 10, 10};
  ::InvalidateRect(child, &corner, FALSE);
  ::UpdateWindow(child);
  ClientPicture whole(hWnd, ClientPicture::Source::kRepainted);
  EXPECT_EQ(0x904010u, whole.Rgb(25, 35)) << "the part that waited";
  EXPECT_EQ(0x904010u, whole.Rgb(150, 100)) << "the rest of the new page";
}

TEST(CTavWkeView, TypedKeysGiveOneKeyDownEachAndCharactersOnlyFromTheSystem) {
  ::SetCursorPos(0, 0);
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.Child());
  FakeWkeView* view = web.View();
  const HWND child = web.Child();
  // Keys are posted to the window: the system's focus, which the tests beside this one may
  // take, plays no part.
  web.dialog->SetFocusControl(web.control);
  // With Shift or Caps Lock on, the system would make 0x41 of the A key instead of the 0x61
  // expected below.
  SetKeyDown(VK_SHIFT, false);
  SetKeyDown(VK_CAPITAL, false);

  // A key's release comes with its previous state down, which the view hears as 0x4000.
  struct Case {
    UINT key;
    std::vector<std::wstring> heard;
  } cases[] = {
      {'A', {L"keyDown(0x41,0x0,0)", L"keyPress(0x61,0x0,0)", L"keyUp(0x41,0x4000,0)"}},
      {'2', {L"keyDown(0x32,0x0,0)", L"keyPress(0x32,0x0,0)", L"keyUp(0x32,0x4000,0)"}},
      {VK_LEFT, {L"keyDown(0x25,0x0,0)", L"keyUp(0x25,0x4000,0)"}},
      {VK_HOME, {L"keyDown(0x24,0x0,0)", L"keyUp(0x24,0x4000,0)"}},
      {VK_DELETE, {L"keyDown(0x2E,0x0,0)", L"keyUp(0x2E,0x4000,0)"}},
      {VK_SHIFT, {L"keyDown(0x10,0x0,0)", L"keyUp(0x10,0x4000,0)"}},
      {VK_F5, {L"keyDown(0x74,0x0,0)", L"keyUp(0x74,0x4000,0)"}},
      // Whatever the system makes of it (nothing, with Num Lock off here), never an "a".
      {VK_NUMPAD1, {L"keyDown(0x61,0x0,0)", L"keyUp(0x61,0x4000,0)"}},
  };
  // The keys go through the dialog's loop, where the system makes the characters. A control that
  // made its own from the key code as well would show a second keyPress, or one for keys such as
  // the arrows that have none.
  for (const Case& c : cases) {
    view->ClearJournal();
    TypedKey::Type(child, c.key);
    EXPECT_EQ(c.heard, view->JournalOf({L"keyDown", L"keyPress", L"keyUp"}))
        << "key 0x" << std::hex << c.key;
  }

  // With Shift held the system gives the shifted character, once.
  SetKeyDown(VK_SHIFT, true);
  view->ClearJournal();
  TypedKey::Type(child, '2');
  SetKeyDown(VK_SHIFT, false);
  // 0x40 is the at sign, which Shift and 2 give on a US keyboard layout. Another layout would give
  // another character here.
  EXPECT_THAT(view->JournalOf({L"keyPress"}), ElementsAre(L"keyPress(0x40,0x0,0)"));
  EXPECT_EQ(0, view->callsAfterDestroy);
}

TEST(CTavWkeView, EnterAndEscapeReachThePageOnlyAsTheFocusControl) {
  ::SetCursorPos(0, 0);
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.Child());
  FakeWkeView* view = web.View();
  const HWND child = web.Child();
  web.dialog->SetFocusControl(web.control);
  MessagePump::Drain();
  ASSERT_EQ(web.control, web.dialog->GetFocusControl());

  view->ClearJournal();
  TypedKey::Type(child, VK_RETURN);
  TypedKey::Type(child, VK_ESCAPE);
  // The two keys arrive as characters only: keyDown is in the filter too, and none is expected.
  EXPECT_THAT(view->JournalOf({L"keyDown", L"keyPress"}),
              ElementsAre(L"keyPress(0xD,0x0,0)", L"keyPress(0x1B,0x0,0)"));

  view->ClearJournal();
  // Enter with Control held is not taken, nor is an ordinary key, which has its own way to the
  // view. The journal is not cleared again before the end, so none of the calls below may have
  // sent a character.
  EXPECT_FALSE(web.control->OnControlKeyDown(VK_RETURN, 1, VK_CONTROL));
  EXPECT_FALSE(web.control->OnControlKeyDown('A', 1, 0));
  // The platform dialog may give the window its focus back (it remembers the child that had it
  // when the dialog was last deactivated), which leaves the dialog's focus control as it is.
  web.dialog->SetFocusControl(nullptr);
  EXPECT_EQ(nullptr, web.dialog->GetFocusControl());
  EXPECT_FALSE(web.control->OnControlKeyDown(VK_RETURN, 1, 0));
  TypedKey::Type(web.Window(), VK_RETURN);
  EXPECT_THAT(view->JournalOf({L"keyPress"}), IsEmpty());
}

TEST(CTavWkeView, MouseWheelAndFocusReachTheViewInItsOwnCoordinates) {
  ::SetCursorPos(0, 0);
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.Child());
  FakeWkeView* view = web.View();
  const HWND child = web.Child();
  MessagePump::Drain();
  view->ClearJournal();

  ::SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20));
  // With the mouse captured, the drag to x = -5, outside the window, still reaches the view. The
  // release gives the capture back.
  EXPECT_EQ(child, ::GetCapture());
  ::SendMessageW(child, WM_MOUSEMOVE, MK_LBUTTON | 0x20, MAKELPARAM(-5, 30));
  ::SendMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(12, 22));
  EXPECT_EQ(nullptr, ::GetCapture());
  ::SendMessageW(child, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 22));
  // Wheel messages carry screen coordinates, unlike the other mouse messages here. The point is
  // converted for sending, and the view must hear 30,40 again.
  POINT screen = {30, 40};
  ::ClientToScreen(child, &screen);
  ::SendMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)),
                 MAKELPARAM(screen.x, screen.y));
  ::SendMessageW(child, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), MAKELPARAM(-1, -1));
  // The view gets flags of its own. Left button and Shift give 1 + 4 = 0x5, Control gives 0x8, and
  // the bit 0x20 sent with the move is dropped. The place -1,-1 of the context menu, which Windows
  // uses for one opened by keyboard, goes on unconverted.
  EXPECT_THAT(view->JournalOf({L"mouse", L"context"}),
              ElementsAre(L"mouseEvent(0x201,10,20,0x5)", L"mouseEvent(0x200,-5,30,0x1)",
                          L"mouseEvent(0x202,12,22,0x0)", L"mouseEvent(0x203,12,22,0x1)",
                          L"mouseWheel(30,40,-120,0x8)", L"contextMenuEvent(-1,-1,0x0)"));

  // The input method's candidates go beside the page's caret.
  view->ClearJournal();
  ::SendMessageW(child, WM_IME_STARTCOMPOSITION, 0, 0);
  EXPECT_THAT(view->JournalOf({L"getCaret"}), ElementsAre(L"getCaret"));

  // The window's focus is the dialog's focus control.
  web.dialog->SetFocusControl(nullptr);
  view->ClearJournal();
  ::SendMessageW(child, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(web.control, web.dialog->GetFocusControl());
  ::SendMessageW(child, WM_KILLFOCUS, 0, 0);
  EXPECT_THAT(view->JournalOf({L"focus", L"unfocus"}), ElementsAre(L"focus", L"unfocus"));

  // A control that does not respond passes nothing on.
  web.control->SetAttribute(L"response", L"0", FALSE);
  view->ClearJournal();
  ::SendMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  ::SendMessageW(child, WM_CHAR, 'x', 1);
  // The beginning "key" would also catch keyDown and keyUp, so neither the mouse nor the keyboard
  // gets through.
  EXPECT_THAT(view->JournalOf({L"mouse", L"key"}), IsEmpty());
}

TEST(CTavWkeView, HistoryGoesToTheView) {
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.View());
  FakeWkeView* view = web.View();
  view->ClearJournal();
  EXPECT_TRUE(web.control->CanGoBack());
  EXPECT_TRUE(web.control->GoBack());
  view->historyAnswer = false;
  EXPECT_FALSE(web.control->CanGoForward());
  EXPECT_FALSE(web.control->GoForward());
  // The answers are the view's own. GoForward still asks the view although CanGoForward has just
  // said no, so the control does not decide by itself.
  EXPECT_THAT(view->JournalOf({L"canGo", L"go"}),
              ElementsAre(L"canGoBack", L"goBack", L"canGoForward", L"goForward"));
  view->ClearJournal();
  web.control->ViewAction();
  web.control->LoadFile(L"C:\\x.htm");
  web.control->LoadHTML(L"<b>b</b>");
  web.control->Navigate(L"file://C:\\page.htm");
  // Navigate takes the file prefix off and ends in loadFile, as the address table at the top has
  // it.
  EXPECT_THAT(view->JournalOf({L"scroll", L"load"}),
              ElementsAre(L"scrollToTop", L"loadFile(C:\\x.htm)", L"loadHTML(<b>b</b>)",
                          L"loadFile(C:\\page.htm)"));
}

TEST(CTavWkeView, TheWindowFollowsTheControlsPlaceAndVisibility) {
  WebDialog web(LR"(url="http://a")");
  ASSERT_TRUE(web.control && web.Child());
  const HWND hWnd = web.Window();
  const HWND child = web.Child();
  EXPECT_TRUE(::IsWindowVisible(child));

  ::SetWindowPos(hWnd, nullptr, 0, 0, 400, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // 400 - 20 = 380 and 260 - 40 = 220. The outer size serves as the client size, so the dialog has
  // no frame.
  EXPECT_EQ(CRect(20, 30, 380, 220), web.control->GetRect());
  EXPECT_EQ(web.control->GetRect(), ChildRectInClient(child, hWnd));
  EXPECT_EQ(L"resize(360,190)", web.View()->JournalOf({L"resize"}).back());
  EXPECT_EQ(360, web.control->GetRenderer().GetWidth());
  EXPECT_EQ(190, web.control->GetRenderer().GetHeight());

  web.control->SetControlVisible(FALSE);
  EXPECT_FALSE(::IsWindowVisible(child));
  web.View()->ClearJournal();
  EXPECT_FALSE(web.control->OnControlTimer());
  // The timer's answer is the same whether hidden or shown, so only the journal tells whether the
  // view was asked.
  EXPECT_THAT(web.View()->JournalOf({L"isDirty"}), IsEmpty()) << "no ticks while hidden";
  web.control->SetControlVisible(TRUE);
  EXPECT_TRUE(::IsWindowVisible(child));
  web.View()->ClearJournal();
  EXPECT_FALSE(web.control->OnControlTimer()) << "the page does not keep the dialog ticking";
  EXPECT_THAT(web.View()->JournalOf({L"isDirty"}), ElementsAre(L"isDirty"));

  WebDialog hidden(LR"(show="0" url="http://a")");
  // A hidden control still gets its window, just not a visible one.
  ASSERT_TRUE(hidden.Child());
  EXPECT_FALSE(::IsWindowVisible(hidden.Child()));
}

TEST(CTavWkeView, AnEngineWithoutViewsLeavesNoWindowAndNothingToCall) {
  FakeWkeEngine engine;
  // Has to be set before the dialog is made. WebDialog opens its dialog in its constructor, which
  // is why this test puts its parts together by hand, in the same order: engine, system, dialog.
  engine.makesViews = false;
  DialogTestSystem system;
  TavSystem::Instance()->RegisterControlFactory(CreateWkeViewFactory().release());
  DialogPtr dialog(TavSystem::CreateXmlDialog(DialogWith(LR"(url="http://a")").c_str(), nullptr,
                                              L"", FALSE, kTemplate, FALSE));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* control = dynamic_cast<CTavWkeView*>(dialog->FindControl(L"web"));
  ASSERT_TRUE(control);
  // Created means that the creation has been gone through, not that it gave a view. Code that
  // needs the view has to look at GetView.
  EXPECT_TRUE(control->IsCreated());
  EXPECT_EQ(nullptr, control->GetView());
  EXPECT_EQ(nullptr, control->GetViewWindow());
  EXPECT_EQ(nullptr, ::FindWindowExW(dialog->GetSafeHwnd(), nullptr, kViewClass, nullptr));
  control->Navigate(L"http://b");
  EXPECT_FALSE(control->GoBack());
  EXPECT_FALSE(control->CanGoForward());
  EXPECT_FALSE(control->OnControlKeyDown(VK_RETURN, 1, 0));
  ::UpdateWindow(dialog->GetSafeHwnd());
  EXPECT_NE(std::string::npos, system.Log().find("makes no view"));
}

TEST(CTavWkeView, TheFactoryMakesViewsByTheExactNameAndTheEngineStartsAndEndsOnce) {
  FakeWkeEngine engine;
  {
    DialogTestSystem system;
    EXPECT_STREQ(L"wkeview", GetWkeViewTypeName());
    // The name must match in case too, and a null name makes nothing.
    EXPECT_EQ(nullptr, CreateWkeView(L"WkeView", nullptr, nullptr));
    EXPECT_EQ(nullptr, CreateWkeView(nullptr, nullptr, nullptr));
    std::unique_ptr<CControlBase> first(CreateWkeView(L"wkeview", nullptr, nullptr));
    std::unique_ptr<CControlBase> second(CreateWkeView(L"wkeview", nullptr, nullptr));
    ASSERT_TRUE(dynamic_cast<CTavWkeView*>(first.get()));
    EXPECT_TRUE(first->IsClass(L"wkeview"));
    EXPECT_STREQ(L"wkeview", first->GetClassName());
    // Two views have been made by now and the engine was started for the first only.
    EXPECT_EQ(1, engine.inits) << "once for every view of the process";
    // The engine's end hangs on the registered type. The two controls, declared after the system,
    // go before it, and the shutdown follows with the system at the closing brace.
    TavSystem::Instance()->RegisterControlFactory(CreateWkeViewFactory().release());
    EXPECT_EQ(0, engine.shutdowns);
  }
  EXPECT_EQ(1, engine.shutdowns) << "with the control type, when the system ends";
}

// The results are fixed value by value: an empty url or delaycreate is refused, while an empty
// transparent is accepted. The rest are overlong texts, unmatched brackets, a device path and
// numbers out of range, all set on one living control in turn.
TEST(CTavWkeView, HostileAttributeValuesAreHarmless) {
  WebDialog web(L"");
  ASSERT_TRUE(web.control && web.View());
  struct Case {
    LPCWSTR name;
    std::wstring value;
    HRESULT result;
  } cases[] = {
      {L"url", L"", E_FAIL},
      {L"url", std::wstring(100000, L'u'), 0},
      {L"url", L"file://", 0},
      {L"url", L"file://\\\\?\\C:\\nul", 0},
      {L"html", std::wstring(100000, L'['), 1},
      {L"html", L"[[[]]][", 1},
      {L"delaycreate", L"", E_FAIL},
      {L"delaycreate", std::wstring(5000, L't'), 0},
      {L"transparent", L"99999999999999999999", 0},
      {L"transparent", L"-1", 0},
      {L"transparent", L"", 0},
      {L"show", L"\x01\x02", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, web.control->SetAttribute(c.name, c.value.c_str(), FALSE)) << c.name;
  }
  // None of the values, the delaycreate ones included, may have led to a second view.
  EXPECT_EQ(1u, web.engine.ViewCount());
  EXPECT_EQ(0, web.View()->callsAfterDestroy);
  EXPECT_TRUE(::IsWindow(web.Child()));
}
