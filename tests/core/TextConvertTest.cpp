/*
 * Checks the conversions between wide text and UTF-8 or the ANSI code page. A success replaces the
 * output and a failure returns false and leaves it alone, so the outputs start with marker text
 * that shows which happened.
 */
#include "core/TextConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConvert, Utf8ConvertsBothWays) {
  // The "latin and cjk" literal is split because the "e" would otherwise be read as part of the
  // hex escape. The embedded nul needs explicit lengths, and the conversion must go by size.
  const struct {
    const char* label;
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"empty", "", L""},
      {"ascii", "plain text", L"plain text"},
      {"latin and cjk",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE4\xBD\xA0\xE5\xA5\xBD",
       L"Gr\u00FC\u00DFe \u4F60\u597D"},
      {"surrogate pair", "\xF0\x9F\x98\x80", L"\U0001F600"},
      {"embedded nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Stale content shows whether the output is replaced rather than appended to.
    std::wstring wide = L"stale";
    EXPECT_TRUE(Utf8ToWide(c.utf8, wide));
    EXPECT_EQ(c.wide, wide);
    std::string utf8 = "stale";
    EXPECT_TRUE(WideToUtf8(c.wide, utf8));
    EXPECT_EQ(c.utf8, utf8);
  }
}

TEST(TextConvert, MalformedUtf8FailsAndLeavesTheOutput) {
  const struct {
    const char* label;
    std::string utf8;
  } cases[] = {
      {"bad continuation", "\xC3\x28"},      {"never valid byte", "ok\xFF"},
      {"truncated sequence", "\xE4\xBD"},    {"lone continuation", "abc\x80"},
      {"encoded surrogate", "\xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::wstring wide = L"kept";
    EXPECT_FALSE(Utf8ToWide(c.utf8, wide));
    EXPECT_EQ(L"kept", wide);
  }
}

TEST(TextConvert, UnpairedSurrogateFailsToUtf8) {
  for (const std::wstring& text :
       {std::wstring(1, wchar_t(0xD800)), L"a" + std::wstring(1, wchar_t(0xDC00))}) {
    std::string utf8 = "kept";
    EXPECT_FALSE(WideToUtf8(text, utf8));
    EXPECT_EQ("kept", utf8);
  }
}

// Only ASCII is used, since other characters depend on the machine's code page.
TEST(TextConvert, AnsiRoundTripsAsciiText) {
  for (const std::string& text : {std::string(), std::string("C:\\Temp\\file name (1).txt")}) {
    std::wstring wide = L"stale";
    ASSERT_TRUE(AnsiToWide(text, wide));
    EXPECT_EQ(std::wstring(text.begin(), text.end()), wide);
    std::string back = "stale";
    ASSERT_TRUE(WideToAnsi(wide, back));
    EXPECT_EQ(text, back);
  }
}

TEST(TextConvert, Utf8RoundTripKeepsEveryCharacter) {
  std::wstring all;
  // Takes every seventh character below the surrogates, which are invalid alone.
  for (wchar_t c = 1; c < 0xD800; c += 7) all += c;
  all += L"\U0001F600\U00010348";
  // Stops by inequality, because a 16-bit character could never exceed 0xFFFF and would wrap
  // round.
  for (wchar_t c = 0xE000; c != 0xFFFF; ++c) all += c;
  std::string utf8;
  ASSERT_TRUE(WideToUtf8(all, utf8));
  std::wstring back;
  ASSERT_TRUE(Utf8ToWide(utf8, back));
  EXPECT_EQ(all, back);
}

}  // namespace
