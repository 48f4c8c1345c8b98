/*
 * Checks what is sent to the shell for the tray icon without showing one. RecordedShell takes the
 * place of the shell call, keeps each message with its data and plays back chosen answers. The
 * first test goes through TavSystem, from the missing main dialog to shutdown; the second uses
 * TrayIcon alone to check repeated attempts.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TavSystem.h"
#include "core/TrayIcon.h"
#include "tests/support/DialogTestSystem.h"
#include "windows/CDlgBase.h"

namespace {
struct ShellCall {
  DWORD message;
  NOTIFYICONDATAW data;
};

// Records the shell calls instead of making them, answering with the given results in turn
// (TRUE once they run out).
class RecordedShell {
 public:
  RecordedShell() {
    TrayIcon::SetNotifySeam([this](DWORD message, NOTIFYICONDATAW* data) {
      // The data is copied, so later changes to the caller's record do not alter what was
      // recorded.
      calls.push_back({message, *data});
      if (answers.empty()) return TRUE;
      const BOOL answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  // The installed function holds a pointer to this object, so it must be removed before the object
  // goes.
  ~RecordedShell() { TrayIcon::SetNotifySeam(nullptr); }
  std::vector<ShellCall> calls;
  std::vector<BOOL> answers;
};

const wchar_t kDialog[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"200\" height=\"100\"/>";
}  // namespace

TEST(TrayIcon, TheRecordKeeps127TipCharactersAndTheIconIsAddedOnce) {
  // Declared before the system so that it is destroyed after it and is still there for any late
  // shell call.
  RecordedShell shell;
  DialogTestSystem system;
  TavSystem* tav = TavSystem::Instance();
  EXPECT_FALSE(tav->SetTrayTip(L"x")) << "no icon yet";
  EXPECT_FALSE(tav->SetTrayIcon(L"301"));
  EXPECT_FALSE(tav->InitTray(nullptr, L"301", L"tip", L"")) << "no main dialog";
  CDlgBase* mainDialog = TavSystem::CreateXmlDialog(kDialog, nullptr, L"", FALSE, 102, TRUE);
  ASSERT_TRUE(mainDialog && mainDialog->GetSafeHwnd());

  const std::wstring longTip(200, L't');
  ASSERT_TRUE(tav->InitTray(nullptr, L"301", longTip.c_str(), L""));
  ASSERT_EQ(1u, shell.calls.size());
  // Refers into the recorded list, so it is valid only until the list is next cleared.
  const NOTIFYICONDATAW& added = shell.calls[0].data;
  EXPECT_EQ(static_cast<DWORD>(NIM_ADD), shell.calls[0].message);
  EXPECT_EQ(static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE), added.cbSize);
  EXPECT_EQ(mainDialog->GetSafeHwnd(), added.hWnd);
  EXPECT_EQ(1u, added.uID);
  // Message, icon and tip flags together: 1 + 2 + 4. Later updates send only what changed: 5
  // leaves out the icon and 2 is the icon alone.
  EXPECT_EQ(7u, added.uFlags);
  EXPECT_EQ(0x404u, added.uCallbackMessage);
  EXPECT_TRUE(added.hIcon != nullptr);
  // The tip field holds 128 characters, the last being the terminator.
  EXPECT_EQ(std::wstring(127, L't'), added.szTip);

  // A second set-up takes the first icon away before it adds the new one.
  shell.calls.clear();
  ASSERT_TRUE(tav->InitTray(nullptr, L"301", L"again", L""));
  ASSERT_EQ(2u, shell.calls.size());
  EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), shell.calls[0].message);
  EXPECT_EQ(static_cast<DWORD>(NIM_ADD), shell.calls[1].message);

  shell.calls.clear();
  EXPECT_TRUE(tav->SetTrayTip(L""));
  EXPECT_STREQ(L"", shell.calls.back().data.szTip) << "the package has no APP_NAME";
  EXPECT_EQ(5u, shell.calls.back().data.uFlags);
  EXPECT_TRUE(tav->SetTrayTip(L"busy"));
  // The tip is the application name, a line break and the text; the name is empty here.
  EXPECT_STREQ(L"\nbusy", shell.calls.back().data.szTip);

  // An icon that does not load keeps the one shown.
  const HICON shown = tav->GetTrayIcon().GetData().hIcon;
  shell.calls.clear();
  EXPECT_FALSE(tav->SetTrayIcon(L"missing.ico"));
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(shown, tav->GetTrayIcon().GetData().hIcon);
  EXPECT_TRUE(tav->SetTrayIcon(L"301"));
  EXPECT_EQ(2u, shell.calls.back().data.uFlags);
  EXPECT_NE(shown, tav->GetTrayIcon().GetData().hIcon);

  // Shutdown takes it away.
  shell.calls.clear();
  TavSystem::Release();
  ASSERT_EQ(1u, shell.calls.size());
  EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), shell.calls[0].message);
}

TEST(TrayIcon, AnAddTheShellRefusesIsTriedFourTimes) {
  RecordedShell shell;
  // Five refusals for four expected attempts: a fifth attempt would be refused too and show in the
  // count.
  shell.answers = {FALSE, FALSE, FALSE, FALSE, FALSE};
  TrayIcon tray;
  EXPECT_FALSE(tray.Add(nullptr, nullptr, L"tip"));
  EXPECT_EQ(4u, shell.calls.size());
  shell.answers = {TRUE, FALSE, TRUE};  // the delete, then two adds
  shell.calls.clear();
  // The delete is sent even though the earlier add was refused. One refused and one accepted add
  // follow, making three calls.
  EXPECT_TRUE(tray.Add(nullptr, nullptr, L"tip"));
  ASSERT_EQ(3u, shell.calls.size()) << "the record shown before is deleted first";
  EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), shell.calls[0].message);
}
