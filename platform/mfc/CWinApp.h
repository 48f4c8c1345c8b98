#pragma once
#include <windows.h>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"

// The application object: one global instance per program, started by the program's entry
// point. A program overrides InitInstance; when it answers FALSE the program ends through
// ExitInstance without entering the message pump.
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  virtual int Run();  // the message pump; ends with ExitInstance's result
  virtual int ExitInstance();

  void SetRegistryKey(LPCWSTR registryKey);
  HICON LoadIcon(UINT resourceId) const;

  HINSTANCE m_hInstance = nullptr;
  LPWSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  CString m_strAppName;
  CString m_strRegistryKey;  // kept for the settings the framework stores; nothing reads it yet

  // The default handler of the help command, for programs that route ID_HELP to it.
  void OnHelp();

  DECLARE_MESSAGE_MAP()

 private:
  int m_exitCode = 0;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// ActiveX containment is the framework's own business (its site classes); nothing to set up.
inline void AfxEnableControlContainer() {}

// Runs the global application object; the program's wWinMain calls it.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

#define ID_HELP 0xE146
