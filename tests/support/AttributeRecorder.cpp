/*
 * Learns attribute names by setting one that cannot exist and collecting what it is compared with:
 * SetAttribute runs the setters, which report each comparison to OnNameCompared. Reads of
 * attributes and children are filed by element name as they are reported. When an element starts
 * loading, its object is probed at once and the result is filed too, so the queries need no live
 * object.
 */
#include "tests/support/AttributeRecorder.h"

#include <algorithm>

#include "core/CTavObject.h"
#include "platform/mfc/CString.h"

AttributeRecorder::AttributeRecorder() {
  Install(this);
}

AttributeRecorder::~AttributeRecorder() {
  Install(nullptr);
}

std::vector<std::wstring> AttributeRecorder::NamesKnownBy(CTavObject& object) {
  // No attribute of the UI description can hold a control character in its name.
  const CString probe(L"\x01 no such attribute");
  // The outer probe and its list are set aside and restored, so a call nested inside another
  // leaves the outer result intact.
  const CString* outer = m_probe;
  std::vector<std::wstring> saved;
  saved.swap(m_compared);
  m_probe = &probe;
  object.SetAttribute(probe, CString(), FALSE);
  m_probe = outer;
  saved.swap(m_compared);
  return saved;
}

std::vector<std::wstring> AttributeRecorder::ChildrenRead(const std::wstring& element) const {
  return Find(m_children, element);
}

std::vector<std::wstring> AttributeRecorder::AttributesRead(const std::wstring& element) const {
  return Find(m_attributes, element);
}

std::vector<std::wstring> AttributeRecorder::NamesKnownByLoaders(
    const std::wstring& element) const {
  return Find(m_loaders, element);
}

void AttributeRecorder::OnNameCompared(const CString& name, LPCWSTR known) {
  // The probe object itself, not its text: a copy made by a setter would be another name.
  if (&name != m_probe || !known) return;
  Add(m_compared, known);
}

void AttributeRecorder::OnAttributeRead(LPCWSTR element, LPCWSTR attribute) {
  Add(m_attributes[element ? element : L""], attribute);
}

void AttributeRecorder::OnChildRead(LPCWSTR element, LPCWSTR child) {
  Add(m_children[element ? element : L""], child);
}

void AttributeRecorder::OnElementLoaded(LPCWSTR element, CTavObject& object) {
  // The reference survives entries added meanwhile, since inserting into a std::map moves no other
  // entry.
  std::vector<std::wstring>& names = m_loaders[element ? element : L""];
  for (const std::wstring& name : NamesKnownBy(object)) Add(names, name);
}

void AttributeRecorder::Add(std::vector<std::wstring>& names, const std::wstring& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::vector<std::wstring> AttributeRecorder::Find(const NameLists& lists,
                                                  const std::wstring& element) {
  auto found = lists.find(element);
  return found == lists.end() ? std::vector<std::wstring>() : found->second;
}
