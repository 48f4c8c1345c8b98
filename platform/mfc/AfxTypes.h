#pragma once
// Basic MFC types that the Windows headers do not declare.
#include <windows.h>

// An opaque iteration cursor of the collection classes; NULL means "no more entries".
struct __POSITION {};
typedef __POSITION* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)
