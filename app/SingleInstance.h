#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// The start-up's single-instance decision: the mutex named after the "appMutex" value, per
// user and session, marks the running instance; a later start hands its text over and ends.
class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // TRUE when another instance runs and has been handed the text; FALSE when this start is the
  // running one (it then holds the mutex until it ends) or the application allows many.
  BOOL HandOver(const CString& text);

 private:
  HANDLE m_mutex = nullptr;  // owned: held while this instance runs
};
