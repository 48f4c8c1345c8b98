#pragma once
// Device context holder with the names and meanings of MFC's CDC. A DC made by
// CreateCompatibleDC belongs to the object and is deleted with it; an attached DC is only
// borrowed (a window's or a caller's DC, released by whoever handed it out).
#include <windows.h>

#include "platform/mfc/CGdiObject.h"

class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return GetSafeHdc(); }

  // Borrows the DC; a DC held before is let go as DeleteDC does. FALSE for a null handle.
  BOOL Attach(HDC hDC);
  HDC Detach();
  // A memory DC compatible with the given one (null: with the screen), owned by this object.
  BOOL CreateCompatibleDC(CDC* pDC);
  // Deletes a DC this object made; a borrowed one is only let go. FALSE when none was held.
  BOOL DeleteDC();

  // Both return the object selected before, or null on failure. The CGdiObject form exists so
  // that a wrapper's address can never be passed where a handle is meant.
  HGDIOBJ SelectObject(HGDIOBJ hObject);
  HGDIOBJ SelectObject(CGdiObject* pObject);

  // Each returns the setting before, as GDI does.
  int SetBkMode(int nBkMode);
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF SetTextColor(COLORREF crColor);

  HDC m_hDC = nullptr;

 private:
  bool m_owned = false;
};
