// The site as the hosted object sees it: its answers by the state of its owner, one COM
// identity, the host flags, the frame, the enumerator and the external object, and the
// windows of windowed and windowless objects, with the fake objects of the test module.
#include "controls/hosted/CActiveXCtrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "controls/hosted/CTavActiveX.h"
#include "tests/support/FakeObjectModule.h"
#include "tests/support/FreshSystem.h"

using testing::ElementsAre;

namespace {

// A rectangle of 100 by 50 that does not start at the origin. A windowed object is told
// (0,0,100,50) inside its own child window and a windowless one (20,30,120,80) in the host window,
// so the tests can tell the two coordinate systems apart.
const CRect kControlRect(20, 30, 120, 80);

// A host window off the pointer's way, and a control in it hosting a fake object of the test
// module.
class SiteTest : public testing::Test {
 protected:
  // A failed assertion here skips the test body but not TearDown, which is why TearDown tests
  // m_host before destroying the window.
  void SetUp() override {
    ASSERT_TRUE(m_fake.IsLoaded()) << "fake module at " << testing::PrintToString(m_fake.Path());
    m_host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 1050,
                               780, 200, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_host);
  }
  void TearDown() override {
    // The control goes while its host window still exists, because its release has to take down a
    // child window inside that host.
    m_control.reset();
    if (m_host) ::DestroyWindow(m_host);
  }

  // The extra attribute goes in first, so that a value such as show=0 already holds when the
  // object is made, and the module goes in before the class that is to come from it. The returned
  // pointer belongs to m_control: it dies with the next call of Host or when m_control is reset.
  CTavActiveX* Host(const CLSID& clsid, const CString& extra = L"", const CString& value = L"") {
    m_control = std::make_unique<CTavActiveX>(m_host, nullptr);
    if (!extra.IsEmpty()) m_control->SetAttribute(extra, value, TRUE);
    m_control->SetAttribute(L"modulename", m_fake.Path().c_str(), TRUE);
    m_control->SetCLSID(clsid);
    m_control->SetRect(kControlRect);
    return m_control.get();
  }
  // The caller gets no reference to give back, so the pointer is good just as long as the control
  // keeps its site. Null means no control or no site.
  CActiveXCtrl* Site() const { return m_control ? m_control->GetSite() : nullptr; }
  HWND ChildWindow() const { return ::FindWindowExW(m_host, nullptr, L"ActiveXWnd", nullptr); }

  FreshSystem m_system;
  FakeObjectModule m_fake;
  HWND m_host = nullptr;
  // Declared last and so destroyed first: the object is released before the module that holds its
  // code goes, and before the system.
  std::unique_ptr<CTavActiveX> m_control;
};

// A site that no control owns.
struct OrphanSite {
  OrphanSite() : site(new CActiveXCtrl) {}
  // Gives back the reference that came with the new site. A site is counted, so it is released and
  // not deleted, and a copy of this struct would release it twice.
  ~OrphanSite() { site->Release(); }
  CActiveXCtrl* site;
};

// The answers of the calls that depend on the owner, in one go.
struct OwnerAnswers {
  // The order of the fields matters: the brace lists of the owner test fill them by position, so
  // the eighth value there is enumObjects and the ninth contextMenu.
  HRESULT getWindow, getDC, setCapture, getCapture, setFocus, getFocus, invalidate, enumObjects,
      contextMenu;
};

// Puts the calls to the site in pairs whose order counts: GetCapture is asked while the capture
// just requested is held, and GetFocus right after SetFocus. The capture, the DC and the
// enumerator are given back before the function returns, so that they do not spill into the next
// round on the same site.
OwnerAnswers Ask(CActiveXCtrl* site) {
  OwnerAnswers answers = {};
  HWND window = nullptr;
  answers.getWindow = site->GetWindow(&window);
  HDC dc = nullptr;
  answers.getDC = site->GetDC(nullptr, 0, &dc);
  if (dc) site->ReleaseDC(dc);
  answers.setCapture = site->SetCapture(TRUE);
  answers.getCapture = site->GetCapture();
  site->SetCapture(FALSE);
  answers.setFocus = site->SetFocus(TRUE);
  answers.getFocus = site->GetFocus();
  answers.invalidate = site->InvalidateRect(nullptr, FALSE);
  IEnumUnknown* enumerator = nullptr;
  answers.enumObjects = site->EnumObjects(OLECONTF_EMBEDDINGS, &enumerator);
  if (enumerator) enumerator->Release();
  POINT point = {0, 0};
  answers.contextMenu = site->ShowContextMenu(0, &point, nullptr, nullptr);
  return answers;
}

