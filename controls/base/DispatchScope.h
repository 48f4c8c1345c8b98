#pragma once
#include <windows.h>

class CControlBase;

// A message that a window of controls (a dialog or a popup) is handling on the UI thread. While
// one is under way, code further up the stack may still be using a control that a handler
// removes: the button whose click closed the tab that holds it goes on with its click, a panel
// goes on walking its children. So a control removed while any scope is open is only detached
// at once (out of its list, it is no longer hit, drawn, timed or found, and it sends nothing),
// and deleted when the outermost scope closes; outside any scope it is deleted at once.
//
// The window procedures and the key routing open a scope around each message. Each thread has
// its own scopes and its own held controls: a thread's windows hold controls of that thread only.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

  // Takes a control that has left its list (with what lies below it): deleted now, or when the
  // outermost scope closes.
  static void Release(CControlBase* control);
  static BOOL IsOpen();

  // What finally deletes a released control, for tests that keep released controls to see
  // whether anything still uses them; null deletes them.
  using Deleter = void (*)(CControlBase* control);
  static void SetDeleter(Deleter deleter) { s_deleter = deleter; }

 private:
  static void Delete(CControlBase* control);

  static inline Deleter s_deleter = nullptr;
};
