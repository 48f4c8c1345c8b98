/*
 * Wraps pugixml's node handle so that walking the tree yields further CXmlNode and CXmlAttribute
 * handles, empty ones where nothing is found. Look-ups by name also tell the current
 * AttributeReadObserver, if there is one, which element was asked for which name; steps by
 * position are not reported.
 */
#include "core/CXmlNode.h"

#include "core/AttributeReadObserver.h"

CXmlNode::CXmlNode(const pugi::xml_node& node) : m_node(node) {}

BOOL CXmlNode::IsValid() const {
  return m_node ? TRUE : FALSE;
}

// pugixml answers "" rather than null for an empty handle, which is the contract we promise.
LPCWSTR CXmlNode::GetName() const {
  return m_node.name();
}

LPCWSTR CXmlNode::GetValue() const {
  return m_node.value();
}

// pugixml compares the name without checking it, so a null name would be dereferenced.
CXmlNode CXmlNode::GetChild(LPCWSTR name) const {
  if (!name) return CXmlNode();
  // Reported before the search, so names that turn out to be absent are reported too.
  if (AttributeReadObserver* observer = AttributeReadObserver::Current()) {
    observer->OnChildRead(m_node.name(), name);
  }
  return CXmlNode(m_node.child(name));
}

CXmlNode CXmlNode::GetFirstChild() const {
  return CXmlNode(m_node.first_child());
}

CXmlNode CXmlNode::GetLastChild() const {
  return CXmlNode(m_node.last_child());
}

CXmlNode CXmlNode::GetNextSibling() const {
  return CXmlNode(m_node.next_sibling());
}

CXmlNode CXmlNode::GetNextSiblingByName(LPCWSTR name) const {
  if (!name) return CXmlNode();
  if (AttributeReadObserver* observer = AttributeReadObserver::Current()) {
    // A sibling is a child of the same parent, so the read is reported under the parent's name, as
    // GetChild would report it.
    observer->OnChildRead(m_node.parent().name(), name);
  }
  return CXmlNode(m_node.next_sibling(name));
}

CXmlAttribute CXmlNode::GetAttribute(LPCWSTR name) const {
  if (!name) return CXmlAttribute();
  if (AttributeReadObserver* observer = AttributeReadObserver::Current()) {
    observer->OnAttributeRead(m_node.name(), name);
  }
  return CXmlAttribute(m_node.attribute(name));
}

CXmlAttribute CXmlNode::GetFirstAttribute() const {
  return CXmlAttribute(m_node.first_attribute());
}