// Compares with EXPECT and not ASSERT, so one wrong answer does not hide the others. The trace
// adds the owner's state to a failure, since the same lines serve three rounds.
void ExpectAnswers(const OwnerAnswers& expected, const OwnerAnswers& actual, const char* owner) {
  SCOPED_TRACE(owner);
  EXPECT_EQ(expected.getWindow, actual.getWindow) << "GetWindow";
  EXPECT_EQ(expected.getDC, actual.getDC) << "GetDC";
  EXPECT_EQ(expected.setCapture, actual.setCapture) << "SetCapture";
  EXPECT_EQ(expected.getCapture, actual.getCapture) << "GetCapture";
  EXPECT_EQ(expected.setFocus, actual.setFocus) << "SetFocus";
  EXPECT_EQ(expected.getFocus, actual.getFocus) << "GetFocus";
  EXPECT_EQ(expected.invalidate, actual.invalidate) << "InvalidateRect";
  EXPECT_EQ(expected.enumObjects, actual.enumObjects) << "EnumObjects";
  EXPECT_EQ(expected.contextMenu, actual.contextMenu) << "ShowContextMenu";
}

}  // namespace

TEST_F(SiteTest, AnswersFollowTheOwnerMissingHiddenOrVisible) {
  OrphanSite orphan;
  const HRESULT U = E_UNEXPECTED;
  // Without an owner eight calls fail as unexpected. The context menu is the exception: it answers
  // that it is not implemented.
  ExpectAnswers({U, U, U, U, U, U, U, U, E_NOTIMPL}, Ask(orphan.site), "no owner");

  CTavActiveX* control = Host(CLSID_FakeWindowed);
  ASSERT_TRUE(Site());
  control->SetControlVisible(FALSE);
  const HRESULT F = S_FALSE;
  // The hidden control keeps its site and object. What needs a visible place answers S_FALSE,
  // while EnumObjects still succeeds, as the object is there whether it shows or not.
  ExpectAnswers({F, F, F, F, F, F, F, S_OK, S_FALSE}, Ask(Site()), "hidden owner");
  control->SetControlVisible(TRUE);
  ExpectAnswers({S_OK, S_OK, S_OK, S_OK, S_OK, S_OK, S_OK, S_OK, S_FALSE}, Ask(Site()),
                "visible owner");
}

// COM takes two pointers for the same object when their IUnknown pointers are equal. The test
// therefore goes from an interface back to IUnknown and compares that, because the interface
// pointers themselves may differ within one object.
TEST_F(SiteTest, OneIdentityForEveryInterfaceAndNoneForOthers) {
  Host(CLSID_FakeWindowed);
  CActiveXCtrl* site = Site();
  ASSERT_TRUE(site);
  IUnknown* identity = nullptr;
  ASSERT_EQ(S_OK, site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
  const IID* const kInterfaces[] = {&IID_IOleClientSite,    &IID_IOleInPlaceSiteWindowless,
                                    &IID_IOleInPlaceSiteEx, &IID_IOleInPlaceSite,
                                    &IID_IOleWindow,        &IID_IOleControlSite,
                                    &IID_IObjectWithSite,   &IID_IOleContainer,
                                    &IID_IDocHostUIHandler};
  // Two references are taken per round, one for the interface and one for the way back, and both
  // are released before the next.
  for (const IID* iid : kInterfaces) {
    IUnknown* asked = nullptr;
    ASSERT_EQ(S_OK, site->QueryInterface(*iid, reinterpret_cast<void**>(&asked)));
    IUnknown* back = nullptr;
    ASSERT_EQ(S_OK, asked->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(identity, back);
    back->Release();
    asked->Release();
  }
  // Starts as a non-null value, so that the null found afterwards proves the refused query cleared
  // the pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, site->QueryInterface(IID_IDispatch, &none)) << "no event sink";
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(E_POINTER, site->QueryInterface(IID_IUnknown, nullptr));
  identity->Release();
}

// The two attributes act in different places: show-scroll=0 adds DOCHOSTUIFLAG_SCROLL_NO to the
// host flags and leaves the menu alone, while show-contextmenu=0 leaves the flags alone and
// changes the menu's answer. S_OK there tells the object that the host has dealt with the menu,
// S_FALSE lets it show its own.
TEST_F(SiteTest, HostInfoAndContextMenuFollowTheHostFlags) {
  const struct {
    LPCWSTR attribute;
    LPCWSTR value;
    DWORD flags;
    HRESULT contextMenu;
  } kCases[] = {
      {L"show-scroll", L"1", DOCHOSTUIFLAG_NO3DBORDER, S_FALSE},
      {L"show-scroll", L"0", DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO, S_FALSE},
      {L"show-contextmenu", L"true", DOCHOSTUIFLAG_NO3DBORDER, S_FALSE},
      {L"show-contextmenu", L"0", DOCHOSTUIFLAG_NO3DBORDER, S_OK},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.attribute << "=" << testing::PrintToString(c.value));
    // Makes a new control per case, so no attribute of the case before is left over.
    Host(CLSID_FakeWindowed, c.attribute, c.value);
    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_EQ(S_OK, Site()->GetHostInfo(&info));
    EXPECT_EQ(c.flags, info.dwFlags);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), info.dwDoubleClick);
    POINT point = {0, 0};
    EXPECT_EQ(c.contextMenu, Site()->ShowContextMenu(0, &point, nullptr, nullptr));
  }
}

