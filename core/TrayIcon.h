#pragma once
#include <windows.h>
#include <shellapi.h>

#include <functional>

#include "platform/mfc/CString.h"

// The notification-area icon of the main dialog: the shell's record, the icon it shows (owned)
// and the tip. The record is the second version of the layout, the first one whose tip field
// holds 127 characters; a size field of 0 means there is no icon.
class TrayIcon {
 public:
  static constexpr UINT kIconId = 1;
  static constexpr UINT kCallbackMessage = WM_USER + 4;
  static constexpr DWORD kRecordSize = NOTIFYICONDATAW_V2_SIZE;
  static constexpr int kMaxTip = 127;
  static constexpr int kAddAttempts = 4;
  static constexpr DWORD kAddPauseMs = 100;
  static constexpr int kModifyAttempts = 11;

  // Replaces the shell call (tests); an empty function gives it back.
  using Notify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;
  static void SetNotifySeam(Notify notify);

  TrayIcon() = default;
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Shows the icon for the window, taking the icon over; an icon already shown is taken away
  // first, so the shell is never asked to add an id twice.
  BOOL Add(HWND window, HICON icon, const CString& tip);
  // Shows another icon, taking it over; the one shown before is destroyed. FALSE, with the
  // icon destroyed, when there is no tray icon.
  BOOL SetIcon(HICON icon);
  BOOL SetTip(const CString& tip);
  // Takes the icon away and destroys it; nothing when there is none.
  void Remove();

  BOOL IsPresent() const { return m_data.cbSize != 0; }
  const NOTIFYICONDATAW& GetData() const { return m_data; }

 private:
  static BOOL Call(DWORD message, NOTIFYICONDATAW* data);
  void CopyTip(const CString& tip);

  NOTIFYICONDATAW m_data{};  // its icon is owned
};
