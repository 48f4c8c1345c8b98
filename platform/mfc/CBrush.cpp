/*
 * Creates solid brushes and leaves their ownership to CGdiObject's Attach.
 */
#include "platform/mfc/CBrush.h"

CBrush::CBrush(COLORREF crColor) {
  CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
  return Attach(::CreateSolidBrush(crColor));
}