// An orphan site is enough here: the external object needs no control. It resolves names it has no
// knowledge of and accepts calls to them, so a script that uses it gets no error.
TEST_F(SiteTest, TheExternalObjectCarriesItsReferenceAndAcceptsEveryCall) {
  OrphanSite orphan;
  IDispatch* external = nullptr;
  ASSERT_EQ(S_OK, orphan.site->GetExternal(&external));
  ASSERT_TRUE(external);
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"anything")};
  DISPID id = 0;
  EXPECT_EQ(S_OK, external->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
  EXPECT_EQ(1, id);
  LPOLESTR other[] = {const_cast<LPOLESTR>(L"other")};
  EXPECT_EQ(S_OK, external->GetIDsOfNames(IID_NULL, other, 1, 0, &id));
  DISPPARAMS params = {};
  EXPECT_EQ(S_OK,
            external->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
  // Preset to 5, so that the zero below must have been written by the call.
  UINT count = 5;
  EXPECT_EQ(S_OK, external->GetTypeInfoCount(&count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0u, external->Release()) << "handed out with exactly the receiver's reference";
}

// Walks the enumerator through its states: one element given, then the end, back to the start with
// Reset, and past the element with Skip.
TEST_F(SiteTest, TheEnumeratorGivesTheOneObjectWithOrWithoutAFetchedCount) {
  CTavActiveX* control = Host(CLSID_FakeWindowed);
  IEnumUnknown* enumerator = nullptr;
  ASSERT_EQ(S_OK, Site()->EnumObjects(OLECONTF_EMBEDDINGS, &enumerator));
  IUnknown* first = nullptr;
  ASSERT_EQ(S_OK, enumerator->Next(1, &first, nullptr)) << "no count pointer for one element";
  IUnknown* object = nullptr;
  // Both sides are asked for IUnknown before they are compared, since GetOleObject returns another
  // interface of the object.
  control->GetOleObject()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&object));
  IUnknown* identity = nullptr;
  first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  EXPECT_EQ(object, identity);
  identity->Release();
  object->Release();
  first->Release();
  IUnknown* more = nullptr;
  // The preset 9 shows that the count is written as 0 even when nothing is left to give.
  ULONG fetched = 9;
  EXPECT_EQ(S_FALSE, enumerator->Next(1, &more, &fetched));
  EXPECT_EQ(0u, fetched);
  enumerator->Reset();
  EXPECT_EQ(S_OK, enumerator->Next(1, &more, &fetched));
  EXPECT_EQ(1u, fetched);
  more->Release();
  enumerator->Reset();
  enumerator->Skip(1);
  EXPECT_EQ(S_FALSE, enumerator->Next(1, &more, nullptr));
  EXPECT_EQ(0u, enumerator->Release());
}

