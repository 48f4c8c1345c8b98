// Control creation by element name through the system's factory records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/base/CControlBase.h"
#include "core/BuiltinControls.h"
#include "core/CLogger.h"
#include "core/ControlFactory.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

namespace {

// Its element name is not among the built-in ones, so lookups in these tests meet only the records
// they register themselves.
class FactoryBox : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"factorybox")

 public:
  using CControlBase::CControlBase;
};

// A second type that also answers to "factorybox", to see which record is asked first.
class OtherBox : public CControlBase {
  // The element name stays different, so IsClass tells which record's creator made an object. It
  // is made under "factorybox" only through CreateFactoryBoxAs<OtherBox>.
  TAV_DECLARE_ELEMENT(CControlBase, L"otherbox")

 public:
  using CControlBase::CControlBase;
};

// Gives null for a name that is not its own, which tells the caller that this record does not make
// the control. The null test has to come before wcscmp, which cannot take a null pointer.
template <typename Control>
CControlBase* CreateFactoryBoxAs(LPCWSTR name, HWND hWnd, CTavObject* parent) {
  if (!name || std::wcscmp(name, FactoryBox::ElementName()) != 0) return nullptr;
  return new Control(hWnd, parent);  // owned by the caller
}

// Globals, because a record's release function is a plain function pointer without arguments and
// has nowhere else to count. Tests that read them set them to zero first.
int g_firstReleases = 0;
int g_secondReleases = 0;
void CountFirstRelease() {
  ++g_firstReleases;
}
void CountSecondRelease() {
  ++g_secondReleases;
}

// The raw pointer is meant for RegisterControlFactory: the system then holds the record and
// deletes it at shutdown, so callers do not delete it.
ControlFactory* NewRecord(void (*release)() = nullptr) {
  return new ControlFactory{&FactoryBox::ElementName, &CreateFactoryBoxAs<FactoryBox>, release};
}

using TestSystem = FreshSystem;

// Takes ownership of the new control, so one created inside an EXPECT is deleted at the end of
// that statement.
std::unique_ptr<CControlBase> Create(LPCWSTR name, HWND hWnd = nullptr,
                                     CTavObject* parent = nullptr) {
  return std::unique_ptr<CControlBase>(TavSystem::CreateControlByName(name, hWnd, parent));
}

}  // namespace

TEST(ControlFactory, CreatesByTheExactElementNameOnly) {
  TestSystem system;
  TavSystem::Instance()->RegisterControlFactory(NewRecord());
  ControlTestHost host;
  // A window handle that exists without being created or destroyed here; the test only checks that
  // it is passed on.
  HWND window = GetDesktopWindow();
  // Declared after the system and the host, so it is destroyed before both, while its parent still
  // exists.
  std::unique_ptr<CControlBase> box = Create(L"factorybox", window, &host);
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->IsClass(L"factorybox"));
  EXPECT_EQ(&host, box->GetParent());
  EXPECT_EQ(window, box->GetHWND());
  // Not loaded, placed or listed: that is the container's business.
  EXPECT_EQ(CRect(0, 0, 0, 0), box->GetRect());
  EXPECT_EQ(0u, host.GetControlCount());
  // Near misses by letter case, by a trailing space and by a cut-off end: a match has to be exact.
  for (LPCWSTR other : {L"FactoryBox", L"factorybox ", L"factory", L""}) {
    EXPECT_EQ(nullptr, Create(other)) << testing::PrintToString(other);
  }
}

TEST(ControlFactory, UnknownElementNameGivesNull) {
  TestSystem system;
  ControlTestHost host;
  EXPECT_EQ(nullptr, Create(L"nosuchcontrol", nullptr, &host));
  // The failed lookup has to leave the requested name in the log.
  EXPECT_THAT(system.Log(), testing::HasSubstr("nosuchcontrol"));
  // A container skips what the factory does not make.
  ASSERT_TRUE(host.LoadControls(L"<nosuchcontrol name='x'/><scroll/><Div/>"));
  EXPECT_EQ(0u, host.GetControlCount());
}

TEST(ControlFactory, TheSameRecordRegisteredTwiceIsListedOnce) {
  g_firstReleases = 0;
  {
    // The inner scope ends the system, and the shutdown runs the release functions, so the counter
    // can be read only after the closing brace.
    TestSystem system;
    ControlFactory* record = NewRecord(&CountFirstRelease);
    TavSystem::Instance()->RegisterControlFactory(record);
    TavSystem::Instance()->RegisterControlFactory(record);
    // A null record has to be ignored, neither listed nor called at the next lookup.
    TavSystem::Instance()->RegisterControlFactory(nullptr);
    EXPECT_NE(nullptr, Create(L"factorybox"));
  }
  // Listed twice, the record would be released (and deleted) twice at shutdown.
  EXPECT_EQ(1, g_firstReleases);

  TestSystem system;
  ControlFactory* record = NewRecord();
  TavSystem::Instance()->RegisterControlFactory(record);
  TavSystem::Instance()->RegisterControlFactory(record);
  // A single removal empties the list of this name, so the second call finds nothing; a record
  // listed twice would give true both times.
  EXPECT_TRUE(TavSystem::Instance()->UnregisterControlFactory(L"factorybox"));
  EXPECT_FALSE(TavSystem::Instance()->UnregisterControlFactory(L"factorybox"));
  EXPECT_EQ(nullptr, Create(L"factorybox"));
}

