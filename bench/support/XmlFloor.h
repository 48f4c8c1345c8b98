#pragma once
#include <windows.h>

// What any XML-built dialog cannot do without: a pugixml parse of the dialog's XML and a walk
// reading every element's and attribute's name and value. Benches time it as their floor.
class XmlFloor {
 public:
  // FALSE when the XML does not parse.
  static bool ParseAndWalk(const BYTE* bytes, DWORD size);
};
