#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// A state a menu gives one of its items, by name, once its window exists; a sub-menu takes a
// copy of its parent's when it opens. The values that say "keep" leave the item as loaded.
struct MenuItemPreset {
  CString name;
  CString title;     // "" keeps the title
  int visible = 1;   // 0 hides the item
  int disabled = 0;  // 1 disables the item
  int check = -1;    // -1 keeps the check
};
