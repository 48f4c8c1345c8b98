#pragma once
#include <windows.h>

#include <functional>

#include "platform/mfc/CString.h"

// What an action asks the system to start: a document opened with the shell, or a program.
struct LaunchRequest {
  enum class Kind { kOpenDocument, kRunProgram };
  Kind kind = Kind::kOpenDocument;
  CString target;      // the document, or the program's full path
  CString parameters;  // for a program
  BOOL asAdministrator = FALSE;
  BOOL wait = FALSE;
};

// Starts documents and programs for the actions of the UI. Tests replace the system with a
// recorder, so that nothing is really started.
class ProcessLauncher {
 public:
  using Seam = std::function<BOOL(const LaunchRequest&)>;

  static BOOL Launch(const LaunchRequest& request);
  // Replaces the system for every later launch; an empty function gives it back.
  static void SetSeam(Seam seam);

 private:
  static BOOL OpenDocument(const CString& document);
  static BOOL RunProgram(const LaunchRequest& request);
};
