// The combo box in real dialogs under the test display: its list opened by the inner button
// and by Down, placed under the box, picked from by a click and by Enter, closed by Up on its
// first row, rows deleted with the delete button, the box removed while its list is open, and
// what the open list shows. The lists load a file that turns their closing on deactivation
// off, since windows of the tests running beside these take the activation at any time.
#include "controls/standard/CTavComboBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls/base/CTavScrollVertical.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/HeldKeys.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NearColour.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/SentMouse.h"
#include "tests/support/TestImageFile.h"
#include "tests/support/ThreadWindows.h"
#include "windows/CDlgBase.h"
#include "windows/CPopupList.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const UINT kTemplate = 102;
const int kAsideX = 60;
const int kAsideY = 520;
const char kKeepOpen[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><popup autoclose=\"0\"/>";

using DialogPtr = std::unique_ptr<CDlgBase>;

// A package with the inner button's picture (4 frames of 16 x 16), a delete button picture
// (4 frames of 12 x 12) and the list file that keeps lists open.
std::vector<DialogTestSystem::File> Package(const std::string& extraName = "",
                                            const std::string& extra = "") {
  // The list file every Combo() box names in its xml attribute.
  std::vector<DialogTestSystem::File> files = {{L"keep.xml", kKeepOpen}};
  // The name is widened character by character, which is right for plain ASCII names only.
  if (!extraName.empty())
    files.push_back({std::wstring(extraName.begin(), extraName.end()), extra});
  return files;
}

// Needs the system's folder to exist, and has to run before a dialog is opened whose XML names
// these pictures.
void WritePictures(const DialogTestSystem& system) {
  TestImageFile::WritePng(system.Folder(), L"arrow.png", 64, 16,
                          [](int, int) { return Gdiplus::ARGB(0xFF404040); });
  TestImageFile::WritePng(system.Folder(), L"del.png", 48, 12, [](int x, int) {
    static const Gdiplus::ARGB kFrames[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
    // Column x belongs to frame x / 12, so 0 to 11 is red, 12 to 23 green, 24 to 35 blue and 36 to
    // 47 black. A sampled pixel thus names the frame that was drawn.
    return kFrames[(x / 12) % 4];
  });
}

// One item with a description is enough to give the list the taller rows, so three rows make 114
// and not 76.
const wchar_t kItems[] =
    L"<item name=\"Alpha\" value=\"a\"/><item name=\"Beta\" value=\"b\" desc=\"second\"/>"
    L"<item name=\"Gamma\" value=\"c\"/>";

// The box is 200 wide and 30 high. The attributes passed in come after the fixed ones and must not
// name one of them again.
std::wstring Combo(const std::wstring& attributes, const std::wstring& items = kItems) {
  return L"<combobox name=\"c\" pos=\"20,20,220,50\" small-image=\"arrow.png\" xml=\"keep.xml\" " +
         attributes + L">" + items + L"</combobox>";
}

// The extra button "other" gives the tests a second control to move the focus to. The result is
// null when no window was made.
DialogPtr Open(const std::wstring& body, DialogTestHandler** handler = nullptr) {
  const std::wstring xml =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"320\" height=\"200\" "
      L"crbk=\"FFFFFF\"><body>" +
      body + L"<button name=\"other\" pos=\"20,150,120,180\"/></body></dlg>";
  DialogPtr dialog = AsideDialog::Open(xml, {kAsideX, kAsideY});
  if (!dialog || !dialog->GetSafeHwnd()) return nullptr;
  if (handler) {
    *handler = new DialogTestHandler;  // owned by the system
    // Registered once the dialog exists, so the handler records what the box reports afterwards
    // and not its creation.
    TavSystem::RegisterHandler(dialog.get(), *handler, L"", FALSE);
  }
  MessagePump::Drain();
  return dialog;
}

// Null when the name is missing or belongs to another kind of control.
CTavComboBox* Box(CDlgBase& dialog, LPCWSTR name = L"c") {
  return dynamic_cast<CTavComboBox*>(TavSystem::FindControl(&dialog, name));
}

// A dialog opened from the body in a system of its own, with the package and its pictures;
// box is the combo box named "c", when there is one.
struct ComboScene {
  enum Handler { kNoHandler, kWithHandler };

  explicit ComboScene(const std::wstring& body, Handler withHandler = kNoHandler,
                      const std::vector<DialogTestSystem::File>& files = Package())
      : system(files) {
    // The pictures come first, since opening the dialog loads them.
    WritePictures(system);
    dialog = Open(body, withHandler == kWithHandler ? &handler : nullptr);
    if (dialog) box = Box(*dialog);
  }

  DialogTestSystem system;
  DialogTestHandler* handler = nullptr;  // owned by the system
  DialogPtr dialog;
  // Points into the dialog and is stale once the dialog is reset.
  CTavComboBox* box = nullptr;
};

void SendMouse(HWND hWnd, UINT message, CPoint point, WPARAM flags = 0) {
  SentMouse::Send(hWnd, message, point.x, point.y, flags);
}

void Click(HWND hWnd, CPoint point) {
  SentMouse::Click(hWnd, point.x, point.y);
}

// Sent and not posted, so the window has handled the key when this returns and a test can check
// the result at once. The key-up carries the two top bits that Windows sets on a release.
void Key(HWND hWnd, UINT key) {
  ::SendMessageW(hWnd, WM_KEYDOWN, key, 1);
  ::SendMessageW(hWnd, WM_KEYUP, key, 1 | 0xC0000000);
}

// Presses the box's inner button and pumps until the list is up.
CPopupList* PressInnerButton(CDlgBase& dialog, CTavComboBox& box) {
  Click(dialog.GetSafeHwnd(), box.GetSmallImageRect().CenterPoint());
  MessagePump::Drain();
  // Null when the press opened no list or the list has closed again while messages were pumped.
  return box.GetOpenList();
}

// The popups owned by the dialog's window that are visible.
int VisibleOwnedWindows(HWND owner) {
  return static_cast<int>(ThreadWindows::OwnedBy(owner, true).size());
}

CRect ScreenRect(HWND hWnd) {
  RECT rect = {};
  ::GetWindowRect(hWnd, &rect);
  return CRect(rect);
}

CRect BoxOnScreen(CDlgBase& dialog, CTavComboBox& box) {
  // A copy of the box's client rectangle. Mapping it as two points moves both corners, and a null
  // target window stands for the screen.
  CRect rect = box.GetRect();
  ::MapWindowPoints(dialog.GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<DialogTestHandler::Call> CallsOf(const DialogTestHandler& handler, UINT code) {
  std::vector<DialogTestHandler::Call> calls;
  // The calls keep the order in which the handler received them.
  std::copy_if(handler.calls.begin(), handler.calls.end(), std::back_inserter(calls),
               [code](const DialogTestHandler::Call& call) { return call.code == code; });
  return calls;
}

// A closing list goes away while messages are pumped, so the tests wait here. Afterwards the list
// pointer must not be dereferenced.
bool WaitGone(const CPopupList* list) {
  return MessagePump::RunUntil([list] { return !CDlgPopup::IsAlive(list); });
}

// The tolerance of 4 absorbs the rounding of alpha blending. The hover colour with alpha 225 over
// white leaves 30 of 255 white: red 0 + 30, green 147 x 225 / 255 + 30 = 159, blue 209 x 225 / 255
// + 30 = 214.
bool Near(DWORD rgb, int r, int g, int b) {
  return NearColour::Within(rgb, (r << 16) | (g << 8) | b, 4);
}

}  // namespace

TEST(CTavComboBoxWindow, TheInnerButtonOpensExactlyOneListRightUnderTheBoxAtItsWidth) {
  ComboScene scene(Combo(L"value=\"b\""));
  ASSERT_TRUE(scene.dialog);
  CDlgBase* dialog = scene.dialog.get();
  CTavComboBox* box = scene.box;
  ASSERT_NE(nullptr, box);
  EXPECT_STREQ(L"Beta", box->GetTitle().GetString()) << "the value's item, before any opening";
  EXPECT_TRUE(box->IsReadOnly());

  CPopupList* list = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, list);
  // The box is mapped to the screen, so its lower edge can be compared directly with the list's
  // upper edge.
  const CRect under = BoxOnScreen(*dialog, *box);
  const CRect shown = ScreenRect(list->GetSafeHwnd());
  EXPECT_EQ(under.left, shown.left);
  EXPECT_EQ(under.bottom, shown.top);
  EXPECT_EQ(under.Width(), shown.Width());
  // 2 + 33 + 44 + 33 + 2, with the described row current.
  EXPECT_EQ(114, shown.Height()) << "three rows, one with a description";
  EXPECT_EQ(3, list->GetItemCount());
  EXPECT_EQ(1, list->GetCurItem()) << "the item of the box's value";
  EXPECT_EQ(1, VisibleOwnedWindows(dialog->GetSafeHwnd()));

  EXPECT_EQ(list, PressInnerButton(*dialog, *box)) << "a second press opens no second list";
  EXPECT_EQ(1, VisibleOwnedWindows(dialog->GetSafeHwnd()));

  // Rows 2-35, 35-79 (current, with its description), 79-112.
  ClientPicture picture(list->GetSafeHwnd());
  ASSERT_TRUE(picture.IsValid());
  picture.SavePng(ClientPicture::ScreenshotPath(L"combo-open-list.png"));
  // The hover colour ARGB(225, 0, 147, 209) over the white body.
  EXPECT_TRUE(Near(picture.Rgb(shown.Width() - 10, 40), 30, 159, 214))
      << std::hex << picture.Rgb(shown.Width() - 10, 40);
  // The samples are taken 10 from the right edge, away from the row's text. Height 10 lies in row
  // 0 and 100 in row 2.
  EXPECT_EQ(0xFFFFFFu, picture.Rgb(shown.Width() - 10, 10)) << "a row that is not current";
  EXPECT_EQ(0xFFFFFFu, picture.Rgb(shown.Width() - 10, 100));
}

TEST(CTavComboBoxWindow, DownOpensTheListOnlyForTheFocusControlWithoutModifiers) {
  struct Case {
    const char* label;
    bool focusOnBox;
    std::vector<int> held;
    bool opens;
  };
  // The last two cases keep the focus on the box, so it is the held key alone that stops the
  // opening.
  const Case cases[] = {
      {"focused", true, {}, true},
      {"another control focused", false, {}, false},
      {"focused with shift", true, {VK_SHIFT}, false},
      {"focused with control", true, {VK_CONTROL}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ComboScene scene(Combo(L""));
    ASSERT_TRUE(scene.dialog);
    CDlgBase* dialog = scene.dialog.get();
    CTavComboBox* box = scene.box;
    ASSERT_NE(nullptr, box);
    // A press on the text part gives the box the focus and opens nothing.
    Click(dialog->GetSafeHwnd(), CPoint(40, 35));
    ASSERT_EQ(nullptr, box->GetOpenList());
    // The point lies in the button "other", at 20,150 to 120,180, which takes the focus from the
    // box.
    if (!c.focusOnBox) Click(dialog->GetSafeHwnd(), CPoint(60, 165));
    // Checked before the key, or a case could pass because the focus was not where it says.
    ASSERT_EQ(c.focusOnBox, box->IsFocusControl() != FALSE);
    {
      // Through the queue: the dialog takes keys as they are translated.
      HeldKeys held(c.held);
      ::PostMessageW(dialog->GetSafeHwnd(), WM_KEYDOWN, VK_DOWN, 1);
      // The queue has to be emptied while the modifiers are still held, since the key is handled
      // here and not when it is posted.
      MessagePump::Drain();
    }
    EXPECT_EQ(c.opens, box->GetOpenList() != nullptr);
    EXPECT_EQ(c.opens ? 1 : 0, VisibleOwnedWindows(dialog->GetSafeHwnd()));
  }
}

TEST(CTavComboBoxWindow, AClickAndEnterPickTheRowCloseTheListAndTellTheHandler) {
  enum class Way { kClick, kEnter };
  for (Way way : {Way::kClick, Way::kEnter}) {
    SCOPED_TRACE(way == Way::kClick ? "click" : "enter");
    ComboScene scene(Combo(L"id=\"1200\" value=\"b\""), ComboScene::kWithHandler);
    ASSERT_TRUE(scene.dialog);
    CDlgBase* dialog = scene.dialog.get();
    CTavComboBox* box = scene.box;
    DialogTestHandler* handler = scene.handler;
    // Taken before the list opens, while the box still shows "Beta", for the comparison at the
    // end.
    const ClientPicture before(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
    CPopupList* list = PressInnerButton(*dialog, *box);
    ASSERT_NE(nullptr, list);
    if (way == Way::kClick) {
      // Row 2 lies at 79-112, and at 59-103 once it is current.
      Click(list->GetSafeHwnd(), CPoint(60, 90));
    } else {
      // The list opens with row 1 current, the item of value "b", so one Down reaches row 2.
      Key(list->GetSafeHwnd(), VK_DOWN);
      EXPECT_EQ(2, list->GetCurItem());
      Key(list->GetSafeHwnd(), VK_RETURN);
    }
    // Checked without pumping: the messages above were sent, and the pick is complete when they
    // return.
    EXPECT_STREQ(L"Gamma", box->GetTitle().GetString());
    EXPECT_STREQ(L"c", box->GetComboValue().GetString());
    // The box lets go of its list at the pick, while the list's window goes a little later, once
    // messages are pumped.
    EXPECT_EQ(nullptr, box->GetOpenList());
    EXPECT_TRUE(WaitGone(list));
    EXPECT_EQ(0, VisibleOwnedWindows(dialog->GetSafeHwnd()));
    // One call with the box's id and name, the code, the id again as wParam and the picked row as
    // lParam.
    EXPECT_THAT(CallsOf(*handler, NOTIFY_LIST_SELECT),
                ElementsAre(DialogTestHandler::Call{1200, L"c", NOTIFY_LIST_SELECT, 1200, 2}));
    EXPECT_EQ(0, box->GetInnerState());
    // The new text is what the box's repaint shows.
    const ClientPicture after(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
    ASSERT_TRUE(before.IsValid() && after.IsValid());
    int changed = 0;
    // Just the text part is compared, so a change in the inner button's look does not count as new
    // text.
    const CRect text = box->GetTextRect();
    for (int y = text.top; y < text.bottom; ++y) {
      for (int x = text.left; x < text.right; ++x) changed += before.Rgb(x, y) != after.Rgb(x, y);
    }
    EXPECT_GT(changed, 0);
  }
}

TEST(CTavComboBoxWindow, UpOnTheFirstRowClosesTheListAndPicksNothing) {
  ComboScene scene(Combo(L"value=\"b\""), ComboScene::kWithHandler);
  ASSERT_TRUE(scene.dialog);
  CDlgBase* dialog = scene.dialog.get();
  CTavComboBox* box = scene.box;
  DialogTestHandler* handler = scene.handler;
  CPopupList* list = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, list);
  Key(list->GetSafeHwnd(), VK_UP);
  // The first Up moves from row 1 to row 0.
  EXPECT_EQ(0, list->GetCurItem());
  // A close that the first Up had posted by mistake would be carried out here and show in the next
  // line.
  MessagePump::Drain();
  ASSERT_TRUE(CDlgPopup::IsAlive(list)) << "Up above the first row only";
  Key(list->GetSafeHwnd(), VK_UP);
  EXPECT_TRUE(WaitGone(list));
  EXPECT_EQ(nullptr, box->GetOpenList());
  // The current row moved to "Alpha" in the list, but without a pick the box keeps its value.
  EXPECT_STREQ(L"Beta", box->GetTitle().GetString());
  EXPECT_STREQ(L"b", box->GetComboValue().GetString());
  EXPECT_THAT(CallsOf(*handler, NOTIFY_LIST_SELECT), IsEmpty());
  // The box must have dropped its closed list, or this press would open nothing.
  EXPECT_NE(nullptr, PressInnerButton(*dialog, *box)) << "the box opens again";
}

TEST(CTavComboBoxWindow, TheDeleteButtonRemovesTheRowFromTheListAndTheBoxInStep) {
  ComboScene scene(Combo(L"value=\"b\" del-image=\"del.png\""), ComboScene::kWithHandler);
  ASSERT_TRUE(scene.dialog);
  CDlgBase* dialog = scene.dialog.get();
  CTavComboBox* box = scene.box;
  DialogTestHandler* handler = scene.handler;
  CPopupList* list = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, list);
  const CRect button = list->GetDeleteRect();
  ASSERT_EQ(CSize(12, 12), button.Size());
  // 12 is the width of a frame and 7 the gap to the row's right edge.
  EXPECT_EQ(list->GetItemRect(1).right - 12 - 7, button.left) << "at the current row's right";
  // Under the mouse the button shows its second frame (green).
  SendMouse(list->GetSafeHwnd(), WM_MOUSEMOVE, button.CenterPoint());
  ClientPicture picture(list->GetSafeHwnd());
  ASSERT_TRUE(picture.IsValid());
  picture.SavePng(ClientPicture::ScreenshotPath(L"combo-list-delete-button.png"));
  // The button is redrawn from its second frame, which WritePictures made green.
  EXPECT_EQ(0x00FF00u, picture.Rgb(button.CenterPoint().x, button.CenterPoint().y));
  Click(list->GetSafeHwnd(), button.CenterPoint());
  // The handler hears of the deletion with the row's index, 1, though the row is gone from both
  // sides by then.
  EXPECT_THAT(CallsOf(*handler, NOTIFY_LIST_DELETE),
              ElementsAre(DialogTestHandler::Call{box->GetID(), L"c", NOTIFY_LIST_DELETE,
                                                  box->GetID(), 1}));
  ASSERT_EQ(2, list->GetItemCount());
  ASSERT_EQ(2, box->GetItemCount());
  TavComboItemInfo item;
  ASSERT_TRUE(box->GetItem(1, item));
  EXPECT_STREQ(L"Gamma", item.name.GetString()) << "the box's items follow the list's rows";
  EXPECT_TRUE(CDlgPopup::IsAlive(list)) << "a delete keeps the list open";

  // Row 1 is now Gamma in both.
  list->SetCurItem(1);
  // Enter sends index 1, and the box looks it up among its own items. Had the box kept "Beta",
  // this would pick it.
  Key(list->GetSafeHwnd(), VK_RETURN);
  EXPECT_STREQ(L"Gamma", box->GetTitle().GetString());
  // The first list has to be gone before the next press, because a press with an open list gives
  // that same list back.
  EXPECT_TRUE(WaitGone(list));
  // A new list is built from the box's items, so this shows whether the deletion reached them.
  CPopupList* again = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(2, again->GetItemCount()) << "the deleted item is not listed again";
}

TEST(CTavComboBoxWindow, ABoxRemovedWhileItsListIsOpenLeavesTheListNothingToReach) {
  enum class Gone { kBoxRemoved, kDialogClosed };
  for (Gone gone : {Gone::kBoxRemoved, Gone::kDialogClosed}) {
    SCOPED_TRACE(gone == Gone::kBoxRemoved ? "box removed" : "dialog closed");
    // The box sits inside a page of its own, so it can be removed with RemoveControl while the
    // dialog stays open.
    ComboScene scene(L"<div name=\"page\" pos=\"0,0,-0,-0\">" + Combo(L"") + L"</div>");
    ASSERT_TRUE(scene.dialog);
    CDlgBase* dialog = scene.dialog.get();
    CTavComboBox* box = scene.box;
    ASSERT_NE(nullptr, box);
    CPopupList* list = PressInnerButton(*dialog, *box);
    ASSERT_NE(nullptr, list);
    // The handle is kept apart, because the list object cannot be asked for it once it is gone.
    const HWND listWindow = list->GetSafeHwnd();
    if (gone == Gone::kBoxRemoved) {
      CControlBase* page = dialog->FindControl(L"page");
      // The box pointer is not used after this line.
      ASSERT_TRUE(page->RemoveControl(box));  // as a closed tab page takes its controls
      // What the list still gets before its close is handled reaches no box.
      Key(listWindow, VK_RETURN);
      Click(listWindow, CPoint(60, 10));
    } else {
      // Destroys the dialog with its box; the plain pointers taken from the scene above are stale
      // from here on.
      scene.dialog.reset();
    }
    // The list has to close by itself in both cases, as nothing here asks it to.
    EXPECT_TRUE(WaitGone(list));
    EXPECT_FALSE(::IsWindow(listWindow));
  }
}

TEST(CTavComboBoxWindow, PicksOfRowsOutOfRangeChangeNothing) {
  ComboScene scene(Combo(L"value=\"b\" del-image=\"del.png\""), ComboScene::kWithHandler);
  ASSERT_TRUE(scene.dialog);
  CDlgBase* dialog = scene.dialog.get();
  CTavComboBox* box = scene.box;
  DialogTestHandler* handler = scene.handler;
  CPopupList* list = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, list);
  // With three rows, -1 and 3 are the nearest indices outside; the other two are far off on either
  // side.
  for (LPARAM index : {LPARAM(-1), LPARAM(3), LPARAM(-100), LPARAM(1000000)}) {
    SCOPED_TRACE(index);
    // The message is handed to the box directly, in the form the list uses: the list's id, the
    // code, the box's id and the row.
    box->OnControlMessage(list->GetID(), NOTIFY_LIST_SELECT, box->GetID(), index);
    box->OnControlMessage(list->GetID(), NOTIFY_LIST_DELETE, box->GetID(), index);
    EXPECT_STREQ(L"Beta", box->GetTitle().GetString());
    EXPECT_STREQ(L"b", box->GetComboValue().GetString());
    // A pick of an existing row would have closed the list, so the refused one must leave it open.
    EXPECT_EQ(list, box->GetOpenList());
    EXPECT_EQ(3, list->GetItemCount());
    EXPECT_EQ(3, box->GetItemCount());
  }
  // The refusal comes before the handler is told, so no handler sees an index without an item.
  EXPECT_THAT(CallsOf(*handler, NOTIFY_LIST_SELECT), IsEmpty());
  EXPECT_THAT(CallsOf(*handler, NOTIFY_LIST_DELETE), IsEmpty());
  EXPECT_THAT(scene.system.Log(), HasSubstr("for row -1 is ignored"));
}

TEST(CTavComboBoxWindow, TheListClosingEndsNoDialogWhateverTheBoxId) {
  // 1029 is the dialog's end message, 16 WM_CLOSE and 2 WM_DESTROY.
  for (const wchar_t* id : {L"1029", L"16", L"2"}) {
    SCOPED_TRACE(testing::Message() << std::wstring(id).c_str());
    ComboScene scene(Combo(std::wstring(L"id=\"") + id + L"\""));
    ASSERT_TRUE(scene.dialog);
    CDlgBase* dialog = scene.dialog.get();
    CTavComboBox* box = scene.box;
    CPopupList* list = PressInnerButton(*dialog, *box);
    ASSERT_NE(nullptr, list);
    // A pick makes the list close and report, which is when the box's id could be taken for a
    // message number.
    Key(list->GetSafeHwnd(), VK_RETURN);
    EXPECT_TRUE(WaitGone(list));
    // Gives a message that was posted wrongly the time to arrive before the dialog is checked.
    MessagePump::RunFor(50);
    EXPECT_TRUE(::IsWindow(dialog->GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(dialog->GetSafeHwnd()));
  }
}

TEST(CTavComboBoxWindow, QueuedAndSetValuesShowTheNameOfTheirItem) {
  DialogTestSystem system(Package());
  WritePictures(system);
  const std::wstring xml =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"320\" "
      L"height=\"200\"><body>" +
      Combo(L"value=\"a\"") + L"</body></dlg>";
  // The dialog object is made here but not its window, which Create adds below. The last FALSE
  // leaves it off the system's list, so the DialogPtr owns it.
  DialogPtr dialog(TavSystem::CreateXmlDialog(xml.c_str(), nullptr, L"", TRUE, kTemplate, FALSE));
  ASSERT_TRUE(dialog);
  // There is no box yet, so the value waits until Create has made the controls. It then has to win
  // over the value "a" from the XML.
  dialog->SetControlValue(L"c", L"value", L"c");
  ASSERT_TRUE(dialog->Create(kTemplate));
  CTavComboBox* box = Box(*dialog);
  ASSERT_NE(nullptr, box);
  EXPECT_STREQ(L"Gamma", box->GetTitle().GetString());
  EXPECT_STREQ(L"c", box->GetComboValue().GetString());
  // A queued value that found no control or attribute would be logged with this text.
  EXPECT_THAT(system.Log(), testing::Not(HasSubstr("of c is not applied")));

  CPopupList* list = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, list);
  box->SetComboValue(L"a");
  EXPECT_STREQ(L"Alpha", box->GetTitle().GetString());
  EXPECT_EQ(0, list->GetCurItem()) << "the open list follows the value";
  box->SetComboValue(L"nothing");
  // A value without an item is kept as it is but has no name to show, so the title becomes empty.
  EXPECT_STREQ(L"", box->GetTitle().GetString());
  EXPECT_STREQ(L"nothing", box->GetComboValue().GetString());
  // No row matches the value, so the list's current row stays where it was.
  EXPECT_EQ(0, list->GetCurItem());
}

TEST(CTavComboBoxWindow, ReadonlyZeroMakesAFreeTextBoxThatAPickWritesInto) {
  ComboScene scene(Combo(L"readonly=\"0\""));
  ASSERT_TRUE(scene.dialog);
  CDlgBase* dialog = scene.dialog.get();
  CTavComboBox* box = scene.box;
  EXPECT_FALSE(box->IsReadOnly());
  Click(dialog->GetSafeHwnd(), CPoint(40, 35));
  // The click creates the edit control, which a read-only box does not need.
  ASSERT_NE(nullptr, box->GetNativeEdit()) << "the text part takes typing";
  CPopupList* list = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, list);
  // The box has no value, so the first row is current and Enter picks "Alpha".
  Key(list->GetSafeHwnd(), VK_RETURN);
  EXPECT_STREQ(L"Alpha", box->GetEditText().GetString());
}

TEST(CTavComboBoxWindow, BadListFilesAndPicturesAndLongListsAreBounded) {
  std::wstring many;
  for (int i = 0; i < 10000; ++i) {
    many +=
        L"<item name=\"row " + std::to_wstring(i) + L"\" value=\"" + std::to_wstring(i) + L"\"/>";
  }
  struct Case {
    const char* label;
    std::wstring combo;
    int rows;
    // A text the log must contain, or an empty string when nothing is looked for.
    const char* logged;
  };
  const Case cases[] = {
      {"missing list file",
       L"<combobox name=\"c\" pos=\"20,20,220,50\" small-image=\"arrow.png\" "
       L"xml=\"nowhere.xml\">" +
           std::wstring(kItems) + L"</combobox>",
       3, "nowhere.xml"},
      {"malformed list file",
       L"<combobox name=\"c\" pos=\"20,20,220,50\" small-image=\"arrow.png\" "
       L"xml=\"broken.xml\">" +
           std::wstring(kItems) + L"</combobox>",
       3, "broken.xml"},
      {"missing picture", Combo(L"", L"<item name=\"x\" image=\"gone.png\"/>"), 1, "gone.png"},
      {"10 000 items", Combo(L"", many), 10000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The package of each case holds broken.xml, a popup whose item is cut off, but only the
    // second case names it.
    ComboScene scene(c.combo, ComboScene::kNoHandler,
                     Package("broken.xml", "<popup><item name='a'"));
    ASSERT_TRUE(scene.dialog);
    CDlgBase* dialog = scene.dialog.get();
    CTavComboBox* box = scene.box;
    ASSERT_NE(nullptr, box);
    CPopupList* list = PressInnerButton(*dialog, *box);
    // An empty text would be found in any log, so that case is skipped.
    if (*c.logged) {
      EXPECT_THAT(scene.system.Log(), HasSubstr(c.logged));
    }
    // Without the list file that keeps it open, the list may have closed already when another
    // test's window took the activation.
    if (!list && c.combo.find(L"keep.xml") == std::wstring::npos) continue;
    ASSERT_NE(nullptr, list);
    // Set as soon as the list is at hand, so that a change of activation during the checks below
    // does not close it.
    list->SetAutoClose(FALSE);
    EXPECT_EQ(c.rows, list->GetItemCount());
    const CRect shown = ScreenRect(list->GetSafeHwnd());
    EXPECT_LE(shown.Height(), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
    // The bar must show exactly when the content is taller than the window. The 10,000 rows
    // without descriptions need 4 + 10,000 x 24 = 240,004, far above a window held to the screens.
    EXPECT_EQ(list->GetContentHeight() > shown.Height(),
              list->GetScrollBar()->GetVisible() != FALSE);
    ClientPicture picture(list->GetSafeHwnd());
    EXPECT_TRUE(picture.IsValid());
    // With a single row Down has nowhere to go, and Enter picks that row.
    Key(list->GetSafeHwnd(), VK_DOWN);
    Key(list->GetSafeHwnd(), VK_RETURN);
    EXPECT_TRUE(WaitGone(list));
  }
}

TEST(CTavComboBoxWindow, AListHeightBelowTheRowsScrollsWithTheWheel) {
  ComboScene scene(Combo(L"list-height=\"60\" value=\"b\""));
  ASSERT_TRUE(scene.dialog);
  CDlgBase* dialog = scene.dialog.get();
  CTavComboBox* box = scene.box;
  CPopupList* list = PressInnerButton(*dialog, *box);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(60, ScreenRect(list->GetSafeHwnd()).Height());
  ASSERT_TRUE(list->GetScrollBar()->GetVisible());
  // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages sent here.
  const CPoint inside = ScreenRect(list->GetSafeHwnd()).CenterPoint();
  // The notch count is signed and sits in the upper half of wParam. The cast to WORD keeps its
  // bits, so a negative value does not spill over.
  auto wheel = [&](short delta) {
    ::SendMessageW(list->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                   MAKELPARAM(inside.x, inside.y));
  };
  wheel(-120);  // one notch down: the position goes past the range and is held at it
  EXPECT_EQ(114, list->GetScrollBar()->GetScrollCurrentPos());
  // The end of the range gives the full offset: (114 - 60) x 114 / 114 = 54.
  EXPECT_EQ(114 - 60, list->GetScrollOffset());
  ClientPicture picture(list->GetSafeHwnd());
  ASSERT_TRUE(picture.IsValid());
  picture.SavePng(ClientPicture::ScreenshotPath(L"combo-scrolled-list.png"));
  // Row 1 (35-79, current) is drawn 54 higher: its fill reaches from y 0 to 25.
  EXPECT_TRUE(Near(picture.Rgb(100, 10), 30, 159, 214)) << std::hex << picture.Rgb(100, 10);
  // Row 2 starts at 79 - 54 = 25, so height 40 lies inside it.
  EXPECT_EQ(0xFFFFFFu, picture.Rgb(100, 40)) << "row 2 is not current";
  // Two notches up at once go past the start and are held at 0.
  wheel(240);
  EXPECT_EQ(0, list->GetScrollOffset());
}

// The hostile-attribute table reaches the box's attributes, but its sweep seldom opens a list:
// here each attribute the list is made from, the box's and its items', takes each hostile
// value, and the list opens, paints, takes the mouse and keys, and closes.
struct ComboHostileValue {
  const char* label;
  std::wstring text;
};

// Prints the label alone, since one of the values is 100,000 characters long.
void PrintTo(const ComboHostileValue& value, std::ostream* out) {
  *out << value.label;
}

class CTavComboBoxHostile : public testing::TestWithParam<ComboHostileValue> {};

TEST_P(CTavComboBoxHostile, WhatTheListIsMadeFromOpensABoundedList) {
  const std::wstring& value = GetParam().text;
  // Attributes of the box itself; the items' attributes follow in a list of their own because they
  // are placed in a different element.
  const std::vector<std::wstring> own = {L"head-image", L"del-image", L"img-scroll",
                                         L"value",      L"xml",       L"list-height",
                                         L"crhover",    L"font-size", L"width"};
  const std::vector<std::wstring> ofItems = {L"name",  L"desc",   L"value",
                                             L"image", L"crtext", L"crdesc"};
  DialogTestSystem system(Package());
  WritePictures(system);
  // A failed ASSERT leaves this lambda and not the test, so the remaining attributes are still
  // tried.
  auto exercise = [&](const std::wstring& combo, const std::wstring& what) {
    // The trace names the attribute and the start of its value, as many rounds run within one
    // test.
    SCOPED_TRACE(testing::Message() << std::string(what.begin(), what.end()));
    DialogPtr dialog = Open(combo);
    ASSERT_TRUE(dialog);
    CTavComboBox* box = Box(*dialog);
    ASSERT_NE(nullptr, box);
    // The list is opened by a call and not by a press, because these boxes name no picture for an
    // inner button.
    if (!box->OpenList()) return;  // logged; nothing is left
    CPopupList* list = box->GetOpenList();
    // A hostile list file leaves the list closing on deactivation, which another test's window
    // may have caused already.
    if (!list) return;
    list->SetAutoClose(FALSE);
    const CRect shown = ScreenRect(list->GetSafeHwnd());
    EXPECT_LE(shown.Height(), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_LE(shown.Width(), ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
    // Made for its effect: taking the picture has the list draw itself with the hostile value. The
    // result is not compared.
    ClientPicture picture(list->GetSafeHwnd());
    // Moves down the list in steps of 15, from 0 to 105, so that several rows become current in
    // turn.
    for (int y = 0; y < 120; y += 15) SendMouse(list->GetSafeHwnd(), WM_MOUSEMOVE, CPoint(50, y));
    SendMouse(list->GetSafeHwnd(), WM_LBUTTONDOWN, CPoint(50, 40), MK_LBUTTON);
    SendMouse(list->GetSafeHwnd(), WM_LBUTTONUP, CPoint(50, 40));
    // The click may have picked a row and closed the list, so the pointer is checked before it is
    // used again.
    if (CDlgPopup::IsAlive(list)) {
      Key(list->GetSafeHwnd(), VK_DOWN);
      Key(list->GetSafeHwnd(), VK_UP);
      Key(list->GetSafeHwnd(), VK_RETURN);
    }
    // Closes a list that is still open together with its dialog, and leaves the box pointer stale.
    dialog.reset();
    EXPECT_TRUE(WaitGone(list));
  };
  std::wstring escaped;
  // The value goes between double quotes, so a quote inside it is escaped. An ampersand or an
  // opening angle bracket would need the same; none of the present values has one.
  for (wchar_t ch : value) escaped += ch == L'"' ? std::wstring(L"&quot;") : std::wstring(1, ch);
  for (const std::wstring& attribute : own) {
    // The usual list file and delete picture, unless they are under test.
    std::wstring usual;
    if (attribute != L"xml") usual += L" xml=\"keep.xml\"";
    // Left out for its own round, so that the hostile value is the one the box gets.
    if (attribute != L"del-image") usual += L" del-image=\"del.png\"";
    // The title is cut to 20 characters to keep the trace short for the long number.
    exercise(L"<combobox name=\"c\" pos=\"20,20,220,50\"" + usual + L" " + attribute + L"=\"" +
                 escaped + L"\">" + kItems + L"</combobox>",
             attribute + L"=" + value.substr(0, 20));
  }
  // The hostile item comes first and is therefore current when the list opens; the plain second
  // one gives Down a row to move to.
  for (const std::wstring& attribute : ofItems) {
    exercise(
        L"<combobox name=\"c\" pos=\"20,20,220,50\" xml=\"keep.xml\" del-image=\"del.png\">"
        L"<item name=\"a\" desc=\"d\" " +
            attribute + L"=\"" + escaped + L"\"/><item name=\"b\"/></combobox>",
        L"item " + attribute + L"=" + value.substr(0, 20));
  }
}

// The labels become the ends of the test names, so a new one has to be unique and made of letters,
// digits or underscores. The values cover the ends of the int range, a number too large for it,
// text that is no number, and names of pictures that do not exist.
INSTANTIATE_TEST_SUITE_P(Values, CTavComboBoxHostile,
                         testing::ValuesIn(std::vector<ComboHostileValue>{
                             {"Empty", L""},
                             {"Negative", L"-1"},
                             {"Zero", L"0"},
                             {"IntMax", L"2147483647"},
                             {"IntMin", L"-2147483648"},
                             {"Huge", L"1e308"},
                             {"Garbage", L"#?!\x7F;:"},
                             {"Brackets", L"[[[key]"},
                             {"Picture", L"a.png"},
                             {"SkinName", L"skin:none"},
                             {"LongNumber", std::wstring(100000, L'9')},
                         }),
                         [](const testing::TestParamInfo<ComboHostileValue>& info) {
                           return std::string(info.param.label);
                         });

TEST(CTavComboBoxWindow, OpeningAndClosingTheListLeavesNoGdiObjectBehind) {
  ComboScene scene(Combo(L"value=\"b\""));
  ASSERT_TRUE(scene.dialog);
  CDlgBase* dialog = scene.dialog.get();
  CTavComboBox* box = scene.box;
  ASSERT_NE(nullptr, box);
  auto cycle = [&] {
    CPopupList* list = PressInnerButton(*dialog, *box);
    ASSERT_NE(nullptr, list);
    list->CloseWindow();
    // The list has to be gone entirely before the count, as an open window still holds its drawing
    // objects.
    ASSERT_TRUE(WaitGone(list));
  };
  cycle();  // what the first list makes for the process
  // Counted after one full cycle, so objects made once and kept are not taken for a loss.
  const int before = LiveGdiObjects();
  for (int i = 0; i < 20; ++i) cycle();
  // One object lost per cycle would add 20, well above the allowance of 2 for changes that have
  // nothing to do with the list.
  EXPECT_LE(LiveGdiObjects(), before + 2);
}
