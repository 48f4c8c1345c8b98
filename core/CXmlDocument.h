#pragma once

#include "core/CXmlNode.h"

#include <windows.h>

#include <pugixml.hpp>

#include <cstddef>

// Owns one parsed XML tree and its text. Destroying or reloading the document invalidates every
// CXmlNode and CXmlAttribute taken from it.
//
// Every load removes pugi::parse_wconv_attribute from the caller's options, so attribute values
// keep their tabs and line breaks as written; all other flags are the caller's. A failed load is
// reported only through the returned result and leaves the document empty: pugixml would keep
// the part parsed before the error, whose last value may have swallowed the rest of the text.
class CXmlDocument {
 public:
  CXmlDocument() = default;
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;
  // The tree moves with its nodes, so handles taken from the source stay valid and now belong
  // to the target; the source is left empty.
  CXmlDocument(CXmlDocument&&) = default;
  CXmlDocument& operator=(CXmlDocument&&) = default;

  pugi::xml_parse_result LoadFile(LPCWSTR path, unsigned int options = pugi::parse_default,
                                  pugi::xml_encoding encoding = pugi::encoding_auto);
  // Parses a NUL-terminated wide string; the document keeps its own copy.
  pugi::xml_parse_result LoadText(LPCWSTR text, unsigned int options = pugi::parse_default);
  // Parses a byte buffer in the given encoding (for example the UTF-8 bytes of a package
  // entry); the document keeps its own copy.
  pugi::xml_parse_result LoadBuffer(const void* data, size_t size,
                                    unsigned int options = pugi::parse_default,
                                    pugi::xml_encoding encoding = pugi::encoding_auto);

  // The first top-level element with exactly that name.
  CXmlNode GetChild(LPCWSTR name) const;

 private:
  pugi::xml_parse_result Finish(const pugi::xml_parse_result& result);

  pugi::xml_document m_document;
};
