/*
 * Checks reading and writing registry settings through RegistryHelper against a real key that
 * belongs to each test. A value is often placed or read back with the test key's own functions
 * instead of the helper's, so that a fault in one direction cannot hide behind the same fault in
 * the other. Reads must fall back to the caller's default when a key or value is missing, of
 * another type or too long, and writes must report failure by returning false. ReadOnlyKey takes
 * write access away for one test and gives it back at scope end.
 */
#include "app/RegistryHelper.h"

#include <sddl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FreshSystem.h"
#include "tests/support/TestRegistryKey.h"

using testing::HasSubstr;

namespace {

// Makes a key of the test readable only (it may still change its own permissions and go).
class ReadOnlyKey {
 public:
  // Opens the key for changing its permissions only. The handle keeps that right after the list is
  // replaced, so the destructor can use it to undo the change.
  ReadOnlyKey(HKEY parent, LPCWSTR subkey) {
    if (RegOpenKeyExW(parent, subkey, 0, WRITE_DAC, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    // The P keeps entries inherited from the parent key out; without it an inherited write
    // permission would still apply. The first entry grants everyone reading, the second changing
    // the permissions and deleting.
    m_applied = m_key && Apply(L"D:P(A;;0x20019;;;WD)(A;;0x50000;;;WD)");
  }
  ~ReadOnlyKey() {
    // Runs before the TestRegistryKey declared earlier in the test is destroyed, so that key is
    // writable again by then.
    if (m_applied) Apply(L"D:(A;;KA;;;WD)");
    if (m_key) RegCloseKey(m_key);
  }
  ReadOnlyKey(const ReadOnlyKey&) = delete;
  ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;
  bool Applied() const { return m_applied; }

 private:
  bool Apply(LPCWSTR sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
      return false;
    }
    const bool set =
        RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    // The conversion allocated the descriptor, so it is released here whether or not the key took
    // it.
    LocalFree(descriptor);
    return set;
  }

  HKEY m_key = nullptr;
  bool m_applied = false;
};

}  // namespace

TEST(RegistryHelper, StringsOfAnyLengthReadBackWhole) {
  FreshSystem system;
  TestRegistryKey key;
  ASSERT_NE(nullptr, key.Get());
  // Covers the empty string, the lengths on either side of 128, and one of 70000 characters, which
  // is 140000 bytes and more than a 16-bit size can hold.
  for (size_t length : {0u, 1u, 127u, 128u, 129u, 2083u, 70000u}) {
    std::wstring text(length, L'a');
    // A repeating alphabet instead of one letter, so that pieces joined in the wrong place show up
    // as well as a wrong length.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<wchar_t>(L'a' + i % 26);
    RegistryHelper registry(key.Get());
    ASSERT_TRUE(registry.SetStringValue(key.Get(), L"Navix\\URL", L"url1", text.c_str())) << length;
    EXPECT_EQ(text, registry.GetStringValue(L"Navix\\URL", L"url1", L"default").GetString())
        << length;
  }
  const std::wstring unicode = L"http://example.test/\x00FC\x00DF\x4E2D?q=a&b";
  RegistryHelper registry(key.Get());
  ASSERT_TRUE(registry.SetStringValue(key.Get(), L"Navix", L"StartOpen", unicode.c_str()));
  EXPECT_EQ(unicode, registry.GetStringValue(L"Navix", L"StartOpen", L"").GetString());
}

TEST(RegistryHelper, AStringStoredWithoutItsZeroReadsWhole) {
  FreshSystem system;
  TestRegistryKey key;
  // Six bytes are the three characters of "abc" without a terminator.
  ASSERT_TRUE(key.SetRaw(L"k", L"even", REG_SZ, L"abc", 6));
  // Seven bytes are three whole characters and half of the "d"; the half must be dropped, which
  // leaves "abc".
  ASSERT_TRUE(key.SetRaw(L"k", L"odd", REG_SZ, L"abcd", 7));
  // Fourteen bytes are the six characters and their zero. The text must come back with its
  // variable unexpanded.
  ASSERT_TRUE(key.SetRaw(L"k", L"expand", REG_EXPAND_SZ, L"%TEMP%", 14));
  RegistryHelper registry(key.Get());
  EXPECT_STREQ(L"abc", registry.GetStringValue(L"k", L"even", L"d"));
  EXPECT_STREQ(L"abc", registry.GetStringValue(L"k", L"odd", L"d"));
  EXPECT_STREQ(L"%TEMP%", registry.GetStringValue(L"k", L"expand", L"d"));
}

TEST(RegistryHelper, ValuesOfAnotherTypeGiveTheDefaultWithALogLine) {
  FreshSystem system;
  TestRegistryKey key;
  const DWORD number = 7;
  const unsigned long long wide = 7;
  // The literal adds its own zero, so the array is a, 0, b, 0, 0: two strings and the empty one
  // that closes the list.
  const wchar_t multi[] = L"a\0b\0";
  ASSERT_TRUE(key.SetRaw(L"k", L"dword", REG_DWORD, &number, sizeof(number)));
  ASSERT_TRUE(key.SetRaw(L"k", L"qword", REG_QWORD, &wide, sizeof(wide)));
  // Four bytes, as many as a REG_DWORD has, so only the type can tell the two apart.
  ASSERT_TRUE(key.SetRaw(L"k", L"binary", REG_BINARY, &number, sizeof(number)));
  ASSERT_TRUE(key.SetRaw(L"k", L"multi", REG_MULTI_SZ, multi, sizeof(multi)));
  ASSERT_TRUE(key.SetString(L"k", L"string", L"1"));
  RegistryHelper registry(key.Get());
  for (LPCWSTR name : {L"dword", L"qword", L"binary", L"multi"}) {
    EXPECT_STREQ(L"fallback", registry.GetStringValue(L"k", name, L"fallback")) << name;
  }
  // The string "1" is in this list because text is not converted to a number.
  for (LPCWSTR name : {L"string", L"qword", L"binary", L"multi"}) {
    EXPECT_EQ(42u, registry.GetDWORDValue(L"k", name, 42)) << name;
  }
  EXPECT_EQ(7u, registry.GetDWORDValue(L"k", L"dword", 42));
  EXPECT_THAT(system.Log(), HasSubstr("\"k\\dword\" is of type 4, not a string"));
  EXPECT_THAT(system.Log(), HasSubstr("\"k\\string\" is not a number (type 1"));
}

TEST(RegistryHelper, MissingKeysAndValuesGiveTheDefaultAndAreNotCreated) {
  FreshSystem system;
  TestRegistryKey key;
  ASSERT_TRUE(key.SetString(L"present", L"other", L"x"));
  RegistryHelper registry(key.Get());
  EXPECT_STREQ(L"d", registry.GetStringValue(L"absent\\deeper", L"v", L"d"));
  EXPECT_EQ(5u, registry.GetDWORDValue(L"absent", L"v", 5));
  EXPECT_STREQ(L"d", registry.GetStringValue(L"present", L"v", L"d"));
  EXPECT_EQ(5u, registry.GetDWORDValue(L"present", L"v", 5));
  // A null default reads as an empty string.
  EXPECT_STREQ(L"", registry.GetStringValue(L"absent", L"v", nullptr));
  // The reads above must not have created the key they looked for.
  EXPECT_FALSE(key.Exists(L"absent"));
  EXPECT_THAT(system.Log(), HasSubstr("key \"absent\\deeper\" for \"v\" does not open"));
}

TEST(RegistryHelper, WritingCreatesTheMissingKeyUnderTheCreationRoot) {
  FreshSystem system;
  TestRegistryKey key;
  RegistryHelper registry(key.Get());
  ASSERT_FALSE(key.Exists(L"Software\\Navix"));
  EXPECT_TRUE(registry.SetStringValue(key.Get(), L"Software\\Navix", L"WebType", L"wke"));
  EXPECT_TRUE(registry.SetDWORDValue(key.Get(), L"Software\\Config", L"BkType", 2));
  // A second write to the same value replaces the first, so 1 is read below and not 2.
  EXPECT_TRUE(registry.SetDWORDValue(key.Get(), L"Software\\Config", L"BkType", 1));
  DWORD type = 0, number = 0;
  std::wstring text;
  // Read without the helper, so that the stored type is checked too.
  ASSERT_TRUE(key.Read(L"Software\\Navix", L"WebType", type, text, number));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(L"wke", text);
  ASSERT_TRUE(key.Read(L"Software\\Config", L"BkType", type, text, number));
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
  EXPECT_EQ(1u, number);
}

TEST(RegistryHelper, OverLongStringsAreRefusedBothWays) {
  FreshSystem system;
  TestRegistryKey key;
  const std::wstring tooLong(RegistryHelper::kMaxStringLength + 1, L'x');
  RegistryHelper registry(key.Get());
  EXPECT_FALSE(registry.SetStringValue(key.Get(), L"k", L"v", tooLong.c_str()));
  EXPECT_THAT(system.Log(), HasSubstr("is longer than a setting; not stored"));
  // The refused write left no shortened text behind, so the default comes back.
  EXPECT_STREQ(L"d", registry.GetStringValue(L"k", L"v", L"d"));

  // Stored past the helper, which would refuse it, to reach the limit check on the reading side.
  ASSERT_TRUE(key.SetString(L"k", L"v", tooLong));
  EXPECT_STREQ(L"d", registry.GetStringValue(L"k", L"v", L"d"));
  EXPECT_THAT(system.Log(), HasSubstr("more than a setting; the default is used"));
  // The limit itself is still allowed. This write also replaces the over-long value left above.
  const std::wstring longest(RegistryHelper::kMaxStringLength, L'y');
  ASSERT_TRUE(registry.SetStringValue(key.Get(), L"k", L"v", longest.c_str()));
  EXPECT_EQ(longest.size(),
            static_cast<size_t>(registry.GetStringValue(L"k", L"v", L"d").GetLength()));
}

TEST(RegistryHelper, AReadOnlyKeyIsReadButAWriteToItReportsItsFailure) {
  FreshSystem system;
  TestRegistryKey key;
  // Both values must be stored before the key is locked, since no write succeeds afterwards.
  ASSERT_TRUE(key.SetString(L"locked", L"v", L"kept"));
  ASSERT_TRUE(key.SetDword(L"locked", L"n", 3));
  ReadOnlyKey readOnly(key.Get(), L"locked");
  ASSERT_TRUE(readOnly.Applied());
  HKEY probe = nullptr;
  // Confirms that the system really denies writing here. Otherwise the failures expected below
  // would say nothing about the helper.
  const LONG status = RegOpenKeyExW(key.Get(), L"locked", 0, KEY_SET_VALUE, &probe);
  if (status == ERROR_SUCCESS) RegCloseKey(probe);
  ASSERT_EQ(ERROR_ACCESS_DENIED, status) << "the key is not read-only here";

  RegistryHelper registry(key.Get());
  EXPECT_STREQ(L"kept", registry.GetStringValue(L"locked", L"v", L"d"));
  EXPECT_EQ(3u, registry.GetDWORDValue(L"locked", L"n", 0));
  EXPECT_FALSE(registry.SetStringValue(key.Get(), L"locked", L"v", L"changed"));
  EXPECT_FALSE(registry.SetDWORDValue(key.Get(), L"locked", L"n", 4));
  // The 5 is ERROR_ACCESS_DENIED, the status the probe above got.
  EXPECT_THAT(system.Log(), HasSubstr("key \"locked\" cannot take \"v\" (5)"));
  EXPECT_STREQ(L"kept", registry.GetStringValue(L"locked", L"v", L"d"));
  EXPECT_EQ(3u, registry.GetDWORDValue(L"locked", L"n", 0));
}

TEST(RegistryHelper, AValueTheKeyRefusesReportsItsFailure) {
  FreshSystem system;
  TestRegistryKey key;
  // Value names end at 16383 characters.
  const std::wstring name(20000, L'n');
  // The key "k" can be created, but a name of 20000 characters is over the limit, so it is storing
  // the value that fails and not opening the key.
  RegistryHelper registry(key.Get());
  EXPECT_FALSE(registry.SetStringValue(key.Get(), L"k", name.c_str(), L"v"));
  EXPECT_FALSE(registry.SetDWORDValue(key.Get(), L"k", name.c_str(), 1));
  EXPECT_THAT(system.Log(), HasSubstr("was not stored"));
}
