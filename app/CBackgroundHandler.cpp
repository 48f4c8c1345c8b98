/*
 * Passes background messages on to the stored settings and answers 0 for any other event.
 */
#include "app/CBackgroundHandler.h"

LRESULT CBackgroundHandler::OnTavMessage(UINT controlId, CString controlName, UINT msg,
                                         WPARAM wParam, LPARAM lParam) {
  if (!BackgroundSettings::IsBackgroundMessage(controlId, controlName)) return 0;
  return m_settings.OnSkinSetting(msg, wParam, lParam);
}
