/*
 * Carries a control's notification over to the UI thread and acts on it there. Run first checks
 * that the parent dialog still exists, then branches on the action text: an empty one goes to the
 * control's handlers, anything else is interpreted as a command on a dialog, link or program.
 * Because time passes between queuing and running, the task keeps ids, names and copied strings,
 * and looks dialogs and controls up afresh when it runs.
 */
#include "core/CTavActionTask.h"

#include "controls/base/ActionString.h"
#include "controls/base/CControlBase.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {
const wchar_t kShowWindowPrefix[] = L"show-window:";
}  // namespace

CTavActionTask::CTavActionTask(UINT controlId, UINT code, WPARAM wParam, LPARAM lParam,
                               const CString& controlName, const CString& action,
                               CTavObject* parent)
    : IBaseTask(kType),
      m_parent(parent),
      m_controlId(controlId),
      m_controlName(controlName),
      m_code(code),
      m_wParam(wParam),
      m_lParam(lParam),
      m_action(action) {
  // Run touches dialogs and controls, so the worker has to hand the task over instead of running
  // it itself.
  SetUIThread(TRUE);
}

BOOL CTavActionTask::Run(CTaskManager*) {
  CTavObject* parent = LiveParent();
  if (m_action.IsEmpty()) {
    CallControlHandler(parent);
  } else {
    RunAction(parent);
  }
  return TRUE;
}

CTavObject* CTavActionTask::LiveParent() const {
  if (!m_parent) return nullptr;
  TavSystem* system = TavSystem::Instance();
  // The stored pointer may dangle by now, so only its value is compared with the listed dialogs;
  // it must not be dereferenced before a match.
  for (int i = 0; i < system->GetDialogCount(); ++i) {
    CTavObject* listed = system->GetDialog(i);
    if (listed == m_parent) return m_parent;
  }
  return nullptr;
}

// A null parent, whether none was given or it has since closed, widens the search to all dialogs.
// If no control with the id turns up, the handlers registered with the system are called with the
// stored id and name instead.
void CTavActionTask::CallControlHandler(CTavObject* parent) {
  // Looked up again: the control that queued the task may have gone meanwhile.
  CTavObject* found = parent ? TavSystem::FindControlById(parent, m_controlId)
                             : TavSystem::FindControlInDialogs(m_controlId);
  if (auto* control = dynamic_cast<CControlBase*>(found)) {
    control->CallHandler(m_code, m_wParam, m_lParam);
    return;
  }
  TavSystem::Instance()->CallHandlers(m_controlId, m_controlName, m_code, m_wParam, m_lParam);
}

void CTavActionTask::RunAction(CTavObject* parent) {
  // Every notification of a control may come here; only a click acts.
  if (m_code != NOTIFY_BUTTON_UP) return;
  // Tested ahead of the parser, since none of the kinds handled below covers this prefix. The
  // match must be at position 0; for "show-window:main" the 12 prefix characters are cut off and
  // "main" is looked up.
  if (m_action.Find(kShowWindowPrefix) == 0) {
    CDlgBase* dialog = FindNamedDialog(kShowWindowPrefix,
                                       m_action.Mid(static_cast<int>(wcslen(kShowWindowPrefix))));
    if (dialog) BringForward(dialog);
    return;
  }
  CString rest;
  switch (ActionString::Parse(m_action, rest)) {
    case ActionString::Kind::kDialog:
      if (rest.IsEmpty()) {
        TavSystem::LogEvent(4, L"Task of control %s: the action dlg: names no dialog",
                            m_controlName);
        return;
      }
      TavSystem::ShowXmlDialog(rest, parent, L"", TRUE);
      return;
    case ActionString::Kind::kLink:
      ActionString::OpenLink(rest);
      return;
    case ActionString::Kind::kRun:
      ActionString::RunProgram(rest);
      return;
    case ActionString::Kind::kCloseWindow:
      // Posted, so the dialog ends as cancelled once this task is over.
      if (CDlgBase* dialog = FindNamedDialog(L"close-window:", rest)) dialog->DoCancel();
      return;
    case ActionString::Kind::kPopup:
    case ActionString::Kind::kMenu:
    case ActionString::Kind::kNone:
      TavSystem::LogEvent(4, L"Task of control %s: the action %s is not one a task runs",
                          m_controlName, m_action);
      return;
  }
}

CDlgBase* CTavActionTask::FindNamedDialog(const CString& prefix, const CString& name) const {
  if (name.IsEmpty()) {
    TavSystem::LogEvent(4, L"Task of control %s: the action %s names no dialog", m_controlName,
                        prefix);
    return nullptr;
  }
  CDlgBase* dialog = TavSystem::Instance()->FindDialog(name);
  // A dialog object can be listed without having a window, and such a dialog counts as not open.
  // Callers may therefore use the window of a non-null result directly.
  if (!dialog || !dialog->GetSafeHwnd()) {
    TavSystem::LogEvent(4, L"Task of control %s: no open dialog is named %s", m_controlName, name);
    return nullptr;
  }
  return dialog;
}

void CTavActionTask::BringForward(CDlgBase* dialog) {
  dialog->SetForegroundWindow();
  dialog->ShowWindow(SW_SHOWNORMAL);
  dialog->ShowWindow(SW_SHOW);
  dialog->UpdateWindow();
  dialog->BringWindowToTop();
}
