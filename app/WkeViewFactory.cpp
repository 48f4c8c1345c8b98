#include "app/WkeViewFactory.h"

#include <cwchar>

namespace {
const wchar_t kTypeName[] = L"wkeview";
}

std::unique_ptr<ControlFactory> CreateWkeViewFactory() {
  auto factory = std::make_unique<ControlFactory>();
  factory->GetTypeName = &GetWkeViewTypeName;
  factory->Create = &CreateWkeView;
  factory->Release = &ShutdownWke;
  return factory;
}

LPCWSTR GetWkeViewTypeName() {
  return kTypeName;
}

// The web view control arrives with the engine; until then no element makes one.
CControlBase* CreateWkeView(LPCWSTR, HWND, CTavObject*) {
  return nullptr;
}

// Nothing to shut down while no engine is loaded.
void ShutdownWke() {}
