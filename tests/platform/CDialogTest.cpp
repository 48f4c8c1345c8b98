// Dialogs made from the program's template (102, in the test program's resources): messages
// from the very first one, modal runs and their ends, and no windows left behind.
#include "platform/mfc/CDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const UINT kTemplate = 102;
// Taken from the WM_APP range because dialogs use WM_USER values themselves: DM_GETDEFID is
// WM_USER + 0.
const UINT kEnd = WM_APP + 1;  // its handler ends the modal loop with 7
const UINT_PTR kTimerId = 17;

// Records the creation sequence as names, in order.
class CreationDialog : public CDialog {
 public:
  CreationDialog() : CDialog(kTemplate) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCCREATE:
        events.push_back("WM_NCCREATE");
        // Proves that both m_hWnd and the handle map are already set while the first creation
        // messages are handled.
        objectFound = FromHandlePermanent(m_hWnd) == this;
        break;
      case WM_CREATE:
        events.push_back("WM_CREATE");
        break;
      case WM_INITDIALOG:
        events.push_back("WM_INITDIALOG");
        break;
      case WM_NCHITTEST:
        // Returned without asking the base class, so the test can tell whether this very value
        // reaches the sender instead of the TRUE or FALSE of a dialog procedure.
        return HTBOTTOMRIGHT;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> events;
  bool objectFound = false;

 protected:
  // Changes an extended style before WM_NCCREATE has been handled; the creation test checks
  // afterwards that the rest of creation did not overwrite it.
  void PreSubclassWindow() override {
    events.push_back("PreSubclassWindow");
    DragAcceptFiles(TRUE);  // as the framework's dialog does it here
  }
  BOOL OnInitDialog() override {
    events.push_back("OnInitDialog");
    return CDialog::OnInitDialog();
  }
};

// A missing name gives events.size(), which is larger than any real index. The chain of EXPECT_LT
// checks therefore also proves presence: each index is below the next, and the last one is below
// events.size().
size_t IndexOf(const std::vector<std::string>& events, const char* name) {
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i] == name) return i;
  }
  return events.size();
}

TEST(CDialog, CreationMessagesReachTheObjectFromTheFirstOne) {
  CreationDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  const auto& events = dialog.events;
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "PreSubclassWindow");
  EXPECT_TRUE(dialog.objectFound);
  EXPECT_LT(IndexOf(events, "WM_NCCREATE"), IndexOf(events, "WM_CREATE"));
  EXPECT_LT(IndexOf(events, "WM_CREATE"), IndexOf(events, "WM_INITDIALOG"));
  EXPECT_LT(IndexOf(events, "WM_INITDIALOG"), IndexOf(events, "OnInitDialog"));
  EXPECT_LT(IndexOf(events, "OnInitDialog"), events.size());
  EXPECT_TRUE(dialog.GetExStyle() & WS_EX_ACCEPTFILES);  // a change made that early sticks
  EXPECT_FALSE(dialog.IsWindowVisible());                // the template is not visible
}

TEST(CDialog, ReturnValuesOfWindowProcReachTheSender) {
  CreationDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  EXPECT_EQ(dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTBOTTOMRIGHT);
  // Unhandled messages get the dialog's own handling.
  EXPECT_EQ(dialog.SendMessage(DM_GETDEFID), MAKELRESULT(IDOK, DC_HASDEFID));
}

// Takes the whole window as client area, as the framework's borderless dialogs do.
class FramelessDialog : public CDialog {
 public:
  FramelessDialog() : CDialog(kTemplate) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message comes with a plain RECT when wParam is FALSE and with NCCALCSIZE_PARAMS when it
    // is TRUE. Returning 0 with the rectangle untouched makes the proposed window rectangle the
    // client area in both forms.
    if (message != WM_NCCALCSIZE) return CDialog::WindowProc(message, wParam, lParam);
    (wParam ? sawTrueForm : sawFalseForm) = true;
    return 0;
  }
  bool sawFalseForm = false;
  bool sawTrueForm = false;
};

// The client rectangle starts at 0,0, so its right and bottom are already sizes, while the window
// rectangle is in screen coordinates and needs the subtraction.
void ExpectClientIsWindow(CWnd& wnd) {
  RECT window, client;
  wnd.GetWindowRect(&window);
  wnd.GetClientRect(&client);
  EXPECT_EQ(client.right, window.right - window.left);
  EXPECT_EQ(client.bottom, window.bottom - window.top);
}

TEST(CDialog, HandlingBothNcCalcSizeFormsMakesTheWholeWindowClientArea) {
  FramelessDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  EXPECT_TRUE(dialog.sawFalseForm);  // at creation: only seen when subclassed in time
  ExpectClientIsWindow(dialog);
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, here in its TRUE form, even if the size
  // should happen to be the same.
  dialog.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_TRUE(dialog.sawTrueForm);
  ExpectClientIsWindow(dialog);

  CDialog plain(kTemplate);  // the template's caption takes room otherwise
  ASSERT_TRUE(plain.Create(kTemplate));
  RECT window, client;
  plain.GetWindowRect(&window);
  plain.GetClientRect(&client);
  EXPECT_LT(client.bottom, window.bottom - window.top);
}

