// Dialogs removed from inside their own messages are deleted once, when it is safe.
#include <gtest/gtest.h>

#include "controls/base/CControlBase.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"

namespace {

int g_deleted = 0;

// Closing removes the dialog from the registry, as a handler of its close button would.
class SelfRemovingDialog : public CDlgBase {
 public:
  SelfRemovingDialog() : CDlgBase(102) {
    SetXmlContent(L"<?xml version=\"1.0\"?><dlg width=\"80\" height=\"60\"/>");
  }
  ~SelfRemovingDialog() override { ++g_deleted; }
  void OnWindowClose() override { TavSystem::Instance()->RemoveDialog(this); }
};

// Removes the dialog when one of its controls reports a key, as a handler of a close key would.
class KeyClosingHandler : public CTavHandler {
 public:
  explicit KeyClosingHandler(CDlgBase* dialog) : m_dialog(dialog) {}
  int deletedDuringTheKey = -1;

  LRESULT OnTavMessage(UINT, CString, UINT code, WPARAM, LPARAM) override {
    if (code != NOTIFY_KEYDOWN || deletedDuringTheKey >= 0) return 0;
    TavSystem::Instance()->RemoveDialog(m_dialog);
    deletedDuringTheKey = g_deleted;
    return 0;
  }

 private:
  CDlgBase* m_dialog;  // not owned
};

class DialogRemoval : public testing::Test {
 protected:
  void SetUp() override {
    TavSystem::Release();
    g_deleted = 0;
  }
  void TearDown() override { TavSystem::Release(); }
};

}  // namespace

TEST_F(DialogRemoval, RemovedWhileHandlingAMessageIsDeletedAfterIt) {
  auto* dialog = new SelfRemovingDialog;  // owned by the registry
  TavSystem::Instance()->AddDialog(dialog);
  ASSERT_TRUE(dialog->Create(102));
  HWND window = dialog->GetSafeHwnd();
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(1, g_deleted);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount());
  TavSystem::Release();
  EXPECT_EQ(1, g_deleted);
}

TEST_F(DialogRemoval, RemovedDuringItsModalRunIsDeletedOnce) {
  auto* dialog = new SelfRemovingDialog;
  TavSystem::Instance()->AddDialog(dialog);
  ASSERT_TRUE(dialog->Create(102));
  ::PostMessageW(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(IDCANCEL, dialog->RunModalLoop(0));
  EXPECT_EQ(0, g_deleted);  // still in the caller's hands when its loop returns
  TavSystem::Release();
  EXPECT_EQ(1, g_deleted);
}

TEST_F(DialogRemoval, ListedTwiceIsDeletedOnce) {
  auto* dialog = new SelfRemovingDialog;
  TavSystem::Instance()->AddDialog(dialog);
  TavSystem::Instance()->AddDialog(dialog);
  EXPECT_EQ(dialog, TavSystem::Instance()->GetDialog(1));
  TavSystem::Release();
  EXPECT_EQ(1, g_deleted);

  auto* again = new SelfRemovingDialog;
  TavSystem::Instance()->AddDialog(again);
  TavSystem::Instance()->AddDialog(again);
  TavSystem::Instance()->RemoveDialog(again);
  EXPECT_EQ(2, g_deleted);
  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount());
}

TEST_F(DialogRemoval, RemovedByAKeyIsDeletedAfterTheKey) {
  auto* dialog = new SelfRemovingDialog;
  TavSystem::Instance()->AddDialog(dialog);
  ASSERT_TRUE(dialog->Create(102));
  HWND window = dialog->GetSafeHwnd();
  // Keys reach the controls before the window procedure, from the message loop.
  auto* reporter = new CControlBase(window, dialog, 5001, CRect(0, 0, 20, 20));
  reporter->SetAttribute(L"tavmsg", L"keydown", FALSE);
  dialog->GetControls().push_back(reporter);      // the dialog owns it
  auto* handler = new KeyClosingHandler(dialog);  // the system owns it
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog, handler, L"", FALSE));

  ::PostMessageW(window, WM_KEYDOWN, 'A', 1);
  MessagePump::Drain();
  EXPECT_EQ(0, handler->deletedDuringTheKey);
  EXPECT_EQ(1, g_deleted);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount());
}
