#pragma once
#include <windows.h>

#include <cstddef>
#include <cwchar>

// An entry of a table of the words an attribute takes and what each stands for.
template <typename Value>
struct NamedValue {
  LPCWSTR name;
  Value value;
};

// The value of the word in the table (names compare exactly); FALSE, value unchanged, for a
// word the table lacks.
template <typename Value, size_t N>
BOOL FindNamedValue(const NamedValue<Value> (&table)[N], LPCWSTR name, Value& value) {
  if (!name) return FALSE;
  for (const NamedValue<Value>& entry : table) {
    if (std::wcscmp(entry.name, name) == 0) {
      value = entry.value;
      return TRUE;
    }
  }
  return FALSE;
}
