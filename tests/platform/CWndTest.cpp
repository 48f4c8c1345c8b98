// Window objects on real windows: message routing through the object's procedure, the handle
// map, the end of a window, and the modal loop.
#include "platform/mfc/CWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const UINT kPing = WM_APP + 1;    // answered by the recording object itself
const UINT kAction = WM_APP + 2;  // makes the modal object do its test action

HWND MakeWindow(HWND parent = nullptr, DWORD style = WS_POPUP, LPCWSTR className = nullptr) {
  // The class is registered once, at the first call, and named by its atom from then on;
  // registering the same name again would fail.
  static const ATOM kClass = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CWndTestWindow";
    return RegisterClassW(&wc);
  }();
  return CreateWindowExW(0, className ? className : MAKEINTATOM(kClass), L"", style, 0, 0, 200, 100,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Answers kPing with 42 and records whether its last message came after it let go of the
// window, as it must.
class RecordingWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPing) return 42;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  bool finalSeen = false;
  bool detachedAtFinal = false;

 protected:
  void PostNcDestroy() override {
    finalSeen = true;
    // Read at this moment because the order is what is tested: afterwards the handle would be null
    // either way.
    detachedAtFinal = m_hWnd == nullptr;
  }
};

TEST(CWnd, SubclassedWindowRoutesMessagesAndKeepsItsOwnBehaviour) {
  HWND edit = MakeWindow(nullptr, WS_POPUP, L"EDIT");
  ASSERT_NE(edit, nullptr);
  const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(edit));
  EXPECT_EQ(CWnd::FromHandlePermanent(edit), &wnd);
  EXPECT_EQ(SendMessageW(edit, kPing, 0, 0), 42);
  wnd.SetWindowText(L"typed");  // handled by the edit's own procedure
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, L"typed");

  // Detach gives the window back alive, with its own procedure restored and its map entry gone, so
  // kPing now reaches the edit control itself and is answered with 0.
  EXPECT_EQ(wnd.Detach(), edit);
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
  EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
  EXPECT_EQ(SendMessageW(edit, kPing, 0, 0), 0);
  SetWindowTextW(edit, L"still an edit");
  wchar_t buffer[32] = {};
  GetWindowTextW(edit, buffer, 32);
  EXPECT_STREQ(buffer, L"still an edit");
  DestroyWindow(edit);
  // The window ended after the object had let go of it, so the object must not have had a final
  // call.
  EXPECT_FALSE(wnd.finalSeen);
}

TEST(CWnd, ChildDestroyedWithItsParentLeavesNoStaleHandle) {
  // The tests compare against this count instead of zero, so that entries already in the map do
  // not matter.
  const int mapped = CWnd::GetPermanentHandleCount();
  HWND parent = MakeWindow();
  HWND edit = MakeWindow(parent, WS_CHILD | WS_VISIBLE, L"EDIT");
  ASSERT_NE(edit, nullptr);
  RecordingWnd child;
  ASSERT_TRUE(child.SubclassWindow(edit));

  // Nothing calls the child object here: it learns of the end from the messages its window gets
  // while Windows destroys the children along with the parent. The map entry has to go at that
  // point, since Windows may give the same handle value to a later window.
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_TRUE(child.finalSeen);
  EXPECT_TRUE(child.detachedAtFinal);
  EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
  EXPECT_EQ(CWnd::GetPermanentHandleCount(), mapped);
  EXPECT_FALSE(child.DestroyWindow());  // nothing left to destroy
}

TEST(CWnd, DestroyWindowAndTheDestructorEndTheWindow) {
  enum class Ending { kDestroyWindow, kDestructor };
  enum class Hold { kSubclassed, kAttachedOnly };
  struct Case {
    Ending ending;
    Hold hold;
  };
  const Case cases[] = {{Ending::kDestroyWindow, Hold::kSubclassed},
                        {Ending::kDestroyWindow, Hold::kAttachedOnly},
                        {Ending::kDestructor, Hold::kSubclassed},
                        {Ending::kDestructor, Hold::kAttachedOnly}};
  const int mapped = CWnd::GetPermanentHandleCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ending " << static_cast<int>(c.ending) << ", hold "
                                    << static_cast<int>(c.hold));
    HWND hWnd = MakeWindow();
    auto wnd = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(c.hold == Hold::kSubclassed ? wnd->SubclassWindow(hWnd) : wnd->Attach(hWnd));
    if (c.ending == Ending::kDestroyWindow) {
      EXPECT_TRUE(wnd->DestroyWindow());
      EXPECT_EQ(wnd->m_hWnd, nullptr);
      // The final call arrives through the subclassed procedure. An object that was merely
      // attached gets none, though its handle is cleared all the same.
      EXPECT_EQ(wnd->finalSeen, c.hold == Hold::kSubclassed);
    }
    // In the destructor rows the window is still alive here and has to end with its object, even
    // if it was only attached.
    wnd.reset();
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    EXPECT_EQ(CWnd::GetPermanentHandleCount(), mapped);
  }
}

