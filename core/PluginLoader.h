#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// Loads UI plug-in modules. Code runs only from a module in the program's own folder, named by
// its file name alone: a name with a drive, a path separator or ".." is refused, so a module
// planted in the current directory or named by a path never loads.
class PluginLoader {
 public:
  // The module's "CreateObject" object for the interface name. On success the module stays
  // loaded and both outputs are set; otherwise both are null, whatever was loaded is unloaded
  // again and the cause is logged.
  static BOOL Load(const CString& file, LPCWSTR interfaceName, HMODULE& module, void*& object);
  // A bare file name without "..".
  static BOOL IsAcceptableName(const CString& file);
};
