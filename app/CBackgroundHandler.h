#pragma once
#include <windows.h>

#include "app/BackgroundSettings.h"
#include "core/CTavHandler.h"

// The program's first handler until the browser's main handler takes its place: it answers
// the framework's window-background messages from the user's settings, so that a background
// chosen in any window is stored and shown again at the next start. Everything else it leaves.
class CBackgroundHandler : public CTavHandler {
 public:
  explicit CBackgroundHandler(HKEY root = HKEY_CURRENT_USER) : m_settings(root) {}

  LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                       LPARAM lParam) override;

 private:
  BackgroundSettings m_settings;
};
