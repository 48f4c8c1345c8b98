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

  // Starts the program for real (no seam): by its absolute path, its quoted path first on its
  // command line and then the parameters, optionally elevated and waited for. TRUE when it
  // started.
  static BOOL Execute(const CString& file, const CString& parameters, BOOL asAdministrator,
                      BOOL wait);
  // The absolute path a program name stands for: an absolute name as it is; a bare or relative
  // name in the program's folder, else in the system folder. "" (logged) when it names no
  // file there or climbs out with "..".
  static CString ResolveProgram(const CString& file);

 private:
  static BOOL OpenDocument(const CString& document);
  static BOOL RunProgram(const LaunchRequest& request);
};