// Both records carry the same type name but make different classes, so the class of the result
// shows which record was asked first. Each removal takes out just the earliest match: first
// FactoryBox's record, then OtherBox's, and then the name is unknown.
TEST(ControlFactory, EarlierRecordWinsUntilItIsUnregistered) {
  TestSystem system;
  TavSystem* tav = TavSystem::Instance();
  tav->RegisterControlFactory(NewRecord());
  tav->RegisterControlFactory(
      new ControlFactory{&FactoryBox::ElementName, &CreateFactoryBoxAs<OtherBox>, nullptr});
  EXPECT_TRUE(Create(L"factorybox")->IsClass(L"factorybox"));
  EXPECT_TRUE(tav->UnregisterControlFactory(L"factorybox"));
  EXPECT_TRUE(Create(L"factorybox")->IsClass(L"otherbox"));
  EXPECT_TRUE(tav->UnregisterControlFactory(L"factorybox"));
  EXPECT_EQ(nullptr, Create(L"factorybox"));
  EXPECT_FALSE(tav->UnregisterControlFactory(L"factorybox"));
  EXPECT_FALSE(tav->UnregisterControlFactory(nullptr));
}

TEST(ControlFactory, ReleaseRunsOnceAtShutdownAndNeverForAnUnregisteredRecord) {
  g_firstReleases = 0;
  g_secondReleases = 0;
  {
    TestSystem system;
    TavSystem::Instance()->RegisterControlFactory(NewRecord(&CountFirstRelease));
    // Two separate records with the same name are both kept; only registering the same pointer
    // again is ignored.
    TavSystem::Instance()->RegisterControlFactory(NewRecord(&CountSecondRelease));
    // Removes the first of the two.
    EXPECT_TRUE(TavSystem::Instance()->UnregisterControlFactory(L"factorybox"));
    // The sum is zero only if neither function has run, so removing a record must not call its
    // release function.
    EXPECT_EQ(0, g_firstReleases + g_secondReleases);
  }
  EXPECT_EQ(0, g_firstReleases);
  EXPECT_EQ(1, g_secondReleases);
}

TEST(ControlFactory, RecordsWithoutCreatorOrTypeNameAreSkipped) {
  TestSystem system;
  TavSystem* tav = TavSystem::Instance();
  // The two incomplete records go in first, so the lookup of "factorybox" has to get past a
  // missing type name and a missing creator before it reaches the usable one.
  tav->RegisterControlFactory(new ControlFactory{});
  tav->RegisterControlFactory(new ControlFactory{&OtherBox::ElementName, nullptr, nullptr});
  tav->RegisterControlFactory(NewRecord());
  EXPECT_NE(nullptr, Create(L"factorybox"));
  EXPECT_EQ(nullptr, Create(L"otherbox"));
  // A record without a creator makes nothing but is still listed, so it can be removed by its
  // name.
  EXPECT_TRUE(tav->UnregisterControlFactory(L"otherbox"));
  EXPECT_TRUE(tav->UnregisterControlFactory(L"factorybox"));
  EXPECT_FALSE(tav->UnregisterControlFactory(L"factorybox"));
}

TEST(ControlFactory, BuiltinRecordsComeInTheirOrderWithoutReleaseFunctions) {
  const LPCWSTR expected[] = {
      L"div",      L"layout",  L"nativewnd",  L"button",   L"imgbtn",     L"chkbtn",    L"radiobtn",
      L"hidebtn",  L"linkbtn", L"textbtn",    L"listctrl", L"gridctrl",   L"treectrl",  L"area",
      L"imgstr",   L"rect",    L"animateimg", L"scrollv",  L"scrollh",    L"selectbox", L"img",
      L"progress", L"slider",  L"tabctrl",    L"text",     L"menuitem",   L"edit",      L"richedit",
      L"combobox", L"activex", L"webbrowser", L"flash",    L"mediaplayer"};
  // Calls the builder directly, without a system; the unique pointers free the records at the end
  // of the test.
  std::vector<std::unique_ptr<ControlFactory>> records = CreateBuiltinControlFactories();
  // Stops the test on a different size, because the loop below uses one index for both lists.
  ASSERT_EQ(std::size(expected), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    // An assertion rather than an expectation, as the next line calls through this pointer.
    ASSERT_NE(nullptr, records[i]->GetTypeName);
    EXPECT_STREQ(expected[i], records[i]->GetTypeName()) << "record " << i;
    EXPECT_NE(nullptr, records[i]->Create);
    EXPECT_EQ(nullptr, records[i]->Release);
  }
}

// Uses removal as a probe: true means a record with that name was listed, and false on a repeat
// means there was only one. "div" and "mediaplayer" are the first and last of the built-in list.
TEST(ControlFactory, BuiltinRecordsAreRegisteredAtStartUp) {
  TestSystem system;
  TavSystem* tav = TavSystem::Instance();
  // The scroll bars' base answers to "scroll" but has no record.
  EXPECT_FALSE(tav->UnregisterControlFactory(L"scroll"));
  EXPECT_FALSE(tav->UnregisterControlFactory(L"Div"));
  EXPECT_TRUE(tav->UnregisterControlFactory(L"div"));
  EXPECT_FALSE(tav->UnregisterControlFactory(L"div"));
  EXPECT_TRUE(tav->UnregisterControlFactory(L"mediaplayer"));
  EXPECT_TRUE(tav->UnregisterControlFactory(L"button"));
  EXPECT_FALSE(tav->UnregisterControlFactory(L"button"));
}

TEST(ControlFactory, BuiltinNamesAreCaseSensitive) {
  TestSystem system;
  // "scroll" fails for another reason than the rest: no record has that name in any letter case.
  for (LPCWSTR name : {L"Div", L"DIV", L"Button", L"Text", L"scroll"}) {
    EXPECT_EQ(nullptr, Create(name)) << testing::PrintToString(name);
  }
}
