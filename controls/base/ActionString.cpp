/*
 * Turns an action text into an effect. Parse picks the kind by prefix and hands back the rest, and
 * the function for that kind checks the rest before it calls the dialog, menu or process code.
 * ParseRun only fills a launch request, so RunProgram can test the target on disk before anything
 * starts. Nothing is kept here between calls.
 */
#include "controls/base/ActionString.h"

#include <shlwapi.h>

#include <memory>

#include "core/TavSystem.h"
#include "controls/base/CControlBase.h"
#include "controls/base/PositionString.h"
#include "windows/CDlgBase.h"
#include "windows/CTavMenu.h"

namespace ActionString {

namespace {
struct Prefix {
  LPCWSTR text;
  Kind kind;
};
// Compared with case, so "Dlg:x" matches none. No entry is the start of another, so their order
// does not change the result.
const Prefix kPrefixes[] = {{L"dlg:", Kind::kDialog}, {L"popup:", Kind::kPopup},
                            {L"menu:", Kind::kMenu},  {L"link:", Kind::kLink},
                            {L"run:", Kind::kRun},    {L"close-window:", Kind::kCloseWindow}};

CString Lower(CString text) {
  return text.MakeLower();
}
}  // namespace

Kind Parse(const CString& action, CString& rest) {
  for (const Prefix& prefix : kPrefixes) {
    if (action.Find(prefix.text) == 0) {
      rest = action.Mid(static_cast<int>(wcslen(prefix.text)));
      return prefix.kind;
    }
  }
  // Emptied so that the caller does not act on text from an earlier call.
  rest.Empty();
  return Kind::kNone;
}

// Peels a copy of the text from the outside in. "admin@{platpath}tool.exe|-x&" loses "admin@" and
// the last "&", which set the two flags, then splits at the bar into tool.exe in the program's
// folder and the parameters "-x".
BOOL ParseRun(const CString& rest, LaunchRequest& request) {
  request = LaunchRequest();
  request.kind = LaunchRequest::Kind::kRunProgram;
  CString text = rest;
  if (text.IsEmpty()) return FALSE;
  if (Lower(text).Find(L"admin@") == 0) {
    text = text.Mid(6);
    request.asAdministrator = TRUE;
  }
  const int ampersand = text.Find(L'&');
  // The mark counts only when the first ampersand is also the last character: "a.exe|x=1&y=2"
  // keeps its ampersand in the parameters.
  if (ampersand >= 0 && ampersand == text.GetLength() - 1) {
    text = text.Left(ampersand);
    request.wait = TRUE;
  }
  // Text without ".exe" anywhere is taken as a string-table name; what the table gives then goes
  // through the same folder and bar steps.
  if (Lower(text).Find(L".exe") < 0) text = TavSystem::Instance()->GetString(Lower(text));
  if (Lower(text).Find(L"{platpath}") == 0) text = TavSystem::GetExePath() + text.Mid(10);
  const int bar = text.Find(L'|');
  CString program = bar >= 0 ? text.Left(bar) : text;
  request.parameters = bar >= 0 ? text.Mid(bar + 1) : CString();
  program.Trim();
  // Tested again after the split: "|a.exe" has parameters but no program.
  if (program.IsEmpty()) return FALSE;
  if (PathIsRelativeW(program)) program = TavSystem::GetExePath() + program;
  TavSystem::PathCanonicalize(program);
  request.target = program;
  return TRUE;
}

void OpenDialog(const CString& rest, CTavObject* parent) {
  if (rest.IsEmpty()) {
    TavSystem::LogEvent(4, L"Action \"dlg:\" names no dialog; nothing opens");
    return;
  }
  const bool isFile = Lower(rest).Find(L".xml") >= 0;
  if (!isFile && TavSystem::Instance()->GetXmlFile(rest).IsEmpty()) {
    TavSystem::LogEvent(4, L"Action \"dlg:%s\": the package has no such dialog", rest);
    return;
  }
  TavSystem::ShowXmlDialog(rest, parent, L"", TRUE);
}

void OpenMenu(const CString& rest, CControlBase& control) {
  if (rest.IsEmpty()) {
    TavSystem::LogEvent(4, L"Action \"menu:\" of control %s names no menu", control.GetName());
    return;
  }
  PositionItemInfo items[kMaxPositionItems];
  const int count = control.GetMenuPos(items);
  const CRect rect = control.GetRect();
  // The middle of the bottom edge: left 10, right 110 and bottom 40 give (60, 40).
  CPoint point(rect.left + rect.Width() / 2, rect.bottom);
  if (count >= 2) {
    point = CPoint(ResolvePositionItem(items[0], rect.left, rect.right),
                   ResolvePositionItem(items[1], rect.top, rect.bottom));
  }
  control.ClientToScreen(point);
  CWnd* owner = control.GetParentDialog(TRUE);
  if (!owner) owner = CWnd::FromHandlePermanent(control.GetPaintHWnd());
  std::unique_ptr<CTavMenu> made = CTavMenu::ForOpener(&control);
  // Until the load succeeds the unique_ptr owns the menu, so this return deletes it.
  if (!made->LoadMenu(rest, owner, point, CDlgPopup::ClosedMessage())) return;  // logged
  CTavMenu* menu = made.release();  // its window is made: it deletes itself
  if (count == kMaxPositionItems) {
    // Only the signs of the last two items count: which corner lies at the point.
    CRect window;
    menu->GetWindowRect(&window);
    // A window 120 wide at x 300 moves to 180, which puts its right edge where its left one was.
    if (items[2].minus) window.OffsetRect(-window.Width(), 0);
    if (items[3].minus) window.OffsetRect(0, -window.Height());
    menu->SetWindowPos(nullptr, window.left, window.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Kept before it is shown, since this closes the popup the control held until now.
  control.KeepPopup(menu);
  menu->ShowWindow(SW_SHOW);
  menu->ArmAutoClose();
}

void OpenLink(const CString& rest) {
  if (rest.IsEmpty()) {
    TavSystem::LogEvent(4, L"Action \"link:\" names nothing to open");
    return;
  }
  LaunchRequest request;
  request.kind = LaunchRequest::Kind::kOpenDocument;
  request.target = rest;
  ProcessLauncher::Launch(request);
}

void RunProgram(const CString& rest) {
  LaunchRequest request;
  if (!ParseRun(rest, request)) {
    TavSystem::LogEvent(4, L"Action \"run:%s\" names no program", rest);
    return;
  }
  const DWORD attributes = GetFileAttributesW(request.target);
  // A folder has attributes too, so existing is not enough.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    TavSystem::LogEvent(4, L"Action \"run:%s\": the program %s does not exist", rest,
                        request.target);
    return;
  }
  if (!ProcessLauncher::Launch(request)) {
    TavSystem::LogEvent(4, L"Action \"run:%s\": %s did not start (error %lu)", rest, request.target,
                        GetLastError());
  }
}

void CloseWindow(const CString& dialogName) {
  if (dialogName.IsEmpty()) return;
  CDlgBase* dialog = TavSystem::Instance()->FindDialog(dialogName);
  // A dialog found by name but without a window is left alone.
  if (dialog && dialog->GetSafeHwnd()) dialog->DoCancel();
}

}  // namespace ActionString
