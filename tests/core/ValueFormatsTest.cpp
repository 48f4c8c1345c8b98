#include "core/ValueFormats.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CLogger.h"
#include "tests/support/TempFolder.h"

namespace {

std::wstring Shown(LPCWSTR text) {
  return text ? L"\"" + std::wstring(text) + L"\"" : L"null";
}

TEST(ValueFormats, HexToIntReadsAtMostTheDigitsAskedFor) {
  const struct {
    LPCWSTR text;
    int maxDigits;
    int value;
  } cases[] = {
      {L"ff", 2, 0xFF},
      {L"A0b", 3, 0xA0B},
      {L"12345", 2, 0x12},  // the rest is not read, so cannot spoil the value
      {L"1g", 1, 0x1},      // the bad digit lies beyond the digits asked for
      {L"1g", 2, 0},        // a bad digit makes the whole value 0
      {L"g1", 2, 0},
      {L"#F", 2, 0},
      {L"8", 2, 0x8},  // the text ends first
      {L"", 2, 0},
      {nullptr, 2, 0},
      {L"7f", 0, 0},
      {L"FFFFFFFF", 8, -1},
      {L"123456789", 9, 0x23456789},  // the top digit is shifted out
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value, HexToInt(c.text, c.maxDigits)) << Shown(c.text) << " " << c.maxDigits;
  }
}

TEST(ValueFormats, HexColoursReadThreeSeparatePairs) {
  const struct {
    LPCWSTR text;
    Gdiplus::ARGB argb;
    COLORREF colorRef;
  } cases[] = {
      {L"FF8000", 0xFFFF8000, 0x000080FF},
      {L"ff8000", 0xFFFF8000, 0x000080FF},
      {L"#FF8000", 0xFF00F800, 0x0000F800},  // '#' spoils red and shifts the other pairs
      {L"FF8000AA", 0xFFFF8000, 0x000080FF},
      {L"zz8000", 0xFF008000, 0x00008000},  // a bad pair gives 0 for its component only
      {L"FF80", 0xFFFF8000, 0x000080FF},    // a missing pair gives 0
      {L"FF8", 0xFFFF0800, 0x000008FF},     // a pair cut by the end reads what is there
      {L"", 0xFF000000, 0},
      {nullptr, 0xFF000000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.argb, HexToColor(c.text)) << Shown(c.text);
    EXPECT_EQ(c.colorRef, HexToColorRef(c.text)) << Shown(c.text);
  }
}

TEST(ValueFormats, ParseColorReadsHexOrCommaSeparatedParts) {
  const Gdiplus::ARGB kDefault = 0x12345678;
  const struct {
    LPCWSTR text;
    Gdiplus::ARGB argb;
  } cases[] = {
      {L"ff8000", 0xFFFF8000},
      {L"#FF8000", 0xFF00F800},
      {L"0,255,0,0", 0x00FF0000},  // four parts put alpha first
      {L"255,0,0", 0xFFFF0000},
      {L"128,255,0,0", 0x80FF0000},
      {L"300,0,0", 0xFF2C0000},  // low 8 bits: 300 is 44
      {L"-1,0,0", 0xFFFF0000},   // low 8 bits: -1 is 255
      {L"5,", 0xFF050000},       // two parts give red alone
      {L"5,6", 0xFF050000},
      {L"1,2,3,4,5", 0x01020304},    // the fourth part keeps "4,5", which reads as 4
      {L" 10, 20 ,30", 0xFF0A141E},  // leading blanks are skipped, trailing ones end the number
      {L"1a,+2,x3", 0xFF010200},
      {L",,", 0xFF000000},
      {L"99999999999,0,0", 0xFFFF0000},  // saturated, not undefined
      {L"\uFF11,0,0", 0xFF000000},       // a full-width digit is not a digit
      {L"zz", 0xFF000000},               // garbage gives 0 components, not the default
      {L"", kDefault},
      {nullptr, kDefault},
  };
  for (const auto& c : cases) EXPECT_EQ(c.argb, ParseColor(c.text, kDefault)) << Shown(c.text);
}

