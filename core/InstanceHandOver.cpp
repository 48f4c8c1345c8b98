/*
 * Passes a later start's command line to a running instance of the same user and session, using
 * one record in shared memory and a registered window message as the signal. The sender copies its
 * record into the mapping and then messages the marked windows one after another, keeping the
 * mapping open until the last has answered or timed out. Each receiver, while handling the
 * message, opens the mapping by the same name, takes a private copy and checks it before calling
 * deliver. A window has to be marked beforehand, or the sender does not find it.
 */
#include "core/InstanceHandOver.h"

#include <sddl.h>

#include <cstring>
#include <vector>

#include "core/OwnedHandle.h"
#include "core/TavSystem.h"

namespace {
const wchar_t kMappingBase[] = L"DF034858-1608-4147-0604-4A0CD86F6C9F";
const wchar_t kMessageName[] = L"##TAVRIN_APPLICATION##";
// The window property that marks a receiver of the hand-over.
const wchar_t kReceiverProperty[] = L"TavrinInstanceReceiver";

// Owns a mapped view.
class MappedView {
 public:
  explicit MappedView(void* view) : m_view(view) {}
  ~MappedView() {
    if (m_view) UnmapViewOfFile(m_view);
  }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  BYTE* get() const { return static_cast<BYTE*>(m_view); }

 private:
  void* m_view;
};

// At most units - 1 characters are copied, so a 128-unit field takes 127 and the zero lands at
// index 127 at the latest. A null text leaves the field as it was, which is why BuildRecord clears
// the record first.
void CopyCut(wchar_t* field, int units, LPCWSTR text) {
  if (!text) return;
  const size_t length = wcsnlen(text, units - 1);
  std::memcpy(field, text, length * sizeof(wchar_t));
  field[length] = 0;
}

// Used by both sides: when the name already exists the call opens that mapping with its contents,
// otherwise it makes a new one filled with zeros. A reader that finds no mapping open therefore
// gets an empty appName, which Receive turns away as not its own.
HANDLE CreateMapping() {
  InstanceHandOver::UserOnlySecurity security;
  return CreateFileMappingW(INVALID_HANDLE_VALUE, security.Get(), PAGE_READWRITE, 0,
                            InstanceHandOver::kMappingSize, InstanceHandOver::MappingName());
}

BOOL CALLBACK CollectReceiver(HWND window, LPARAM list) {
  if (InstanceHandOver::IsReceiver(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

CString ReadUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return CString();
  OwnedHandle owner(token);
  DWORD size = 0;
  // Without a buffer this call fails as expected; it only reports the bytes needed.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return CString();
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return CString();
  LPWSTR text = nullptr;
  // The SID pointer leads into buffer, so the buffer has to outlive this conversion.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return CString();
  }
  CString sid(text);
  LocalFree(text);
  return sid;
}
}  // namespace

UINT InstanceHandOver::Message() {
  static const UINT message = RegisterWindowMessageW(kMessageName);
  return message;
}

// An empty result is kept as well: after one failed read, names carry no SID until the process
// ends.
CString InstanceHandOver::UserSid() {
  // A process's user does not change: the token is read once, not for every name and rule.
  static const CString sid = ReadUserSid();
  return sid;
}

CString InstanceHandOver::SessionName(const CString& base) {
  const CString sid = UserSid();
  if (sid.IsEmpty()) {
    TavSystem::LogEvent(4, L"The user's SID cannot be read; %s is named for the session only",
                        base);
    return L"Local\\" + base;
  }
  return L"Local\\" + base + L"." + sid;
}

CString InstanceHandOver::MappingName() {
  return SessionName(kMappingBase);
}

InstanceHandOver::UserOnlySecurity::UserOnlySecurity() {
  const CString sid = UserSid();
  if (sid.IsEmpty()) return;
  // Protected: no inherited entries; only the user, with all rights.
  const CString descriptor = L"D:P(A;;GA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR built = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor, SDDL_REVISION_1, &built,
                                                            nullptr)) {
    TavSystem::LogEvent(4, L"The user-only access rule cannot be built, error %u",
                        static_cast<unsigned>(GetLastError()));
    return;
  }
  // Filled in only on success: Get gives null as long as the descriptor is null, and the object is
  // then created with default security.
  m_attributes.nLength = sizeof(m_attributes);
  m_attributes.lpSecurityDescriptor = built;
  m_attributes.bInheritHandle = FALSE;
}

InstanceHandOver::UserOnlySecurity::~UserOnlySecurity() {
  if (m_attributes.lpSecurityDescriptor) LocalFree(m_attributes.lpSecurityDescriptor);
}