TEST(CWnd, AWindowHasAtMostOneObject) {
  HWND first = MakeWindow();
  HWND second = MakeWindow();
  CWnd a, b;
  ASSERT_TRUE(a.Attach(first));
  EXPECT_FALSE(b.Attach(first));
  EXPECT_FALSE(b.SubclassWindow(first));
  EXPECT_FALSE(a.Attach(second));  // one window per object
  EXPECT_FALSE(b.Attach(nullptr));
  // The refused attempts must leave the map as it was, with the first window still belonging to a.
  EXPECT_EQ(CWnd::FromHandlePermanent(first), &a);
  EXPECT_EQ(CWnd::FromHandlePermanent(second), nullptr);
  // No object ever held this window, so the test destroys it; the first one ends with a.
  DestroyWindow(second);
}

// Does one thing when kAction arrives, inside the modal loop.
class ModalWnd : public CWnd {
 public:
  enum class Action { kEndWithSeven, kEndTwiceInNestedCalls, kDestroy, kQuit };
  explicit ModalWnd(Action action) : m_action(action) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The result travels in wParam, which lets the nested case end the loop from within another
    // message.
    if (message == kPing) {
      EndModalLoop(static_cast<int>(wParam));
      return 0;
    }
    if (message != kAction) return CWnd::WindowProc(message, wParam, lParam);
    switch (m_action) {
      case Action::kEndWithSeven:
        EndModalLoop(7);
        break;
      case Action::kEndTwiceInNestedCalls:  // the last result given wins
        // SendMessage enters this procedure again before it returns, so the result 3 is set first
        // and then replaced by 7.
        SendMessage(kPing, 3);
        EndModalLoop(7);
        break;
      case Action::kDestroy:
        // The handle is null once this returns, so nothing after it may use the window.
        DestroyWindow();
        break;
      case Action::kQuit:
        PostQuitMessage(5);
        break;
    }
    return 0;
  }

 private:
  Action m_action;
};

TEST(CWnd, ModalLoopEndsWithTheResultOrWhenTheWindowGoes) {
  struct Case {
    ModalWnd::Action action;
    int result;
  };
  const Case cases[] = {{ModalWnd::Action::kEndWithSeven, 7},
                        {ModalWnd::Action::kEndTwiceInNestedCalls, 7},
                        {ModalWnd::Action::kDestroy, -1},
                        {ModalWnd::Action::kQuit, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    ModalWnd wnd(c.action);
    ASSERT_TRUE(wnd.SubclassWindow(MakeWindow()));
    // Posted, not sent: the action has to run inside the loop that starts on the next line.
    wnd.PostMessage(kAction);
    EXPECT_EQ(wnd.RunModalLoop(), c.result);
    EXPECT_FALSE(wnd.ContinueModal());
    MSG msg;
    // WM_QUIT belongs to the outermost loop, so the modal loop has to leave it in the queue when
    // it stops. Removing it here keeps it from ending the loop of a later test.
    const bool quitLeft = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    EXPECT_EQ(quitLeft, c.action == ModalWnd::Action::kQuit);  // passed on to the outer loop
    if (quitLeft) {
      EXPECT_EQ(msg.wParam, 5u);
    }
    if (c.action == ModalWnd::Action::kDestroy) {
      EXPECT_EQ(wnd.m_hWnd, nullptr);
    }
  }
}

// Records the key-downs offered to it and whether one was dispatched to it; consumes them
// when told to. kAction ends its modal loop.
class KeyFilterWnd : public CWnd {
 public:
  KeyFilterWnd(std::vector<CWnd*>* order, bool consume) : m_order(order), m_consume(consume) {}
  // A true result tells the loop that the message is dealt with, so it is neither offered further
  // nor dispatched.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message != WM_KEYDOWN) return FALSE;
    m_order->push_back(this);
    // This stays the window the key was posted to, whichever window is being asked.
    keyTarget = pMsg->hwnd;
    return m_consume;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) dispatched = true;
    if (message == kAction) EndModalLoop(1);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  HWND keyTarget = nullptr;
  bool dispatched = false;

 private:
  // The three windows of a case share one list, so its order is the order in which they were
  // asked.
  std::vector<CWnd*>* m_order;  // not owned
  bool m_consume;
};

