/*
 * Loads a module from the program's folder and asks its CreateObject export for an object. Load
 * checks the name, loads the library, finds the export and calls it, and a step that fails logs
 * its cause and returns with both outputs null. Until an object exists the library sits in a
 * holder, which unloads it on an early return.
 */
#include "core/PluginLoader.h"

#include <shlwapi.h>

#include <memory>
#include <type_traits>

#include "core/TavSystem.h"

namespace {
struct ModuleFree {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHolder = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFree>;

// The export's form: the interface name, a 32-bit value the module may write (0 on the way
// in) and 0; the new object or null.
using CreateObjectProc = void*(__cdecl*)(LPCWSTR interfaceName, DWORD* value, DWORD reserved);
}  // namespace

BOOL PluginLoader::IsAcceptableName(const CString& file) {
  // The colon rules out a drive, as in "C:a.dll". ".." is refused anywhere in the name, so
  // "a..b.dll" fails too.
  return !file.IsEmpty() && file.FindOneOf(L"\\/:") < 0 && file.Find(L"..") < 0;
}

BOOL PluginLoader::Load(const CString& file, LPCWSTR interfaceName, HMODULE& module,
                        void*& object) {
  module = nullptr;
  object = nullptr;
  const CString interfaceText(interfaceName ? interfaceName : L"");
  if (!IsAcceptableName(file)) {
    TavSystem::LogEvent(4, L"Load UI plugin %s failed, only modules in the program's folder load",
                        file);
    return FALSE;
  }
  const CString path = TavSystem::GetExePath() + file;
  ModuleHolder library;
  if (PathFileExistsW(path)) {
    // The module's own imports are looked for beside it, not in the current directory.
    library.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  } else {
    // No load is tried for a missing file, so the error code that the log line below reads is set
    // by hand.
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  if (!library) {
    TavSystem::LogEvent(4, L"Load UI plugin %s failed, errorcode is %u", file,
                        static_cast<unsigned>(GetLastError()));
    return FALSE;
  }
  auto create = reinterpret_cast<CreateObjectProc>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "CreateObject")));
  if (!create) {
    TavSystem::LogEvent(4, L"Load UI plugin %s failed, not found CreateObject function", file);
    return FALSE;
  }
  TavSystem::LogEvent(1, L"Load UI plugin %s succ", file);
  DWORD value = 0;
  void* created = create(interfaceText, &value, 0);
  if (!created) {
    TavSystem::LogEvent(4, L"Create UI plugin %s - %s object failed", file, interfaceText);
    return FALSE;
  }
  TavSystem::LogEvent(1, L"Create UI plugin %s - %s object succ", file, interfaceText);
  object = created;
  // release() gives the module up without unloading it. The object's code lives in that module, so
  // the caller has to keep it loaded for as long as the object is used.
  module = library.release();
  return TRUE;
}
