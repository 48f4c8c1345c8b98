/*
 * Keeps a global pointer to the application object, set by its constructor, and runs the program
 * through it: AfxWinMain stores the startup values, then InitInstance decides between the message
 * pump and going straight to ExitInstance.
 */
#include "platform/mfc/CWinApp.h"

namespace {
CWinApp* g_app = nullptr;  // not owned: the program's global application object
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName) : m_strAppName(appName) {
  // The first object constructed stays registered; a later one doesn't replace it.
  if (!g_app) g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

int CWinApp::Run() {
  MSG msg;
  BOOL result;
  while ((result = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    // An error is -1, also nonzero, so without this test a message never filled in would be
    // dispatched.
    if (result == -1) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // PostQuitMessage(3) ends the loop with wParam 3; after an error m_exitCode stays unchanged.
  if (result == 0) m_exitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

int CWinApp::ExitInstance() {
  return m_exitCode;
}

void CWinApp::SetRegistryKey(LPCWSTR registryKey) {
  m_strRegistryKey = registryKey;
}

HICON CWinApp::LoadIcon(UINT resourceId) const {
  return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(resourceId));
}

// The program ships no help file, so the help command has nothing to open.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() {
  return g_app;
}

HINSTANCE AfxGetInstanceHandle() {
  // Until AfxWinMain has stored the instance, the executable's own module handle serves.
  return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
  return AfxGetInstanceHandle();
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_hInstance = instance;
  app->m_lpCmdLine = commandLine;
  app->m_nCmdShow = showCommand;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
