#pragma once
// GDI brush with the names and meanings of MFC's CBrush; the object owns the brush.
#include <windows.h>

#include "platform/mfc/CGdiObject.h"

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // A solid brush of the colour; the object stays empty when GDI refuses.
  explicit CBrush(COLORREF crColor);

  // A brush held before is deleted once the new one exists; FALSE when GDI refuses.
  BOOL CreateSolidBrush(COLORREF crColor);

  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};
