// The native window wrapper with real windows: where the object is kept, what reaches it and
// what reaches the previous procedure, the end of the window, and an object that goes first.
#include "controls/hosted/CWindowWnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/FreshSystem.h"

using testing::HasSubstr;

namespace {

// Writes down the messages it sees and the state of the window at its end.
class RecordingWnd : public CWindowWnd {
 public:
  // Only the pointers are kept, so the names passed in must outlive the object; string literals
  // do. Objects built with the defaults share one window class.
  explicit RecordingWnd(LPCWSTR className = L"TavTestRecordingWnd", LPCWSTR superClass = nullptr)
      : m_className(className), m_superClass(superClass) {}

  LPCWSTR GetWindowClassName() const override { return m_className; }
  LPCWSTR GetSuperClassName() const override { return m_superClass; }

  // The message is noted before the base handles it, so one that destroys the window is still
  // counted. On WM_USER the enabled state of the watched window is sampled at that moment, which
  // lets a test look inside a running modal loop.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    if (message == WM_USER && ownerToWatch) ownerEnabledInLoop = ::IsWindowEnabled(ownerToWatch);
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
  // Captures what the object and the window still hold while the callback runs, because after it
  // the handle can no longer be queried.
  void OnFinalMessage(HWND hWnd) override {
    ++finalMessages;
    finalWindow = hWnd;
    handleAtEnd = GetHWND();
    userDataAtEnd = ::GetWindowLongPtrW(hWnd, GWLP_USERDATA);
    propertyAtEnd = ::GetPropW(hWnd, L"WndX");
  }
  // The value 7 is returned only when the slot claims the message, so a test can tell the slot's
  // answer from a default one.
  LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& handled) override {
    handled = eraseHandled;
    return eraseHandled ? 7 : 0;
  }

  int Count(UINT message) const {
    int count = 0;
    // Each comparison adds 1 or 0, so the sum is the number of matches.
    for (UINT seen : messages) count += seen == message;
    return count;
  }

  std::vector<UINT> messages;
  int finalMessages = 0;
  HWND finalWindow = nullptr;
  // Starts as a non-null marker, as propertyAtEnd does and as userDataAtEnd does with -1, so that
  // an empty value at the end proves OnFinalMessage ran and found it cleared.
  HWND handleAtEnd = reinterpret_cast<HWND>(1);
  LONG_PTR userDataAtEnd = -1;
  HANDLE propertyAtEnd = reinterpret_cast<HANDLE>(1);
  BOOL eraseHandled = FALSE;
  HWND ownerToWatch = nullptr;
  // Starts TRUE, so FALSE can only come from a WM_USER handled while the watched window was
  // disabled.
  BOOL ownerEnabledInLoop = TRUE;

 private:
  LPCWSTR m_className;
  LPCWSTR m_superClass;
};

// Nothing overridden: every slot is the base's.
class PlainWnd : public CWindowWnd {
 public:
  LPCWSTR GetWindowClassName() const override { return L"TavTestPlainWnd"; }
};

// The null window filter takes messages for every window of this thread. The limit of 1000 ends
// the loop even if a message keeps coming back, as WM_PAINT does until its window is validated.
void DrainMessages() {
  MSG msg;
  for (int i = 0; i < 1000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    ::DispatchMessageW(&msg);
  }
}

}  // namespace

TEST(CWindowWnd, OwnClassFindsTheObjectFromCreationOnAndEndsOnceDetached) {
  FreshSystem system;
  RecordingWnd first;
  RecordingWnd second;
  // A top-level window is asked WM_GETMINMAXINFO before WM_NCCREATE: no object yet.
  const HWND a = first.Create(nullptr, L"a", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 100);
  const HWND b = second.Create(nullptr, L"b", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 100);
  ASSERT_TRUE(a && b) << "the second registration of the class counts as success";
  EXPECT_EQ(a, first.GetHWND());
  ASSERT_FALSE(first.messages.empty());
  EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), first.messages.front());
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&first), ::GetWindowLongPtrW(a, GWLP_USERDATA));
  EXPECT_EQ(nullptr, first.Create(nullptr, L"again", WS_OVERLAPPEDWINDOW, 0, 0, 0, 10, 10))
      << "one window per object";

  ::DestroyWindow(a);
  EXPECT_EQ(1, first.finalMessages);
  EXPECT_EQ(a, first.finalWindow);
  EXPECT_EQ(nullptr, first.handleAtEnd) << "detached before the final message";
  EXPECT_EQ(0, first.userDataAtEnd);
  EXPECT_EQ(nullptr, first.GetHWND());
  // Both windows share a class, so the end of the first must not be reported to the object of the
  // second.
  EXPECT_EQ(0, second.finalMessages);
  second.DestroyWindow();
  EXPECT_EQ(1, second.finalMessages);
}

