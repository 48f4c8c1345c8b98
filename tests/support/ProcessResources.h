#pragma once
#include <windows.h>

// What the test process holds, for tests that show that work leaves nothing behind.

// The number of live GDI objects of the process, up to a constant; -1 when it cannot be told.
int LiveGdiObjects();
// Private memory of the process in bytes.
SIZE_T PrivateBytes();
// Top-level windows of the process (USER objects: GetGuiResources answers 0 under Wine).
int OwnTopLevelWindows();
