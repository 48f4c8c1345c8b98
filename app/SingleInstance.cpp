#include "app/SingleInstance.h"

#include "core/InstanceHandOver.h"
#include "core/TavSystem.h"

SingleInstance::~SingleInstance() {
  if (m_mutex) CloseHandle(m_mutex);
}

BOOL SingleInstance::HandOver(const CString& text) {
  TavSystem* system = TavSystem::Instance();
  const CString appMutex = system->GetConfig(L"appMutex");
  if (appMutex.IsEmpty() || m_mutex) return FALSE;
  // Not a machine-wide name: another user's process could take it and keep this one from
  // starting, and the hand-over only reaches windows of this session anyway.
  InstanceHandOver::UserOnlySecurity security;
  m_mutex = CreateMutexW(security.Get(), TRUE, InstanceHandOver::SessionName(appMutex));
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return FALSE;
  if (!text.IsEmpty()) TavSystem::LogEvent(1, L"Command line:%s", text);
  system->SendInstanceMessage(0, system->GetAppID(), 1, appMutex, text);
  return TRUE;
}