TEST(CWindowWnd, BaseSlotsLeaveTheRoutedMessagesToThePreviousProcedure) {
  FreshSystem system;
  PlainWnd plain;
  // WS_VISIBLE matters here: UpdateWindow sends no WM_PAINT to a hidden window.
  const HWND h = plain.Create(nullptr, L"plain", WS_POPUP | WS_VISIBLE, 0, 600, 600, 50, 50);
  ASSERT_TRUE(h);
  ::InvalidateRect(h, nullptr, TRUE);
  ::UpdateWindow(h);
  // GetUpdateRect returns zero once nothing is left to paint. A slot that swallowed WM_PAINT
  // without validating would leave the region pending.
  EXPECT_FALSE(::GetUpdateRect(h, nullptr, FALSE)) << "the default procedure validated it";
  // A handled slot answers the message itself; an unhandled one gets the default answer.
  RecordingWnd recording;
  ASSERT_TRUE(recording.Create(nullptr, L"rec", WS_POPUP, 0, 600, 600, 50, 50));
  HDC dc = ::GetDC(recording.GetHWND());
  recording.eraseHandled = TRUE;
  EXPECT_EQ(7, recording.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)));
  ::ReleaseDC(recording.GetHWND(), dc);
  EXPECT_EQ(MA_ACTIVATE,
            plain.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)))
      << "the default procedure's answer, not the slot's 0";
  plain.DestroyWindow();
  recording.DestroyWindow();
}

TEST(CWindowWnd, SuperclassKeepsTheObjectInThePropertyAndTheCopiedBehaviour) {
  FreshSystem system;
  RecordingWnd edit(L"TavTestSuperEdit", L"EDIT");
  const HWND h = edit.Create(nullptr, L"start", WS_POPUP, 0, 600, 600, 100, 20);
  ASSERT_TRUE(h);
  // A superclassed window has its object under the WndX property, not in GWLP_USERDATA, which the
  // copied class may use itself.
  EXPECT_EQ(&edit, ::GetPropW(h, L"WndX"));
  ::SetWindowTextW(h, L"typed");
  wchar_t text[32] = {};
  ::GetWindowTextW(h, text, 32);
  EXPECT_STREQ(L"typed", text) << "the edit class's procedure does the work";
  EXPECT_GT(edit.Count(WM_SETTEXT), 0);
  edit.DestroyWindow();
  EXPECT_EQ(1, edit.finalMessages);
  // The field began as 1, so null here shows the property was gone before the final message.
  EXPECT_EQ(nullptr, edit.propertyAtEnd);
}

TEST(CWindowWnd, ClassesThatCannotBeMadeGiveNoWindowAndALogLine) {
  FreshSystem system;
  RecordingWnd missing(L"TavTestSuperMissing", L"NoSuchClassAnywhere");
  EXPECT_EQ(nullptr, missing.Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10));
  RecordingWnd unnamed(L"");
  EXPECT_EQ(nullptr, unnamed.Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10));
  EXPECT_THAT(system.Log(), HasSubstr("NoSuchClassAnywhere to copy does not exist"));
  EXPECT_THAT(system.Log(), HasSubstr("without a class name"));
}

