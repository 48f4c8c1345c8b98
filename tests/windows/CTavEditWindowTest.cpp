// The edit control in real dialogs under the test display: clicked and tabbed into, typed into
// through the dialog's own message handling (posted key messages, translated as a user's keys
// are), moved and resized while typing, disabled, closed; its native edit's place, font, styles
// and colours; what its repaints show; and the GDI objects of many focus changes.
#include "controls/standard/CTavEdit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/standard/CColorEdit.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMouse.h"
#include "tests/support/TestImageFile.h"
#include "tests/support/TypedKey.h"
#include "windows/CDlgBase.h"

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace {

// The position handed to AsideDialog::Open for each dialog here. It keeps the dialogs away from
// the point (0, 0), where the last test parks the real pointer and counts on no test window being
// under it.
const int kAsideX = 40;
const int kAsideY = 560;

using DialogPtr = std::unique_ptr<CDlgBase>;

// Wraps body in a complete dialog document with a white background. The body goes in unescaped, so
// it must already be well-formed XML. The result can be null or have no window, so callers assert
// both before using it.
DialogPtr Open(const std::wstring& body, int width = 320, int height = 160) {
  const std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"" +
                           std::to_wstring(width) + L"\" height=\"" + std::to_wstring(height) +
                           L"\" crbk=\"FFFFFF\"><body>" + body + L"</body></dlg>";
  DialogPtr dialog = AsideDialog::Open(xml, {kAsideX, kAsideY});
  // Handles the messages that opening left in the queue, so that a test starts from a settled
  // dialog.
  if (dialog && dialog->GetSafeHwnd()) MessagePump::Drain();
  return dialog;
}

CTavEdit* Edit(CDlgBase& dialog, LPCWSTR name = L"e") {
  // The dynamic_cast gives null both for an unknown name and for a control of another type, so a
  // test must check the result before using it.
  return dynamic_cast<CTavEdit*>(TavSystem::FindControl(&dialog, name));
}

int NativeEditCount(CDlgBase& dialog) {
  int count = 0;
  // Each search continues after the child found last, and a null result ends the loop.
  // FindWindowExW looks at direct children and finds hidden ones too, so an edit that has lost the
  // focus but kept its native window still counts.
  for (HWND child = ::FindWindowExW(dialog.GetSafeHwnd(), nullptr, L"Edit", nullptr); child;
       child = ::FindWindowExW(dialog.GetSafeHwnd(), child, L"Edit", nullptr)) {
    ++count;
  }
  return count;
}

HWND NativeWindow(CTavEdit& edit) {
  // Null covers two cases: no native edit object, or an object without a window. Tests keep the
  // returned handle as a plain value, so they can still ask IsWindow about it after the window is
  // gone.
  return edit.GetNativeEdit() ? edit.GetNativeEdit()->GetSafeHwnd() : nullptr;
}

CRect PlaceInDialog(CDlgBase& dialog, HWND child) {
  // The child must be a live window, as the result of GetWindowRect is not checked. The rectangle
  // is mapped from the screen to the dialog's client area as two points, which makes it comparable
  // with the coordinates in the pos attributes.
  RECT rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
  return CRect(rect);
}

std::wstring WindowText(HWND hWnd) {
  // Holds up to 255 characters and the terminator; longer text is cut. The zeroed buffer makes a
  // failed call read as an empty string.
  wchar_t text[256] = {};
  ::GetWindowTextW(hWnd, text, 256);
  return text;
}

void SendMouse(CDlgBase& dialog, UINT message, CPoint point) {
  SentMouse::Send(dialog.GetSafeHwnd(), message, point.x, point.y);
}

void Click(CDlgBase& dialog, CPoint point) {
  SentMouse::Click(dialog.GetSafeHwnd(), point.x, point.y);
}

// Lower-case letters and digits, typed into the edit's native edit through the thread's queue,
// so that the dialog sees each key first and the translation makes the character.
void Type(CTavEdit& edit, const std::wstring& text) {
  // Work left from an earlier focus change or resize is done first, so that the target read below
  // is the current native edit.
  MessagePump::Drain();
  for (wchar_t c : text) {
    // Looked up again for every character, because handling a key can replace or remove the native
    // edit.
    HWND target = edit.GetNativeEdit() ? edit.GetNativeEdit()->GetSafeHwnd() : nullptr;
    // The low byte of VkKeyScanW is the virtual key and the high byte is the shift state. The mask
    // drops the shift state, so an upper-case letter would arrive as lower case.
    TypedKey::Type(target, static_cast<UINT>(::VkKeyScanW(c) & 0xFF));
  }
}

void Tab(CDlgBase& dialog) {
  // The key goes to the dialog's own window, so it works whether or not a native edit exists.
  TypedKey::Type(dialog.GetSafeHwnd(), VK_TAB);
}

DWORD Selection(HWND edit) {
  // EM_GETSEL returns the start of the selection in the low word and its end in the high word.
  // Equal halves mean a caret with nothing selected.
  return static_cast<DWORD>(::SendMessageW(edit, EM_GETSEL, 0, 0));
}

const LPCWSTR kTwoEdits =
    L"<edit name=\"e\" pos=\"20,20,220,50\"/><edit name=\"other\" pos=\"20,80,220,110\"/>";

}  // namespace

