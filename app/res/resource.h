#pragma once
// Resource ids of the browser program.
#define IDR_MAINFRAME 128
#define IDD_TAVRINSURF_DIALOG 102
