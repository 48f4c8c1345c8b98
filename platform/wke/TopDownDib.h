#pragma once
#include <windows.h>

// A 32-bit DIB section with its rows top-down, as the engine draws and hands out pixels; null,
// with nothing left behind, when the section or its pixels cannot be made. The caller owns the
// bitmap. The engine keeps its own copy of this chore: it is built apart from the framework.
HBITMAP CreateTopDownDib(int width, int height, void** pixels);
