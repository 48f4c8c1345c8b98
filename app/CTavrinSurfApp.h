#pragma once
#include <windows.h>

#include "app/SingleInstance.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"

// The browser program: runs its whole life inside InitInstance, which never answers TRUE, so
// the application object's own message pump is never entered.
class CTavrinSurfApp : public CWinApp {
 public:
  CTavrinSurfApp() = default;

  BOOL InitInstance() override;

  // The text a later start hands to the running instance: its first argument, or "".
  static CString GetHandOverText(LPCWSTR commandLine);

  DECLARE_MESSAGE_MAP()

 private:
  // TRUE when another instance runs and has been handed this start's command line.
  BOOL HandOverToRunningInstance();
  // The program cannot go on without its main dialog: say so where a user or a log sees it.
  void ReportMissingMainDialog();

  SingleInstance m_singleInstance;  // held until the process ends: it marks the running one
};