TEST_F(SiteTest, TheFrameOutlivesItsControlWithoutCallingIt) {
  Host(CLSID_FakeWindowed);
  IOleInPlaceFrame* frame = nullptr;
  // A non-null start value again: the site has no document window, and it must say so by writing
  // null.
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  EXPECT_EQ(E_POINTER, Site()->GetWindowContext(&frame, &document, nullptr, &clip, &info));
  ASSERT_EQ(S_OK, Site()->GetWindowContext(&frame, &document, &position, &clip, &info));
  EXPECT_EQ(nullptr, document);
  // The structure has five members of four bytes each where handles are 32 bits wide, which makes
  // 20. A 64-bit build would give a larger size.
  EXPECT_EQ(20u, info.cb);
  EXPECT_EQ(m_host, info.hwndFrame);
  EXPECT_TRUE(info.haccel);
  EXPECT_EQ(1u, info.cAccelEntries);
  // The place is measured from the child window's corner: 120-20 is 100 wide and 80-30 is 50 high,
  // starting at 0,0.
  EXPECT_EQ(CRect(0, 0, 100, 50), CRect(position)) << "inside the object's child window";
  HWND window = nullptr;
  EXPECT_EQ(S_OK, frame->GetWindow(&window));
  EXPECT_EQ(m_host, window);
  EXPECT_EQ(INPLACE_E_NOTOOLSPACE, frame->RequestBorderSpace(nullptr));
  EXPECT_EQ(S_FALSE, frame->TranslateAccelerator(nullptr, 0));

  // An object may hold the frame longer than the control lives. The frame must then answer with an
  // error and not reach for the control, and the reference held here must be the last one.
  m_control.reset();
  EXPECT_EQ(E_UNEXPECTED, frame->GetWindow(&window)) << "its control is gone";
  EXPECT_EQ(0u, frame->Release());
}

TEST_F(SiteTest, AWindowedObjectLivesInAChildWindowOverTheControlUntilDeactivated) {
  CTavActiveX* control = Host(CLSID_FakeWindowed);
  const HWND child = ChildWindow();
  ASSERT_TRUE(child);
  EXPECT_EQ(child, control->GetControlWindow());
  EXPECT_FALSE(Site()->IsWindowless());
  // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points brings it
  // into the host's client area, where kControlRect is measured.
  RECT placed = {};
  ::GetWindowRect(child, &placed);
  ::MapWindowPoints(nullptr, m_host, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(kControlRect, CRect(placed));
  EXPECT_THAT(m_fake.JournalOf({L"SetObjectRects"}),
              testing::Contains(L"SetObjectRects(0,0,100,50)"));
  HWND reported = nullptr;
  ASSERT_EQ(S_OK, Site()->GetWindow(&reported));
  EXPECT_EQ(child, reported);

  // The object leaves in-place activation on its own: the window goes, and the control keeps
  // no handle of it to move or show later.
  ASSERT_EQ(S_OK, Site()->OnInPlaceDeactivate());
  EXPECT_FALSE(::IsWindow(child));
  EXPECT_EQ(nullptr, control->GetControlWindow());
  // Neither a new place nor a request to show may bring the window back or touch the destroyed
  // handle.
  control->SetRect(CRect(0, 0, 50, 50));
  control->SetControlWndVisible(TRUE);
  EXPECT_EQ(nullptr, ChildWindow());
}

TEST_F(SiteTest, AWindowlessObjectUsesTheHostWindowAndNoChild) {
  CTavActiveX* control = Host(CLSID_FakeWindowless);
  ASSERT_TRUE(Site());
  EXPECT_TRUE(Site()->IsWindowless());
  // There is no child window to prove the activation, so the site is asked for it.
  EXPECT_TRUE(Site()->IsInPlaceActive());
  EXPECT_EQ(m_host, control->GetControlWindow());
  EXPECT_EQ(nullptr, ChildWindow());
  EXPECT_THAT(m_fake.JournalOf({L"SetObjectRects"}),
              testing::Contains(L"SetObjectRects(20,30,120,80)"))
      << "in the host window's coordinates";
  HWND window = nullptr;
  ASSERT_EQ(S_OK, Site()->GetWindow(&window));
  EXPECT_EQ(m_host, window);
  HDC dc = nullptr;
  ASSERT_EQ(S_OK, Site()->GetDC(nullptr, OLEDC_PAINTBKGND, &dc));
  // The DC has to be one of the host window itself, because that is where a windowless object
  // draws. It is handed back through the site that gave it.
  EXPECT_EQ(m_host, ::WindowFromDC(dc));
  EXPECT_EQ(S_OK, Site()->ReleaseDC(dc));
}

TEST_F(SiteTest, TheChildWindowIsShownOnlyWithItsControl) {
  CTavActiveX* control = Host(CLSID_FakeWindowed, L"show", L"0");
  const HWND child = ChildWindow();
  ASSERT_TRUE(child);
  // IsWindowVisible looks at the parents too. The host is visible, so the answer depends on the
  // child's own state.
  EXPECT_FALSE(::IsWindowVisible(child)) << "made hidden for a hidden control";
  control->SetControlVisible(TRUE);
  EXPECT_TRUE(::IsWindowVisible(child));
  control->SetControlVisible(FALSE);
  EXPECT_FALSE(::IsWindowVisible(child));
}
