#include <windows.h>
#include <shellapi.h>

#include <string>

#include "app/OtherInstance.h"
#include "app/SingleInstance.h"
#include "controls/base/CControlBaseFont.h"
#include "core/CTavHandler.h"
#include "core/InstanceMessageInfo.h"
#include "core/TavSystem.h"
#include "core/TextConvert.h"
#include "windows/CDlgBase.h"

// One start of the browser's single-instance logic on the browser's own package, for the
// hand-over tests: instance_host <folder> <appMutex> [text]. The folder holds the package and
// gets the report: "ready <main window>", then for each hand-over that reached the handlers
// what the program showed. A start that hands over ends with code 7.
namespace {
const int kHandedOver = 7;
std::wstring g_report;

void Report(const std::wstring& line) {
  HANDLE file = CreateFileW(g_report.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string bytes;
  WideToUtf8(line + L"\n", bytes);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The newest dialog, while a message box runs: reports what it shows and clicks its OK button
// the way a user would (the dialog's own mouse messages).
void CALLBACK InspectMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  TavSystem* system = TavSystem::Instance();
  CDlgBase* box = system->GetDialog(system->GetDialogCount() - 1);
  if (!box || box == system->GetDialog(0) || !IsWindowVisible(box->GetSafeHwnd())) {
    Report(L"no message box");
    return;
  }
  auto* text = dynamic_cast<CControlBaseFont*>(box->FindControl(L"msgbox.text"));
  Report(L"shown " + std::wstring(text ? text->GetTitle().GetString() : L"?"));
  CControlBase* ok = box->FindControl(L"button.ok");
  if (!ok) return;
  const CRect place = ok->GetRect();
  const LPARAM point = MAKELPARAM(place.CenterPoint().x, place.CenterPoint().y);
  SendMessageW(box->GetSafeHwnd(), WM_MOUSEMOVE, 0, point);
  SendMessageW(box->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(box->GetSafeHwnd(), WM_LBUTTONUP, 0, point);
}

// Stands for the main handler's row of control id 100.
class HostHandler : public CTavHandler {
 public:
  LRESULT OnTavMessage(UINT controlId, CString, UINT, WPARAM, LPARAM lParam) override {
    if (controlId != 100) return 0;
    const auto* record = reinterpret_cast<const InstanceMessageInfo*>(lParam);
    Report(L"handed " + std::to_wstring(wcslen(record->commandLine)));
    if (record->commandLine[0]) SetTimer(nullptr, 0, 200, &InspectMessageBox);
    const LRESULT result = OtherInstance::OnOtherInstance(lParam);
    CDlgBase* mainDialog = TavSystem::Instance()->GetDialog(0);
    Report(L"done iconic " + std::to_wstring(IsIconic(mainDialog->GetSafeHwnd()) ? 1 : 0));
    return result;
  }
};
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count < 3) return 2;
  std::wstring folder = args[1];
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  const CString appMutex = args[2];
  const CString text = count > 3 ? CString(args[3]) : CString();
  LocalFree(args);
  g_report = folder + L"report.txt";
  TavSystem::SetExePath(folder.c_str());
  new TavSystem(instance, 0, L"TavrinSurf.ui", 11161, 102, L"");  // released below
  TavSystem* system = TavSystem::Instance();
  system->SetConfig(L"appMutex", appMutex);
  SingleInstance single;
  if (single.HandOver(text)) return kHandedOver;

  CDlgBase* mainDialog = TavSystem::CreateXmlDialog(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
  if (!mainDialog) return 3;
  TavSystem::RegisterHandler(mainDialog, new HostHandler, L"", FALSE);  // the system owns it
  if (!mainDialog->Create(mainDialog->GetTemplateId(), nullptr)) return 4;
  // Not the browser's title: a test that looks for the browser's window must not find this.
  mainDialog->SetWindowText(L"instance host");
  mainDialog->ShowWindow(SW_MINIMIZE);
  Report(L"ready " + std::to_wstring(reinterpret_cast<UINT_PTR>(mainDialog->GetSafeHwnd())));
  mainDialog->RunModalLoop(0);
  TavSystem::Release();
  return 0;
}
