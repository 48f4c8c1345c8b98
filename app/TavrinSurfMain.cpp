#include <windows.h>

#include "app/CTavrinSurfApp.h"

// The one application object; AfxWinMain finds it through AfxGetApp.
CTavrinSurfApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  return AfxWinMain(instance, previous, commandLine, showCommand);
}