TEST(CWnd, ModalLoopOffersMessagesToTheWindowThenItsParentsAndOwners) {
  struct Case {
    bool popupConsumes;
    bool ownerConsumes;
  };
  const Case cases[] = {{false, true}, {true, false}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.popupConsumes << c.ownerConsumes);
    std::vector<CWnd*> order;
    KeyFilterWnd owner(&order, c.ownerConsumes);
    ASSERT_TRUE(owner.SubclassWindow(MakeWindow()));
    KeyFilterWnd popup(&order, c.popupConsumes);
    // A popup window takes the handle it is given as its owner, not its parent. The route
    // therefore covers both links: from the edit up to its parent, then from the popup to its
    // owner.
    ASSERT_TRUE(popup.SubclassWindow(MakeWindow(owner.m_hWnd)));
    KeyFilterWnd edit(&order, false);
    ASSERT_TRUE(edit.SubclassWindow(MakeWindow(popup.m_hWnd, WS_CHILD | WS_VISIBLE, L"EDIT")));
    // The key is queued ahead of kAction, so it has gone the whole way before the loop ends.
    edit.PostMessage(WM_KEYDOWN, 'A', 1);
    popup.PostMessage(kAction);
    EXPECT_EQ(popup.RunModalLoop(), 1);

    // The target is asked first and the popup next; the owner is reached only if the popup lets
    // the key pass. With both flags false all three are asked and the edit then gets the key.
    std::vector<CWnd*> expected = {&edit, &popup};
    if (!c.popupConsumes) expected.push_back(&owner);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(popup.keyTarget, edit.m_hWnd);
    EXPECT_EQ(owner.keyTarget, c.popupConsumes ? nullptr : edit.m_hWnd);
    EXPECT_EQ(edit.dispatched, !c.popupConsumes && !c.ownerConsumes);
  }
}

TEST(CWnd, CenterWindowCentresOverAVisibleOwnerElseOnTheWorkArea) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (bool ownerShown : {true, false}) {
    SCOPED_TRACE(ownerShown);
    CWnd owner;
    ASSERT_TRUE(owner.Attach(MakeWindow(nullptr, WS_POPUP)));
    owner.SetWindowPos(nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    if (ownerShown) owner.ShowWindow(SW_SHOWNOACTIVATE);
    CWnd popup;
    ASSERT_TRUE(popup.Attach(MakeWindow(owner.m_hWnd, WS_POPUP)));
    popup.SetWindowPos(nullptr, 0, 0, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE);
    popup.CenterWindow();
    RECT rect;
    popup.GetWindowRect(&rect);
    if (ownerShown) {
      // The owner spans 100 to 500 across and 100 to 400 down, so its centre is at 300, 250.
      // Taking off half of the popup's 100 by 50 gives 250, 225.
      EXPECT_EQ(rect.left, 250);
      EXPECT_EQ(rect.top, 225);
    } else {
      // A hidden owner is no guide to the eye, so the work area, which leaves out the taskbar,
      // takes its place.
      EXPECT_EQ(rect.left, (work.left + work.right) / 2 - 50);
      EXPECT_EQ(rect.top, (work.top + work.bottom) / 2 - 25);
    }
    EXPECT_EQ(rect.right - rect.left, 100);
  }
}

TEST(CWnd, CenterWindowCentresAChildInItsParentsClientArea) {
  CWnd parent;
  ASSERT_TRUE(parent.Attach(MakeWindow(nullptr, WS_POPUP)));
  parent.SetWindowPos(nullptr, 50, 60, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  CWnd child;
  ASSERT_TRUE(child.Attach(MakeWindow(parent.m_hWnd, WS_CHILD)));
  child.SetWindowPos(nullptr, 0, 0, 100, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  child.CenterWindow();
  RECT rect;
  child.GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates, while a child is placed relative to its parent's
  // client area. The parent has no border, so that area is 300 by 200 and the place is (300 - 100)
  // / 2 = 100 and (200 - 40) / 2 = 80. Mixing the two systems would show up as the parent's offset
  // of 50, 60.
  parent.ScreenToClient(&rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 80);
}

}  // namespace
