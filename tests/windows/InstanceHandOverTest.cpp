/*
 * Checks how a command line is handed to a running instance: the layout of the record, the names
 * made for a session, and which dialog accepts which record. The first two tests work on
 * InstanceHandOver directly. The third sends records to two real dialogs, where a handler hooked
 * to the first notes what arrives, so a refused record shows as an empty list.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CTavHandler.h"
#include "core/InstanceHandOver.h"
#include "core/TavSystem.h"
#include "tests/support/DialogTestSystem.h"
#include "windows/CDlgBase.h"

namespace {
const wchar_t kApp[] = L"handover-test";

struct Received {
  UINT controlId;
  CString controlName;
  UINT message;
  WPARAM wParam;
  std::wstring commandLine;
};

class RecordingHandler : public CTavHandler {
 public:
  explicit RecordingHandler(std::vector<Received>* seen) : m_seen(seen) {}
  LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                       LPARAM lParam) override {
    // The message carries a pointer to the whole record. Its text is copied into a wstring, so the
    // entry does not depend on the record after the call.
    const auto* record = reinterpret_cast<const InstanceMessageInfo*>(lParam);
    m_seen->push_back({controlId, controlName, msg, wParam, record ? record->commandLine : L""});
    return 1;
  }

 private:
  std::vector<Received>* m_seen;  // not owned
};

std::unique_ptr<InstanceMessageInfo> Record(LPCWSTR name, LPCWSTR text, DWORD appId = 0) {
  return InstanceHandOver::BuildRecord(0, appId, 1, name, text);
}
}  // namespace

TEST(InstanceHandOver, TheRecordHoldsItsFieldsAtTheirPlacesCutToFit) {
  auto record = InstanceHandOver::BuildRecord(7, 11161, 1, std::wstring(200, L'n').c_str(),
                                              std::wstring(10240, L't').c_str());
  const auto* bytes = reinterpret_cast<const BYTE*>(record.get());
  DWORD value = 0;
  const struct {
    size_t offset;
    DWORD expected;
  } kWords[] = {{256, 100}, {388, 7}, {392, 11161}, {396, 1}, {20880, 0}};
  // The offsets follow from two-byte characters: 128 for appName end at 256, a four-byte control
  // id and 64 for controlName end at 388, three words end at 400, and 10240 for commandLine end at
  // 20880.
  for (const auto& word : kWords) {
    std::memcpy(&value, bytes + word.offset, 4);
    EXPECT_EQ(word.expected, value) << word.offset;
  }
  EXPECT_EQ(127u, wcslen(record->appName));
  EXPECT_EQ(0, record->controlName[0]);
  EXPECT_EQ(10239u, wcslen(record->commandLine));
  // The longest text that fits uncut; the 10240 characters above lose one to the terminator.
  EXPECT_EQ(10239u, wcslen(Record(kApp, std::wstring(10239, L'x').c_str())->commandLine));

  // Leaves no zero anywhere, so each length below can only come from a terminator forced into the
  // last element of its array.
  std::memset(record.get(), 0x41, sizeof(InstanceMessageInfo));
  InstanceHandOver::ForceTerminators(*record);
  EXPECT_EQ(127u, wcslen(record->appName));
  EXPECT_EQ(63u, wcslen(record->controlName));
  EXPECT_EQ(10239u, wcslen(record->commandLine));
}

TEST(InstanceHandOver, NamesBelongToTheUsersSession) {
  const CString name = InstanceHandOver::MappingName();
  EXPECT_EQ(0, name.Find(L"Local\\DF034858-1608-4147-0604-4A0CD86F6C9F.S-1-")) << name.GetString();
  EXPECT_STREQ(L"Local\\x." + InstanceHandOver::UserSid(), InstanceHandOver::SessionName(L"x"));
}

TEST(InstanceHandOver, OnlyTheMainDialogTakesItsOwnApplicationsHandOver) {
  DialogTestSystem system;
  TavSystem* tav = TavSystem::Instance();
  tav->SetConfig(L"appMutex", kApp);
  const wchar_t xml[] =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"200\" height=\"100\"/>";
  // Both dialogs come from the same XML with the same arguments, so only the order of creation
  // makes the first one the receiver.
  CDlgBase* mainDialog = TavSystem::CreateXmlDialog(xml, nullptr, L"", FALSE, 102, TRUE);
  CDlgBase* second = TavSystem::CreateXmlDialog(xml, nullptr, L"", FALSE, 102, TRUE);
  ASSERT_TRUE(mainDialog && second && mainDialog->GetSafeHwnd() && second->GetSafeHwnd());
  EXPECT_TRUE(InstanceHandOver::IsReceiver(mainDialog->GetSafeHwnd()));
  EXPECT_FALSE(InstanceHandOver::IsReceiver(second->GetSafeHwnd()));
  std::vector<Received> seen;
  TavSystem::RegisterHandler(mainDialog, new RecordingHandler(&seen), L"", FALSE);

  auto noTerminators = Record(kApp, L"");
  // All 10240 places are filled, so the receiver has to end the text itself; 10239 characters are
  // then delivered.
  std::fill(std::begin(noTerminators->commandLine), std::end(noTerminators->commandLine), L'x');
  auto unterminatedName = Record(L"", L"text");
  std::fill(std::begin(unterminatedName->appName), std::end(unterminatedName->appName), L'h');
  auto namedControl = Record(kApp, L"text");
  // The application name still matches here, so the refusal is due to the control fields alone.
  namedControl->controlId = 902;
  wcscpy(namedControl->controlName, L"button.close");
  const struct {
    const char* what;
    InstanceMessageInfo* record;
    bool delivered;
    size_t textLength;
  } kCases[] = {
      {"its own", Record(kApp, L"http://a.test/").release(), true, 14},
      {"another application's", Record(L"other", L"text").release(), false, 0},
      {"a name differing in case", Record(L"Handover-Test", L"text").release(), false, 0},
      {"another application id", Record(kApp, L"text", 5).release(), false, 0},
      {"a text without a terminator", noTerminators.release(), true, 10239},
      {"a name without a terminator", unterminatedName.release(), false, 0},
      {"a control's name and id", namedControl.release(), false, 0},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.what);
    std::unique_ptr<InstanceMessageInfo> owned(test.record);
    seen.clear();
    // Sent to the marked windows of this desktop and handled before Send returns.
    EXPECT_TRUE(InstanceHandOver::Send(*owned));
    // Send succeeds for refused records too, so only this count tells the cases apart. It must
    // stop the test on a mismatch, because seen[0] is read next.
    ASSERT_EQ(test.delivered ? 1u : 0u, seen.size());
    if (!test.delivered) continue;
    EXPECT_EQ(100u, seen[0].controlId);
    EXPECT_STREQ(L"", seen[0].controlName);
    EXPECT_EQ(test.textLength, seen[0].commandLine.size());
  }
  EXPECT_NE(std::string::npos, system.Log().find("Instance message ignored: it is for other"));
}
