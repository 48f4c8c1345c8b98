#pragma once
// GDI object holder with the names and meanings of MFC's CGdiObject. The object owns the handle
// it holds: the destructor deletes it, and Detach hands it (and the duty to delete it) back.
#include <windows.h>

class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Takes ownership of the handle. A handle still held is deleted first (MFC asserts here;
  // deleting is the harmless choice, since a wrapper that owns it is the only one who can).
  // FALSE for a null handle, which leaves the object as it was.
  BOOL Attach(HGDIOBJ hObject);
  // Gives the handle up without deleting it; the caller owns it afterwards.
  HGDIOBJ Detach();
  // Deletes the held handle; FALSE when there was none or GDI refused (for example because it
  // is still selected into a device context, in which case the object keeps it).
  BOOL DeleteObject();

  HGDIOBJ m_hObject = nullptr;
};
