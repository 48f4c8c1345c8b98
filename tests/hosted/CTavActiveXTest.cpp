// The hosting control with the fake objects of the test module: the order of the activation
// and of the release, when the object is created, its extent, the kinds of creation (module,
// registered class, ProgID, a module beside the program) and bad input.
#include "controls/hosted/CTavActiveX.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/hosted/CActiveXCtrl.h"
#include "tests/support/FakeObjectModule.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Entries match by their beginning, so "OnInPlace" finds both the activation and the deactivation,
// and "SetClientSite" finds the call with a site as well as with null. The result keeps the order
// of the journal and not of this list.
const std::vector<std::wstring> kProtocol = {L"CreateInstance", L"SetClientSite", L"InitNew",
                                             L"SetHostNames",   L"DoVerb",        L"OnInPlace",
                                             L"SetSite",        L"Close",         L"Navigate"};

// Writes down the hooks the kinds override.
class HookedActiveX : public CTavActiveX {
 public:
  using CTavActiveX::CTavActiveX;
  // Asks the object for IOleObject to show that it is usable at the moment of the hook. A null
  // object leaves createdAsOle false, and the reference from the query is given back at once.
  void OnObjectCreated(IUnknown* object) override {
    IOleObject* ole = nullptr;
    createdAsOle =
        object && SUCCEEDED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)));
    if (ole) ole->Release();
    ++objectsCreated;
  }
  void OnActivated() override { ++activations; }
  // Records the address and reports success without passing it to the base class, so the tests see
  // when the control navigates but nothing is loaded.
  HRESULT Navigate(const CString& url) override {
    navigated.push_back(std::wstring(url.GetString()));
    return S_OK;
  }
  int objectsCreated = 0;
  bool createdAsOle = false;
  int activations = 0;
  std::vector<std::wstring> navigated;
};

class ActiveXTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fake.IsLoaded());
    m_host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 1050,
                               780, 200, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_host);
  }
  // The leak checks come after the control's release and before the host window goes. Destroying
  // the host first would take a forgotten child window with it and hide the fault. They run after
  // every test of this fixture.
  void TearDown() override {
    m_control.reset();
    EXPECT_EQ(0, m_fake.LiveObjects()) << "every reference released";
    EXPECT_EQ(0, m_fake.LiveWindows());
    EXPECT_EQ(nullptr, ChildWindow());
    ::DestroyWindow(m_host);
  }

  // A control given the attributes in order, as XML loading would.
  HookedActiveX* Load(const std::vector<std::pair<CString, CString>>& attributes) {
    // Replaces the control of an earlier call, which releases its object. Pointers from that call
    // are dead from here on.
    m_control = std::make_unique<HookedActiveX>(m_host, nullptr);
    for (const auto& attribute : attributes) {
      m_control->SetAttribute(attribute.first, attribute.second, TRUE);
    }
    return m_control.get();
  }
  CString FakePath() const { return m_fake.Path().c_str(); }
  HWND ChildWindow() const { return ::FindWindowExW(m_host, nullptr, L"ActiveXWnd", nullptr); }

  FreshSystem m_system;
  FakeObjectModule m_fake;
  HWND m_host = nullptr;
  // The last member is destroyed first, ahead of the module its object comes from.
  std::unique_ptr<HookedActiveX> m_control;
};

const wchar_t kWindowed[] = L"{6A0E1F10-7C2B-4B8E-9D1A-3C5F00000001}";
const wchar_t kWindowless[] = L"{6A0E1F10-7C2B-4B8E-9D1A-3C5F00000002}";
// Made by the module, never registered: CoCreateInstance cannot make it.
const wchar_t kUnregistered[] = L"{6A0E1F10-7C2B-4B8E-9D1A-3C5F00000003}";

}  // namespace

