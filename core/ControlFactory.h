#pragma once
#include <windows.h>

class CControlBase;
class CTavObject;

// How a control type is made from its XML element name. Records are owned by the system's
// factory list, which asks them in registration order.
struct ControlFactory {
  LPCWSTR (*GetTypeName)() = nullptr;
  // Makes a new control when the name is exactly the type's element name, else null.
  CControlBase* (*Create)(LPCWSTR elementName, HWND window, CTavObject* parent) = nullptr;
  // Called once when the factories are freed at shutdown; may be null.
  void (*Release)() = nullptr;
};
