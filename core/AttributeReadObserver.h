#pragma once
#include <windows.h>

class CString;
class CTavObject;

// Told of what the framework reads from the UI description: the names each class compares an
// attribute name with, the attributes and child elements asked of XML elements, and the
// objects that load an element. Tests use it to list every attribute a control, dialog or popup
// reads, so that a table of hostile values reaches each of them, new classes included, without
// a list kept by hand.
//
// At most one observer is installed, by a test on the UI thread; without one (always, outside
// tests) each read costs one test of a pointer.
class AttributeReadObserver {
 public:
  virtual ~AttributeReadObserver() = default;

  // name was compared with the literal known (an attribute setter testing its names).
  virtual void OnNameCompared(const CString& name, LPCWSTR known) = 0;
  // The attribute was asked of an element of that name.
  virtual void OnAttributeRead(LPCWSTR element, LPCWSTR attribute) = 0;
  // Children of that name were asked of an element.
  virtual void OnChildRead(LPCWSTR element, LPCWSTR child) = 0;
  // object is about to apply the attributes of an element of that name.
  virtual void OnElementLoaded(LPCWSTR element, CTavObject& object) = 0;

  // Installs observer (null removes it); the caller keeps it alive while installed.
  static void Install(AttributeReadObserver* observer);
  static AttributeReadObserver* Current() { return s_current; }

 private:
  static void ForwardComparison(const CString& name, LPCWSTR known);

  static inline AttributeReadObserver* s_current = nullptr;
};
