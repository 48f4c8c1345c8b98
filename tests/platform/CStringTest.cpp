/*
 * Checks CString by its results: formatting, searching, extraction, editing, raw buffer access,
 * comparison, conversion from narrow text and concatenation. Many of the tests walk a table of
 * cases, so that one loop compares an expected literal with what the call gave. Formatted and
 * FormattedV lead into formatting by a parameter pack and by a va_list, and the long-text test
 * expects the same text from both. The tests share no state and can run in any order.
 */
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

template <typename... Args>
CString Formatted(LPCWSTR format, const Args&... args) {
  CString text;
  text.Format(format, args...);
  return text;
}

// Goes through a va_list the way the log writer does.
CString FormattedV(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  // The list has to be ended before the return; the finished text no longer depends on it.
  va_end(args);
  return text;
}

// Holds the result by value, so a temporary made in a table row is still alive when the loop reads
// it.
struct TextCase {
  const wchar_t* expected;
  CString actual;
};

}  // namespace

TEST(CString, FormatKeepsMicrosoftMeanings) {
  const CString name(L"wide");
  // In a wide format %s takes wide text and %S narrow text, as on Windows; standard C would read
  // %s as narrow. 4294967295 has to come out unsigned, not as -1.
  const TextCase cases[] = {
      {L"[wide]", Formatted(L"[%s]", L"wide")},
      {L"[wide]", Formatted(L"[%s]", name)},
      {L"[narrow]", Formatted(L"[%S]", "narrow")},
      {L"-42|07|4294967295", Formatted(L"%d|%02d|%u", -42, 7, 4294967295u)},
      {L"100%", Formatted(L"%d%%", 100)},
      {L"a1b2.50c", Formatted(L"%s%d%s%.2f%c", L"a", 1, L"b", 2.5, L'c')},
      {L"no arguments", Formatted(L"no arguments")},
      {L"", Formatted(L"%s", L"")},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(c.expected, c.actual.GetString());
}

TEST(CString, FormatGrowsForLongTextAndReusesArguments) {
  // With the 8 characters of "|42|tail" the result is 100008 long. A va_list that is read once to
  // measure and again to write needs a fresh copy for each pass; the arguments after the long text
  // would show a list already used up.
  const std::wstring longText(100000, L'x');
  const std::wstring expected = longText + L"|42|tail";

  EXPECT_STREQ(expected.c_str(), Formatted(L"%s|%d|%s", longText.c_str(), 42, L"tail").GetString());
  EXPECT_STREQ(expected.c_str(),
               FormattedV(L"%s|%d|%s", longText.c_str(), 42, L"tail").GetString());

  CString appended(L"head:");
  appended.AppendFormat(L"%s|%d|%s", longText.c_str(), 42, L"tail");
  EXPECT_STREQ((L"head:" + expected).c_str(), appended.GetString());
}

// The argument points into the string being rewritten, so the new text has to be complete before
// the old is overwritten or freed.
TEST(CString, FormatMayUseItsOwnTextAsArgument) {
  CString text(L"inner");
  text.Format(L"<%s>", text);
  EXPECT_STREQ(L"<inner>", text.GetString());
  text.AppendFormat(L"%s", text);
  EXPECT_STREQ(L"<inner><inner>", text.GetString());
}

TEST(CString, FindHandlesStartIndexAndEmptyNeedle) {
  struct Case {
    const wchar_t* text;
    const wchar_t* needle;
    int start;
    int expected;
  };
  // A start equal to the length is still valid: the empty needle is found at 3 in "abc", but not
  // at 4. From 2 the search in "abcabc" has passed the match at 1 and finds the one at 4. A
  // negative start and a null needle give -1.
  const Case cases[] = {
      {L"abcabc", L"bc", 0, 1}, {L"abcabc", L"bc", 2, 4}, {L"abcabc", L"bc", 5, -1},
      {L"abc", L"abcd", 0, -1}, {L"abc", L"", 0, 0},      {L"abc", L"", 3, 3},
      {L"abc", L"", 4, -1},     {L"abc", L"a", -1, -1},   {L"abc", nullptr, 0, -1},
      {L"", L"", 0, 0},         {L"", L"a", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, CString(c.text).Find(c.needle, c.start))
        << c.text << " / " << (c.needle ? c.needle : L"(null)") << " from " << c.start;
  }

  const CString text(L"a/b/c");
  EXPECT_EQ(1, text.Find(L'/'));
  EXPECT_EQ(3, text.Find(L'/', 2));
  EXPECT_EQ(-1, text.Find(L'/', 4));
  EXPECT_EQ(-1, text.Find(L'c', 5));
  EXPECT_EQ(-1, text.Find(L'a', -1));
  EXPECT_EQ(3, text.ReverseFind(L'/'));
  EXPECT_EQ(-1, text.ReverseFind(L'z'));
  EXPECT_EQ(-1, CString().ReverseFind(L'a'));
  // The earliest place in the text counts, not the order within the set: the slash at 1 comes
  // before the c at 4.
  EXPECT_EQ(1, text.FindOneOf(L"/c"));
  EXPECT_EQ(-1, text.FindOneOf(L"xyz"));
  EXPECT_EQ(-1, text.FindOneOf(L""));
}

TEST(CString, ExtractionClampsArguments) {
  const CString text(L"hello");
  // Mid(-2, 3) gives "hel": the start becomes 0 and the count stays 3. With INT_MAX, start plus
  // count would overflow an int, so the count has to be limited by the four characters left after
  // index 1.
  const TextCase cases[] = {
      {L"", text.Left(-1)},
      {L"he", text.Left(2)},
      {L"hello", text.Left(10)},
      {L"hello", text.Mid(-2)},
      {L"llo", text.Mid(2)},
      {L"", text.Mid(5)},
      {L"", text.Mid(10)},
      {L"ell", text.Mid(1, 3)},
      {L"hel", text.Mid(-2, 3)},
      {L"lo", text.Mid(3, 10)},
      {L"", text.Mid(2, -1)},
      {L"", text.Mid(6, 2)},
      {L"ello", text.Mid(1, INT_MAX)},
      {L"", text.Right(-3)},
      {L"lo", text.Right(2)},
      {L"hello", text.Right(9)},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(c.expected, c.actual.GetString());
}

TEST(CString, ReplaceScansLeftToRightWithoutOverlap) {
  struct Case {
    const wchar_t* text;
    const wchar_t* oldText;
    const wchar_t* newText;
    const wchar_t* expected;
    int count;
  };
  // In "aaa" the match at 0 uses up two characters and the single a left over cannot match, hence
  // "ba" and 1. Replacing "abc" by "abcabc" counts once, because inserted text is not searched
  // again. Null new text deletes; empty or null old text changes nothing.
  const Case cases[] = {
      {L"aaa", L"aa", L"b", L"ba", 1},        {L"aaaa", L"aa", L"b", L"bb", 2},
      {L"a.b.c", L".", L"--", L"a--b--c", 2}, {L"abc", L"abc", L"abcabc", L"abcabc", 1},
      {L"abc", L"b", L"", L"ac", 1},          {L"abc", L"b", nullptr, L"ac", 1},
      {L"abc", L"", L"x", L"abc", 0},         {L"abc", nullptr, L"x", L"abc", 0},
      {L"abc", L"z", L"x", L"abc", 0},        {L"", L"a", L"b", L"", 0},
  };
  for (const Case& c : cases) {
    CString text(c.text);
    EXPECT_EQ(c.count, text.Replace(c.oldText, c.newText)) << c.text;
    EXPECT_STREQ(c.expected, text.GetString()) << c.text;
  }

  CString path(L"a/b/c");
  EXPECT_EQ(2, path.Replace(L'/', L'\\'));
  EXPECT_STREQ(L"a\\b\\c", path.GetString());
  // The text does contain an a, yet equal old and new characters count as no replacement.
  EXPECT_EQ(0, path.Replace(L'a', L'a'));
}

TEST(CString, ReplaceAcceptsItsOwnTextAsReplacement) {
  CString text(L"abc");
  EXPECT_EQ(1, text.Replace(L"b", text));
  EXPECT_STREQ(L"aabcc", text.GetString());
}

TEST(CString, TrimHandlesEmptyAndAllWhitespace) {
  // The argument is a set of characters, not a word, so ".,a,." loses both kinds at each end
  // whatever their order. An empty set trims nothing.
  const TextCase cases[] = {
      {L"", CString(L" \t\r\n ").Trim()},
      {L"", CString().Trim()},
      {L"a b", CString(L"  a b\t\n").Trim()},
      {L"a b\t\n", CString(L"  a b\t\n").TrimLeft()},
      {L"  a b", CString(L"  a b\t\n").TrimRight()},
      {L"a", CString(L"xxaxx").Trim(L'x')},
      {L"axx", CString(L"xxaxx").TrimLeft(L'x')},
      {L"a", CString(L".,a,.").Trim(L".,")},
      {L".,a", CString(L".,a,.").TrimRight(L".,")},
      {L"", CString(L",.,").Trim(L".,")},
      {L" a ", CString(L" a ").Trim(L"")},
      {L"A B", CString(L" a b ").Trim().MakeUpper()},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(c.expected, c.actual.GetString());
}

TEST(CString, EditingClampsIndices) {
  // Insert and Delete change their object in place, so each row edits a local string in a lambda
  // that is called at once and returns it.
  const TextCase cases[] = {
      {L"xabc",
       [] {
         CString s(L"abc");
         s.Insert(-5, L'x');
         return s;
       }()},
      {L"abcyz",
       [] {
         CString s(L"abc");
         s.Insert(10, L"yz");
         return s;
       }()},
      {L"ab-c",
       [] {
         CString s(L"abc");
         s.Insert(2, L"-");
         return s;
       }()},
      {L"a",
       [] {
         CString s(L"abc");
         s.Delete(1, 10);
         return s;
       }()},
      {L"bc",
       [] {
         // The index is clamped to 0 and the omitted count means one character, so the a goes.
         CString s(L"abc");
         s.Delete(-1);
         return s;
       }()},
      {L"abc",
       [] {
         CString s(L"abc");
         s.Delete(5);
         return s;
       }()},
      {L"abc",
       [] {
         CString s(L"abc");
         s.Delete(1, -1);
         return s;
       }()},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(c.expected, c.actual.GetString());

  CString text(L"banana");
  EXPECT_EQ(3, text.Remove(L'a'));
  EXPECT_STREQ(L"bnn", text.GetString());
  // Delete returns the new length: "bnn" loses one character and two remain.
  EXPECT_EQ(2, text.Delete(0));
}

TEST(CString, BufferRoundTrip) {
  CString grown(L"abc");
  // The request counts characters without the terminating zero; the copy below writes ten digits
  // and a zero.
  LPWSTR buffer = grown.GetBuffer(10);
  EXPECT_STREQ(L"abc", buffer);
  ::lstrcpyW(buffer, L"0123456789");
  grown.ReleaseBuffer();
  EXPECT_STREQ(L"0123456789", grown.GetString());
  EXPECT_EQ(10, grown.GetLength());

  CString cut(L"abc");
  buffer = cut.GetBuffer(MAX_PATH);
  ::lstrcpynW(buffer, L"xy", MAX_PATH);
  cut.ReleaseBuffer();
  EXPECT_STREQ(L"xy", cut.GetString());

  CString shortRequest(L"hello");
  // A request below the current length must not cut the text. The explicit length in ReleaseBuffer
  // does that, leaving four characters.
  EXPECT_STREQ(L"hello", shortRequest.GetBuffer(2));
  shortRequest.ReleaseBuffer(4);
  EXPECT_STREQ(L"hell", shortRequest.GetString());

  CString sized;
  // Only the three characters are written, so the zero behind them has to be in place already for
  // ReleaseBuffer to find the length.
  buffer = sized.GetBufferSetLength(3);
  buffer[0] = L'a';
  buffer[1] = L'b';
  buffer[2] = L'c';
  sized.ReleaseBuffer();
  EXPECT_STREQ(L"abc", sized.GetString());
}

TEST(CString, ComparisonsAreOrdinalUnlessNoCase) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int compare;
    int compareNoCase;
  };
  // "B" comes before "a" by code value, 66 against 97, but after it when case is ignored. A null
  // right side equals the empty string.
  const Case cases[] = {
      {L"abc", L"abc", 0, 0}, {L"abc", L"ABC", 1, 0},  {L"abc", L"abd", -1, -1},
      {L"B", L"a", -1, 1},    {L"ab", L"abc", -1, -1}, {L"", nullptr, 0, 0},
  };
  // Only the sign of a comparison matters, so any positive value becomes 1 and any negative one
  // -1.
  auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const Case& c : cases) {
    const CString a(c.a);
    EXPECT_EQ(c.compare, sign(a.Compare(c.b))) << c.a;
    EXPECT_EQ(c.compareNoCase, sign(a.CompareNoCase(c.b))) << c.a;
    EXPECT_EQ(c.compare == 0, a == c.b) << c.a;
    EXPECT_EQ(c.compare < 0, a < c.b) << c.a;
  }
  EXPECT_TRUE(L"abc" == CString(L"abc"));
  EXPECT_TRUE(CString(L"abc") != CString(L"abC"));
}

TEST(CString, NarrowTextIsConverted) {
  EXPECT_STREQ(L"plain ascii", CString("plain ascii").GetString());
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  CString assigned(L"old");
  assigned = "new";
  EXPECT_STREQ(L"new", assigned.GetString());
}

TEST(CString, ConcatenationCombinations) {
  const CString a(L"a");
  const TextCase cases[] = {
      {L"ab", a + CString(L"b")}, {L"ab", a + L"b"}, {L"ba", L"b" + a},
      {L"ab", a + L'b'},          {L"ba", L'b' + a}, {L"aaa", CString(L'a', 3)},
  };
  for (const TextCase& c : cases) EXPECT_STREQ(c.expected, c.actual.GetString());

  CString self(L"xy");
  // The source is the buffer that may have to grow. Of the counted appends below, 2 takes two of
  // the three z, and 5 stops at the end of "q".
  self += self;
  self.Append(L"zzz", 2);
  self.Append(L"q", 5);
  EXPECT_STREQ(L"xyxyzzq", self.GetString());
}
