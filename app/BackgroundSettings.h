#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

// The application's side of the framework's window-background messages (control 905,
// "skin.wnd"): the chosen kind of background and its value, kept in the user's settings.
//   msg 1: the int at wParam := the kind (0 resource picture, 1 colour, 2 image file).
//   msg 2: by kind wParam, the int, COLORREF or CString at lParam := its stored value.
//   msg 3: the kind := wParam, and its value := lParam (kind 2: the CString it points to).
// Answers 0 when a message is not one of these, an output is missing or a value is not stored.
class BackgroundSettings {
 public:
  static constexpr UINT kControlId = 905;
  static const wchar_t kControlName[];
  // Under the root key.
  static const wchar_t kConfigKey[];

  // root: where the settings live; the current user's key in the program.
  explicit BackgroundSettings(HKEY root = HKEY_CURRENT_USER) : m_root(root) {}

  static BOOL IsBackgroundMessage(UINT controlId, const CString& controlName);
  LRESULT OnSkinSetting(UINT msg, WPARAM wParam, LPARAM lParam) const;

 private:
  LRESULT ReadKind(WPARAM output) const;
  LRESULT ReadValue(WPARAM kind, LPARAM output) const;
  LRESULT Store(WPARAM kind, LPARAM value) const;

  HKEY m_root;  // not owned
};
