#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// What the browser does with a later start's hand-over (the main handler's row for control id
// 100): the text is only shown, never run or opened. Without a text the main window comes to
// the front.
class OtherInstance {
 public:
  // lParam: the receiver's copy of the record (InstanceMessageInfo*), valid during the call.
  // 1, also for a null record (nothing happens then).
  static LRESULT OnOtherInstance(LPARAM record);
  // The message box text for a handed-over text.
  static CString MessageText(const CString& commandLine);
};
