/*
 * Checks how an id, a control name, a message number and an lParam select an operation, and what
 * OnTavMessage does with the data behind those numbers. RouteName and CutTitle are called
 * directly, without a handler object. The other tests send messages to a real handler that has
 * been given no tab control, so what they see is the return value and whatever is written into the
 * arguments. FreshSystem and the test key are set up before each handler, because the handler is
 * built on that key.
 */
#include "app/CTavHandlerMain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/InstanceMessageInfo.h"
#include "core/TavSystem.h"
#include "tests/support/EventBlock.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TestRegistryKey.h"

namespace {

struct RouteCase {
  UINT id;
  const wchar_t* name;
  UINT msg;
  LPARAM lParam;
  const wchar_t* operation;  // null: no row
};

// RouteName reports no match as null, from which a std::wstring must not be built, so null becomes
// the text "(none)" and both outcomes compare as strings.
std::wstring Routed(const RouteCase& c) {
  const LPCWSTR found = CTavHandlerMain::RouteName(c.id, c.name, c.msg, c.lParam);
  return found ? found : L"(none)";
}

// The caller owns the record and must keep it alive during the call, since only its raw address
// travels in lParam.
std::unique_ptr<InstanceMessageInfo> Record(const wchar_t* commandLine) {
  auto record = std::make_unique<InstanceMessageInfo>();
  ZeroMemory(record.get(), sizeof(InstanceMessageInfo));
  wcscpy_s(record->commandLine, commandLine);
  record->controlId = 100;
  return record;
}

}  // namespace

TEST(CTavHandlerMain, TheFirstMatchingRowOfTheTableDecides) {
  // Only a nonzero number, with no record behind it: RouteName may test it but must not read
  // through it.
  const LPARAM record = 0x1000;
  // The pairs show what a row looks at. Id 905 with "skin.wnd" matches for messages 1 and 77
  // alike, while 906 finds nothing. "Button.GoBack" finds nothing either, so case counts in names.
  const RouteCase cases[] = {
      {100, L"", 0, record, L"OnOtherInstance"},
      // A menu item with the automatic id 100: no record, or a name of its own.
      {100, L"", 2, 0, nullptr},
      {100, L"button.new", 2, 0, L"OnNewTab"},
      {100, L"item", 2, record, nullptr},
      {905, L"skin.wnd", 1, 0, L"OnSkinSetting"},
      {905, L"skin.wnd", 77, 0, L"OnSkinSetting"},
      {906, L"skin.wnd", 1, 0, nullptr},
      {1, L"item_setup", 2, 0, L"ShowOptionsDialog"},
      {1, L"item_setup", 16, 0, nullptr},
      {1, L"config.button.ok", 2, 0, L"SaveOptions"},
      {1, L"config.button.ok", 7, 0, nullptr},
      {1, L"button.goback", 2, 0, L"OnGoBack"},
      {1, L"button.goback", 3, 0, nullptr},
      {1, L"Button.GoBack", 2, 0, nullptr},
      {1, L"button.goforward", 2, 0, L"OnGoForward"},
      {1, L"button.reflush", 2, 0, L"OnReload"},
      {1, L"button.home", 2, 0, L"OnHome"},
      {1, L"combo.url", 13, 0, L"OnUrlEnter"},
      {1, L"combo.url", 16, 0, L"OnUrlSelect"},
      {1, L"edit.search", 13, 0, L"OnSearch"},
      {1, L"edit.search", 2, 0, nullptr},
      {1, L"button.new", 2, 0, L"OnNewTab"},
      {1, L"tabctrl.main", 1, 0, L"OnTabSelect"},
      {1, L"tabctrl.main", 6, 0, L"OnTabClose"},
      {7, L"", 113, 0, L"OnTitleChange"},
      {7, L"web", 252, 0, L"OnNavigateComplete"},
      {7, L"web", 273, 0, L"OnNewWindow"},
      {7, L"web", 108, 0, L"OnProgressChange"},
      {7, L"wke", 14, 0, L"OnWebViewEvent"},
      // A mouse move reaches none.
      {1, L"anything", 7, 0, nullptr},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(std::wstring(c.name) + L" id " + std::to_wstring(c.id) + L" msg " +
                 std::to_wstring(c.msg));
    EXPECT_EQ(c.operation ? std::wstring(c.operation) : std::wstring(L"(none)"), Routed(c));
  }
}

