#pragma once

#include <windows.h>

#include <pugixml.hpp>

#include <type_traits>

// The layer hands out pugixml's own strings as LPCWSTR, which is only sound in the wide build.
static_assert(std::is_same<pugi::char_t, wchar_t>::value,
              "pugixml must be built with PUGIXML_WCHAR_MODE");

// Non-owning handle of one attribute of an element. Valid only while its CXmlDocument lives and
// has not been reloaded; copied freely. Strings point into the document, so a caller that keeps
// one copies it.
class CXmlAttribute {
 public:
  CXmlAttribute() = default;
  explicit CXmlAttribute(const pugi::xml_attribute& attribute);

  BOOL IsValid() const;
  LPCWSTR GetName() const;
  LPCWSTR GetValue() const;
  // The next attribute of the same element in document order.
  CXmlAttribute GetNextAttribute() const;

 private:
  pugi::xml_attribute m_attribute;
};