TEST(CTavEditWindow, TypedTextOutlivesAMoveAndAResizeAndComesBackWithTheCaretAtItsEnd) {
  enum class Change { kMove, kResize };
  for (Change change : {Change::kMove, Change::kResize}) {
    SCOPED_TRACE(change == Change::kMove ? "move" : "resize");
    // Declared before the dialog in every test, so that it is destroyed after it: locals go in
    // reverse order.
    DialogTestSystem system;
    // The negative right coordinate ties that edge to the dialog's width. Without it, widening the
    // dialog would leave the rectangle, and so the native edit, unchanged.
    DialogPtr dialog = Open(
        L"<edit name=\"e\" pos=\"20,20,-100,50\"/>"
        L"<edit name=\"other\" pos=\"20,80,220,110\"/>");
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CTavEdit* edit = Edit(*dialog);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(0, NativeEditCount(*dialog)) << "idle edits are windowless";

    Click(*dialog, CPoint(60, 35));
    HWND child = NativeWindow(*edit);
    ASSERT_NE(nullptr, child);
    Type(*edit, L"abc");
    EXPECT_EQ(L"abc", WindowText(child));
    EXPECT_EQ(L"", edit->GetTitle()) << "the title follows only when the native edit goes";

    if (change == Change::kMove) {
      edit->SetRect(CRect(30, 25, 230, 55));
    } else {
      // SetWindowPos takes the outer size, so the window rectangle is measured rather than the
      // client area. SWP_NOMOVE makes the two zero coordinates meaningless.
      CRect window;
      dialog->GetWindowRect(&window);
      ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, 0, 0, window.Width() + 40, window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      MessagePump::Drain();
    }
    // By now the text must already be in the title, since the old native edit that held it is
    // destroyed. No click or focus call comes before the new one is looked up: the control must
    // replace it by itself.
    EXPECT_EQ(L"abc", edit->GetTitle());
    EXPECT_FALSE(::IsWindow(child)) << "a changed rectangle destroys the native edit";
    // Typing goes on in a native edit at the new place.
    HWND again = NativeWindow(*edit);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(edit->GetEditPlacement(), PlaceInDialog(*dialog, again));
    Type(*edit, L"d");
    // The result also checks the caret of the replacement: with the caret at the start, the same
    // key would give "dabc".
    EXPECT_EQ(L"abcd", edit->GetEditText());

    Tab(*dialog);
    EXPECT_EQ(L"abcd", edit->GetTitle());
    // Losing the focus hides the native edit but keeps it, unlike a changed rectangle. The same
    // handle is therefore expected to be visible again after the second Tab.
    EXPECT_FALSE(::IsWindowVisible(again));
    EXPECT_EQ(Edit(*dialog, L"other"), dialog->GetFocusControl());
    Tab(*dialog);
    ASSERT_EQ(edit, dialog->GetFocusControl());
    ASSERT_TRUE(::IsWindowVisible(again));
    EXPECT_EQ(L"abcd", WindowText(again));
    // Four characters put both halves at 4. Text selected as a whole would give 0 and 4 instead.
    EXPECT_EQ(MAKELONG(4, 4), Selection(again)) << "the caret after the last character";
  }
}

