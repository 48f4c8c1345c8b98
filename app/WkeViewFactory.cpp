#include "app/WkeViewFactory.h"

#include <cwchar>

#include "controls/hosted/CTavWkeView.h"
#include "controls/hosted/CWkeEngine.h"

std::unique_ptr<ControlFactory> CreateWkeViewFactory() {
  auto factory = std::make_unique<ControlFactory>();
  factory->GetTypeName = &GetWkeViewTypeName;
  factory->Create = &CreateWkeView;
  factory->Release = &ShutdownWke;
  return factory;
}

LPCWSTR GetWkeViewTypeName() {
  return CTavWkeView::GetStaticClassName();
}

CControlBase* CreateWkeView(LPCWSTR typeName, HWND window, CTavObject* parent) {
  if (!typeName || std::wcscmp(typeName, CTavWkeView::GetStaticClassName()) != 0) return nullptr;
  return new CTavWkeView(window, parent);
}

// The factories are freed after every dialog, so no view is left to use the engine.
void ShutdownWke() {
  CWkeEngine::Shutdown();
}