// Traces the handshake between control and object twice. The option kFakeSetClientSiteFirst makes
// the object ask for its site before its initialisation, which swaps InitNew and SetClientSite and
// moves nothing else. The verb carries an empty rectangle because no place has been given yet.
TEST_F(ActiveXTest, ActivationAndReleaseRunInTheHostingOrder) {
  const struct {
    DWORD options;
    std::vector<std::wstring> activation;
  } kCases[] = {
      {0,
       {L"CreateInstance", L"InitNew", L"SetClientSite(site)", L"SetHostNames(UIActiveX)",
        L"DoVerb(-5,host,0,0,0,0)", L"OnInPlaceActivate", L"SetSite(site)"}},
      {kFakeSetClientSiteFirst,
       {L"CreateInstance", L"SetClientSite(site)", L"InitNew", L"SetHostNames(UIActiveX)",
        L"DoVerb(-5,host,0,0,0,0)", L"OnInPlaceActivate", L"SetSite(site)"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    // Reset sets the fake's options and empties its journal, so it has to come before the control
    // is loaded.
    m_fake.Reset(c.options);
    HookedActiveX* control = Load({{L"modulename", FakePath()}, {L"clsid", kWindowed}});
    EXPECT_THAT(m_fake.JournalOf(kProtocol), ElementsAreArray(c.activation))
        << "created while the attributes load, before any place";
    EXPECT_EQ(1, control->activations);
    EXPECT_EQ(0, control->objectsCreated) << "a module's object is not announced";
    EXPECT_THAT(control->navigated, IsEmpty()) << "no url";

    // Empties the journal between the two halves, which leaves just the calls of the release in
    // the next check.
    m_fake.Reset(c.options);
    m_control.reset();
    // The release undoes the activation from its end: the object loses its site pointer, is
    // closed, which takes it out of in-place activation, and gives up its client site last, so it
    // can still call the site while it closes.
    EXPECT_THAT(
        m_fake.JournalOf(kProtocol),
        ElementsAre(L"SetSite(null)", L"Close(1)", L"OnInPlaceDeactivate", L"SetClientSite(null)"));
  }
}

// Naming the class creates the object at once if the module is already known and no delay is set.
// With a delay the object waits for a rectangle. Only the text "true" sets the delay here: "1"
// counts as no delay.
TEST_F(ActiveXTest, CreationWaitsForTheRectangleUnlessTheClassComesFirst) {
  const struct {
    const char* what;
    std::vector<std::pair<CString, CString>> attributes;
    bool createdByAttributes;
  } kCases[] = {
      {"clsid first", {{L"modulename", FakePath()}, {L"clsid", kWindowed}}, true},
      {"delayed",
       {{L"delaycreate", L"true"}, {L"modulename", FakePath()}, {L"clsid", kWindowed}},
       false},
      {"delay \"1\" is no delay",
       {{L"delaycreate", L"1"}, {L"modulename", FakePath()}, {L"clsid", kWindowed}},
       true},
      {"module after the class", {{L"clsid", kUnregistered}, {L"modulename", FakePath()}}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    m_fake.Reset();
    HookedActiveX* control = Load(c.attributes);
    const bool made = !m_fake.JournalOf({L"CreateInstance"}).empty();
    if (c.createdByAttributes) {
      EXPECT_TRUE(made);
      // With the journal emptied, an entry now could come just from a second creation.
      m_fake.Reset();
      control->SetRect(CRect(0, 0, 40, 40));
      EXPECT_THAT(m_fake.JournalOf({L"CreateInstance"}), IsEmpty()) << "made once";
    } else {
      // Without a module the class is not registered: the first creation fails and a place
      // does not retry it.
      control->SetRect(CRect(0, 0, 40, 40));
      control->SetRect(CRect(0, 0, 50, 40));
    }
  }
  // Delayed, then the delay switched off: made at once.
  m_fake.Reset();
  HookedActiveX* control =
      Load({{L"delaycreate", L"true"}, {L"modulename", FakePath()}, {L"clsid", kWindowed}});
  EXPECT_THAT(m_fake.JournalOf({L"CreateInstance"}), IsEmpty());
  // No rectangle has been given, so it is the switch itself that creates the object.
  control->SetDelayCreate(FALSE);
  EXPECT_THAT(m_fake.JournalOf({L"CreateInstance"}), ElementsAre(L"CreateInstance"));
}

TEST_F(ActiveXTest, ThePlaceSetsTheExtentInHimetricAndTheObjectRectangles) {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  // The factor comes from the screen: 2540 hundredths of a millimetre per inch, divided by the
  // DPI.
  if (dpi != 96) GTEST_SKIP() << "the expected numbers are for 96 DPI";
  // 100 * 2540 / 96 is 2645.83, rounded to 2646, where cutting off would give 2645. In the same
  // way 50 pixels are 1322.9, rounded to 1323.
  EXPECT_EQ(2646, CTavActiveX::PixelsToHimetric(100, 50).cx) << "MulDiv rounds";
  EXPECT_EQ(1323, CTavActiveX::PixelsToHimetric(100, 50).cy);

  HookedActiveX* control =
      Load({{L"delaycreate", L"true"}, {L"modulename", FakePath()}, {L"clsid", kWindowless}});
  // The object is windowless, so its rectangle is in the host's coordinates. It is told the
  // rectangle before and after the extent, 100 by 50 pixels in HIMETRIC.
  control->SetRect(CRect(10, 20, 110, 70));
  EXPECT_THAT(m_fake.JournalOf({L"SetExtent", L"SetObjectRects"}),
              ElementsAre(L"SetObjectRects(10,20,110,70)", L"SetExtent(2646,1323)",
                          L"SetObjectRects(10,20,110,70)"));
  m_fake.Reset();
  // An empty place is passed on as an extent of zero and not skipped.
  control->SetRect(CRect(10, 20, 10, 20));
  EXPECT_THAT(m_fake.JournalOf({L"SetExtent"}), ElementsAre(L"SetExtent(0,0)"));
}

// An object that declares itself invisible at run time gets no verb and no child window.
// CreateControl then judges by its view object alone: success with one, failure without.
TEST_F(ActiveXTest, AnInvisibleObjectIsNotActivatedAndCountsAsMadeWithAView) {
  m_fake.Reset(kFakeInvisibleAtRuntime);
  HookedActiveX* control =
      Load({{L"delaycreate", L"true"}, {L"modulename", FakePath()}, {L"clsid", kWindowed}});
  EXPECT_TRUE(control->CreateControl());
  EXPECT_THAT(m_fake.JournalOf({L"DoVerb"}), IsEmpty());
  EXPECT_EQ(nullptr, ChildWindow());
  // The options change for the same control, and CreateControl is called on it a second time.
  m_fake.Reset(kFakeInvisibleAtRuntime | kFakeNoViewObject);
  EXPECT_FALSE(control->CreateControl());
}

// The failure stops the sequence before the verb, so the object is neither activated nor given a
// site pointer, and the activation hook stays silent.
TEST_F(ActiveXTest, AFailedInitNewAbandonsTheActivation) {
  m_fake.Reset(kFakeFailInitNew);
  HookedActiveX* control =
      Load({{L"delaycreate", L"true"}, {L"modulename", FakePath()}, {L"clsid", kWindowed}});
  EXPECT_FALSE(control->CreateControl());
  EXPECT_THAT(m_fake.JournalOf({L"DoVerb", L"SetSite"}), IsEmpty());
  EXPECT_EQ(0, control->activations);
  EXPECT_THAT(m_system.Log(), HasSubstr("refuses InitNew"));
}

TEST_F(ActiveXTest, AUrlWaitsForTheObjectAndLaterOnesNavigateAtOnce) {
  // The address comes before there is an object to show it. The control has to keep it until the
  // rectangle creates the object, and then navigate to it once.
  HookedActiveX* control = Load({{L"url", L"first"},
                                 {L"delaycreate", L"true"},
                                 {L"modulename", FakePath()},
                                 {L"clsid", kWindowed}});
  EXPECT_THAT(control->navigated, IsEmpty());
  control->SetRect(CRect(0, 0, 30, 30));
  EXPECT_THAT(control->navigated, ElementsAre(L"first"));
  control->SetAttribute(L"url", L"second", FALSE);
  EXPECT_THAT(control->navigated, ElementsAre(L"first", L"second"));
}

// No module is named, so the class comes from the registry, by its identifier or by its ProgID.
// OnObjectCreated is called on this way of creation, unlike for an object made straight from a
// module.
TEST_F(ActiveXTest, ARegisteredClassIsMadeByClassIdOrProgIdAndAnnounced) {
  ASSERT_TRUE(m_fake.Register());
  for (LPCWSTR clsid : {kWindowed, L"TavFake.Windowed"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(clsid)));
    m_fake.Reset();
    HookedActiveX* control = Load({{L"clsid", clsid}});
    EXPECT_EQ(1, control->objectsCreated);
    EXPECT_TRUE(control->createdAsOle);
    EXPECT_TRUE(control->GetOleObject());
    EXPECT_THAT(m_fake.JournalOf({L"CreateInstance"}), ElementsAre(L"CreateInstance"));
    // Releases the object before the next pass empties the journal, so the calls of its release do
    // not run into that pass.
    m_control.reset();
  }
}

// Not with the fixture: Wine takes a second copy of a loaded module for the first one.
TEST(ActiveXModule, ARelativeModuleIsTheOneInTheProgramFolderAndIsFreedAfterTheObject) {
  // Declared first and so destroyed last, when the copied module is no longer loaded: Windows does
  // not delete a file that is in use as a module.
  TempFolder folder;
  FreshSystem system(folder.Path().c_str());
  const std::wstring copy = folder.File(L"fake_copy.dll");
  ASSERT_TRUE(::CopyFileW(FakeObjectModule::BuiltPath().c_str(), copy.c_str(), FALSE));
  const HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 1050, 780, 200, 120, nullptr,
                                      nullptr, nullptr, nullptr);
  auto control = std::make_unique<CTavActiveX>(host, nullptr);
  {
    // This object holds a reference to the module of its own. The inner scope ends it, so that the
    // control's reference is the one left to keep the module loaded.
    FakeObjectModule copied(0, copy);
    ASSERT_TRUE(copied.IsLoaded());
    control->SetAttribute(L"modulename", L"fake_copy.dll", TRUE);
    // The class is not registered, so an object can come just from the copied module.
    control->SetAttribute(L"clsid", kUnregistered, TRUE);
    EXPECT_THAT(copied.JournalOf({L"CreateInstance"}), ElementsAre(L"CreateInstance"));
    EXPECT_TRUE(control->GetOleObject());
  }
  // GetModuleHandleW adds no reference, so asking does not keep the module loaded and the second
  // check below stays meaningful.
  EXPECT_TRUE(::GetModuleHandleW(copy.c_str())) << "held for the control's object";
  control.reset();
  EXPECT_FALSE(::GetModuleHandleW(copy.c_str())) << "freed after the object";
  ::DestroyWindow(host);
}

TEST_F(ActiveXTest, BadClassesAndModulesGiveALogLineAndNothingElse) {
  // The cases fail at different steps: finding the class from its text, creating a registered
  // class, loading the module, and getting an object from its factory. The system library in the
  // fifth case does load, but it has no class factory to offer.
  const struct {
    const char* what;
    DWORD options;
    std::vector<std::pair<CString, CString>> attributes;
    const char* logged;
  } kCases[] = {
      {"unknown class",
       0,
       {{L"clsid", L"{00000000-1111-2222-3333-444444444444}"}},
       "CoCreateInstance {00000000-1111-2222-3333-444444444444} failed"},
      {"bad class text", 0, {{L"clsid", L"{not a class"}}, "names no class"},
      {"unknown ProgID", 0, {{L"clsid", L"No.Such.ProgId"}}, "names no class"},
      {"missing module",
       0,
       {{L"modulename", L"C:\\no\\such.dll"}, {L"clsid", kUnregistered}},
       "cannot be loaded"},
      {"module without a factory",
       0,
       {{L"modulename", L"C:\\windows\\system32\\kernel32.dll"}, {L"clsid", kUnregistered}},
       "makes no object"},
      {"failing factory",
       kFakeFailCreateInstance,
       {{L"modulename", FakePath()}, {L"clsid", kUnregistered}},
       "makes no object"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    m_fake.Reset(c.options);
    HookedActiveX* control = Load(c.attributes);
    // A place is given as well, since it is another occasion on which an object could be created.
    control->SetRect(CRect(0, 0, 40, 40));
    EXPECT_THAT(m_system.Log(), HasSubstr(c.logged));
    EXPECT_EQ(nullptr, control->GetOleObject());
    EXPECT_EQ(nullptr, control->GetControlWindow());
    EXPECT_EQ(nullptr, ChildWindow());
    EXPECT_EQ(0, m_fake.LiveObjects());
  }
}
