/*
 * Runs a copy of the browser as a separate process and works it through window messages and its
 * log file. Start copies the files, launches the program and polls for its main window, whose
 * handle most other methods build on. Input is posted, not sent, so it returns before the program
 * has handled it; a test then waits with WaitForLog, WaitForOtherWindow or WaitForEnd. Each
 * successful log wait moves m_logRead forward, so later waits search only newer text. The
 * destructor ends a process that is still running and closes both handles.
 */
#include "tests/support/BrowserProgram.h"

#include <algorithm>
#include <vector>

#include "core/TextConvert.h"
#include "tests/support/BrowserPackageSystem.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/ProgramWindows.h"

namespace {

const wchar_t kTitle[] = L"TavrinSurf";

struct ChildSearch {
  LPCWSTR windowClass;
  HWND found;
};

BOOL CALLBACK FindChild(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<ChildSearch*>(lParam);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  // TRUE goes on with the enumeration; FALSE below stops it at the first visible match. Class
  // names are compared without regard to case.
  if (!IsWindowVisible(window) || lstrcmpiW(name, search->windowClass) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

bool CopyBeside(const std::wstring& name, const std::wstring& to) {
  return CopyFileW(BrowserPackageSystem::BesideTests(name).c_str(), to.c_str(), FALSE) != FALSE;
}

}  // namespace

BrowserProgram::BrowserProgram() = default;

BrowserProgram::~BrowserProgram() {
  if (!m_process.hProcess) return;
  // A timeout of 0 only asks whether the process is still running.
  if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(m_process.hProcess, 99);  // ours, started by Start
    // TerminateProcess returns before the process is gone, so its end is awaited for up to 5
    // seconds.
    WaitForSingleObject(m_process.hProcess, 5000);
  }
  CloseHandle(m_process.hThread);
  CloseHandle(m_process.hProcess);
}

std::wstring BrowserProgram::FileUrl(const std::wstring& name) const {
  std::wstring path = m_folder.File(name);
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return L"file:///" + path;
}

bool BrowserProgram::Start() {
  const std::wstring program = m_folder.File(L"TavrinSurf.exe");
  // CopyFileW creates no folders, so home must exist before its page is copied.
  CreateDirectoryW(m_folder.File(L"home").c_str(), nullptr);
  if (!CopyBeside(L"TavrinSurf.exe", program) ||
      !CopyBeside(L"wke.dll", m_folder.File(L"wke.dll")) ||
      !CopyBeside(L"TavrinSurf.ui", m_folder.File(L"TavrinSurf.ui")) ||
      !CopyBeside(L"home\\index.htm", m_folder.File(L"home\\index.htm"))) {
    return false;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // The quotes keep a path with spaces as one argument. CreateProcessW may write into the command
  // line, so it needs a buffer that can be changed.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      m_folder.Path().c_str(), &startup, &m_process)) {
    return false;
  }
  // Up to 300 looks with 100 ms between them, about 30 seconds. If no window comes, the process
  // keeps running until the destructor ends it.
  for (int i = 0; i < 300 && !m_window; ++i) {
    m_window = ProgramWindows::Visible(m_process.dwProcessId, kTitle);
    if (!m_window) Sleep(100);
  }
  return m_window != nullptr;
}

DWORD BrowserProgram::WaitForEnd(DWORD timeoutMs) {
  // Stays the answer when nothing was started or the time runs out.
  DWORD code = STILL_ACTIVE;
  if (m_process.hProcess && WaitForSingleObject(m_process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(m_process.hProcess, &code);
  }
  return code;
}

DWORD BrowserProgram::Close() {
  if (m_window) PostMessageW(m_window, WM_CLOSE, 0, 0);
  return WaitForEnd(20000);
}

void BrowserProgram::Click(HWND window, int x, int y) {
  // Queued together, so that a leave the program's tracking posts comes after the click.
  const LPARAM point = MAKELPARAM(x, y);
  PostMessageW(window, WM_MOUSEMOVE, 0, point);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(window, WM_LBUTTONUP, 0, point);
}

void BrowserProgram::Type(HWND edit, const std::wstring& text) {
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
}

void BrowserProgram::Replace(HWND edit, const std::wstring& text) {
  // Asked of the edit itself: the system keeps no copy of another process's edit text.
  const LRESULT held = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  // One backspace for each character held, queued ahead of the new text.
  for (LRESULT i = 0; i < held; ++i) PostMessageW(edit, WM_CHAR, VK_BACK, 1);
  Type(edit, text);
}

void BrowserProgram::PressEnter(HWND edit) {
  // The low word is a repeat count of 1; the key-up value adds the two top bits, which mark a key
  // that was down and is now released.
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

HWND BrowserProgram::VisibleChild(LPCWSTR windowClass) const {
  ChildSearch search = {windowClass, nullptr};
  if (m_window) EnumChildWindows(m_window, &FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND BrowserProgram::WaitForOtherWindow(DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  // The condition comes last, so even a timeout of 0 looks once. The unsigned difference stays
  // right when the tick count wraps.
  do {
    if (HWND other = ProgramWindows::Visible(m_process.dwProcessId, nullptr, m_window)) {
      return other;
    }
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

std::string BrowserProgram::Log() const {
  return m_folder.Read(L"TavrinSurf.log");
}

bool BrowserProgram::WaitForLog(const std::vector<std::wstring>& texts, DWORD timeoutMs) {
  // The log is searched as bytes, so the texts are converted to UTF-8 once, before polling.
  std::vector<std::string> wanted(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) WideToUtf8(texts[i], wanted[i]);
  const DWORD start = GetTickCount();
  do {
    const std::string log = Log();
    size_t end = m_logRead;
    bool all = true;
    for (const std::string& text : wanted) {
      // Each search starts at the same place, so order does not matter and equal texts match the
      // same spot. With texts of 10 and 5 bytes found at 140 and 120, the next wait starts at 150.
      const size_t at = log.find(text, m_logRead);
      all = all && at != std::string::npos;
      if (all) end = (std::max)(end, at + text.size());
    }
    if (all) {
      // Moved only on success, so a wait that timed out consumes nothing.
      m_logRead = end;
      return true;
    }
    Sleep(100);
  } while (GetTickCount() - start < timeoutMs);
  return false;
}

bool BrowserProgram::Screenshot(const std::wstring& name) const {
  return Screenshot(m_window, name);
}

bool BrowserProgram::Screenshot(HWND window, const std::wstring& name) const {
  // What the program was told to show is painted once it has gone through its queue.
  WaitForInputIdle(m_process.hProcess, 2000);
  Sleep(250);
  ClientPicture picture(window, ClientPicture::Source::kScreen);
  return picture.SavePng(ClientPicture::ScreenshotPath(name));
}
