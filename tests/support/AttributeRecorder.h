#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "core/AttributeReadObserver.h"

class CTavObject;

// Lists what the framework reads from the UI description while it is alive (it installs itself
// as the attribute read observer and removes itself at the end): the attribute names each
// object's setters know, the attributes and children asked of elements by name, and the names
// known by the objects that loaded elements of each name. Every list keeps the order of first
// sight and holds each name once. UI thread only.
class AttributeRecorder : public AttributeReadObserver {
 public:
  AttributeRecorder();
  ~AttributeRecorder() override;
  AttributeRecorder(const AttributeRecorder&) = delete;
  AttributeRecorder& operator=(const AttributeRecorder&) = delete;

  // The names the object's attribute setters know. The object is asked for a name that none
  // knows, so every class level compares it with each of its own names in turn; nothing of the
  // object changes.
  std::vector<std::wstring> NamesKnownBy(CTavObject& object);
  std::vector<std::wstring> ChildrenRead(const std::wstring& element) const;
  std::vector<std::wstring> AttributesRead(const std::wstring& element) const;
  // The names known by every object that loaded an element of that name (they are asked when
  // the load begins, so the objects may be gone since).
  std::vector<std::wstring> NamesKnownByLoaders(const std::wstring& element) const;

  void OnNameCompared(const CString& name, LPCWSTR known) override;
  void OnAttributeRead(LPCWSTR element, LPCWSTR attribute) override;
  void OnChildRead(LPCWSTR element, LPCWSTR child) override;
  void OnElementLoaded(LPCWSTR element, CTavObject& object) override;

 private:
  using NameLists = std::map<std::wstring, std::vector<std::wstring>>;
  static void Add(std::vector<std::wstring>& names, const std::wstring& name);
  static std::vector<std::wstring> Find(const NameLists& lists, const std::wstring& element);

  const CString* m_probe = nullptr;  // the name being asked for, while NamesKnownBy runs
  std::vector<std::wstring> m_compared;
  NameLists m_children;
  NameLists m_attributes;
  NameLists m_loaders;
};
