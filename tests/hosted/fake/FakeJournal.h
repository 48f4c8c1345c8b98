#pragma once
#include <windows.h>

#include <string>

// The fake module's record of what its objects saw, with the counts of what they keep alive.
// One per loaded copy of the module; UI thread only.
class FakeJournal {
 public:
  static void Reset(DWORD options);
  static DWORD Options();
  static void Add(const std::wstring& line);
  static const std::wstring& Text();
  static LONG& LiveObjects();
  static LONG& LiveWindows();
};
