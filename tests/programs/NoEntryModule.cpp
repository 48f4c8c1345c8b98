#include <windows.h>

// A module that is no plug-in: it has no "CreateObject".
extern "C" __declspec(dllexport) int __cdecl NotAPlugin() {
  return 1;
}
