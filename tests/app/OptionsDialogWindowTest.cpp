// The options dialog as the main handler runs it on a real window under the test display, with
// the browser's own dialog file: it opens with the stored choices checked, clicks on its radio
// buttons, a pick from its combo box and its OK button store the groups' values, Cancel and
// Close store nothing; a dialog file that lacks a control leaves that setting as it was.
#include "app/CTavHandlerMain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "controls/standard/CTavComboBox.h"
#include "controls/standard/CTavRadioButton.h"
#include "core/TavSystem.h"
#include "tests/support/BrowserPackageSystem.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/ScheduledCall.h"
#include "tests/support/SentMouse.h"
#include "tests/support/TestRegistryKey.h"
#include "windows/CDlgBase.h"
#include "windows/CPopupList.h"

using testing::HasSubstr;

namespace {

const UINT kTemplate = 102;
const int kAsideX = 700;
const int kAsideY = 80;

const wchar_t kMainDialog[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" crbk="336699"><body/></dlg>)";

// The main window with the main handler, on the browser's own package or on a test package
// whose only file besides its index is the options dialog given.
class OptionsWindow {
 public:
  explicit OptionsWindow(const char* optionXml = nullptr) {
    if (optionXml) {
      testPackage = std::make_unique<DialogTestSystem>(std::vector<DialogTestSystem::File>{
          {L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root><res type="xml" name="dlg_option" file="dlg_option.xml"/></root>)"},
          {L"xml\\dlg_option.xml", optionXml}});
    } else {
      browserPackage = std::make_unique<BrowserPackageSystem>();
      if (!browserPackage->HasPackage()) return;
    }
    main.reset(TavSystem::CreateXmlDialog(kMainDialog, nullptr, L"", FALSE, kTemplate, FALSE));
    if (!main || !main->GetSafeHwnd()) return;
    ::SetWindowPos(main->GetSafeHwnd(), nullptr, kAsideX, kAsideY, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    handler = new CTavHandlerMain(key.Get());  // owned by the system
    handler->SetDialog(main.get());
    TavSystem::RegisterHandler(main.get(), handler, L"", FALSE);
  }

  void Store(const wchar_t* webType, const wchar_t* startOpen, const wchar_t* searchType) {
    key.SetString(CTavHandlerMain::kNavixKey, L"WebType", webType);
    key.SetString(CTavHandlerMain::kNavixKey, L"StartOpen", startOpen);
    key.SetString(CTavHandlerMain::kNavixKey, L"SearchType", searchType);
  }
  std::wstring Stored(const wchar_t* name) const {
    DWORD type = 0, number = 0;
    std::wstring text;
    return key.Read(CTavHandlerMain::kNavixKey, name, type, text, number) ? text : L"<none>";
  }

  // Clicks the setup entry and, once the options dialog runs, acts on it from inside its modal
  // run. Ends a run that the action did not end, so that nothing waits for ever; whether the
  // action ran is in acted, whether that end was needed in endedByGuard.
  LRESULT RunOptions(const std::function<void(CDlgBase&)>& act) {
    acted = false;
    const int before = TavSystem::Instance()->GetDialogCount();
    ScheduledCall call(200, [&] {
      CDlgBase* options = TavSystem::Instance()->GetDialog(before);
      if (!options || !options->GetSafeHwnd()) return;
      acted = true;
      act(*options);
    });
    ScheduledCall guard(5000, [&] {
      if (CDlgBase* options = TavSystem::Instance()->GetDialog(before)) {
        options->PostMessage(CDlgBase::kEndDialogMessage, IDCANCEL, 0);
      }
    });
    const LRESULT result = handler->OnTavMessage(1, L"item_setup", 2, 0, 0);
    dialogsLeft = TavSystem::Instance()->GetDialogCount() - before;
    endedByGuard = guard.HasRun();
    return result;
  }

  TestRegistryKey key;
  std::unique_ptr<BrowserPackageSystem> browserPackage;
  std::unique_ptr<DialogTestSystem> testPackage;
  std::unique_ptr<CDlgBase> main;
  CTavHandlerMain* handler = nullptr;  // owned by the system
  bool acted = false;
  bool endedByGuard = false;  // the action did not end the run
  int dialogsLeft = -1;
};

template <class T>
T* Find(CDlgBase& dialog, LPCWSTR name) {
  return dynamic_cast<T*>(dialog.FindControl(name));
}

// A click as the window's own mouse messages bring it.
void Click(HWND hWnd, CPoint point) {
  SentMouse::Click(hWnd, point.x, point.y);
}

void ClickControl(CDlgBase& dialog, LPCWSTR name) {
  CControlBase* control = dialog.FindControl(name);
  if (!control) control = dialog.FindBaseControl(name);
  ASSERT_NE(nullptr, control) << CString(name).GetString();
  Click(dialog.GetSafeHwnd(), control->GetRect().CenterPoint());
}

void Key(HWND hWnd, UINT key) {
  ::SendMessageW(hWnd, WM_KEYDOWN, key, 1);
  ::SendMessageW(hWnd, WM_KEYUP, key, 1 | 0xC0000000);
}

// The box's list opened with its inner button, then the row below the current one picked.
void PickNextEngine(CDlgBase& dialog) {
  auto* box = Find<CTavComboBox>(dialog, CTavHandlerMain::kSearchEngine);
  ASSERT_NE(nullptr, box);
  Click(dialog.GetSafeHwnd(), box->GetSmallImageRect().CenterPoint());
  CPopupList* list = box->GetOpenList();
  ASSERT_NE(nullptr, list);
  Key(list->GetSafeHwnd(), VK_DOWN);
  Key(list->GetSafeHwnd(), VK_RETURN);
}

struct Shown {
  bool webIe = false, webWke = false, last = false, home = false, none = false;
  std::wstring engine, engineTitle;
  DWORD checkedDot = 0, uncheckedDot = 0;
};

// The centre of a radio button's box, where its check shows.
CPoint BoxCentre(CControlBase& radio) {
  const CRect rect = radio.GetRect();
  return CPoint(rect.left + 8, rect.top + rect.Height() / 2);
}

Shown Read(CDlgBase& dialog) {
  Shown shown;
  auto check = [&](LPCWSTR name) {
    auto* radio = Find<CTavRadioButton>(dialog, name);
    return radio && radio->GetCheck();
  };
  shown.webIe = check(CTavHandlerMain::kWebTypeIe);
  shown.webWke = check(CTavHandlerMain::kWebTypeWke);
  shown.last = check(CTavHandlerMain::kStartOpenLast);
  shown.home = check(CTavHandlerMain::kStartOpenHome);
  shown.none = check(CTavHandlerMain::kStartOpenNone);
  if (auto* box = Find<CTavComboBox>(dialog, CTavHandlerMain::kSearchEngine)) {
    shown.engine = box->GetComboValue().GetString();
    shown.engineTitle = box->GetTitle().GetString();
  }
  return shown;
}

}  // namespace

TEST(OptionsDialogWindow, ItOpensWithTheStoredChoicesCheckedAndCancelOrCloseStoreNothing) {
  const struct {
    const wchar_t* webType;
    const wchar_t* startOpen;
    const wchar_t* searchType;
    LPCWSTR leaveWith;
    Shown expected;
  } cases[] = {
      {L"wke",
       L"home",
       L"google",
       L"button.cancel",
       {false, true, false, true, false, L"google", L"Google"}},
      {L"",
       L"last",
       L"baidu",
       L"button.close",
       {true, false, true, false, false, L"baidu", L"Baidu"}},
      // Values the dialog does not offer: the system browser, no start choice, no engine.
      {L"WKE",
       L"Last",
       L"bing",
       L"button.cancel",
       {true, false, false, false, false, L"bing", L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(
        testing::PrintToString(std::wstring(c.webType) + L"|" + c.startOpen + L"|" + c.searchType));
    OptionsWindow window;
    ASSERT_NE(nullptr, window.handler);
    window.Store(c.webType, c.startOpen, c.searchType);
    Shown shown;
    EXPECT_EQ(1, window.RunOptions([&](CDlgBase& options) {
      shown = Read(options);
      // Changed choices that are then thrown away.
      ClickControl(options, CTavHandlerMain::kStartOpenNone);
      ClickControl(options, c.webType == std::wstring(L"wke") ? CTavHandlerMain::kWebTypeIe
                                                              : CTavHandlerMain::kWebTypeWke);
      PickNextEngine(options);
      ClickControl(options, c.leaveWith);
    }));
    EXPECT_TRUE(window.acted);
    EXPECT_FALSE(window.endedByGuard);
    EXPECT_EQ(0, window.dialogsLeft) << "the options dialog is removed";
    EXPECT_EQ(c.expected.webIe, shown.webIe);
    EXPECT_EQ(c.expected.webWke, shown.webWke);
    EXPECT_EQ(c.expected.last, shown.last);
    EXPECT_EQ(c.expected.home, shown.home);
    EXPECT_EQ(c.expected.none, shown.none);
    EXPECT_EQ(c.expected.engine, shown.engine);
    EXPECT_EQ(c.expected.engineTitle, shown.engineTitle);
    EXPECT_EQ(c.webType, window.Stored(L"WebType"));
    EXPECT_EQ(c.startOpen, window.Stored(L"StartOpen"));
    EXPECT_EQ(c.searchType, window.Stored(L"SearchType"));
  }
}

TEST(OptionsDialogWindow, OkStoresTheClickedChoicesAndThePickedEngine) {
  OptionsWindow window;
  ASSERT_NE(nullptr, window.handler);
  window.Store(L"", L"last", L"haosou");
  Shown chosen;
  EXPECT_EQ(1, window.RunOptions([&](CDlgBase& options) {
    ClickControl(options, CTavHandlerMain::kWebTypeWke);
    ClickControl(options, CTavHandlerMain::kStartOpenNone);
    PickNextEngine(options);
    chosen = Read(options);
    ClickControl(options, L"config.button.ok");
  }));
  EXPECT_TRUE(window.acted);
  EXPECT_FALSE(window.endedByGuard) << "OK ends the dialog";
  EXPECT_EQ(0, window.dialogsLeft);
  EXPECT_TRUE(chosen.webWke && !chosen.webIe);
  EXPECT_TRUE(chosen.none && !chosen.last);
  EXPECT_EQ(L"Baidu", chosen.engineTitle);
  EXPECT_EQ(L"wke", window.Stored(L"WebType"));
  EXPECT_EQ(L"none", window.Stored(L"StartOpen"));
  EXPECT_EQ(L"baidu", window.Stored(L"SearchType"));
}

TEST(OptionsDialogWindow, TheDialogShowsTheStoredChecksInItsRepaint) {
  OptionsWindow window;
  ASSERT_NE(nullptr, window.handler);
  window.Store(L"wke", L"last", L"google");
  DWORD wkeDot = 0, ieDot = 0, lastDot = 0, homeDot = 0;
  bool saved = false;
  window.RunOptions([&](CDlgBase& options) {
    // Away from the other tests' windows on the shared display, then painted for real.
    ::SetWindowPos(options.GetSafeHwnd(), HWND_TOP, kAsideX, kAsideY + 240, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE);
    ::RedrawWindow(options.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    const ClientPicture picture(options.GetSafeHwnd(), ClientPicture::Source::kRepainted);
    saved =
        picture.IsValid() && picture.SavePng(ClientPicture::ScreenshotPath(L"options-dialog.png"));
    auto dot = [&](LPCWSTR name) {
      CControlBase* radio = options.FindControl(name);
      if (!radio) return DWORD(0xFFFFFFFF);
      const CPoint centre = BoxCentre(*radio);
      return picture.Rgb(centre.x, centre.y);
    };
    wkeDot = dot(CTavHandlerMain::kWebTypeWke);
    ieDot = dot(CTavHandlerMain::kWebTypeIe);
    lastDot = dot(CTavHandlerMain::kStartOpenLast);
    homeDot = dot(CTavHandlerMain::kStartOpenHome);
    ClickControl(options, L"button.cancel");
  });
  EXPECT_TRUE(window.acted);
  EXPECT_FALSE(window.endedByGuard);
  EXPECT_TRUE(saved);
  // The checked frame's dot is the accent colour; an unchecked box is white inside.
  EXPECT_EQ(0x0093D1u, wkeDot) << std::hex << wkeDot;
  EXPECT_EQ(0x0093D1u, lastDot) << std::hex << lastDot;
  EXPECT_EQ(0xFFFFFFu, ieDot) << std::hex << ieDot;
  EXPECT_EQ(0xFFFFFFu, homeDot) << std::hex << homeDot;
}

TEST(OptionsDialogWindow, AControlMissingFromTheDialogLeavesItsSettingAlone) {
  // Only the start choice and OK: the engine choice and the search engine are not offered.
  OptionsWindow window(R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="160" crbk="FFFFFF">
  <body>
    <radiobtn name="option.startopen.last" pos="10,10,140,30" group="s" value="last"/>
    <radiobtn name="option.startopen.home" pos="10,40,140,60" group="s" value="home"/>
    <button name="option.search.engine" pos="150,10,290,30"/>
    <button name="config.button.ok" pos="10,100,110,130"/>
  </body>
</dlg>)");
  ASSERT_NE(nullptr, window.handler);
  window.Store(L"wke", L"none", L"google");
  EXPECT_EQ(1, window.RunOptions([&](CDlgBase& options) {
    ClickControl(options, CTavHandlerMain::kStartOpenHome);
    ClickControl(options, L"config.button.ok");
  }));
  EXPECT_TRUE(window.acted);
  EXPECT_FALSE(window.endedByGuard) << "OK ends the dialog";
  EXPECT_EQ(0, window.dialogsLeft);
  EXPECT_EQ(L"wke", window.Stored(L"WebType"));
  EXPECT_EQ(L"home", window.Stored(L"StartOpen"));
  EXPECT_EQ(L"google", window.Stored(L"SearchType")) << "a button of that name is no combo box";
  const std::string log = window.testPackage->Log();
  EXPECT_THAT(log, HasSubstr("no radio button option.webtype.ie"));
  EXPECT_THAT(log, HasSubstr("no combo box option.search.engine"));
}

TEST(OptionsDialogWindow, AClickOnOkOutsideAnyDialogStoresNothing) {
  OptionsWindow window;
  ASSERT_NE(nullptr, window.handler);
  window.Store(L"wke", L"home", L"baidu");
  // No control has that id: there is no dialog to read or to end.
  EXPECT_EQ(0, window.handler->OnTavMessage(0xFFFFFF, L"config.button.ok", 2, 0, 0));
  EXPECT_EQ(L"wke", window.Stored(L"WebType"));
  EXPECT_EQ(L"home", window.Stored(L"StartOpen"));
  EXPECT_EQ(L"baidu", window.Stored(L"SearchType"));
}
