#pragma once
#include <windows.h>

#include <memory>
#include <string>

class CDlgBase;

// The modeless dialogs of the window tests, made from inline XML and moved to each test's own
// place: away from the screen centre, where other programs' dialogs open and their tests may
// put the pointer, and from the places of the tests running beside it.
class AsideDialog {
 public:
  // Owned by the caller, not in the system's list; moved when it has a window.
  static std::unique_ptr<CDlgBase> Open(const std::wstring& xml, POINT place);
  static void Move(CDlgBase* dialog, POINT place);
};
