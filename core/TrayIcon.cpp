/*
 * Keeps one shell record that Add fills and SetIcon and SetTip modify, resending only the fields
 * named in uFlags. Remove zeroes it, and the other calls read that as no icon. Every shell request
 * goes through Call, which prefers the seam when one is set.
 */
#include "core/TrayIcon.h"

#include <cwchar>
#include <utility>

namespace {
TrayIcon::Notify& CurrentSeam() {
  static TrayIcon::Notify seam;  // UI thread only
  return seam;
}
}  // namespace

void TrayIcon::SetNotifySeam(Notify notify) {
  CurrentSeam() = std::move(notify);
}

BOOL TrayIcon::Call(DWORD message, NOTIFYICONDATAW* data) {
  if (CurrentSeam()) return CurrentSeam()(message, data);
  return Shell_NotifyIconW(message, data);
}

void TrayIcon::CopyTip(const CString& tip) {
  // At most 127 characters are taken, leaving the last element of the 128 for the terminator.
  const size_t length = wcsnlen(tip.GetString(), kMaxTip);
  wmemcpy(m_data.szTip, tip.GetString(), length);
  m_data.szTip[length] = 0;
}

BOOL TrayIcon::Add(HWND window, HICON icon, const CString& tip) {
  Remove();
  m_data.cbSize = kRecordSize;
  m_data.hWnd = window;
  m_data.uID = kIconId;
  m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_data.uCallbackMessage = kCallbackMessage;
  m_data.hIcon = icon;
  CopyTip(tip);
  BOOL added = FALSE;
  // Up to four tries with three pauses, so a shell that never answers holds the calling thread for
  // at least 300 ms.
  for (int attempt = 0; attempt < kAddAttempts && !added; ++attempt) {
    if (attempt > 0) Sleep(kAddPauseMs);  // the shell may still be starting
    added = Call(NIM_ADD, &m_data);
  }
  // Even on failure the record stays filled, so it still owns the icon and Remove will destroy it.
  return added;
}

BOOL TrayIcon::SetIcon(HICON icon) {
  if (!IsPresent()) {
    if (icon) DestroyIcon(icon);
    return FALSE;
  }
  HICON previous = m_data.hIcon;
  m_data.uFlags = NIF_ICON;
  m_data.hIcon = icon;
  BOOL modified = FALSE;
  for (int attempt = 0; attempt < kModifyAttempts && !modified; ++attempt) {
    modified = Call(NIM_MODIFY, &m_data);
  }
  // Only now: the shell may show the old icon until it has the new one.
  if (previous) DestroyIcon(previous);
  return modified;
}

BOOL TrayIcon::SetTip(const CString& tip) {
  if (!IsPresent()) return FALSE;
  m_data.uFlags = NIF_MESSAGE | NIF_TIP;
  CopyTip(tip);
  return Call(NIM_MODIFY, &m_data);
}

void TrayIcon::Remove() {
  if (!IsPresent()) return;
  Call(NIM_DELETE, &m_data);
  if (m_data.hIcon) DestroyIcon(m_data.hIcon);
  // A zero cbSize makes a second Remove, such as the destructor's, do nothing.
  m_data = NOTIFYICONDATAW{};
}
