/*
 * Drives a real plug-in DLL, first through TavSystem::LoadPlugin directly and then as the content
 * of a panel in a live dialog. The evidence comes from the module itself: it exports a journal of
 * the calls it received, and the tests search that text for the expected entries. The journal can
 * be read only while the module is loaded, so each check of it comes before the object and its
 * library are given up. After that, a null GetModuleHandleW shows that no reference to the library
 * was left behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "controls/base/CTavPanel.h"
#include "controls/base/ITavPluginPanel.h"
#include "core/TavSystem.h"
#include "tests/support/BrowserPackageSystem.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"

using testing::HasSubstr;

namespace {
const wchar_t kPlugin[] = L"test_plugin.dll";
const wchar_t kNoEntry[] = L"test_plugin_noentry.dll";

// What the test module has been told so far, read through its own export.
std::wstring PluginJournal() {
  // GetModuleHandleW takes no reference, so reading the journal does not keep the module loaded
  // and cannot spoil the later unload checks.
  HMODULE module = GetModuleHandleW(kPlugin);
  if (!module) return L"<not loaded>";
  using JournalProc = int(__cdecl*)(wchar_t*, int);
  auto journal = reinterpret_cast<JournalProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "TestPluginJournal")));
  if (!journal) return L"<no journal>";
  // The first call passes no buffer and its result sizes the string; the second call fills it.
  std::wstring text(journal(nullptr, 0), L'\0');
  journal(&text[0], static_cast<int>(text.size()));
  // Cuts the text at its first null, so that a terminator or unused space counted in the size does
  // not stay in it.
  text.resize(wcslen(text.c_str()));
  return text;
}

bool Has(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

// The whole file as raw bytes, zeros included, since append is given the length. A file that
// cannot be opened gives an empty string, and a failed read ends the loop with what was read so
// far.
std::string Bytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}
}  // namespace

TEST(PluginModule, LoadsOnlyByNameFromTheProgramsFolderAndUnloadsWhatFailed) {
  FreshSystem system;  // the tests' own folder is the program's folder
  TavSystem* tav = TavSystem::Instance();
  HMODULE module = nullptr;
  void* object = nullptr;
  ASSERT_TRUE(tav->LoadPlugin(kPlugin, L"ITavPluginPanel", module, object));
  ASSERT_TRUE(module && object);
  EXPECT_TRUE(Has(PluginJournal(), L"CreateObject ITavPluginPanel 0"));
  // The object's code lives in the module, so it is released first; after FreeLibrary the call
  // could land in unmapped memory.
  static_cast<ITavPluginPanel*>(object)->Release();
  FreeLibrary(module);
  // A single FreeLibrary must be enough: a successful load hands its caller exactly one reference.
  EXPECT_EQ(nullptr, GetModuleHandleW(kPlugin));

  // The rows fail at different stages: no entry function, an interface the module does not create,
  // no such file (2 is ERROR_FILE_NOT_FOUND), and names that are empty or contain a folder. The
  // empty name leaves two spaces in a row in its message.
  const struct {
    LPCWSTR name;
    LPCWSTR interfaceName;
    const char* logged;
  } kFailures[] = {
      {kNoEntry, L"ITavPluginPanel",
       "Load UI plugin test_plugin_noentry.dll failed, not found CreateObject function"},
      {kPlugin, L"IOther", "Create UI plugin test_plugin.dll - IOther object failed"},
      {L"absent.dll", L"ITavPluginPanel", "Load UI plugin absent.dll failed, errorcode is 2"},
      {L"..\\bin\\test_plugin.dll", L"ITavPluginPanel",
       "Load UI plugin ..\\bin\\test_plugin.dll failed, only modules in the program's folder"},
      {L"sub\\test_plugin.dll", L"ITavPluginPanel",
       "Load UI plugin sub\\test_plugin.dll failed, only modules in the program's folder"},
      {L"", L"ITavPluginPanel", "Load UI plugin  failed, only modules in the program's folder"},
  };
  for (const auto& test : kFailures) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.name)));
    // Stale non-null values go in, so the null checks below prove that a failed load clears both
    // outputs itself.
    module = reinterpret_cast<HMODULE>(1);
    object = &module;
    EXPECT_FALSE(tav->LoadPlugin(test.name, test.interfaceName, module, object));
    EXPECT_EQ(nullptr, module);
    EXPECT_EQ(nullptr, object);
    EXPECT_THAT(system.Log(), HasSubstr(test.logged));
    EXPECT_EQ(nullptr, GetModuleHandleW(kNoEntry)) << "unloaded again";
    EXPECT_EQ(nullptr, GetModuleHandleW(kPlugin)) << "unloaded again";
  }
}

TEST(PluginModule, APanelOfADialogDrawsThePluginAndPassesItsInputAndHost) {
  const std::wstring dll = BrowserPackageSystem::BesideTests(kPlugin);
  DialogTestSystem system({{L"test_plugin.dll", Bytes(dll)}});
  const wchar_t xml[] =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"300\" height=\"200\" "
      L"crbk=\"336699\" topmost=\"1\"><body>"
      L"<div name=\"plug\" plugin=\"test_plugin.dll\" pos=\"20,30,140,110\"/>"
      L"</body></dlg>";
  std::unique_ptr<CDlgBase> dialog(TavSystem::CreateXmlDialog(xml, nullptr, L"", FALSE, 102, FALSE));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  // The cast gives null both for a missing control and for one of another class; the assertion
  // below stops the test in either case.
  auto* panel = dynamic_cast<CTavPanel*>(dialog->FindControl(L"plug"));
  ASSERT_TRUE(panel && panel->GetPlugin());
  std::wstring journal = PluginJournal();
  // The plug-in is initialised with an empty rectangle; its position from the XML reaches it
  // through SetRect.
  EXPECT_TRUE(Has(journal, L"OnInit plug 0,0,0,0 window")) << journal;
  EXPECT_TRUE(Has(journal, L"paint window ok")) << journal;
  EXPECT_TRUE(Has(journal, L"SetRect 20,30,140,110")) << journal;

  const ClientPicture screen(dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
  // The panel covers 20,30 to 140,110, so 80,70 is its centre, while 200,150 lies outside it on
  // the dialog's own background.
  EXPECT_EQ(0xC81EA0u, screen.Rgb(80, 70)) << "the plug-in's fill";
  EXPECT_EQ(0x336699u, screen.Rgb(200, 150)) << "the dialog around it";
  EXPECT_TRUE(Has(PluginJournal(), L"DrawControl"));

  const HWND window = dialog->GetSafeHwnd();
  // Where client point 0,0 lies on the screen. With an origin of 100,200 the press at 50,60 must
  // be journalled as screen 150,260.
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(50, 60));
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
  ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
  // Read again, because the earlier string is a copy made before the input was sent.
  journal = PluginJournal();
  EXPECT_TRUE(Has(journal, L"down 50,60 screen " + std::to_wstring(origin.x + 50) + L"," +
                               std::to_wstring(origin.y + 60)))
      << journal;
  EXPECT_TRUE(Has(journal, L"up 50,60")) << journal;

  dialog.reset();
  EXPECT_EQ(nullptr, GetModuleHandleW(kPlugin)) << "released with its panel, then unloaded";
}
