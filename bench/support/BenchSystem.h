#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// The framework started as the program starts it, on the benchmarks' UI package (bench.ui
// beside the program), and released with everything it made when the object goes.
class BenchSystem {
 public:
  // The program's dialog template, linked into every benchmark program.
  static const UINT kTemplateId = 102;

  BenchSystem();
  ~BenchSystem();
  BenchSystem(const BenchSystem&) = delete;
  BenchSystem& operator=(const BenchSystem&) = delete;

  // FALSE when the package could not be opened: every benchmark then reports an error.
  BOOL IsReady() const;
  // Whether this build makes "div" panels; until it does, the dialogs hold their buttons flat.
  bool HasPanels() const { return m_hasPanels; }
  // The package's dialog of count buttons, in three levels of panels when the build has them.
  CString DialogName(int count) const;
  // The resource check's dialog: eight buttons of the browser's button size, nested the same way.
  CString SmallDialogName() const;
  // What the dialogs hold, for the table's notes.
  const char* DialogForm() const;

 private:
  bool m_hasPanels = false;
};
