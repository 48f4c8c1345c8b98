/*
 * Checks how the choice of a window background is kept in the registry and given back. Three tests
 * call OnSkinSetting directly, where the first argument picks the action: 1 fetches the kind, 2
 * fetches the value of a kind, and 3 stores a kind with its value. The last test takes the way
 * through TavSystem, which passes its background calls to a CTavHandlerMain. Each test has a
 * registry key of its own, made before the object that works on it.
 */
#include "app/BackgroundSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/CTavHandlerMain.h"
#include "core/TavSystem.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestRegistryKey.h"

namespace {

const wchar_t kConfig[] = L"Software\\TavrinSurf\\Tavrin\\Config";

struct Stored {
  bool present = false;
  DWORD type = 0;
  DWORD number = 0;
  std::wstring text;
};

// Reads past BackgroundSettings, so a mistake made alike in its storing and its fetching still
// shows.
Stored Value(const TestRegistryKey& key, LPCWSTR name) {
  Stored value;
  value.present = key.Read(kConfig, name, value.type, value.text, value.number);
  return value;
}

}  // namespace

TEST(BackgroundSettings, EachKindIsStoredWithItsValueAndReadBack) {
  FreshSystem system;
  TestRegistryKey key;
  const BackgroundSettings settings(key.Get());

  EXPECT_EQ(1, settings.OnSkinSetting(3, 1, 0x00112233));
  EXPECT_EQ(1u, Value(key, L"BkType").number);
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), Value(key, L"BkColor").type);
  EXPECT_EQ(0x00112233u, Value(key, L"BkColor").number);
  int kind = -1;
  // Action 1 takes the address for its answer in WPARAM; action 2 has the kind there and takes the
  // address in LPARAM.
  EXPECT_EQ(1, settings.OnSkinSetting(1, reinterpret_cast<WPARAM>(&kind), 0));
  EXPECT_EQ(1, kind);
  COLORREF color = 0;
  EXPECT_EQ(1, settings.OnSkinSetting(2, 1, reinterpret_cast<LPARAM>(&color)));
  EXPECT_EQ(0x00112233u, color);

  EXPECT_EQ(1, settings.OnSkinSetting(3, 0, 140));
  int resource = 0;
  EXPECT_EQ(1, settings.OnSkinSetting(2, 0, reinterpret_cast<LPARAM>(&resource)));
  EXPECT_EQ(140, resource);

  // A path longer than the old 128-character limit comes back whole.
  const CString file(L"C:\\pictures\\" + CString(std::wstring(200, L'p').c_str()) + L".png");
  // For kind 2, LPARAM is the address of a CString, not of its characters. The path has 12 + 200 +
  // 4 = 216 characters.
  EXPECT_EQ(1, settings.OnSkinSetting(3, 2, reinterpret_cast<LPARAM>(&file)));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), Value(key, L"BkPicFile").type);
  CString read;
  EXPECT_EQ(1, settings.OnSkinSetting(2, 2, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(file, read);
  EXPECT_EQ(1, settings.OnSkinSetting(1, reinterpret_cast<WPARAM>(&kind), 0));
  EXPECT_EQ(2, kind);
}

TEST(BackgroundSettings, UnknownKindsAndMessagesAnswerNothingOrOnlyTheKind) {
  FreshSystem system;
  TestRegistryKey key;
  const BackgroundSettings settings(key.Get());
  // Gives the key a known state, so that the calls below can be seen to leave BkColor alone.
  ASSERT_EQ(1, settings.OnSkinSetting(3, 1, 0x00445566));
  EXPECT_EQ(1, settings.OnSkinSetting(3, 7, 0x00778899)) << "another kind writes only the kind";
  EXPECT_EQ(7u, Value(key, L"BkType").number);
  EXPECT_EQ(0x00445566u, Value(key, L"BkColor").number);
  EXPECT_FALSE(Value(key, L"BkPicRes").present);

  // The 9 is a marker: a kind without a value answers 0 and must not write to the output.
  int output = 9;
  EXPECT_EQ(0, settings.OnSkinSetting(2, 5, reinterpret_cast<LPARAM>(&output)));
  EXPECT_EQ(9, output);
  EXPECT_EQ(0, settings.OnSkinSetting(4, 0, 0));
  EXPECT_EQ(0, settings.OnSkinSetting(0, 0, 0));
  EXPECT_EQ(0, settings.OnSkinSetting(1, 0, 0)) << "no place for the answer";
  EXPECT_EQ(0, settings.OnSkinSetting(2, 1, 0));
  EXPECT_EQ(0, settings.OnSkinSetting(3, 2, 0)) << "a file choice without its name";
  // Still 7, so the refused store of kind 2 did not write its kind before it failed.
  EXPECT_EQ(7u, Value(key, L"BkType").number);
}

TEST(BackgroundSettings, NothingStoredOrWrongTypesReadAsZeroAndEmpty) {
  FreshSystem system;
  TestRegistryKey key;
  const BackgroundSettings settings(key.Get());
  // None of these start values is the expected answer, so a fetch that wrote nothing would be
  // noticed.
  int kind = -1, resource = -1;
  COLORREF color = 5;
  CString file(L"before");
  EXPECT_EQ(1, settings.OnSkinSetting(1, reinterpret_cast<WPARAM>(&kind), 0));
  EXPECT_EQ(0, kind);
  EXPECT_EQ(1, settings.OnSkinSetting(2, 0, reinterpret_cast<LPARAM>(&resource)));
  EXPECT_EQ(0, resource);
  EXPECT_EQ(1, settings.OnSkinSetting(2, 2, reinterpret_cast<LPARAM>(&file)));
  EXPECT_STREQ(L"", file);
  EXPECT_FALSE(key.Exists(kConfig)) << "reading creates nothing";

  // Each value now has the wrong registry type. The text "1" must not be read as kind 1, nor the
  // number 3 as a file name.
  ASSERT_TRUE(key.SetString(kConfig, L"BkType", L"1"));
  ASSERT_TRUE(key.SetString(kConfig, L"BkColor", L"00FF00"));
  ASSERT_TRUE(key.SetDword(kConfig, L"BkPicFile", 3));
  EXPECT_EQ(1, settings.OnSkinSetting(1, reinterpret_cast<WPARAM>(&kind), 0));
  EXPECT_EQ(0, kind);
  EXPECT_EQ(1, settings.OnSkinSetting(2, 1, reinterpret_cast<LPARAM>(&color)));
  EXPECT_EQ(0u, color);
  // Filled again because the fetch above emptied it; otherwise an untouched string would pass.
  file = L"before";
  EXPECT_EQ(1, settings.OnSkinSetting(2, 2, reinterpret_cast<LPARAM>(&file)));
  EXPECT_STREQ(L"", file);
}

TEST(CTavHandlerMain, AnswersTheSystemsBackgroundCallsAndNothingElse) {
  FreshSystem system;
  TestRegistryKey key;
  auto* handler = new CTavHandlerMain(key.Get());
  TavSystem::Instance()->AddHandler(handler);  // handler 0, owned by the system

  EXPECT_TRUE(TavSystem::Instance()->SetWindowBkInfo(1, 0, RGB(1, 2, 3), CString()));
  int type = -1, resource = -1;
  COLORREF color = 0;
  CString file;
  ASSERT_TRUE(TavSystem::Instance()->GetWindowBkInfo(type, resource, color, file));
  EXPECT_EQ(1, type);
  EXPECT_EQ(RGB(1, 2, 3), color);

  EXPECT_TRUE(TavSystem::Instance()->SetWindowBkInfo(2, 0, 0, L"skins\\bg1.jpg"));
  ASSERT_TRUE(TavSystem::Instance()->GetWindowBkInfo(type, resource, color, file));
  EXPECT_EQ(2, type);
  EXPECT_STREQ(L"skins\\bg1.jpg", file);

  // Both calls carry the arguments of a kind fetch, one under another name and one under another
  // message number. The untouched -1 shows that neither was answered.
  int kind = -1;
  EXPECT_EQ(0, handler->OnTavMessage(905, L"other", 1, reinterpret_cast<WPARAM>(&kind), 0));
  EXPECT_EQ(0, handler->OnTavMessage(906, L"skin.wnd", 1, reinterpret_cast<WPARAM>(&kind), 0));
  EXPECT_EQ(-1, kind);
}
