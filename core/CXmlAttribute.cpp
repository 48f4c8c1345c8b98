#include "core/CXmlAttribute.h"

CXmlAttribute::CXmlAttribute(const pugi::xml_attribute& attribute) : m_attribute(attribute) {}

BOOL CXmlAttribute::IsValid() const {
  return m_attribute ? TRUE : FALSE;
}

// pugixml answers "" rather than null for an empty handle, which is the contract we promise.
LPCWSTR CXmlAttribute::GetName() const {
  return m_attribute.name();
}

LPCWSTR CXmlAttribute::GetValue() const {
  return m_attribute.value();
}

CXmlAttribute CXmlAttribute::GetNextAttribute() const {
  return CXmlAttribute(m_attribute.next_attribute());
}
