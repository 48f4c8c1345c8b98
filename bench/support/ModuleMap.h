#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/CallFrameInfo.h"

// The modules loaded in the process (the program, Wine's DLLs), with their code and their
// unwinding rules, for the sampling profiler: filled between samples, read while the sampled
// thread is stopped, which is why the look-ups allocate nothing. Each module is held loaded
// while the map lives, so that no rules or code it points into can go away under it.
class ModuleMap {
 public:
  struct Module {
    DWORD base = 0;
    DWORD end = 0;  // one past the mapped image
    std::vector<std::pair<DWORD, DWORD>> code;  // executable sections, [begin, end)
    std::unique_ptr<CallFrameInfo> frames;      // null when the module carries none
    std::wstring path;
    HMODULE reference = nullptr;  // owned: one load count of the module
  };

  ModuleMap() = default;
  ~ModuleMap();
  ModuleMap(const ModuleMap&) = delete;
  ModuleMap& operator=(const ModuleMap&) = delete;

  // Adds the modules loaded since the last call.
  void Refresh();
  const Module* Find(DWORD address) const;
  // Inside an executable section of a known module, at least `before` bytes from its start.
  bool IsCode(DWORD address, DWORD before = 0) const;
  const std::vector<std::unique_ptr<Module>>& Modules() const { return m_modules; }

 private:
  static std::unique_ptr<Module> Describe(HMODULE handle);
  // The string table of the module's file, where section names longer than eight letters
  // are kept (the header holds "/offset"): it is not mapped with the module.
  static std::string StringTable(const std::wstring& path);

  std::vector<std::unique_ptr<Module>> m_modules;  // by base address
};