std::unique_ptr<InstanceMessageInfo> InstanceHandOver::BuildRecord(UINT msg, DWORD appId,
                                                                   UINT flag, LPCWSTR appName,
                                                                   LPCWSTR commandLine) {
  auto record = std::make_unique<InstanceMessageInfo>();
  std::memset(record.get(), 0, sizeof(InstanceMessageInfo));
  CopyCut(record->appName, InstanceMessageInfo::kNameUnits, appName);
  record->controlId = kControlId;
  record->message = msg;
  record->wParam = appId;
  record->lParam = flag;
  CopyCut(record->commandLine, InstanceMessageInfo::kCommandLineUnits, commandLine);
  return record;
}

void InstanceHandOver::ForceTerminators(InstanceMessageInfo& record) {
  record.appName[InstanceMessageInfo::kNameUnits - 1] = 0;
  record.controlName[InstanceMessageInfo::kControlNameUnits - 1] = 0;
  record.commandLine[InstanceMessageInfo::kCommandLineUnits - 1] = 0;
}

BOOL InstanceHandOver::Send(const InstanceMessageInfo& record) {
  OwnedHandle mapping(CreateMapping());
  if (!mapping.get()) {
    TavSystem::LogEvent(4, L"The hand-over mapping cannot be made, error %u",
                        static_cast<unsigned>(GetLastError()));
    return FALSE;
  }
  MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, kMappingSize));
  if (!view.get()) {
    TavSystem::LogEvent(4, L"The hand-over mapping cannot be mapped, error %u",
                        static_cast<unsigned>(GetLastError()));
    return FALSE;
  }
  // The record's 20884 bytes fit in the 41768 mapped. The copy must come before the messages,
  // since receivers read the mapping while handling them.
  std::memcpy(view.get(), &record, sizeof(record));
  // The record lives only while this process holds the mapping: receivers read it while they
  // handle the message.
  SendToReceivers(record.wParam);
  return TRUE;
}

BOOL InstanceHandOver::Read(InstanceMessageInfo& record) {
  OwnedHandle mapping(CreateMapping());
  if (!mapping.get()) return FALSE;
  MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, kMappingSize));
  if (!view.get()) return FALSE;
  std::memcpy(&record, view.get(), sizeof(record));
  // The terminators go into the private copy, where another process cannot overwrite them
  // afterwards.
  ForceTerminators(record);
  return TRUE;
}

LRESULT InstanceHandOver::Receive(
    const CString& ownName, const std::function<void(const InstanceMessageInfo& record)>& deliver) {
  // An empty name would also equal the appName of a zero-filled mapping, so it has to be ruled out
  // before the comparison below.
  if (ownName.IsEmpty()) return 0;  // an application that allows many instances takes none
  auto record = std::make_unique<InstanceMessageInfo>();
  if (!Read(*record)) {
    TavSystem::LogEvent(4, L"Instance message lost: the mapping cannot be read, error %u",
                        static_cast<unsigned>(GetLastError()));
    return 0;
  }
  if (ownName != record->appName) {
    TavSystem::LogEvent(4, L"Instance message ignored: it is for %s, not %s",
                        CString(record->appName), ownName);
    return 0;
  }
  // Only the hand-over itself: a record naming a control would reach the handlers as if that
  // control had been used.
  if (record->controlId != kControlId || record->controlName[0] != 0) {
    TavSystem::LogEvent(4, L"Instance message ignored: control %u \"%s\" is not a hand-over",
                        static_cast<unsigned>(record->controlId), CString(record->controlName));
    return 0;
  }
  TavSystem::LogEvent(1, L"Instance message received, %d characters",
                      static_cast<int>(wcslen(record->commandLine)));
  deliver(*record);
  return 1;
}

int InstanceHandOver::SendToReceivers(DWORD appId) {
  // Only windows that asked for the hand-over get it, not every top-level window of the desktop.
  std::vector<HWND> receivers;
  EnumWindows(&CollectReceiver, reinterpret_cast<LPARAM>(&receivers));
  for (HWND window : receivers) {
    DWORD_PTR result = 0;
    // Sent in turn, up to 3000 ms each: three receivers that are slow but not hung can hold the
    // sender for about 9 seconds. The outcome is not looked at, so the returned count includes
    // windows that timed out.
    SendMessageTimeoutW(window, Message(), appId, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kTimeoutMs,
                        &result);
  }
  return static_cast<int>(receivers.size());
}

void InstanceHandOver::MarkReceiver(HWND window) {
  // The value 1 is no real handle, just something other than null, because IsReceiver reads null
  // as unmarked.
  if (window) SetPropW(window, kReceiverProperty, reinterpret_cast<HANDLE>(1));
}

void InstanceHandOver::UnmarkReceiver(HWND window) {
  if (window) RemovePropW(window, kReceiverProperty);
}

BOOL InstanceHandOver::IsReceiver(HWND window) {
  return GetPropW(window, kReceiverProperty) != nullptr;
}