// Stands for the framework's timer mix-in, whose members have the names of the window's.
class TimerMixin {
 public:
  virtual ~TimerMixin() = default;
  UINT SetTimer(UINT, const CString&, BOOL) { return 0; }
  UINT KillTimer(UINT) { return 0; }
  virtual void OnTimer(UINT) {}
};

// Ends its modal run in the way it is told, once it runs.
class EndingDialog : public CDialog, public TimerMixin {
 public:
  using TimerMixin::KillTimer;
  using TimerMixin::SetTimer;
  // The order matters for reading failures: DoModalReturnsTheResultTheDialogEndedWith traces the
  // numeric value, so 4 means kEscapeKey.
  enum class Ending {
    kPostedMessage,
    kWindowTimer,
    kDuringInit,
    kCancelCommand,
    kEscapeKey,
    kOwnKey
  };
  explicit EndingDialog(Ending ending, CWnd* parent = nullptr)
      : CDialog(kTemplate, parent), m_ending(ending) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kEnd) {
      EndModalLoop(7);
      return 0;
    }
    if (message == WM_TIMER && wParam == kTimerId) {
      // Qualified because the using declarations make a plain KillTimer mean the mix-in's, which
      // returns 0 and would leave the window's timer running. SetTimer in OnInitDialog is
      // qualified for the same reason.
      CWnd::KillTimer(kTimerId);
      EndModalLoop(7);
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
  // Sees a message taken from the queue before it is dispatched, so the key must be posted; a sent
  // one would go straight to WindowProc. Returning TRUE ends the handling of the message here.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'K') {
      keySeen = true;
      EndModalLoop(9);
      return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
  }
  void OnTimer(UINT) override { mixinTicked = true; }

  bool keySeen = false;
  bool mixinTicked = false;
  // Starts as TRUE and is only overwritten when there is an owner, so a run without one cannot
  // pass for a disabled owner.
  BOOL ownerEnabledWhileRunning = TRUE;
  HWND ownerWhileRunning = nullptr;
  // A copy of the handle, because m_hWnd is null again once the modal run is over.
  HWND window = nullptr;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    window = m_hWnd;
    ownerWhileRunning = ::GetWindow(m_hWnd, GW_OWNER);
    if (ownerWhileRunning) ownerEnabledWhileRunning = ::IsWindowEnabled(ownerWhileRunning);
    switch (m_ending) {
      case Ending::kPostedMessage:
        // Posted, not sent: the message waits in the queue until a modal loop fetches it. After a
        // plain Create it stays there until RunModalLoop is called.
        PostMessage(kEnd);
        break;
      case Ending::kWindowTimer:
        CWnd::SetTimer(kTimerId, 10);
        break;
      case Ending::kDuringInit:
        // Ends the run before its loop has started. DoModal must still return 3 and not wait for a
        // further message.
        EndDialog(3);
        break;
      case Ending::kCancelCommand:
        PostMessage(WM_COMMAND, IDCANCEL);
        break;
      case Ending::kEscapeKey:
        // The keyboard handling of dialogs turns Escape into IDCANCEL. The 1 in lParam is the
        // repeat count.
        PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        break;
      case Ending::kOwnKey:
        PostMessage(WM_KEYDOWN, 'K', 1);
        break;
    }
    return TRUE;
  }

 private:
  Ending m_ending;
};

TEST(CDialog, DoModalReturnsTheResultTheDialogEndedWith) {
  using Ending = EndingDialog::Ending;
  struct Case {
    Ending ending;
    INT_PTR result;
  };
  const Case cases[] = {{Ending::kPostedMessage, 7},    {Ending::kWindowTimer, 7},
                        {Ending::kDuringInit, 3},       {Ending::kCancelCommand, IDCANCEL},
                        {Ending::kEscapeKey, IDCANCEL}, {Ending::kOwnKey, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ending));
    EndingDialog dialog(c.ending);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(dialog.window));
    EXPECT_FALSE(dialog.mixinTicked);  // window timer ticks are not the mix-in's
    // Only the run ended by 'K' may set keySeen; the Escape key passes the same override without
    // matching.
    EXPECT_EQ(dialog.keySeen, c.ending == Ending::kOwnKey);
  }
}

TEST(CDialog, RunModalLoopOfACreatedDialogEndsWithEndDialog) {
  EndingDialog dialog(EndingDialog::Ending::kPostedMessage);
  ASSERT_TRUE(dialog.Create(kTemplate));  // posts kEnd in OnInitDialog, which ends the loop
  EXPECT_EQ(dialog.RunModalLoop(), 7);
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));  // the caller destroys it
  // A second run on the same window must start afresh: if the end of the first were still
  // remembered, the loop would return 7 at once instead of IDOK.
  dialog.PostMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(dialog.RunModalLoop(), IDOK);
}

