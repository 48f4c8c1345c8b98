#pragma once
#include <windows.h>

#include "core/IBaseTask.h"
#include "platform/mfc/CString.h"

class CDlgBase;
class CTavObject;

// A control's notification handled later, on the UI thread, instead of inside the input
// dispatch: an empty action reaches the control's handlers, any other action is interpreted
// ("dlg:", "link:", "run:", "close-window:", "show-window:", each on a click only).
class CTavActionTask : public Tavrin::IBaseTask {
 public:
  static constexpr UINT kType = 1;

  CTavActionTask(UINT controlId, UINT code, WPARAM wParam, LPARAM lParam,
                 const CString& controlName, const CString& action, CTavObject* parent);

  // Always TRUE: an action that finds nothing to act on has nothing left to do.
  BOOL Run(CTaskManager* manager) override;

  UINT GetControlId() const { return m_controlId; }
  UINT GetCode() const { return m_code; }
  const CString& GetControlName() const { return m_controlName; }
  const CString& GetAction() const { return m_action; }

 private:
  // The parent when it is still one of the listed dialogs; null once it is gone, since the
  // task may run long after the control that queued it.
  CTavObject* LiveParent() const;
  void CallControlHandler(CTavObject* parent);
  void RunAction(CTavObject* parent);
  // The listed dialog of that name; logs and gives null when the name is empty or unknown.
  CDlgBase* FindNamedDialog(const CString& prefix, const CString& name) const;
  static void BringForward(CDlgBase* dialog);

  CTavObject* m_parent;  // not owned: the dialog of the control that queued the task
  UINT m_controlId;
  CString m_controlName;
  UINT m_code;
  WPARAM m_wParam;
  LPARAM m_lParam;
  CString m_action;
};
