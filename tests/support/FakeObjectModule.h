#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/hosted/fake/FakeObjectApi.h"

// The fake ActiveX object module as the tests see it: loaded from a path (the copy built beside
// the tests unless another is given), its journal reset on loading and read as lines, its
// counts of live objects and windows, and its registration as an in-process server of the
// current user.
class FakeObjectModule {
 public:
  // The module built beside the test program.
  static std::wstring BuiltPath();

  explicit FakeObjectModule(DWORD options = 0, const std::wstring& path = BuiltPath());
  ~FakeObjectModule();
  FakeObjectModule(const FakeObjectModule&) = delete;
  FakeObjectModule& operator=(const FakeObjectModule&) = delete;

  bool IsLoaded() const { return m_reset && m_journal && m_objects && m_windows && m_fire; }
  const std::wstring& Path() const { return m_path; }
  void Reset(DWORD options = 0) const;
  std::vector<std::wstring> Journal() const;
  // The journal's lines that start with one of the prefixes, in order.
  std::vector<std::wstring> JournalOf(const std::vector<std::wstring>& prefixes) const;
  LONG LiveObjects() const;
  LONG LiveWindows() const;
  HRESULT Fire(DISPID id, LPCWSTR text) const;

  // The fake windowed and windowless classes as a server of this module under the current
  // user's classes (and the machine's, which Wine reads), with the ProgIDs "TavFake.Windowed"
  // and "TavFake.Windowless".
  bool Register() const;

 private:
  std::wstring m_path;
  HMODULE m_module = nullptr;
  FakeResetFn m_reset = nullptr;
  FakeJournalFn m_journal = nullptr;
  FakeCountFn m_objects = nullptr;
  FakeCountFn m_windows = nullptr;
  FakeFireEventFn m_fire = nullptr;
};
