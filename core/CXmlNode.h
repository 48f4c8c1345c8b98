#pragma once

#include "core/CXmlAttribute.h"

#include <windows.h>

#include <pugixml.hpp>

// Non-owning handle of one node of a CXmlDocument (an element, or any node kind when walking
// siblings). Valid only while its document lives and has not been reloaded; copied freely and
// passed by value. Every accessor of an empty handle answers an empty handle, "" or FALSE.
class CXmlNode {
 public:
  CXmlNode() = default;
  explicit CXmlNode(const pugi::xml_node& node);

  BOOL IsValid() const;
  LPCWSTR GetName() const;
  // The node's own value: the text of a text or CDATA node, "" for an element.
  LPCWSTR GetValue() const;

  // Names are compared exactly, letter case included; a null name finds nothing.
  CXmlNode GetChild(LPCWSTR name) const;
  CXmlNode GetFirstChild() const;
  CXmlNode GetLastChild() const;
  CXmlNode GetNextSibling() const;
  CXmlNode GetNextSiblingByName(LPCWSTR name) const;

  CXmlAttribute GetAttribute(LPCWSTR name) const;
  CXmlAttribute GetFirstAttribute() const;

 private:
  pugi::xml_node m_node;
};
