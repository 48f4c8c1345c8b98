#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "core/InstanceMessageInfo.h"
#include "platform/mfc/CString.h"

// The hand-over from a later start to the running instance: one record in a named mapping
// and a registered message sent to the receiving windows. Every name carries the user's SID
// inside the session's namespace, and the mapping admits only that user, so another user's
// (or another session's) process can neither take the names nor write the record. A receiver
// still treats the record as untrusted text.
class InstanceHandOver {
 public:
  static constexpr DWORD kMappingSize = 41768;
  static constexpr UINT kControlId = 100;
  // How long the sender waits for each receiver. The record lives in a mapping that goes with
  // the sender's handle: a receiver reached after the sender has ended reads nothing, so a
  // busy (not hung: those are skipped at once) receiver is given time.
  static constexpr DWORD kTimeoutMs = 3000;

  // The registered message; registered on the first call, which the system makes before any
  // window exists.
  static UINT Message();
  // "Local\" + the base + "." + the user's SID (the base alone inside "Local\" when the SID
  // cannot be read).
  static CString SessionName(const CString& base);
  static CString MappingName();

  // The record as the sender writes it: texts cut to their fields, every unused unit zero.
  static std::unique_ptr<InstanceMessageInfo> BuildRecord(UINT msg, DWORD appId, UINT flag,
                                                           LPCWSTR appName, LPCWSTR commandLine);
  // Puts a zero into the last unit of every string field, so nothing reads past them.
  static void ForceTerminators(InstanceMessageInfo& record);

  // Writes the record and sends the message to every receiving window; FALSE (nothing sent)
  // when the mapping cannot be made or mapped.
  static BOOL Send(const InstanceMessageInfo& record);
  // The record present now, terminated; FALSE when the mapping cannot be opened or mapped.
  static BOOL Read(InstanceMessageInfo& record);
  // The receiving side, for a window that is the application's receiver: reads the record and
  // hands it to deliver when it is this application's (its name is ownName, which is not
  // empty) and it is a hand-over (control id 100, no control name); 1 then, else 0, logged.
  static LRESULT Receive(const CString& ownName,
                         const std::function<void(const InstanceMessageInfo& record)>& deliver);
  // Sends the message, with the application id, to the windows marked as receivers; the number
  // of windows it went to.
  static int SendToReceivers(DWORD appId);

  // A window marked as a receiver gets the message; others are never sent it.
  static void MarkReceiver(HWND window);
  static void UnmarkReceiver(HWND window);
  static BOOL IsReceiver(HWND window);

  // A named mutex or mapping admitting only the current user: the security attributes for it,
  // or null (the default ones) when they cannot be built.
  class UserOnlySecurity {
   public:
    UserOnlySecurity();
    ~UserOnlySecurity();
    UserOnlySecurity(const UserOnlySecurity&) = delete;
    UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;
    SECURITY_ATTRIBUTES* Get() { return m_attributes.lpSecurityDescriptor ? &m_attributes : nullptr; }

   private:
    SECURITY_ATTRIBUTES m_attributes{};  // the descriptor is owned (LocalFree)
  };

  // The user's SID as text; empty when it cannot be read.
  static CString UserSid();
};
