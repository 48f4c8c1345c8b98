#pragma once
#include <memory>

#include "core/ControlFactory.h"

// The browser's own control type "wkeview": the web view of the second web engine. Its release
// function shuts the engine down when the factories are freed.
std::unique_ptr<ControlFactory> CreateWkeViewFactory();

LPCWSTR GetWkeViewTypeName();
CControlBase* CreateWkeView(LPCWSTR typeName, HWND window, CTavObject* parent);
void ShutdownWke();
