/*
 * Parses the buffer with pugixml, adds up the lengths of names and attribute values by recursion
 * over the elements, and hands the sum to the benchmark library so that the optimizer cannot drop
 * the walk.
 */
#include "bench/support/XmlFloor.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cwchar>

namespace {

size_t Walk(const pugi::xml_node& node) {
  size_t touched = std::wcslen(node.name());
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    touched += std::wcslen(attribute.name()) + std::wcslen(attribute.value());
  }
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) touched += Walk(child);
  }
  return touched;
}

}  // namespace

bool XmlFloor::ParseAndWalk(const BYTE* bytes, DWORD size) {
  // Line breaks and tabs inside attribute values are kept instead of becoming spaces.
  const unsigned int options = pugi::parse_default & ~pugi::parse_wconv_attribute;
  pugi::xml_document document;
  if (!document.load_buffer(bytes, size, options, pugi::encoding_utf8)) return false;
  benchmark::DoNotOptimize(Walk(document.document_element()));
  return true;
}
