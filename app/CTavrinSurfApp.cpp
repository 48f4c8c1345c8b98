/*
 * Runs the whole browser session inside InitInstance. The TavSystem object is made first, because
 * the instance check, the control registration and the dialog creation all work through it. A
 * start that finds another instance passes on its first argument and ends. Otherwise the main
 * dialog gets its handler, the notify box and the window are created, and the modal loop runs
 * until the dialog closes. If the main dialog cannot be made, the failure goes to the log and to
 * standard error.
 */
#include "app/CTavrinSurfApp.h"

#include <shellapi.h>

#include <memory>

#include "app/BrowserControls.h"
#include "app/CTavHandlerMain.h"
#include "core/TavSystem.h"
#include "core/TextConvert.h"
#include "windows/CDlgBase.h"

namespace {
const wchar_t kPackageFile[] = L"TavrinSurf.ui";
const DWORD kAppId = 11161;
const UINT kDefaultTemplateId = 102;
const wchar_t kMainDialog[] = L"dlg_main";
const wchar_t kNotifyBox[] = L"dlg_notifymsg";

void WriteToStandardError(const CString& line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  // A windowed program may have no standard error; the line is then dropped without a report.
  if (!error || error == INVALID_HANDLE_VALUE) return;
  std::string bytes;
  if (!WideToUtf8(std::wstring(line.GetString()) + L"\r\n", bytes)) return;
  DWORD written = 0;
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
}  // namespace

BEGIN_MESSAGE_MAP(CTavrinSurfApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CTavrinSurfApp::InitInstance() {
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(L"TavrinSurf");

  // Owned through TavSystem::Instance until TavSystem::Release.
  new TavSystem(m_hInstance, 0, kPackageFile, kAppId, kDefaultTemplateId, L"");
  if (HandOverToRunningInstance()) return FALSE;  // the process ends; nothing to release

  TavSystem* system = TavSystem::Instance();
  RegisterBrowserControls(*system);
  CDlgBase* mainDialog = TavSystem::CreateXmlDialog(kMainDialog, nullptr, L"", TRUE, 0, TRUE);
  // Before the window: its first paint shows the stored background, which this handler reads.
  if (mainDialog) {
    auto* handler = new CTavHandlerMain;
    handler->SetDialog(mainDialog);
    TavSystem::RegisterHandler(mainDialog, handler, L"", FALSE);
  }
  // Its window exists before the main dialog's, hidden until a notify message shows it.
  if (mainDialog) system->CreateNotifyBox(kNotifyBox, L"");
  if (!mainDialog || !mainDialog->Create(mainDialog->GetTemplateId(), nullptr)) {
    ReportMissingMainDialog();
    TavSystem::Release();
    return FALSE;
  }
  mainDialog->RunModalLoop(0);
  TavSystem::Release();
  return FALSE;
}

CString CTavrinSurfApp::GetHandOverText(LPCWSTR commandLine) {
  if (!commandLine) return CString();
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(commandLine, &count);
  if (!args) return CString();
  // Element 0 is the program itself, so "app.exe a b" gives "a" and drops "b". The text is copied
  // before LocalFree releases the array and its strings together.
  CString text = count > 1 ? CString(args[1]) : CString();
  LocalFree(args);
  return text;
}

BOOL CTavrinSurfApp::HandOverToRunningInstance() {
  return m_singleInstance.HandOver(GetHandOverText(GetCommandLineW()));
}

void CTavrinSurfApp::ReportMissingMainDialog() {
  CString line;
  line.Format(L"The main dialog \"%s\" could not be created; TavrinSurf ends.", kMainDialog);
  TavSystem::LogEvent(4, L"%s", line);
  WriteToStandardError(line);
}
