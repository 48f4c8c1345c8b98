/*
 * Makes a later start visible in the running browser. OnOtherInstance reads the text from the
 * record: MessageText puts a fixed prefix before it for a message box, while an empty text sends
 * the main dialog, or dialog 0 if that is not found, to BringForward.
 */
#include "app/OtherInstance.h"

#include "core/InstanceMessageInfo.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {
// "Ran the command-line argument:"
const wchar_t kMessagePrefix[] = L"\u6267\u884c\u4e86\u547d\u4ee4\u884c\u53c2\u6570:";
const UINT kInformationOk = MB_ICONINFORMATION | MB_OK;

void BringForward(CDlgBase* dialog) {
  // A dialog object can exist before its window does; nothing is brought forward then.
  if (!dialog || !dialog->GetSafeHwnd()) return;
  dialog->SetForegroundWindow();
  // SW_SHOWNORMAL also restores a minimized window, which SW_SHOW alone would leave minimized.
  dialog->ShowWindow(SW_SHOWNORMAL);
  dialog->ShowWindow(SW_SHOW);
  dialog->BringWindowToTop();
}
}  // namespace

CString OtherInstance::MessageText(const CString& commandLine) {
  return CString(kMessagePrefix) + commandLine;
}

LRESULT OtherInstance::OnOtherInstance(LPARAM record) {
  const auto* info = reinterpret_cast<const InstanceMessageInfo*>(record);
  if (!info) return 1;
  // The receiver has terminated the field; the text is bounded by it.
  const CString text(info->commandLine);
  if (text.IsEmpty()) {
    TavSystem* system = TavSystem::Instance();
    CDlgBase* mainDialog = system->FindDialog(L"dlg_main");
    BringForward(mainDialog ? mainDialog : system->GetDialog(0));
    return 1;
  }
  TavSystem::ShowMessageBox(nullptr, MessageText(text), CString(), kInformationOk);
  return 1;
}