TEST(CDialog, EndDialogOutsideAModalRunHidesTheDialog) {
  CDialog dialog(kTemplate);
  ASSERT_TRUE(dialog.Create(kTemplate));
  // Shown without activation, so the test takes no focus away. It has to be visible first, or the
  // check after EndDialog would prove nothing.
  dialog.ShowWindow(SW_SHOWNOACTIVATE);
  dialog.EndDialog(IDOK);
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_TRUE(dialog.IsWindow());
}

TEST(CDialog, DoModalDisablesTheOwnerWhileItRuns) {
  CDialog owner(kTemplate);
  ASSERT_TRUE(owner.Create(kTemplate));
  // A child of the owner as parent: the dialog is owned by its top-level window.
  CWnd child;
  ASSERT_TRUE(child.Attach(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, owner.m_hWnd,
                                           nullptr, nullptr, nullptr)));
  // The cast gives both list elements the type CWnd*; without it the list would mix CDialog* and
  // CWnd* and no element type could be deduced.
  for (CWnd* parent : {static_cast<CWnd*>(&owner), &child}) {
    EndingDialog dialog(EndingDialog::Ending::kPostedMessage, parent);
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.ownerWhileRunning, owner.m_hWnd);
    EXPECT_FALSE(dialog.ownerEnabledWhileRunning);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
  }

  owner.EnableWindow(FALSE);  // disabled by someone else: stays so
  EndingDialog dialog(EndingDialog::Ending::kPostedMessage, &owner);
  EXPECT_EQ(dialog.DoModal(), 7);
  // DoModal may enable the owner again only if it was the one that disabled it.
  EXPECT_FALSE(IsWindowEnabled(owner.m_hWnd));
}

class RecordingChild : public CWnd {
 public:
  bool finalSeen = false;

 protected:
  void PostNcDestroy() override { finalSeen = true; }
};

TEST(CDialog, ChildWindowObjectLetsGoWhenTheDialogGoes) {
  CDialog dialog(kTemplate);
  ASSERT_TRUE(dialog.Create(kTemplate));
  HWND hDialog = dialog.m_hWnd;
  RecordingChild edit;
  // The control is created by plain Windows calls and taken over afterwards. Destroying the dialog
  // makes Windows destroy its children too, and the object learns of that only through the
  // messages of its own window.
  ASSERT_TRUE(edit.SubclassWindow(CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50,
                                                  20, hDialog, nullptr, nullptr, nullptr)));
  HWND hEdit = edit.m_hWnd;
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(hDialog));
  EXPECT_EQ(edit.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(hEdit));
  EXPECT_TRUE(edit.finalSeen);
  // A stale map entry would lead to the wrong object as soon as Windows reuses the handle value.
  EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), nullptr);
}

TEST(CDialog, ManyDialogsLeaveNoWindowsBehind) {
  // Compared with the count at the end, so windows that other code still has mapped do not matter.
  const int mapped = CWnd::GetPermanentHandleCount();
  std::vector<HWND> windows;
  for (int i = 0; i < 200; ++i) {
    // kDuringInit serves all three ways: it gives the modal run its result 3, while in a modeless
    // dialog EndDialog merely hides the window, which stays to be destroyed. Over 200 rounds the
    // cases come 67, 67 and 66 times.
    auto dialog = std::make_unique<EndingDialog>(EndingDialog::Ending::kDuringInit);
    switch (i % 3) {
      case 0:  // modeless, destroyed by its owner
        ASSERT_TRUE(dialog->Create(kTemplate));
        windows.push_back(dialog->m_hWnd);
        EXPECT_TRUE(dialog->DestroyWindow());
        break;
      case 1:  // modeless, the object deleted with its window still there
        ASSERT_TRUE(dialog->Create(kTemplate));
        windows.push_back(dialog->m_hWnd);
        // The unique_ptr deletes the dialog at the end of this round, and the destructor has to
        // take the window with it.
        break;
      case 2:  // modal
        EXPECT_EQ(dialog->DoModal(), 3);
        windows.push_back(dialog->window);
        break;
    }
  }
  for (HWND hWnd : windows) EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(CWnd::GetPermanentHandleCount(), mapped);
}

TEST(CDialog, MissingTemplateMakesNoWindow) {
  const int mapped = CWnd::GetPermanentHandleCount();
  CDialog dialog(4711);
  EXPECT_FALSE(dialog.Create(4711));
  // -1 reports that no dialog could be made, and so differs from results such as IDOK and
  // IDCANCEL.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::GetPermanentHandleCount(), mapped);
}

}  // namespace