TEST(CTavHandlerMain, OnlyARealHandOverReachesTheReceiver) {
  FreshSystem system;
  TestRegistryKey key;
  auto* handler = new CTavHandlerMain(key.Get());
  TavSystem::Instance()->AddHandler(handler);  // handler 0, owned by the system

  // As the receiver passes it: id 100, no control name, the record's copy.
  const auto record = Record(L"");
  EXPECT_EQ(1, handler->OnTavMessage(100, CString(), 0, 0, reinterpret_cast<LPARAM>(record.get())));
  // A click on a menu item numbered 100 carries no record and must not be read as one.
  EXPECT_EQ(0, handler->OnTavMessage(100, CString(), 2, 0, 0));
  // Message 0 with an empty name is not enough: a zero lParam still gives 0.
  EXPECT_EQ(0, handler->OnTavMessage(100, CString(), 0, 0, 0));
  EXPECT_EQ(0,
            handler->OnTavMessage(100, L"menu.item", 2, 0, reinterpret_cast<LPARAM>(record.get())));
}

// The limit is 251 characters before the dots: 251 pass unchanged, while 252 become 251 plus three
// dots, 254 in all.
TEST(CTavHandlerMain, TitlesPastTheLimitAreCutWithAnEllipsis) {
  const struct {
    int length;
    std::wstring expected;
  } cases[] = {
      {0, L""},
      {251, std::wstring(251, L'a')},
      {252, std::wstring(251, L'a') + L"..."},
      {300, std::wstring(251, L'a') + L"..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_STREQ(c.expected.c_str(),
                 CTavHandlerMain::CutTitle(std::wstring(c.length, L'a').c_str()));
  }
}

TEST(CTavHandlerMain, NewWindowIsCancelledOnlyThroughAWellFormedCancelArgument) {
  FreshSystem system;
  TestRegistryKey key;
  // This handler stays on the stack and is not added to the system, so it is destroyed before the
  // key and the system declared above it.
  CTavHandlerMain handler(key.Get());

  EventBlock good(5);
  good.SetString(0, L"http://example.test/");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // Cancel is at index 3 and refers to the local variable, so the handler's answer can be read
  // there after the call.
  good.SetFlagReference(3, &cancel);
  // The result is 0 even when the window is cancelled; only the flag tells the cases apart.
  EXPECT_EQ(0, handler.OnTavMessage(9, L"web", 273, good.Address(), 0));
  EXPECT_EQ(VARIANT_TRUE, cancel);

  // Short blocks, no block, and a Cancel by value: nothing is read past the block or written.
  EventBlock shortBlock(3);
  EXPECT_EQ(0, handler.OnTavMessage(9, L"web", 273, shortBlock.Address(), 0));
  EXPECT_EQ(0, handler.OnTavMessage(9, L"web", 273, 0, 0));
  // Without a reference, Cancel is just a value inside the block, and it must stay VARIANT_FALSE.
  EventBlock byValue(5);
  byValue.At(3).vt = VT_BOOL;
  byValue.At(3).boolVal = VARIANT_FALSE;
  EXPECT_EQ(0, handler.OnTavMessage(9, L"web", 273, byValue.Address(), 0));
  EXPECT_EQ(VARIANT_FALSE, byValue.At(3).boolVal);
}

TEST(CTavHandlerMain, BrowserEventsWithoutTheirArgumentsOrPagesChangeNothing) {
  FreshSystem system;
  TestRegistryKey key;
  CTavHandlerMain handler(key.Get());
  EventBlock empty(0);
  EventBlock wrongTypes(2);
  wrongTypes.At(0).vt = VT_R8;
  wrongTypes.At(1).vt = VT_DISPATCH;
  const WPARAM blocks[] = {0, empty.Address(), wrongTypes.Address()};
  // No tab control, so no page owns the event: a title has nowhere to go (1), the others 0.
  const struct {
    UINT msg;
    LRESULT expected;
  } events[] = {{113, 1}, {252, 0}, {108, 0}};
  for (const auto& event : events) {
    // Each event meets a null block, one without arguments and one with the wrong types, and must
    // give the same result for all three.
    for (const WPARAM block : blocks) {
      SCOPED_TRACE(event.msg);
      EXPECT_EQ(event.expected, handler.OnTavMessage(9, L"web", event.msg, block, 0));
    }
  }
  // For message 14 the wParam is a plain number, not a block's address.
  EXPECT_EQ(0, handler.OnTavMessage(9, L"wke", 14, 101, 0));
  EXPECT_EQ(0, handler.OnTavMessage(9, L"wke", 14, 100, reinterpret_cast<LPARAM>(L"x")));
}
