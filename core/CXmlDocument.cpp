#include "core/CXmlDocument.h"

namespace {

// The UI descriptions carry multi-line texts in attributes; pugixml would turn their line breaks
// and tabs into spaces.
unsigned int KeepAttributeWhitespace(unsigned int options) {
  return options & ~static_cast<unsigned int>(pugi::parse_wconv_attribute);
}

pugi::xml_parse_result FailedResult(pugi::xml_parse_status status) {
  pugi::xml_parse_result result;
  result.status = status;
  return result;
}

}  // namespace

pugi::xml_parse_result CXmlDocument::LoadFile(LPCWSTR path, unsigned int options,
                                              pugi::xml_encoding encoding) {
  if (!path) {
    m_document.reset();
    return FailedResult(pugi::status_file_not_found);
  }
  return Finish(m_document.load_file(path, KeepAttributeWhitespace(options), encoding));
}

pugi::xml_parse_result CXmlDocument::LoadText(LPCWSTR text, unsigned int options) {
  // pugixml measures the text without checking it; null reads as the empty text.
  if (!text) text = L"";
  return Finish(m_document.load_string(text, KeepAttributeWhitespace(options)));
}

pugi::xml_parse_result CXmlDocument::LoadBuffer(const void* data, size_t size, unsigned int options,
                                                pugi::xml_encoding encoding) {
  static const char empty = 0;
  if (!data) {
    data = &empty;
    size = 0;
  }
  return Finish(m_document.load_buffer(data, size, KeepAttributeWhitespace(options), encoding));
}

CXmlNode CXmlDocument::GetChild(LPCWSTR name) const {
  if (!name) return CXmlNode();
  return CXmlNode(m_document.child(name));
}

pugi::xml_parse_result CXmlDocument::Finish(const pugi::xml_parse_result& result) {
  if (!result) m_document.reset();
  return result;
}