TEST(ValueFormats, ColourAttributeRuleMakesEmptyOpaqueBlack) {
  const struct {
    LPCWSTR text;
    Gdiplus::ARGB argb;
  } cases[] = {
      {L"", 0xFF000000},          {nullptr, 0xFF000000},    {L"FF8000", 0xFFFF8000},
      {L"0,255,0,0", 0x00FF0000}, {L"255,0,0", 0xFFFF0000}, {L",", 0xFF000000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.argb, ParseColorValue(c.text)) << Shown(c.text);
}

TEST(ValueFormats, FlagsAcceptAPositiveNumberAndOnlyTheStandardOneAcceptsTrue) {
  const struct {
    LPCWSTR text;
    BOOL flag;
    BOOL numeric;
  } cases[] = {
      {L"true", TRUE, FALSE}, {L"True", FALSE, FALSE},  {L"TRUE", FALSE, FALSE},
      {L"yes", FALSE, FALSE}, {L"true ", FALSE, FALSE}, {L"1", TRUE, TRUE},
      {L"2", TRUE, TRUE},     {L"1abc", TRUE, TRUE},    {L"0", FALSE, FALSE},
      {L"-1", FALSE, FALSE},  {L"", FALSE, FALSE},      {nullptr, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.flag, IsFlagValue(c.text)) << Shown(c.text);
    EXPECT_EQ(c.numeric, IsNumericFlagValue(c.text)) << Shown(c.text);
  }
}

TEST(ValueFormats, ShortcutKeysReadOneModifierAndOneKey) {
  const struct {
    LPCWSTR text;
    UINT key;
    UINT modifier;
  } cases[] = {
      {L"ctrl + s", 'S', 0x11},
      {L"Z", 'Z', 0},
      {L"9", '9', 0},
      {L"alt+f4", 115, 0x12},
      {L"shift+tab", 9, 0x10},
      {L"  return ", 13, 0},
      {L"esc", 27, 0},
      {L"CTRL+DELETE", 46, 0x11},
      {L"F1", 112, 0},
      {L"F12", 123, 0},
      {L"F13", 'F', 0},  // only the first character of an unknown name counts
      {L"Enter", 'E', 0},
      {L"win+a", 'A', 0},  // an unknown modifier is left out
      {L"+a", 'A', 0},
      {L"CTRL+", 0, 0},  // no key name, no shortcut
      {L"CTRL+  ", 0, 0},
      {L"CTRL+SHIFT+A", 0, 0},
      {L"%", 0, 0},
      {L"\u00E9", 0, 0},  // a letter outside A to Z has no key code
      {L"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    UINT key = 99;
    UINT modifier = 99;
    ParseShortcutKey(c.text, key, modifier);
    EXPECT_EQ(c.key, key) << Shown(c.text);
    EXPECT_EQ(c.modifier, modifier) << Shown(c.text);
  }
}

class ValueFormatsLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLogger::Release();
    CLogger::Instance()->SetLogFile(m_folder.File(L"formats.log").c_str());
  }
  // Before the folder goes, so no later test finds the writer pointing into it.
  void TearDown() override { CLogger::Release(); }

  std::string Log() const { return m_folder.Read(L"formats.log"); }

 private:
  TempFolder m_folder;
};

TEST_F(ValueFormatsLogTest, MoreThanOneModifierIsLoggedAsAnError) {
  UINT key = 0;
  UINT modifier = 0;
  // A '%' in the value must reach the log as text, never be read as a format.
  ParseShortcutKey(L" ctrl+shift+%s%n ", key, modifier);
  EXPECT_EQ(0u, key);
  EXPECT_EQ(0u, modifier);
  const std::string log = Log();
  EXPECT_EQ(0u, log.find("ERROR ")) << log;
  EXPECT_NE(std::string::npos, log.find(" ctrl+shift+%s%n ")) << log;
}

TEST_F(ValueFormatsLogTest, OtherMalformedValuesWriteNoLog) {
  UINT key = 0;
  UINT modifier = 0;
  ParseShortcutKey(L"CTRL+", key, modifier);
  ParseShortcutKey(L"%", key, modifier);
  ParseColor(L"zz,yy", 0);
  ParseColorValue(L"#garbage");
  HexToInt(L"xyz", 3);
  EXPECT_EQ("", Log());
}

}  // namespace