TEST(CTavEditWindow, TheNativeEditSitsOverTheTextWithAFontOfTheControlsSize) {
  struct Case {
    const wchar_t* attributes;
    int topBelowControl;  // of the native edit
    int fontHeight;
    DWORD style;
  };
  // With the bottom fixed at 46, a top of 20 + 7 = 27 leaves 19 pixels for the 18-high font, and
  // the 19-high font gets 20. The multiline row gets 20 even for the 18-high font. The password
  // row has the single-line place and no ES_MULTILINE, although its attributes ask for it.
  // ES_WANTRETURN is there unless wantreturn is 0.
  const Case cases[] = {
      {L"", 7, 18, ES_WANTRETURN},
      {L"fontwidth=\"14\"", 6, 19, ES_WANTRETURN},
      {L"multiline=\"1\" autovscroll=\"1\"", 6, 18, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
      {L"number=\"1\" autohscroll=\"1\" wantreturn=\"0\"", 7, 18, ES_NUMBER | ES_AUTOHSCROLL},
      // A multiline password would show the secret while it is typed.
      {L"password=\"1\" multiline=\"1\"", 7, 18, ES_PASSWORD | ES_WANTRETURN},
  };
  // Comparing under this mask makes an unexpected flag among these six fail as well as a missing
  // one, while unrelated window styles are ignored.
  const DWORD kStyleBits =
      ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NUMBER | ES_PASSWORD;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    DialogTestSystem system;
    DialogPtr dialog =
        Open(std::wstring(L"<edit name=\"e\" pos=\"20,20,220,50\" ") + c.attributes + L"/>");
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CTavEdit* edit = Edit(*dialog);
    ASSERT_NE(nullptr, edit);
    // Giving the control the focus is enough to create its native edit; no click is needed.
    dialog->SetFocusControl(edit);
    HWND child = NativeWindow(*edit);
    ASSERT_NE(nullptr, child);
    const CRect place = PlaceInDialog(*dialog, child);
    EXPECT_EQ(20 + c.topBelowControl, place.top);
    // The control spans 20,20 to 220,50, so the native edit ends 4 pixels above its bottom and
    // starts 6 pixels in from its left, whatever the font or style.
    EXPECT_EQ(46, place.bottom);
    EXPECT_EQ(26, place.left);
    EXPECT_EQ(edit->GetID(), static_cast<UINT>(::GetDlgCtrlID(child)));
    EXPECT_EQ(c.style, static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE)) & kStyleBits);
    // Zeroed so that a native edit with no font set fails the checks below instead of comparing
    // leftover memory.
    LOGFONTW font = {};
    ::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(child, WM_GETFONT, 0, 0)), sizeof(font),
                 &font);
    EXPECT_EQ(c.fontHeight, font.lfHeight);
    EXPECT_EQ(134, font.lfCharSet);
  }
}

TEST(CTavEditWindow, AReadOnlyOrDisabledEditNeverMakesANativeEdit) {
  for (const wchar_t* attributes : {L"readonly=\"1\"", L"disable=\"1\""}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(attributes)));
    DialogTestSystem system;
    DialogPtr dialog = Open(std::wstring(L"<edit name=\"e\" pos=\"20,20,220,50\" title=\"kept\" ") +
                            attributes + L"/><edit name=\"other\" pos=\"20,80,220,110\"/>");
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CTavEdit* edit = Edit(*dialog);
    ASSERT_NE(nullptr, edit);
    // A click, a focus change and two direct calls each try to bring up the native edit, and none
    // may succeed.
    Click(*dialog, CPoint(60, 35));
    dialog->SetFocusControl(edit);
    edit->ShowEdit();
    edit->SetControlWndVisible(TRUE);
    EXPECT_EQ(0, NativeEditCount(*dialog));
    EXPECT_EQ(nullptr, edit->GetNativeEdit());
    // With no native edit to read, GetEditText must give the title.
    EXPECT_EQ(L"kept", edit->GetEditText());
  }
}

