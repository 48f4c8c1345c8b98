/*
 * Walks the top-level windows with EnumWindows and stops at the first that passes every test. The
 * Search structure carries the criteria in and the result out.
 */
#include "tests/support/ProgramWindows.h"

#include <commctrl.h>

namespace {

struct Search {
  DWORD processId;
  LPCWSTR title;
  HWND except;
  HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || window == search->except || !IsWindowVisible(window)) {
    // TRUE means go on to the next window.
    return TRUE;
  }
  wchar_t text[64] = {};
  GetClassNameW(window, text, 64);
  if (lstrcmpiW(text, TOOLTIPS_CLASSW) == 0) return TRUE;
  if (search->title) {
    GetWindowTextW(window, text, 64);
    if (lstrcmpW(text, search->title) != 0) return TRUE;
  }
  search->found = window;
  // FALSE ends the enumeration, so later matches cannot replace this one.
  return FALSE;
}

}  // namespace

HWND ProgramWindows::Visible(DWORD processId, LPCWSTR title, HWND except) {
  Search search = {processId, title, except, nullptr};
  EnumWindows(&Match, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
