// The search box's addresses: each engine's query path after its host, the typed text encoded
// as UTF-8 so that "&", "#", "+", "%" and non-ASCII text reach the engine as typed, the long
// template's placeholders expanded or dropped, and no address for an unknown engine or a
// missing host.
#include "app/SearchAddress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DialogTestSystem.h"

using testing::HasSubstr;

namespace {

std::wstring Built(const wchar_t* engine, const wchar_t* host, const std::wstring& text) {
  return std::wstring(SearchAddress::Build(engine, host, text.c_str()));
}

}  // namespace

TEST(SearchAddress, EachEngineGetsItsQueryPathAfterItsHost) {
  const struct {
    const wchar_t* engine;
    const wchar_t* host;
    const wchar_t* text;
    const wchar_t* address;
  } cases[] = {
      {L"haosou", L"https://h.test", L"a b c",
       L"https://h.test/s?ie=utf-8&src=tavrin_surf&q=a%20b%20c"},
      {L"baidu", L"https://b.test", L"a b c", L"https://b.test/s?wd=a%20b%20c&ie=utf-8"},
      // The base placeholder is the host and "/"; the others have no value and go, with the
      // separator before them.
      {L"google", L"https://g.test", L"a b c",
       L"https://g.test/search?client=tavrin_surf&ie=utf-8&q=a%20b%20c"},
      // A host is taken as it is: nothing in it is read as a placeholder.
      {L"baidu", L"http://b.test:8080/%s{utf-8}", L"x",
       L"http://b.test:8080/%s{utf-8}/s?wd=x&ie=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.engine)));
    EXPECT_EQ(std::wstring(c.address), Built(c.engine, c.host, c.text));
  }
}

TEST(SearchAddress, TheTextIsPercentEncodedAsUtf8KeepingOnlyTheUnreservedCharacters) {
  const struct {
    std::wstring text;
    const wchar_t* encoded;
  } cases[] = {
      {L"AT&T", L"AT%26T"},
      {L"Az09-._~", L"Az09-._~"},
      {L"a+b#c%d/e?f=g", L"a%2Bb%23c%25d%2Fe%3Ff%3Dg"},
      // The text's braces are text, never placeholders.
      {L"{utf-8}{google:RLZ}", L"%7Butf-8%7D%7Bgoogle%3ARLZ%7D"},
      {L"caf\u00e9", L"caf%C3%A9"},
      {L"\u4e2d\u6587", L"%E4%B8%AD%E6%96%87"},
      {L"\U0001F600", L"%F0%9F%98%80"},
      // A half of a pair alone is no character: it stands for the replacement character.
      {std::wstring(1, wchar_t(0xD83D)) + L"x", L"%EF%BF%BDx"},
      {std::wstring(1, wchar_t(0xDE00)), L"%EF%BF%BD"},
      {L"\t\r\n", L"%09%0D%0A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.encoded)));
    EXPECT_EQ(std::wstring(c.encoded),
              std::wstring(SearchAddress::EncodeQueryText(c.text.c_str())));
    EXPECT_EQ(std::wstring(L"https://b.test/s?wd=") + c.encoded + L"&ie=utf-8",
              Built(L"baidu", L"https://b.test", c.text));
  }
}

TEST(SearchAddress, AnUnknownEngineOrAnEmptyHostGivesNoAddress) {
  const struct {
    const wchar_t* engine;
    const wchar_t* host;
  } cases[] = {
      {L"", L"https://x.test"},
      {L"bing", L"https://x.test"},
      {L"Baidu", L"https://x.test"},
      {L"baidu ", L"https://x.test"},
      {L"baidu", L""},
      {L"google", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.engine) + L"|" + c.host));
    EXPECT_EQ(L"", Built(c.engine, c.host, L"x"));
  }
  EXPECT_STREQ(L"searchHostHaosou", SearchAddress::HostSetting(L"haosou"));
  EXPECT_STREQ(L"searchHostBaidu", SearchAddress::HostSetting(L"baidu"));
  EXPECT_STREQ(L"searchHostGoogle", SearchAddress::HostSetting(L"google"));
  EXPECT_EQ(nullptr, SearchAddress::HostSetting(L"bing"));
}

TEST(SearchAddress, TheHostComesFromThePackageAndAMissingOneIsLogged) {
  DialogTestSystem system({{L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="cfg" name="searchHostBaidu" value="http://baidu.test"/>
  <res type="cfg" name="searchHostGoogle" value=""/>
</root>)"}});
  EXPECT_STREQ(L"http://baidu.test/s?wd=AT%26T&ie=utf-8",
               SearchAddress::ForEngine(L"baidu", L"AT&T").GetString());
  EXPECT_STREQ(L"", SearchAddress::ForEngine(L"google", L"x").GetString());
  EXPECT_STREQ(L"", SearchAddress::ForEngine(L"haosou", L"x").GetString());
  EXPECT_STREQ(L"", SearchAddress::ForEngine(L"bing", L"x").GetString());
  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("no \"searchHostGoogle\" for \"google\""));
  EXPECT_THAT(log, HasSubstr("no \"searchHostHaosou\" for \"haosou\""));
  EXPECT_THAT(log, HasSubstr("no search engine \"bing\""));
}
