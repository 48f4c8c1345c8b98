/*
 * Reads the description of the held bitmap from GDI.
 */
#include "platform/mfc/CBitmap.h"

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
  if (!pBitMap || !m_hObject) return 0;
  return ::GetObjectW(m_hObject, sizeof(BITMAP), pBitMap);
}