TEST(CTavEditWindow, DisablingOrHidingTheTypedIntoEditKeepsTheText) {
  enum class Way { kDisable, kHide, kCloseTheDialog };
  for (Way way : {Way::kDisable, Way::kHide, Way::kCloseTheDialog}) {
    SCOPED_TRACE(static_cast<int>(way));
    DialogTestSystem system;
    DialogPtr dialog = Open(kTwoEdits);
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CTavEdit* edit = Edit(*dialog);
    ASSERT_NE(nullptr, edit);
    dialog->SetFocusControl(edit);
    HWND child = NativeWindow(*edit);
    ASSERT_NE(nullptr, child);
    Type(*edit, L"xy");
    ASSERT_EQ(L"xy", WindowText(child));
    // The ways differ in what happens to the window: disabling and closing destroy it, hiding
    // keeps it but makes it invisible. In all three the typed text must reach the title.
    if (way == Way::kDisable) {
      edit->SetDisable(TRUE);
      EXPECT_FALSE(::IsWindow(child));
      EXPECT_EQ(CTavEdit::kDisabled, edit->GetBackState());
    } else if (way == Way::kHide) {
      edit->SetVisible(FALSE);
      EXPECT_FALSE(::IsWindowVisible(child));
    } else {
      // This destroys the window but not the dialog object, which the unique_ptr still holds. The
      // control is read again below, so it has to outlive the window.
      dialog->DestroyWindow();
      EXPECT_FALSE(::IsWindow(child));
    }
    EXPECT_EQ(L"xy", edit->GetTitle());
  }
}

TEST(CTavEditWindow, EnterIsTypedIntoTheEditAndReachesTheHandlerAsTheKeyNotification) {
  DialogTestSystem system;
  DialogPtr dialog = Open(
      L"<edit name=\"e\" pos=\"20,20,220,80\" multiline=\"1\" tavmsg=\"keydown\"/>"
      L"<edit name=\"other\" pos=\"20,90,220,120\" wantreturn=\"0\"/>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* handler = new DialogTestHandler;  // owned by the system
  // Registered before any typing, so that the handler sees the Enter key.
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE));
  CTavEdit* edit = Edit(*dialog);
  CTavEdit* other = Edit(*dialog, L"other");
  ASSERT_TRUE(edit && other);
  EXPECT_FALSE(edit->OnControlKeyDown(VK_RETURN, 1, 0)) << "no native edit yet";

  dialog->SetFocusControl(edit);
  Type(*edit, L"a");
  TypedKey::Type(NativeWindow(*edit), VK_RETURN);
  Type(*edit, L"b");
  // Exactly one line break is expected: Enter handled both by the dialog and by the native edit
  // would leave two.
  EXPECT_EQ(L"a\r\nb", edit->GetEditText());
  EXPECT_THAT(handler->calls,
              Contains(DialogTestHandler::Call{edit->GetID(), L"e", NOTIFY_KEYDOWN, VK_RETURN, 0}));
  // Another edit's hidden native edit leaves Enter to the one being typed in.
  dialog->SetFocusControl(other);
  // Makes sure that the refusal on the next line comes from wantreturn being 0 and not from a
  // missing native edit.
  ASSERT_NE(nullptr, NativeWindow(*other));
  EXPECT_FALSE(other->OnControlKeyDown(VK_RETURN, 1, 0)) << "without want-return";
  EXPECT_FALSE(edit->OnControlKeyDown(VK_RETURN, 1, 0)) << "its native edit is hidden";
  EXPECT_EQ(L"a\r\nb", edit->GetEditText());
}

