#pragma once
// Basic MFC types that the Windows headers do not declare.
#include <windows.h>

// An opaque iteration cursor of the collection classes; NULL means "no more entries".
struct __POSITION {};
typedef __POSITION* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)

// A notification that a parent hands back to the child that sent it is numbered
// WM_REFLECT_BASE + the message; the colour messages of every kind of control come back as
// the one WM_CTLCOLOR of older systems.
#define WM_REFLECT_BASE 0xBC00
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
