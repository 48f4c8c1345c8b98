#pragma once
#include <windows.h>

#include <memory>
#include <string>

class CDlgBase;
class CTavComboBox;
class CTavHandlerMain;
class CTavTabCtrl;
class TestRegistryKey;

// The browser's main handler on a real dialog of the test display, as the program sets it up:
// the dialog made from the XML (not listed) and moved to its own place on the screen, a handler
// over the test's settings registered on it, and the controls the handler works with. A fixture
// that holds one declares it after the test system, so that the dialog goes first.
class MainHandlerDialog {
 public:
  // The package's page templates, "tab_webwke" and "tab_webie": one tab holding one page.
  static const char kWkeTabPage[];
  static const char kSystemTabPage[];

  MainHandlerDialog(const wchar_t* xml, const TestRegistryKey& key, POINT at);
  ~MainHandlerDialog();  // deletes the dialog and lets its last messages through

  bool IsReady() const { return handler && tabs && box; }
  std::wstring TabText(int index) const;
  std::wstring BoxTitle() const;
  // The saved address urlN, or "<none>".
  std::wstring Saved(int n) const;

  const TestRegistryKey& settings;
  std::unique_ptr<CDlgBase> dialog;
  CTavHandlerMain* handler = nullptr;  // owned by the system
  CTavTabCtrl* tabs = nullptr;         // owned by the dialog
  CTavComboBox* box = nullptr;         // owned by the dialog
};