TEST(CWindowWnd, AnObjectDeletedBeforeItsWindowLeavesNoPointerBehind) {
  FreshSystem system;
  auto own = std::make_unique<RecordingWnd>();
  const HWND ownWindow = own->Create(nullptr, L"own", WS_POPUP, 0, 0, 0, 10, 10);
  auto super = std::make_unique<RecordingWnd>(L"TavTestSuperStatic", L"STATIC");
  const HWND superWindow = super->Create(nullptr, L"super", WS_POPUP, 0, 0, 0, 10, 10);
  const HWND plain = ::CreateWindowExW(0, L"STATIC", L"sub", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, nullptr, nullptr);
  // Read before Subclass replaces it, to have a value to compare with once the object is gone.
  const auto staticProc = ::GetWindowLongPtrW(plain, GWLP_WNDPROC);
  auto sub = std::make_unique<RecordingWnd>();
  ASSERT_EQ(plain, sub->Subclass(plain));
  ASSERT_TRUE(ownWindow && superWindow);

  // The objects die while all three windows live on. A pointer left in the user data, the property
  // or the window procedure would send the next message into freed memory.
  own.reset();
  super.reset();
  sub.reset();
  EXPECT_EQ(0, ::GetWindowLongPtrW(ownWindow, GWLP_USERDATA));
  EXPECT_EQ(nullptr, ::GetPropW(superWindow, L"WndX"));
  EXPECT_EQ(nullptr, ::GetPropW(plain, L"WndX"));
  EXPECT_EQ(staticProc, ::GetWindowLongPtrW(plain, GWLP_WNDPROC));
  // Their later messages find no object, and the end of the windows reaches none.
  ::SendMessageW(ownWindow, WM_USER, 0, 0);
  ::SendMessageW(superWindow, WM_USER, 0, 0);
  EXPECT_TRUE(::DestroyWindow(ownWindow));
  EXPECT_TRUE(::DestroyWindow(superWindow));
  EXPECT_TRUE(::DestroyWindow(plain));
}

TEST(CWindowWnd, SubclassRoutesAWindowMadeElsewhereUntilUnsubclassed) {
  FreshSystem system;
  const HWND h = ::CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
  const auto staticProc = ::GetWindowLongPtrW(h, GWLP_WNDPROC);
  RecordingWnd sub;
  // A null window is refused and leaves the object free, so the next call can still attach it.
  EXPECT_EQ(nullptr, sub.Subclass(nullptr));
  ASSERT_EQ(h, sub.Subclass(h));
  ::SetWindowTextW(h, L"seen");
  EXPECT_EQ(1, sub.Count(WM_SETTEXT));
  wchar_t text[16] = {};
  ::GetWindowTextW(h, text, 16);
  EXPECT_STREQ(L"seen", text);
  sub.Unsubclass();
  EXPECT_EQ(staticProc, ::GetWindowLongPtrW(h, GWLP_WNDPROC));
  ::SetWindowTextW(h, L"unseen");
  // The count stays at 1: the text change after Unsubclass goes straight to the static control's
  // procedure.
  EXPECT_EQ(1, sub.Count(WM_SETTEXT));
  ::DestroyWindow(h);
  // The window outlived the attachment, so its destruction is not reported to the object.
  EXPECT_EQ(0, sub.finalMessages);
}

TEST(CWindowWnd, ShowModalDisablesTheOwnerUntilTheWindowCloses) {
  FreshSystem system;
  PlainWnd owner;
  ASSERT_TRUE(owner.Create(nullptr, L"owner", WS_POPUP, 0, 600, 600, 50, 50));
  RecordingWnd modal;
  ASSERT_TRUE(modal.Create(owner, L"modal", WS_POPUP, 0, 610, 610, 30, 30));
  modal.ownerToWatch = owner;
  // Both messages are queued before the loop starts. WM_USER is handled first and samples the
  // owner, then the close ends the loop; without a close waiting, ShowModal would not return.
  modal.PostMessage(WM_USER);
  modal.Close();
  modal.ShowModal();
  EXPECT_FALSE(modal.ownerEnabledInLoop);
  EXPECT_TRUE(::IsWindowEnabled(owner));
  EXPECT_EQ(1, modal.finalMessages) << "the default WM_CLOSE destroyed it";
  owner.DestroyWindow();
  // Messages left in the thread's queue would otherwise be met by a later test.
  DrainMessages();
}

TEST(CWindowWnd, ResizeClientGivesTheClientAreaTheSizeAsked) {
  FreshSystem system;
  PlainWnd framed;
  ASSERT_TRUE(framed.Create(nullptr, L"f", WS_OVERLAPPEDWINDOW, 0, 100, 100, 300, 300));
  RECT before = {};
  ::GetWindowRect(framed, &before);
  // The 200 is the width inside the frame, so the outer width comes out larger; -1 leaves that
  // dimension alone.
  ASSERT_TRUE(framed.ResizeClient(200, -1));
  RECT client = {};
  ::GetClientRect(framed, &client);
  // GetClientRect puts left and top at 0, so right is the client width itself.
  EXPECT_EQ(200, client.right);
  RECT after = {};
  ::GetWindowRect(framed, &after);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  // The window starts at y 100 with height 300, so its bottom edge stays at 400.
  EXPECT_EQ(before.bottom, after.bottom) << "-1 keeps the height";
  framed.DestroyWindow();
}
