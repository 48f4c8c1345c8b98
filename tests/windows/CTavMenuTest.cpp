// Menus as real windows under the test display: opened from a button's "menu:" action in a real
// dialog, hovered and clicked through synthesised mouse messages (never the real pointer, which
// parallel tests share), with their sub-menus, check items, closing chains and bad files.
#include "windows/CTavMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/RecordedLaunches.h"
#include "tests/support/SentMouse.h"
#include "tests/support/ThreadWindows.h"
#include "windows/CDlgBase.h"
#include "windows/CMenuItem.h"

using testing::HasSubstr;

namespace {

const UINT kTemplate = 102;
// Screen place of the test dialogs. With a dialog height of 100, a menu opened at kDialogY - 300
// (y 120) starts above the dialog and one at kDialogY + 120 (y 540) starts below it.
const int kDialogX = 60;
const int kDialogY = 420;

using DialogPtr = std::unique_ptr<CDlgBase>;

// Both arguments are pasted in as raw XML, so callers must pass them already escaped. The
// attributes must not name autoclose again, since an element may carry an attribute only once.
std::string MenuFile(const std::string& attributes, const std::string& content) {
  // Kept open on deactivation: windows of tests running beside this one take the activation.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><menu autoclose='0' " + attributes + ">" +
         content + "</menu>";
}

// A package with the menu files given and the resource index naming each "menu_x" as xml/x.xml.
std::vector<DialogTestSystem::File> Package(
    const std::vector<std::pair<std::string, std::string>>& menus) {
  // The index and the file list are built in one pass so that they cannot disagree. The whole name
  // is kept in both: "menu_rows" becomes file="menu_rows.xml" in the index and xml\menu_rows.xml
  // in the package.
  std::string index = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
  std::vector<DialogTestSystem::File> files;
  for (const auto& [name, content] : menus) {
    index += "<res type=\"xml\" name=\"" + name + "\" file=\"" + name + ".xml\"/>";
    // The name is widened character by character, which is right only for plain ASCII names.
    files.push_back({L"xml\\" + std::wstring(name.begin(), name.end()) + L".xml", content});
  }
  files.push_back({L"xml\\resource.xml", index + "</root>"});
  return files;
}

// A dialog with one button at (10, 10, 90, 40) whose action opens the menu.
DialogPtr MenuDialog(const std::wstring& menu, BOOL listed = FALSE) {
  // The button calls the menu by name only, so the dialog can be made even when the package has no
  // such menu; the bad-file test relies on that with "menu_none".
  const std::wstring xml =
      L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\"><body><button name=\"opener\" "
      L"action=\"menu:" +
      menu + L"\" pos=\"10,10,90,40\"/></body></dlg>";
  // A listed dialog gets the name "main" and is owned by the system, so its caller must release
  // the returned pointer; otherwise it would be deleted twice. An unlisted one stays with the
  // caller.
  DialogPtr dialog(TavSystem::CreateXmlDialog(xml.c_str(), nullptr, listed ? L"main" : L"", FALSE,
                                              kTemplate, listed));
  AsideDialog::Move(dialog.get(), {kDialogX, kDialogY});
  return dialog;
}

// Moves a pretended pointer to the middle of the control, in the popup's client coordinates. Tests
// read GetSubMenu() straight after this call without pumping messages, so they count on a sub-menu
// opening during the move itself.
void Hover(CDlgPopup& popup, CControlBase& control) {
  const CPoint centre = control.GetRect().CenterPoint();
  SentMouse::Send(popup.GetSafeHwnd(), WM_MOUSEMOVE, centre.x, centre.y);
}

void ClickOn(CDlgPopup& popup, CControlBase& control) {
  const CPoint centre = control.GetRect().CenterPoint();
  SentMouse::Click(popup.GetSafeHwnd(), centre.x, centre.y);
}

// The menus owned by the window, open now.
std::vector<CTavMenu*> OpenMenus(HWND owner) {
  std::vector<CTavMenu*> menus;
  for (HWND window : ThreadWindows::OwnedBy(owner)) {
    // FromHandlePermanent gives only windows that already have a lasting MFC object and never
    // makes a temporary one. For other windows it gives null, which the cast passes on, so they
    // are skipped.
    if (auto* menu = dynamic_cast<CTavMenu*>(CWnd::FromHandlePermanent(window))) {
      menus.push_back(menu);
    }
  }
  return menus;
}

// Clicks the middle of the opener button: (10 + 90) / 2 = 50 and (10 + 40) / 2 = 25. The result is
// null both when no menu is open and when more than one is, so callers must start with none open.
CTavMenu* OpenFromButton(CDlgBase& dialog) {
  SentMouse::Click(dialog.GetSafeHwnd(), 50, 25);
  MessagePump::Drain();
  std::vector<CTavMenu*> menus = OpenMenus(dialog.GetSafeHwnd());
  return menus.size() == 1 ? menus[0] : nullptr;
}

// A menu loaded straight from the package over the dialog, shown without activation.
CTavMenu* Open(CDlgBase& dialog, const CString& name, CPoint at) {
  auto* menu = new CTavMenu(TavSystem::GetDefaultFont(L""), 12, 0);
  menu->SetAutoClose(FALSE);
  menu->SetParentObject(&dialog);
  // A menu that failed to load is deleted here by hand. After a successful load no test deletes
  // the menu: they close it and wait until it is no longer alive.
  if (!menu->LoadMenu(name, &dialog, at, CDlgPopup::ClosedMessage())) {
    delete menu;
    return nullptr;
  }
  menu->ShowWindow(SW_SHOWNOACTIVATE);
  return menu;
}

std::vector<CMenuItem*> Items(CTavMenu& menu) {
  std::vector<CMenuItem*> items;
  for (CControlBase* control : menu.GetControls()) {
    // The class name is checked before the static_cast, which checks nothing itself. Separators
    // and plain controls such as a rect are dropped, and the rows keep the order of the menu's
    // control list.
    if (control->IsClass(L"menuitem")) items.push_back(static_cast<CMenuItem*>(control));
  }
  return items;
}

// Null means either that no control has the name or that the one found is not a row.
CMenuItem* Item(CTavMenu& menu, LPCWSTR name) {
  CControlBase* control = menu.FindControl(name);
  return control && control->IsClass(L"menuitem") ? static_cast<CMenuItem*>(control) : nullptr;
}

CRect WindowRect(CWnd& window) {
  CRect rect;
  ::GetWindowRect(window.GetSafeHwnd(), &rect);
  return rect;
}

CRect ScreenRect(CTavMenu& menu, CControlBase& control) {
  // The rectangle is mapped as two points, its top left and bottom right corners. The null target
  // window stands for the screen, so the result can be compared with WindowRect().
  CRect rect = control.GetRect();
  ::MapWindowPoints(menu.GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Menus go away while messages are handled, so this pumps them until the popup is gone. The
// pointer may dangle by then, so it is only handed to IsAlive and never used to reach the object.
bool WaitGone(const CDlgPopup* popup) {
  return MessagePump::RunUntil([popup] { return !CDlgPopup::IsAlive(popup); });
}

// Three rows, the middle one holding a sub-menu of two. It mixes item and menuitem elements on
// purpose, as both make rows; only "more" has nested rows and so opens something on hover.
const char kSubMenus[] =
    "<item name='first' title='First'/>"
    "<menuitem name='more' title='More'>"
    "  <menuitem name='deep' title='Deep'/><menuitem name='deeper' title='Deeper'/>"
    "</menuitem>"
    "<item name='last' title='Last'/>";

}  // namespace

TEST(CTavMenu, RowsComeFromItemElementsOnlyWithIdsClearOfTheReservedOnes) {
  DialogTestSystem system(Package({{"menu_rows", MenuFile("width='120'", R"(
      <item name='a' title='A'/><rect name='deco' pos='0,0,10,10'/>
      <item name='b' title='B' id='7'/><item type='separator'/>
      <item name='c' title='C'/><item name='d' title='D' id='100'/>)")}}));
  DialogPtr dialog = MenuDialog(L"menu_rows");
  ASSERT_TRUE(dialog);
  CTavMenu* menu = Open(*dialog, L"menu_rows", CPoint(kDialogX, kDialogY + 120));
  ASSERT_NE(nullptr, menu);
  std::vector<CMenuItem*> items = Items(*menu);
  ASSERT_EQ(4u, items.size()) << "the rect is a control of the menu, not a row";
  const UINT first = CTavMenu::kFirstItemId;
  // An automatic id is kFirstItemId plus the row's place among the rows. Row b uses its own 7 but
  // still takes up place 1, so c gets first + 2, and d, refused its 100, falls back to first + 3.
  EXPECT_EQ(first, items[0]->GetID());
  EXPECT_EQ(7u, items[1]->GetID());
  EXPECT_EQ(first + 2, items[2]->GetID()) << "the separator takes no number";
  EXPECT_EQ(first + 3, items[3]->GetID()) << "100 belongs to the single-instance hand-over";
  EXPECT_THAT(system.Log(), HasSubstr("is reserved"));

  // Rows are 30 high and lie inside a margin of 2, so a width of 120 gives x from 2 to 118. The
  // separator takes 4 pixels, 62 to 66, with its line at 63. The height is 2 + 4 × 30 + 4 + 2 =
  // 128.
  EXPECT_EQ(CRect(2, 2, 118, 32), items[0]->GetRect());
  EXPECT_EQ(CRect(2, 32, 118, 62), items[1]->GetRect());
  // A separator carries the id -1 in place of a row number, which is how it is found here.
  CControlBase* line = menu->FindControlByID(static_cast<UINT>(-1));
  ASSERT_NE(nullptr, line);
  const CRect lineRect = line->GetRect();
  EXPECT_EQ(CRect(34, 63, 111, 64), lineRect);
  EXPECT_EQ(CRect(2, 66, 118, 96), items[2]->GetRect());
  EXPECT_EQ(128, WindowRect(*menu).Height()) << "four rows, a separator and 2 + 2 margins";
  menu->CloseWindow();
  EXPECT_TRUE(WaitGone(menu));
}

TEST(CTavMenu, ALongTitleWidensTheMenu) {
  const std::string title(60, 'W');
  DialogTestSystem system(
      Package({{"menu_wide", MenuFile("", "<item name='w' title='" + title + "'/>")}}));
  DialogPtr dialog = MenuDialog(L"menu_wide");
  ASSERT_TRUE(dialog);
  CTavMenu* menu = Open(*dialog, L"menu_wide", CPoint(kDialogX, kDialogY + 120));
  ASSERT_NE(nullptr, menu);
  // The width of the text depends on the font, so only a generous lower bound is checked, and then
  // that the window really took the width the menu reports.
  EXPECT_GT(menu->GetMenuWidth(), 113 + 100);
  EXPECT_EQ(menu->GetMenuWidth(), WindowRect(*menu).Width());
  menu->CloseWindow();
  EXPECT_TRUE(WaitGone(menu));
}

TEST(CTavMenu, OpensFromAButtonsMenuActionUnderTheButton) {
  DialogTestSystem system(Package({{"menu_main", MenuFile("", kSubMenus)}}));
  DialogPtr dialog = MenuDialog(L"menu_main");
  ASSERT_TRUE(dialog);
  CTavMenu* menu = OpenFromButton(*dialog);
  ASSERT_NE(nullptr, menu) << system.Log();
  POINT below = {50, 40};  // the button's horizontal centre, its bottom
  ::ClientToScreen(dialog->GetSafeHwnd(), &below);
  EXPECT_EQ(CPoint(below), WindowRect(*menu).TopLeft());
  EXPECT_TRUE(::IsWindowVisible(menu->GetSafeHwnd()));
  EXPECT_EQ(3u, Items(*menu).size());

  // A second click opens a new menu and closes the first.
  menu->SetAutoClose(FALSE);
  // The click is sent directly, because OpenFromButton() returns null if the old and the new menu
  // are both still open when it looks.
  SentMouse::Click(dialog->GetSafeHwnd(), 50, 25);
  EXPECT_TRUE(WaitGone(menu));
  std::vector<CTavMenu*> menus = OpenMenus(dialog->GetSafeHwnd());
  ASSERT_EQ(1u, menus.size());
  menus[0]->CloseWindow();
  EXPECT_TRUE(WaitGone(menus[0]));
}

TEST(CTavMenu, ASubMenuOpensOnHoverBesideItsItemInsideTheScreen) {
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* where;
    CPoint at;
  };
  // At the right edge the menu is 150 wide and starts 160 before the edge, so it fits itself,
  // while its rows end 12 pixels from the edge and leave no room for a sub-menu beside them.
  const Case cases[] = {
      {"open space", CPoint(kDialogX, kDialogY - 300)},
      {"right edge", CPoint(screenWidth - 160, kDialogY - 300)},
      {"bottom edge", CPoint(kDialogX, screenHeight - 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    DialogTestSystem system(Package({{"menu_sub", MenuFile("width='150'", kSubMenus)}}));
    DialogPtr dialog = MenuDialog(L"menu_sub");
    ASSERT_TRUE(dialog);
    CTavMenu* menu = Open(*dialog, L"menu_sub", c.at);
    ASSERT_NE(nullptr, menu);
    CMenuItem* more = Item(*menu, L"more");
    ASSERT_NE(nullptr, more);
    Hover(*menu, *more);
    CTavMenu* sub = more->GetSubMenu();
    ASSERT_NE(nullptr, sub) << system.Log();
    // Set on the sub-menu as soon as it exists, so that a test running beside this one cannot
    // close it by taking the activation in the middle of the checks.
    sub->SetAutoClose(FALSE);
    EXPECT_EQ(menu, sub->GetParentMenu());
    EXPECT_FALSE(menu->GetAutoClose()) << "the parent stays while its sub-menu is open";
    EXPECT_EQ(2u, Items(*sub).size());
    const CRect item = ScreenRect(*menu, *more);
    const CRect window = WindowRect(*sub);
    // The expected side is worked out from the measured rectangles and not from the case's name,
    // so the checks hold for whatever screen size the test display has.
    if (window.Width() + item.right <= screenWidth) {
      EXPECT_EQ(item.right, window.left);
    } else {
      EXPECT_EQ(item.left, window.right) << "on the item's left";
    }
    if (item.top + window.Height() <= screenHeight) {
      EXPECT_EQ(item.top, window.top);
    } else {
      EXPECT_EQ(item.bottom, window.bottom) << "bottoms aligned";
    }
    // Moving onto another row of the parent closes the sub-menu, and the item forgets it.
    Hover(*menu, *Item(*menu, L"first"));
    // The row drops its pointer at once, while the window itself goes only as messages are
    // handled. From here on, sub serves only as a key for WaitGone().
    EXPECT_EQ(nullptr, more->GetSubMenu());
    EXPECT_TRUE(WaitGone(sub));
    Hover(*menu, *more);
    ASSERT_NE(nullptr, more->GetSubMenu()) << "it opens again";
    more->GetSubMenu()->SetAutoClose(FALSE);
    // Taken before the menu closes, because the row is destroyed with its menu and more must not
    // be used afterwards.
    CTavMenu* again = more->GetSubMenu();
    menu->CloseWindow();
    EXPECT_TRUE(WaitGone(menu));
    EXPECT_TRUE(WaitGone(again)) << "a sub-menu goes with the row that opened it";
  }
}

TEST(CTavMenu, AClickRunsTheItemsHandlersAndClosesTheWholeChain) {
  DialogTestSystem system(Package({{"menu_main", MenuFile("", kSubMenus)}}));
  DialogPtr dialog = MenuDialog(L"menu_main");
  ASSERT_TRUE(dialog);
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  CTavMenu* menu = OpenFromButton(*dialog);
  ASSERT_NE(nullptr, menu);
  menu->SetAutoClose(FALSE);
  CMenuItem* more = Item(*menu, L"more");
  Hover(*menu, *more);
  CTavMenu* sub = more->GetSubMenu();
  ASSERT_NE(nullptr, sub);
  sub->SetAutoClose(FALSE);
  // A click on the popup item itself opens nothing more and closes nothing.
  ClickOn(*menu, *more);
  MessagePump::Drain();
  ASSERT_TRUE(CDlgPopup::IsAlive(sub));

  CMenuItem* deep = Item(*sub, L"deep");
  ASSERT_NE(nullptr, deep);
  Hover(*sub, *deep);
  ClickOn(*sub, *deep);
  bool clicked = false;
  // The whole list is searched because the handler may record other notifications around this one;
  // only the release on "deep" matters here.
  for (const DialogTestHandler::Call& call : handler->calls) {
    if (call.name == L"deep" && call.code == NOTIFY_BUTTON_UP) clicked = true;
  }
  EXPECT_TRUE(clicked) << "through the sub-menu, the row, the button and the dialog";
  EXPECT_TRUE(WaitGone(sub));
  EXPECT_TRUE(WaitGone(menu)) << "and the menu that opened it";
  // The chain stops at the menus: the dialog that owns them must stay open.
  EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST(CTavMenu, AnActionOfARowIsQueuedAndRunOnce) {
  RecordedLaunches recorded;
  DialogTestSystem system(Package(
      {{"menu_act", MenuFile("", "<menuitem name='site' title='Site' action='link:about:x'/>")}}));
  // Listed, as the main dialog that runs queued tasks: the system owns it.
  CDlgBase* dialog = MenuDialog(L"menu_act", TRUE).release();
  ASSERT_TRUE(dialog);
  CTavMenu* menu = OpenFromButton(*dialog);
  ASSERT_NE(nullptr, menu);
  menu->SetAutoClose(FALSE);
  ClickOn(*menu, *Item(*menu, L"site"));
  EXPECT_TRUE(recorded.launches.empty()) << "queued, not run during the click";
  EXPECT_TRUE(MessagePump::RunUntil([&] { return !recorded.launches.empty(); })) << system.Log();
  // Messages run on for a moment after the first launch, so that a second run of the same action
  // would have time to appear in the count.
  MessagePump::RunFor(50);
  EXPECT_EQ(1u, recorded.launches.size());
  EXPECT_TRUE(WaitGone(menu));
}

TEST(CTavMenu, CheckItemsKeepTheMenuOpenAndAGroupHasOneChecked) {
  DialogTestSystem system(Package({{"menu_check", MenuFile("", R"(
      <menuitem name='g1' title='One' select='1' group='g' value='1' check='true'/>
      <menuitem name='g2' title='Two' select='1' group='g' value='2'/>
      <menuitem name='g3' title='Three' select='1' group='g' value='3'/>
      <menuitem name='solo' title='Solo' select='1' check='1'/>)")}}));
  DialogPtr dialog = MenuDialog(L"menu_check");
  ASSERT_TRUE(dialog);
  auto* handler = new DialogTestHandler;  // owned by the system
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  CTavMenu* menu = OpenFromButton(*dialog);
  ASSERT_NE(nullptr, menu);
  menu->SetAutoClose(FALSE);
  CMenuItem* g1 = Item(*menu, L"g1");
  CMenuItem* g2 = Item(*menu, L"g2");
  CMenuItem* g3 = Item(*menu, L"g3");
  CMenuItem* solo = Item(*menu, L"solo");
  ASSERT_TRUE(g1 && g2 && g3 && solo);
  EXPECT_TRUE(g1->GetCheck());
  EXPECT_FALSE(solo->GetCheck()) << "only \"true\" checks";

  ClickOn(*menu, *g2);
  EXPECT_FALSE(g1->GetCheck());
  EXPECT_TRUE(g2->GetCheck());
  EXPECT_FALSE(g3->GetCheck());
  // The value is asked of g3, which is not checked itself, to show that any row of the group
  // reports the value of the checked one, here g2's "2".
  EXPECT_EQ(CString(L"2"), g3->GetGroupValue());
  ClickOn(*menu, *g2);
  EXPECT_TRUE(g2->GetCheck()) << "a checked group row stays checked";
  ClickOn(*menu, *solo);
  EXPECT_TRUE(solo->GetCheck());
  ClickOn(*menu, *solo);
  EXPECT_FALSE(solo->GetCheck()) << "without a group it toggles";
  // Closing works through messages, so those waiting are handled first; without this the menu
  // could look alive only because its close had not run yet.
  MessagePump::Drain();
  EXPECT_TRUE(CDlgPopup::IsAlive(menu)) << "a check keeps the menu open";
  ASSERT_FALSE(handler->calls.empty());
  // The handler was registered before any row was clicked and g2 was clicked first, so the first
  // record is the earliest notification of that click.
  const DialogTestHandler::Call first = handler->calls[0];
  EXPECT_EQ(std::wstring(L"g2"), first.name);
  EXPECT_EQ(static_cast<UINT>(NOTIFY_CHECK), first.code);
  EXPECT_EQ(0, static_cast<int>(first.wParam)) << "the check before the press";
  menu->CloseWindow();
  EXPECT_TRUE(WaitGone(menu));
}

TEST(CTavMenu, PresetsApplyWhenTheWindowIsMadeAndPassToSubMenus) {
  DialogTestSystem system(Package({{"menu_pre", MenuFile("", kSubMenus)}}));
  DialogPtr dialog = MenuDialog(L"menu_pre");
  ASSERT_TRUE(dialog);
  // The menu is built by hand because Open() loads at once, and the presets have to be in place
  // before LoadMenu() makes the controls.
  auto* menu = new CTavMenu(TavSystem::GetDefaultFont(L""), 12, 0);
  menu->SetAutoClose(FALSE);
  menu->SetItemDisable(L"first", TRUE);
  menu->SetItemVisible(L"last", FALSE);
  // No row of this menu is called "deep". The preset has to be kept and handed on to the sub-menu,
  // which is made only when "more" is hovered.
  menu->SetItemDisable(L"deep", TRUE);
  ASSERT_TRUE(menu->LoadMenu(L"menu_pre", dialog.get(), CPoint(kDialogX, kDialogY - 300),
                             CDlgPopup::ClosedMessage()));
  menu->ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_EQ(static_cast<int>(CMenuItem::kDisabled), Item(*menu, L"first")->GetState());
  EXPECT_TRUE(Item(*menu, L"last")->GetRect().IsRectEmpty());
  // A hidden row takes no space: 2 × 30 for the rows left plus 2 + 2 for the margins is 64.
  EXPECT_EQ(64, WindowRect(*menu).Height()) << "two rows shown";
  CMenuItem* more = Item(*menu, L"more");
  Hover(*menu, *more);
  ASSERT_NE(nullptr, more->GetSubMenu());
  more->GetSubMenu()->SetAutoClose(FALSE);
  EXPECT_EQ(static_cast<int>(CMenuItem::kDisabled), Item(*more->GetSubMenu(), L"deep")->GetState());
  menu->CloseWindow();
  EXPECT_TRUE(WaitGone(menu));
}

TEST(CTavMenu, ADeactivatedSubMenuClosesItsParentsUnlessThePointerIsOnThem) {
  DialogTestSystem system(Package({{"menu_sub", MenuFile("", kSubMenus)}}));
  DialogPtr dialog = MenuDialog(L"menu_sub");
  ASSERT_TRUE(dialog);
  for (bool onParent : {false, true}) {
    SCOPED_TRACE(onParent ? "pointer on the parent" : "pointer elsewhere");
    CTavMenu* menu = Open(*dialog, L"menu_sub", CPoint(kDialogX, kDialogY - 300));
    ASSERT_NE(nullptr, menu);
    CMenuItem* more = Item(*menu, L"more");
    Hover(*menu, *more);
    CTavMenu* sub = more->GetSubMenu();
    ASSERT_NE(nullptr, sub);
    // The hover above left both the menu and the row believing that the pointer is on them. The
    // window is told that it left, and the row gets a move to a point outside itself, so neither
    // counts as hovered.
    if (!onParent) SentMouse::Send(menu->GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
    if (!onParent) more->OnControlMouseMove(0, CPoint(-1, -1));
    // Closing on deactivation is switched on only now, just before the deactivation is sent, so
    // that no stray change of activation can close the sub-menu earlier.
    sub->SetAutoClose(TRUE);
    ::SendMessageW(sub->GetSafeHwnd(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(nullptr, more->GetSubMenu());
    EXPECT_TRUE(WaitGone(sub));
    if (onParent) {
      // The parent gets time to close wrongly before it is checked. As it stays open in this case,
      // the test closes it by hand, while in the other case it has to go by itself.
      MessagePump::RunFor(50);
      ASSERT_TRUE(CDlgPopup::IsAlive(menu));
      menu->SetAutoClose(FALSE);
      menu->CloseWindow();
    }
    EXPECT_TRUE(WaitGone(menu));
  }
  EXPECT_TRUE(dialog->IsWindowVisible()) << "no click reached the dialog";
}

TEST(CTavMenu, TwentyOpeningsAndClosingsLeaveNothingBehind) {
  DialogTestSystem system(Package({{"menu_main", MenuFile("", kSubMenus)}}));
  DialogPtr dialog = MenuDialog(L"menu_main");
  ASSERT_TRUE(dialog);
  // An ASSERT inside the lambda leaves only the lambda, so a failed cycle does not stop the ones
  // after it.
  auto cycle = [&] {
    CTavMenu* menu = OpenFromButton(*dialog);
    ASSERT_NE(nullptr, menu);
    menu->SetAutoClose(FALSE);
    CMenuItem* more = Item(*menu, L"more");
    Hover(*menu, *more);
    CTavMenu* sub = more->GetSubMenu();
    ASSERT_NE(nullptr, sub);
    sub->SetAutoClose(FALSE);
    // The timer's id is read while the sub-menu lives, as it is needed after the window is gone to
    // check that no timer object is left under it.
    const UINT subTimer = sub->GetAnimationTimer();
    ::UpdateWindow(sub->GetSafeHwnd());
    ::UpdateWindow(menu->GetSafeHwnd());
    ClickOn(*sub, *Item(*sub, L"deeper"));
    ASSERT_TRUE(WaitGone(sub));
    ASSERT_TRUE(WaitGone(menu));
    EXPECT_EQ(nullptr, CTimer::FindTimerObject(subTimer));
  };
  // The counts are taken after this first cycle. Taken before it, they would report what is made
  // once and kept as a leak.
  cycle();  // the first opening makes what stays for the process (fonts, classes)
  const int windows = OwnTopLevelWindows();
  const int gdiObjects = LiveGdiObjects();
  for (int i = 0; i < 20; ++i) cycle();
  MessagePump::Drain();
  EXPECT_EQ(windows, OwnTopLevelWindows());
  EXPECT_EQ(gdiObjects, LiveGdiObjects());
}

TEST(CTavMenu, BadFilesGiveALogLineAndABoundedMenuOrNone) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "<item title='Row'/>";
  // Each file is bad in its own way: cut off in the middle of a tag, well formed but without a
  // menu element, far too many rows, a picture that does not exist, and a menu that includes
  // itself.
  DialogTestSystem system(Package({
      {"menu_broken", "<?xml version='1.0'?><menu><item title='x'"},
      {"menu_nomenu", "<?xml version='1.0'?><popup/>"},
      {"menu_many", MenuFile("", many)},
      {"menu_picture", MenuFile("", "<item name='p' title='P' image='missing.png'/>")},
      {"menu_self", MenuFile("", "<item title='Top'/><menuitem menu='menu_self'/>")},
  }));
  DialogPtr dialog = MenuDialog(L"menu_none");
  ASSERT_TRUE(dialog);
  for (LPCWSTR name : {L"menu_none", L"menu_broken", L"menu_nomenu"}) {
    SCOPED_TRACE(std::wstring(name).c_str());
    EXPECT_EQ(nullptr, Open(*dialog, name, CPoint(kDialogX, kDialogY - 300)));
  }
  EXPECT_EQ(nullptr, OpenFromButton(*dialog)) << "the action opens nothing either";
  EXPECT_THAT(system.Log(), HasSubstr("has no <menu> element"));

  CTavMenu* many_ = Open(*dialog, L"menu_many", CPoint(kDialogX, 0));
  ASSERT_NE(nullptr, many_);
  EXPECT_EQ(static_cast<size_t>(CTavMenu::kMaxItems), Items(*many_).size());
  // The height is compared with the virtual screen, which spans all monitors, so a menu that is
  // cut to kMaxItems rows must still fit there.
  EXPECT_LE(WindowRect(*many_).Height(), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_THAT(system.Log(), HasSubstr("the rest are left out"));
  many_->CloseWindow();
  EXPECT_TRUE(WaitGone(many_));

  CTavMenu* picture = Open(*dialog, L"menu_picture", CPoint(kDialogX, kDialogY - 300));
  ASSERT_NE(nullptr, picture);
  ASSERT_NE(nullptr, Item(*picture, L"p"));
  // A missing picture costs the row only its image. The window is then painted at once, to show
  // that drawing copes with a row that has none.
  EXPECT_EQ(nullptr, Item(*picture, L"p")->GetImage());
  ::UpdateWindow(picture->GetSafeHwnd());
  picture->CloseWindow();
  EXPECT_TRUE(WaitGone(picture));

  CTavMenu* self = Open(*dialog, L"menu_self", CPoint(kDialogX, kDialogY - 300));
  ASSERT_NE(nullptr, self);
  EXPECT_LE(Items(*self).size(), 16u);
  EXPECT_THAT(system.Log(), HasSubstr("deep; it is left out"));
  self->CloseWindow();
  EXPECT_TRUE(WaitGone(self));
}

TEST(CTavMenu, ASubMenuThatNamesItselfOpensAtMostAChainOfBoundedDepth) {
  // "loop" is found first as the outer element, whose own row is "loop" again.
  DialogTestSystem system(Package({{"menu_loop", MenuFile("", R"(
      <menuitem name='loop' title='Loop'><menuitem name='loop' title='Loop'>
      <menuitem name='end' title='End'/></menuitem></menuitem>)")}}));
  DialogPtr dialog = MenuDialog(L"menu_loop");
  ASSERT_TRUE(dialog);
  CTavMenu* first = Open(*dialog, L"menu_loop", CPoint(kDialogX, kDialogY - 300));
  ASSERT_NE(nullptr, first);
  CTavMenu* menu = first;
  int opened = 0;
  // The limit of 40 ends the loop even if the menus never stopped opening, so a broken depth check
  // fails the test and does not hang it.
  for (int i = 0; i < 40 && menu; ++i) {
    CMenuItem* loop = Item(*menu, L"loop");
    if (!loop) break;
    Hover(*menu, *loop);
    menu = loop->GetSubMenu();
    if (menu) {
      menu->SetAutoClose(FALSE);
      ++opened;
    }
  }
  // The first menu was opened directly and counts toward the depth, so hovering can add only
  // kMaxDepth - 1 more.
  EXPECT_EQ(CTavMenu::kMaxDepth - 1, opened);
  EXPECT_THAT(system.Log(), HasSubstr("menus are open in a row"));
  first->CloseWindow();
  EXPECT_TRUE(WaitGone(first));
  EXPECT_TRUE(MessagePump::RunUntil([&] { return OpenMenus(dialog->GetSafeHwnd()).empty(); }));
}

TEST(CTavMenu, TheTrayMenuOpensAboveTheCursorFromTheRightButton) {
  DialogTestSystem system(Package({{"menu_tray", MenuFile("", kSubMenus)}}));
  DialogPtr dialog = MenuDialog(L"menu_tray");
  ASSERT_TRUE(dialog);
  ::SendMessageW(dialog->GetSafeHwnd(), CDlgBase::kTrayMessage, 1, WM_RBUTTONUP);
  // The tray message was sent and not posted, so the menu is already open when the call returns
  // and no messages need pumping.
  std::vector<CTavMenu*> menus = OpenMenus(dialog->GetSafeHwnd());
  ASSERT_EQ(1u, menus.size()) << system.Log();
  menus[0]->SetAutoClose(FALSE);
  EXPECT_EQ(3u, Items(*menus[0]).size());
  // Another popup through the dialog takes the slot: the tray menu closes.
  dialog->CloseDlgPopup();
  EXPECT_TRUE(WaitGone(menus[0]));
}

TEST(CTavMenu, PlacesASubMenuBesideItsItemInsideTheScreen) {
  const CSize screen(1280, 1024);
  struct Case {
    CRect menu, item, placed;
  };
  // Each menu comes in already placed to the right of its item. The first fits and stays. The
  // second would end at 1350, past 1280, so its right edge moves to the item's left, 1100. The
  // third would end at 1100, past 1024, so its bottom moves to the item's bottom, 1030, and its
  // top to 930.
  const Case cases[] = {
      {CRect(300, 100, 400, 200), CRect(150, 100, 300, 130), CRect(300, 100, 400, 200)},
      {CRect(1250, 100, 1350, 200), CRect(1100, 100, 1250, 130), CRect(1000, 100, 1100, 200)},
      {CRect(300, 1000, 400, 1100), CRect(150, 1000, 300, 1030), CRect(300, 930, 400, 1030)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.placed, CTavMenu::SubMenuRect(c.menu, c.item, screen));
}

// The rows as the paints leave them: the hovered row on the hover colour, the others on the
// popup's white body, and the hover moving with the pointer redraws both rows.
TEST(CTavMenu, AHoveredRowIsDrawnOnTheHoverColour) {
  DialogTestSystem system(Package({{"menu_paint", MenuFile("width='140'", kSubMenus)}}));
  DialogPtr dialog = MenuDialog(L"menu_paint");
  ASSERT_TRUE(dialog);
  CTavMenu* menu = Open(*dialog, L"menu_paint", CPoint(kDialogX, kDialogY - 300));
  ASSERT_NE(nullptr, menu);
  const HWND window = menu->GetSafeHwnd();
  CMenuItem* first = Item(*menu, L"first");
  CMenuItem* last = Item(*menu, L"last");
  // Compares the channels of a 0xRRGGBB value one by one and allows each to be off by 2, so a
  // small rounding in the drawing does not fail the test.
  const auto closeTo = [](DWORD rgb, int r, int g, int b) {
    return std::abs(static_cast<int>((rgb >> 16) & 0xFF) - r) <= 2 &&
           std::abs(static_cast<int>((rgb >> 8) & 0xFF) - g) <= 2 &&
           std::abs(static_cast<int>(rgb & 0xFF) - b) <= 2;
  };
  // The same window is used for both passes, so the second one also shows that "first" loses the
  // hover colour when the pointer moves on to "last".
  for (CMenuItem* hovered : {first, last}) {
    Hover(*menu, *hovered);
    ::UpdateWindow(window);
    // A layered window's picture cannot be read from the screen: it is printed, which shows the
    // kept picture and draws again only what the window was told changed.
    ClientPicture picture(window);
    ASSERT_TRUE(picture.IsValid());
    picture.SavePng(ClientPicture::ScreenshotPath(L"menu-hover.png"));
    for (CMenuItem* row : {first, last}) {
      // The sample lies 4 pixels in and 3 down from the row's corner, for "first" at (6, 5), where
      // the row's background is read.
      const DWORD rgb = picture.Rgb(row->GetRect().left + 4, row->GetRect().top + 3);
      if (row == hovered) {
        EXPECT_TRUE(closeTo(rgb, 71, 156, 235)) << std::hex << rgb;
      } else {
        EXPECT_EQ(0xFFFFFFu, rgb) << "not hovered";
      }
    }
  }
  menu->CloseWindow();
  EXPECT_TRUE(WaitGone(menu));
}