TEST(CTavEditWindow, OwnColoursAnswerTheNativeEditsColourQuestion) {
  struct Case {
    const wchar_t* attributes;
    bool colourEdit;
    COLORREF text;
    COLORREF back;
    int bkMode;
  };
  // Six hex digits are red, green, blue. A colour left out falls back to black text or a white
  // background. The four-number form with a leading 0 takes its brush colour from the last three
  // and expects transparent text. With no colours at all the native edit is not a CColorEdit, and
  // the other expected values are not read.
  const Case cases[] = {
      {L"crback=\"FF0000\" crtext=\"0000FF\"", true, RGB(0, 0, 255), RGB(255, 0, 0), OPAQUE},
      {L"crtext=\"00FF00\"", true, RGB(0, 255, 0), RGB(255, 255, 255), OPAQUE},
      {L"crback=\"0,10,20,30\"", true, RGB(0, 0, 0), RGB(10, 20, 30), TRANSPARENT},
      {L"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    DialogTestSystem system;
    DialogPtr dialog =
        Open(std::wstring(L"<edit name=\"e\" pos=\"20,20,220,50\" ") + c.attributes + L"/>");
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    CTavEdit* edit = Edit(*dialog);
    ASSERT_NE(nullptr, edit);
    dialog->SetFocusControl(edit);
    HWND child = NativeWindow(*edit);
    ASSERT_NE(nullptr, child);
    auto* colours = dynamic_cast<CColorEdit*>(edit->GetNativeEdit());
    EXPECT_EQ(c.colourEdit, colours != nullptr);
    // The mode is set to OPAQUE before the question is sent, so TRANSPARENT in the third case can
    // come only from the answer.
    HDC dc = ::GetDC(child);
    ::SetBkMode(dc, OPAQUE);
    // Sends the dialog the message that a native edit sends its parent before painting. The reply
    // is the background brush, and the text colour and mode are set on the device context passed
    // along.
    const LRESULT answer =
        ::SendMessageW(dialog->GetSafeHwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(child));
    if (colours) {
      EXPECT_EQ(reinterpret_cast<LRESULT>(colours->GetBackBrush()), answer);
      EXPECT_EQ(c.text, ::GetTextColor(dc));
      EXPECT_EQ(c.bkMode, ::GetBkMode(dc));
      // Transparent text does not use the context's background colour, so in that case the colour
      // is checked through the brush alone.
      if (c.bkMode == OPAQUE) {
        EXPECT_EQ(c.back, ::GetBkColor(dc));
      }
      LOGBRUSH brush = {};
      ::GetObjectW(colours->GetBackBrush(), sizeof(brush), &brush);
      EXPECT_EQ(c.back, brush.lbColor);
    }
    ::ReleaseDC(child, dc);
  }
}

TEST(CTavEditWindow, APasswordIsMaskedAndNeverLogged) {
  DialogTestSystem system;
  DialogPtr dialog = Open(
      L"<edit name=\"e\" pos=\"20,20,220,50\" password=\"1\" multiline=\"1\"/>"
      L"<edit name=\"other\" pos=\"20,80,220,110\"/>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavEdit* edit = Edit(*dialog);
  ASSERT_NE(nullptr, edit);
  dialog->SetFocusControl(edit);
  HWND child = NativeWindow(*edit);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(L'*', static_cast<wchar_t>(::SendMessageW(child, EM_GETPASSWORDCHAR, 0, 0)));
  Type(*edit, L"zq7secret");
  // Tabbing away hides the native edit, and the changed rectangle then destroys a kept one. Both
  // take place before the log is read, so it covers the handing over of the text as well as the
  // typing.
  Tab(*dialog);
  edit->SetRect(CRect(22, 20, 222, 50));
  EXPECT_EQ(L"zq7secret", edit->GetTitle());
  EXPECT_THAT(system.Log(), Not(HasSubstr("zq7secret")));
}

TEST(CTavEditWindow, TwoHundredFocusChangesLeaveNoGdiObjectBehind) {
  DialogTestSystem system;
  DialogPtr dialog = Open(
      L"<edit name=\"e\" pos=\"20,20,220,50\" crback=\"FFEEDD\"/>"
      L"<edit name=\"other\" pos=\"20,80,220,110\" crtext=\"112233\"/>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavEdit* edit = Edit(*dialog);
  CTavEdit* other = Edit(*dialog, L"other");
  ASSERT_TRUE(edit && other);
  // One call makes two focus changes, so the 100 measured rounds give the two hundred.
  auto focusBoth = [&]() {
    dialog->SetFocusControl(edit);
    dialog->SetFocusControl(other);
    MessagePump::Drain();
  };
  for (int i = 0; i < 5; ++i) focusBoth();  // the native edits and their fonts come once
  const int before = LiveGdiObjects();
  ASSERT_GE(before, 0) << "the GDI object count cannot be taken";
  for (int i = 0; i < 100; ++i) focusBoth();
  const int after = LiveGdiObjects();
  ASSERT_GE(after, 0);
  // One object lost per round would add 100 and one per change 200, so a limit of 10 tolerates
  // small unrelated shifts and still catches either.
  EXPECT_LT(after - before, 10) << before << " GDI objects before, " << after << " after";
  // Both native edits still exist, one of them hidden: they are reused rather than created again.
  EXPECT_EQ(2, NativeEditCount(*dialog));
}

TEST(CTavEditWindow, RepaintsShowEachStateOfTheBackgroundStrip) {
  DialogTestSystem system;
  ::SetCursorPos(0, 0);  // the dialog reads the real pointer; there it is over no test window
  // Four 20 x 20 frames, each a colour of its own: normal red, hover green, focused blue,
  // disabled grey.
  const Gdiplus::ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
  // Written before the dialog opens, because the edit's image attribute names this file. Dividing
  // x by 20 picks the frame: 0 to 19 gives 0 and 60 to 79 gives 3. An empty result means the file
  // was not written.
  ASSERT_FALSE(TestImageFile::WritePng(system.Folder(), L"strip.png", 80, 20, [&](int x, int) {
                 return colours[x / 20];
               }).empty());
  DialogPtr dialog = Open(
      L"<edit name=\"e\" pos=\"20,20,220,50\" image=\"strip.png\" "
      L"tip=\"type here\" crtip=\"0,0,0\"/>"
      L"<edit name=\"other\" pos=\"20,80,220,110\" title=\"text\"/>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CTavEdit* edit = Edit(*dialog);
  ASSERT_NE(nullptr, edit);
  HWND window = dialog->GetSafeHwnd();
  auto corner = [&](const wchar_t* screenshot) {
    ClientPicture picture(window, ClientPicture::Source::kRepainted);
    EXPECT_TRUE(picture.SavePng(ClientPicture::ScreenshotPath(screenshot)));
    // One pixel inside the control's top left corner at 20,20. The native edit starts further
    // right, at 26, so the pixel shows the strip even while text is being typed.
    return picture.Rgb(21, 21);
  };
  EXPECT_EQ(0xFF0000u, corner(L"edit-idle-tip.png"));
  SendMouse(*dialog, WM_MOUSEMOVE, CPoint(100, 35));
  EXPECT_EQ(0x00FF00u, corner(L"edit-hover.png"));
  dialog->SetFocusControl(edit);
  Type(*edit, L"typed");
  // The last mouse message still puts the pointer over the edit, so blue also shows that the
  // focused frame wins over the hover frame.
  EXPECT_EQ(0x0000FFu, corner(L"edit-focused.png"));
  dialog->SetFocusControl(Edit(*dialog, L"other"));
  // Moves the pointer off both edits. Without this the edit would have lost the focus but could
  // still show the hover frame.
  SendMouse(*dialog, WM_MOUSEMOVE, CPoint(300, 150));
  EXPECT_EQ(0xFF0000u, corner(L"edit-idle-text.png"));
  edit->SetDisable(TRUE);
  EXPECT_EQ(0x808080u, corner(L"edit-disabled.png"));
}
