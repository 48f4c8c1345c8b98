/*
 * Checks the behaviour that CControlBase gives its derived controls, from attribute parsing to
 * drawing, through a small control that fills its rectangle with one colour. A test that loads XML
 * first creates a TestSystem, which registers that control's element name, then a ControlTestHost,
 * which builds the tree and acts as parent of the root controls. Update requests and notifications
 * from a root control end up in the host's records, and handler calls in a RecordingHandler, where
 * the test compares them. Locals are destroyed in reverse order, so the system is declared before
 * the hosts that need it, and stack handlers before the host whose controls point to them.
 */
#include "controls/base/CControlBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CLogger.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

using testing::HasSubstr;

namespace {

// A control that fills its rectangle with "color", drawn the way real controls draw their
// states: both states (normal, disabled) side by side into the cache while it is stale, then
// the current state's frame copied out.
class TestBox : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"testbox")

 public:
  using CControlBase::CControlBase;

  // Returns null for a null name or another element's name, and the comparison is case-sensitive.
  // TestSystem passes the address of this function on, which is how a testbox element in the XML
  // becomes a TestBox.
  static CControlBase* Create(LPCWSTR name, HWND hWnd, CTavObject* parent) {
    if (!name || std::wcscmp(name, ElementName()) != 0) return nullptr;
    return new TestBox(hWnd, parent);  // owned by the caller
  }

  // The base class gets the attribute first, and a result of 0 or more means it took it. Only a
  // failure reaches the "color" check, so an empty value that the base rejects, such as an empty
  // "width", still ends in E_FAIL here.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
    HRESULT result = CControlBase::SetAttribute(name, value, loading);
    if (result >= 0) return result;
    if (name != L"color") return E_FAIL;
    // ARGB keeps red in bits 16 to 23, while a COLORREF keeps red in its lowest byte, so the
    // channels are taken apart and put together again. For "FF0000" the shifts give 255, 0 and 0,
    // and RGB makes 0x0000FF of them. Alpha is dropped.
    Gdiplus::ARGB argb = ParseColorValue(value);
    m_color = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    return loading ? 1 : 0;
  }
  // Child elements become child controls, as in a panel.
  BOOL Load(CXmlNode element) override {
    // The base class loads before the children are created because a child's position is worked
    // out from its parent's rectangle. With the parent at 10,10,190,90, a child with pos 5,5,-5,-5
    // lands at 15,15,185,85.
    CControlBase::Load(element);
    for (CXmlNode child = element.GetFirstChild(); child.IsValid();
         child = child.GetNextSibling()) {
      AddControl(ControlTestHost::CreateControl(child, GetHWND(), this));
    }
    return TRUE;
  }
  // Like a panel: a child's notification goes back to that child.
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    // The code is recorded before the search, so a notification counts even if no direct child has
    // that id. The first child with a matching id answers; deeper descendants are not searched.
    received.push_back(code);
    for (CControlBase* control : m_controls) {
      if (control->GetID() == id) return control->OnControlMessage(id, code, wParam, lParam);
    }
    return 0;
  }
  // The second parameter is ignored: the whole rectangle is copied each time. An empty rectangle
  // returns before the cache is touched, so cacheBuilds does not change.
  void DrawControl(CDC& dc, CRect) override {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    if (!IsUpdateValid()) {
      // The cache has its own origin at 0,0 and is two frames wide. A 50 x 50 box gets a 100 x 50
      // cache, with the normal frame at x 0 to 50 and the disabled one at x 50 to 100.
      CreateMemDC(dc, 2 * width, height);
      Fill(CRect(0, 0, width, height), m_color);
      Fill(CRect(width, 0, 2 * width, height), kDisabledColor);
      ++cacheBuilds;
    }
    // The copy runs whether or not the cache was just rebuilt, so a change of state needs no new
    // drawing: the source x is 0 for the normal frame and width for the disabled one.
    BitBlt(dc, m_rect.left, m_rect.top, width, height, GetMemDC(), GetDisable() ? width : 0, 0,
           SRCCOPY);
  }

  // A change of content: the cache must be drawn again.
  void SetColor(COLORREF color) {
    m_color = color;
    UpdateControl(TRUE);
  }
  // Sets the base class's hot child directly, so that the removal test needs no mouse input.
  void SetHot(CControlBase* child) { m_hotChild = child; }
  // The control's own flag, whatever its ancestors say. GetVisible and IsControlVisible also take
  // a hidden parent into account.
  BOOL OwnVisible() const { return m_visible; }
  BOOL Draggable() const { return m_draggable; }

  static const COLORREF kDisabledColor = RGB(128, 128, 128);
  // Goes up once for each rebuild of the cache, which lets a test tell a redraw from a mere copy
  // of a frame.
  int cacheBuilds = 0;
  std::vector<UINT> received;  // codes of the notifications that reached OnMessage

 private:
  // Takes cache coordinates. FillRect leaves out the right and bottom edges, so the two frames
  // meet at x = width without overlapping. The brush is a GDI object and has to be deleted after
  // use.
  void Fill(CRect rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(GetMemDC(), &rect, brush);
    DeleteObject(brush);
  }

  COLORREF m_color = RGB(0, 0, 0);
};

// Makes the testbox element known for the lifetime of the object. It has to exist before a host
// loads XML or CreateControlByName is called with that name.
class TestSystem : public FreshSystem {
 public:
  explicit TestSystem(LPCWSTR exeFolder = L"")
      : FreshSystem(exeFolder, {{&TestBox::ElementName, &TestBox::Create, nullptr}}) {}
};

struct HandlerCall {
  UINT id;
  // A copy of the name, so the record stays valid after the CString passed to OnTavMessage is
  // gone.
  std::wstring name;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Keeps the calls in order of arrival, so calls[0] and calls[1] also prove the order of two
// notifications.
class RecordingHandler : public CTavHandler {
 public:
  LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                       LPARAM lParam) override {
    calls.push_back({controlId, controlName.GetString(), msg, wParam, lParam});
    return 0;
  }
  std::vector<HandlerCall> calls;
};

// Gives null both when no control has the name and when the one found is not a TestBox, since
// dynamic_cast passes a null pointer through.
TestBox* Box(ControlTestHost& host, LPCWSTR name) {
  return dynamic_cast<TestBox*>(host.FindControl(name));
}

// The folder of the running executable rather than the current directory, so the fixture is found
// wherever the tests are started from. The trailing backslash is kept: "C:\t\x.exe" gives "C:\t\".
// Without a backslash, npos + 1 wraps to 0 and the result is empty.
std::wstring TestFolder() {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module);
  return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace

// Runs five flags through eight values. An empty value is accepted here and clears the flag, while
// "disable" and the size attributes reject it.
TEST(CControlBase, FlagAttributesTakeTheirValueForms) {
  TestSystem system;
  using Getter = BOOL (TestBox::*)() const;
  // Pointers to the getters let one loop check all the flags, through (box.*flag.get)() below.
  const struct {
    const wchar_t* name;
    Getter get;
  } flags[] = {{L"show", &TestBox::OwnVisible},
               {L"response", &TestBox::GetResponse},
               {L"tabstop", &TestBox::GetTabStop},
               {L"drag", &TestBox::Draggable},
               {L"dropfile", &TestBox::GetDropFile}};
  // The standard flag: "true" exactly, or a leading number above 0.
  const struct {
    const wchar_t* value;
    BOOL expected;
  } forms[] = {{L"true", TRUE}, {L"1", TRUE},   {L"2", TRUE},    {L"True", FALSE},
               {L"0", FALSE},   {L"-1", FALSE}, {L"yes", FALSE}, {L"", FALSE}};
  for (const auto& flag : flags) {
    for (const auto& form : forms) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(flag.name) + L"=" + form.value));
      // A new box for each value, so that no result is left over from the value before.
      TestBox box(nullptr, nullptr);
      EXPECT_EQ(0, box.SetAttribute(flag.name, form.value, TRUE));
      // The comparison is with TRUE itself, that is 1, so "2" has to be stored as TRUE and not as
      // the number 2.
      EXPECT_EQ(form.expected, (box.*flag.get)());
    }
  }
}

// Differs from the flags above in two ways: the word "true" does not count as set, and the result
// while loading is 1 instead of 0.
TEST(CControlBase, DisableTakesOnlyANumberAboveZero) {
  TestSystem system;
  const struct {
    const wchar_t* value;
    BOOL expected;
  } forms[] = {{L"1", TRUE}, {L"2", TRUE}, {L"true", FALSE}, {L"True", FALSE}, {L"0", FALSE}};
  for (const auto& form : forms) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(form.value)));
    TestBox box(nullptr, nullptr);
    EXPECT_EQ(1, box.SetAttribute(L"disable", form.value, TRUE));
    EXPECT_EQ(form.expected, box.GetDisable());
  }
}

// The accepted attributes fall into three groups: 0 in both modes, 1 in both modes, and 1 while
// loading but 0 afterwards. The empty value is rejected in the last group and accepted in the
// other two.
TEST(CControlBase, AttributeResultsFollowTheLoadingFlagAndEmptyValuesFailWhereListed) {
  TestSystem system;
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    HRESULT loading;     // result with the loading flag TRUE
    HRESULT notLoading;  // and FALSE
    bool emptyFails;
  } cases[] = {
      {L"show", L"1", 0, 0, false},
      {L"response", L"1", 0, 0, false},
      {L"tabstop", L"1", 0, 0, false},
      {L"drag", L"1", 0, 0, false},
      {L"dropfile", L"1", 0, 0, false},
      {L"taskmsg", L"1", 0, 0, false},
      {L"img-ecm", L"1", 0, 0, false},
      {L"tip-width", L"50", 0, 0, false},
      {L"action", L"link:x", 1, 1, false},
      {L"tip", L"a tip", 1, 1, false},
      {L"id", L"42", 1, 1, false},
      {L"name", L"n", 1, 1, false},
      {L"disable", L"1", 1, 0, true},
      {L"pos", L"1,2", 1, 0, true},
      {L"width", L"5", 1, 0, true},
      {L"height", L"5", 1, 0, true},
      {L"menupos", L"1,2", 1, 0, true},
      {L"shortcut", L"ctrl+s", 1, 0, true},
      {L"cursor", L"hand", 1, 0, true},
      {L"tavmsg", L"keydown", 1, 0, true},
      // Names are exact.
      {L"Show", L"1", E_FAIL, E_FAIL, true},
      {L"bogus", L"1", E_FAIL, E_FAIL, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    TestBox box(nullptr, nullptr);
    EXPECT_EQ(c.loading, box.SetAttribute(c.name, c.value, TRUE));
    EXPECT_EQ(c.notLoading, box.SetAttribute(c.name, c.value, FALSE));
    HRESULT empty = box.SetAttribute(c.name, L"", TRUE);
    if (c.emptyFails) {
      EXPECT_EQ(E_FAIL, empty);
    } else {
      // E_FAIL is a negative HRESULT, so 0 or more means the empty value was accepted, whether the
      // result is 0 or 1.
      EXPECT_LE(0, empty);
    }
  }
}

// Gives each attribute a real value first, then offers an empty one and checks that the first is
// still there. A rejected value must not reset the field to a default.
TEST(CControlBase, EmptyValueKeepsWhatWasSet) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(
      L"<testbox name='b' width='30' height='20' pos='5,6' cursor='hand' shortcut='F5'"
      L" menupos='1,2,3' disable='1'/>"));
  TestBox* box = Box(host, L"b");
  ASSERT_NE(nullptr, box);
  for (LPCWSTR name :
       {L"width", L"height", L"pos", L"cursor", L"shortcut", L"menupos", L"disable", L"tavmsg"}) {
    EXPECT_EQ(E_FAIL, box->SetAttribute(name, L"", TRUE)) << testing::PrintToString(name);
  }
  // pos gives the top left corner 5,6, and the size 30 x 20 puts the other corner at 5 + 30 = 35
  // and 6 + 20 = 26.
  EXPECT_EQ(CRect(5, 6, 35, 26), box->GetRect());
  EXPECT_EQ(L"5,6", box->GetPosStr());
  EXPECT_EQ(30, box->GetWidth());
  EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), box->GetCursor());
  EXPECT_EQ(static_cast<UINT>(VK_F5), box->GetShortcutKey());
  // Room for four entries, one more than menupos fills.
  PositionItemInfo items[4];
  EXPECT_EQ(3, box->GetMenuPos(items));
  EXPECT_TRUE(box->GetDisable());
}

// An unknown cursor name is not an error: the result is 1, as for a known one, but the earlier
// cursor stays. "hand" is set first so that keeping the cursor can be told apart from clearing it.
TEST(CControlBase, CursorNamesAreExact) {
  TestSystem system;
  TestBox box(nullptr, nullptr, 1, CRect(0, 0, 10, 10));
  EXPECT_EQ(nullptr, box.GetCursor());
  box.SetAttribute(L"cursor", L"hand", TRUE);
  // With a null instance LoadCursorW returns the shared system cursor, so equal handles mean the
  // same cursor and nothing has to be destroyed.
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  EXPECT_EQ(hand, box.GetCursor());
  for (LPCWSTR other : {L"Hand", L"HAND", L"pointer", L" hand"}) {
    EXPECT_EQ(1, box.SetAttribute(L"cursor", other, TRUE));
    EXPECT_EQ(hand, box.GetCursor()) << testing::PrintToString(other);
  }
  box.SetAttribute(L"cursor", L"sizewe", TRUE);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZEWE), box.GetCursor());

  EXPECT_TRUE(box.OnControlSetCursor(0, CPoint(5, 5)));
  EXPECT_FALSE(box.OnControlSetCursor(0, CPoint(10, 5)));  // right edge excluded
  TestBox without(nullptr, nullptr, 2, CRect(0, 0, 10, 10));
  // Without a cursor of its own the control reports FALSE even for a point inside its rectangle.
  EXPECT_FALSE(without.OnControlSetCursor(0, CPoint(5, 5)));
}

// The value is split at "|", and empty or unknown parts are skipped without failing the attribute.
// "KeyUp" is unknown because the case differs, and "keydown focuschange" is a single unknown name
// because a space does not separate.
TEST(CControlBase, TavmsgSubscribesExactlyTheNamedEvents) {
  TestSystem system;
  using E = CControlBase::Event;
  const struct {
    const wchar_t* value;
    std::vector<E> events;
  } cases[] = {
      {L"keydown|focuschange", {CControlBase::kKeyDown, CControlBase::kFocusChange}},
      {L"|mouseldown||bogus|KeyUp|", {CControlBase::kLButtonDown}},
      {L"mousemove|mouselup|mouseldblclk|mouserdown|mouserup|mouserdblclk|keyup",
       {CControlBase::kMouseMove, CControlBase::kLButtonUp, CControlBase::kLButtonDblClk,
        CControlBase::kRButtonDown, CControlBase::kRButtonUp, CControlBase::kRButtonDblClk,
        CControlBase::kKeyUp}},
      {L"keydown focuschange", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
    TestBox box(nullptr, nullptr);
    EXPECT_EQ(1, box.SetAttribute(L"tavmsg", c.value, TRUE));
    // Goes through all the events, not just the expected ones, so that a subscription too many
    // fails as well.
    for (int e = 0; e < CControlBase::kEventCount; ++e) {
      bool expected = std::find(c.events.begin(), c.events.end(), e) != c.events.end();
      EXPECT_EQ(expected, box.IsEventEnabled(static_cast<E>(e)) != FALSE) << "event " << e;
    }
  }
}

// A key that cannot be resolved stays in the text with its brackets, and the attribute is still
// taken.
TEST(CControlBase, TipAndActionKeepUnknownStringKeys) {
  TestSystem system;  // no package, so no string table
  TestBox box(nullptr, nullptr);
  box.SetAttribute(L"tip", L"[APP_NAME] tip", TRUE);
  box.SetAttribute(L"action", L"link:[APP_URL]", TRUE);
  box.SetAttribute(L"tip-width", L"120", TRUE);
  EXPECT_EQ(L"[APP_NAME] tip", box.GetTooltip());
  EXPECT_EQ(L"link:[APP_URL]", box.GetAction());
  EXPECT_EQ(120, box.GetTooltipWidth());
}

TEST(CControlBase, TipAndActionTakeStringKeysFromThePackage) {
  TestSystem system((TestFolder() + L"fixture-package\\").c_str());
  // Makes sure the string table was loaded before relying on it. Otherwise a missing fixture
  // folder would look like a fault in key replacement.
  ASSERT_EQ(L"Fixture", TavSystem::Instance()->GetString(L"APP_NAME"));
  TestBox box(nullptr, nullptr);
  // Each key is replaced on its own: the known one becomes "Fixture", while the unknown one beside
  // it keeps its brackets.
  box.SetAttribute(L"tip", L"[APP_NAME] [nokey]", TRUE);
  box.SetAttribute(L"action", L"run:[APP_NAME].exe", TRUE);
  EXPECT_EQ(L"Fixture [nokey]", box.GetTooltip());
  EXPECT_EQ(L"run:Fixture.exe", box.GetAction());
}

// The control with the explicit id is created between the two factory controls, so the second id
// being first + 1 shows that it took no number from the counter.
TEST(CControlBase, FactoryControlsTakeConsecutiveIdsAndTheExplicitConstructorNone) {
  TestSystem system;
  ControlTestHost host;
  std::unique_ptr<CControlBase> first(TavSystem::CreateControlByName(L"testbox", nullptr, &host));
  ASSERT_NE(nullptr, first);
  // The middle flag, TRUE, is the disabled state; the two FALSE ones are visibility and response.
  // These are the values checked below.
  TestBox inner(nullptr, &host, 7, CRect(1, 2, 3, 4), FALSE, TRUE, FALSE);
  std::unique_ptr<CControlBase> second(TavSystem::CreateControlByName(L"testbox", nullptr, &host));
  ASSERT_NE(nullptr, second);
  // Only a lower bound, because the counter goes on from wherever earlier tests in the same
  // process left it.
  EXPECT_LE(1000u, first->GetID());
  EXPECT_EQ(first->GetID() + 1, second->GetID());
  EXPECT_EQ(7u, inner.GetID());
  EXPECT_EQ(CRect(1, 2, 3, 4), inner.GetRect());
  EXPECT_FALSE(inner.OwnVisible());
  EXPECT_TRUE(inner.GetDisable());
  EXPECT_FALSE(inner.GetResponse());
  // An "id" attribute replaces the counter's id.
  second->SetAttribute(L"id", L"42", TRUE);
  EXPECT_EQ(42u, second->GetID());
}

// Makes no assumption about where the counter stands. Counting from 1000 up to 20000 takes 19001
// controls, so the limit of 40000 leaves room and merely stops the loop if 20000 never comes.
TEST(CControlBase, ControlIdsWrapFrom20000To10000) {
  UINT id = 0;
  for (int i = 0; i < 40000 && id != 20000; ++i) id = TestBox(nullptr, nullptr).GetID();
  ASSERT_EQ(20000u, id);
  TestBox next(nullptr, nullptr);
  TestBox after(nullptr, nullptr);
  EXPECT_EQ(10000u, next.GetID());
  EXPECT_EQ(10001u, after.GetID());
}

// The steps run in order on one box, and each starts from the state the one before left. "disable
// while hidden" sets the flag without a request, which is why the later "disable with the current
// value" asks for nothing and "enable" then counts as a change.
TEST(CControlBase, RepaintRequests) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<testbox name='b' pos='10,10,30,30'/>"));
  TestBox* box = Box(host, L"b");
  ASSERT_NE(nullptr, box);
  const CRect rect(10, 10, 30, 30);
  const struct {
    const char* step;
    std::function<void()> action;
    int requests;  // 0 or 1
    CRect rect;    // of the request
  } steps[] = {
      // A control that becomes hidden still gets its old area repainted.
      {"hide", [&] { box->SetVisible(FALSE); }, 1, rect},
      {"hide again (forced)", [&] { box->SetVisible(FALSE); }, 1, rect},
      {"disable while hidden", [&] { box->SetDisable(TRUE); }, 0, {}},
      {"update while hidden", [&] { box->UpdateControl(TRUE); }, 0, {}},
      {"forced update while hidden", [&] { box->UpdateControl(TRUE, TRUE); }, 1, rect},
      {"move while hidden", [&] { box->SetRect(CRect(0, 0, 5, 5)); }, 0, {}},
      {"move back while hidden", [&] { box->SetRect(rect); }, 0, {}},
      {"show", [&] { box->SetVisible(TRUE); }, 1, rect},
      {"disable with the current value", [&] { box->SetDisable(TRUE); }, 0, {}},
      {"enable", [&] { box->SetDisable(FALSE); }, 1, rect},
      {"enable with the current value", [&] { box->SetDisable(FALSE); }, 0, {}},
      // The union of the old and the new rectangle.
      {"move", [&] { box->SetRect(CRect(50, 20, 70, 40)); }, 1, CRect(10, 10, 70, 40)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    // Clears the requests of earlier steps, so that the count belongs to this step alone.
    host.ClearRecords();
    step.action();
    ASSERT_EQ(static_cast<size_t>(step.requests), host.Updates().size());
    if (step.requests == 0) continue;
    EXPECT_EQ(step.rect, host.Updates()[0].rect);
    EXPECT_TRUE(host.Updates()[0].update);
    EXPECT_EQ(box, host.Updates()[0].control);
  }
  EXPECT_FALSE(box->GetDisable());
  EXPECT_TRUE(box->OwnVisible());

  // A control without a parent asks nobody.
  TestBox orphan(nullptr, nullptr, 1, rect);
  orphan.SetVisible(FALSE);
  orphan.SetDisable(TRUE);
  orphan.SetRect(CRect(0, 0, 1, 1));
  EXPECT_TRUE(orphan.GetDisable());
}

// Visibility and hit testing use different flags. Visibility asks the ancestors too, while
// PtInRect looks at the control's own flag and rectangle, so the child of a hidden parent is still
// hit but the hidden parent itself is not.
TEST(CControlBase, HiddenParentHidesChildFromDrawingButNotFromHitTest) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(
      L"<testbox name='p' pos='0,0,100,100'><testbox name='c' pos='10,10,50,50'/></testbox>"));
  TestBox* parent = Box(host, L"p");
  TestBox* child = Box(host, L"c");
  ASSERT_NE(nullptr, child);
  EXPECT_TRUE(child->IsControlVisible());
  parent->SetVisible(FALSE);
  EXPECT_FALSE(child->IsControlVisible());
  EXPECT_FALSE(child->GetVisible());
  EXPECT_TRUE(child->OwnVisible());
  EXPECT_TRUE(child->PtInRect(CPoint(20, 20)));
  // The child covers x 10 to 50, and the right edge is not part of it.
  EXPECT_FALSE(child->PtInRect(CPoint(50, 20)));
  EXPECT_FALSE(parent->PtInRect(CPoint(20, 20)));
  // The host is not a control: a root control answers with its own flag.
  EXPECT_FALSE(parent->IsControlVisible());
  parent->SetVisible(TRUE);
  EXPECT_TRUE(child->IsControlVisible());
}

TEST(CControlBase, FindControlSearchesDepthFirstControlsBeforeAreas) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(
      host.LoadControls(L"<testbox name='root'>"
                        L"  <testbox name='a' id='11'><testbox name='dup' id='12'/></testbox>"
                        L"  <testbox name='dup' id='13'/>"
                        L"</testbox>"));
  TestBox* root = Box(host, L"root");
  ASSERT_NE(nullptr, root);
  auto* area = new TestBox(nullptr, root, 14, CRect());
  area->SetName(L"area");
  root->AddArea(area);

  ASSERT_NE(nullptr, root->FindControl(L"dup"));
  // "dup" exists twice. Depth first, the search goes down into "a" and meets id 12 before the
  // sibling 13; level by level it would find 13 first.
  EXPECT_EQ(12u, root->FindControl(L"dup")->GetID());
  EXPECT_EQ(12u, root->FindControlByID(12)->GetID());
  EXPECT_EQ(13u, root->FindControlByID(13)->GetID());
  EXPECT_EQ(area, root->FindControl(L"area"));
  EXPECT_EQ(area, root->FindControlByID(14));
  EXPECT_EQ(nullptr, root->FindControl(L"root"));  // not itself
  EXPECT_EQ(nullptr, root->FindControl(L"DUP"));
  EXPECT_EQ(nullptr, root->FindControl(nullptr));
  EXPECT_EQ(nullptr, root->FindControlByID(99));
}

// A hot child left pointing into a removed subtree would be used after its control is gone. The
// pointer must therefore be cleared for descendants of the removed child too, and must stay when
// the hot child lies elsewhere.
TEST(CControlBase, RemovingAChildClearsTheHotChildWhenItLiesInTheRemovedSubtree) {
  TestSystem system;
  const LPCWSTR tree =
      L"<testbox name='root'>"
      L"  <testbox name='a'><testbox name='g'/></testbox>"
      L"  <testbox name='b'/>"
      L"</testbox>";
  const struct {
    const wchar_t* hot;
    const wchar_t* removed;
    bool hotCleared;
  } cases[] = {
      {L"a", L"a", true},
      {L"g", L"a", true},  // a hot child inside the removed subtree
      {L"b", L"a", false},
      {L"a", L"b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.hot) + L" hot, " + c.removed + L" removed"));
    // Each case gets its own host, because the removal changes the tree.
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls(tree));
    TestBox* root = Box(host, L"root");
    CControlBase* hot = root->FindControl(c.hot);
    root->SetHot(hot);
    EXPECT_TRUE(root->RemoveControl(root->FindControl(c.removed)));
    EXPECT_EQ(nullptr, root->FindControl(c.removed));
    // After the removal "hot" is only compared as a pointer and not dereferenced, since its
    // control may no longer exist.
    EXPECT_EQ(c.hotCleared ? nullptr : hot, root->GetHotChild());
  }

  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(tree));
  TestBox* root = Box(host, L"root");
  // Only direct children are removed.
  EXPECT_FALSE(root->RemoveControl(root->FindControl(L"g")));
  EXPECT_FALSE(root->RemoveControl(nullptr));
  root->SetHot(root->FindControl(L"b"));
  EXPECT_TRUE(root->RemoveNamedControl(root->FindControl(L"b")->GetID(), L"b"));
  EXPECT_EQ(nullptr, root->GetHotChild());
  // "g" is still in the tree because the attempt above was refused. It is a grandchild, so this
  // also shows that clearing the whole list deals with hot controls below the first level.
  root->SetHot(root->FindControl(L"g"));
  root->RemoveAllControls();
  EXPECT_EQ(nullptr, root->GetHotChild());
  EXPECT_TRUE(root->GetControls().empty());
}

// A negative value counts back from the parent's right or bottom edge, and "|" counts from its
// centre. In a 200 x 100 host, "p" ends at 200 - 10 = 190 and 100 - 10 = 90. The centre of "c" is
// 100,50, so "g" becomes 90,40,110,60.
TEST(CControlBase, PositionChangeMovesTheWholeSubtree) {
  TestSystem system;
  ControlTestHost host(CRect(0, 0, 200, 100));
  ASSERT_TRUE(host.LoadControls(
      L"<testbox name='p' pos='10,10,-10,-10'>"
      L"  <testbox name='c' pos='5,5,-5,-5'><testbox name='g' pos='|-10,|-10,|10,|10'/></testbox>"
      L"</testbox>"));
  CControlBase* parent = host.FindControl(L"p");
  CControlBase* child = host.FindControl(L"c");
  CControlBase* grandchild = host.FindControl(L"g");
  ASSERT_NE(nullptr, grandchild);
  EXPECT_EQ(CRect(10, 10, 190, 90), parent->GetRect());
  EXPECT_EQ(CRect(15, 15, 185, 85), child->GetRect());
  EXPECT_EQ(CRect(90, 40, 110, 60), grandchild->GetRect());

  host.SetRect(CRect(0, 0, 400, 300));
  // Called on the topmost control alone; "c" and "g" must follow through it. With the host at 400
  // x 300 the centre of "c" moves to 200,150, which takes "g" to 190,140,210,160.
  EXPECT_EQ(1, parent->OnPositionChange());
  EXPECT_EQ(CRect(10, 10, 390, 290), parent->GetRect());
  EXPECT_EQ(CRect(15, 15, 385, 285), child->GetRect());
  EXPECT_EQ(CRect(190, 140, 210, 160), grandchild->GetRect());
}

TEST(CControlBase, HwndAndCacheStateReachTheControlsListNotTheAreas) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<testbox name='p'><testbox name='c'/></testbox>"));
  TestBox* parent = Box(host, L"p");
  // Created with a null window, so the checks below can tell that the area was passed over.
  auto* area = new TestBox(nullptr, parent, 5, CRect());
  parent->AddArea(area);
  // A window handle that exists without the test having to create a window.
  HWND window = GetDesktopWindow();
  parent->SetHWND(window);
  parent->SetUpdate(TRUE);
  EXPECT_EQ(window, host.FindControl(L"c")->GetHWND());
  EXPECT_TRUE(host.FindControl(L"c")->IsUpdateValid());
  EXPECT_EQ(nullptr, area->GetHWND());
  EXPECT_FALSE(area->IsUpdateValid());
}

// The modifier has to match exactly: a missing or different one does not fire, and neither does an
// extra one, as F5 with shift shows. A shortcut that fires reports TRUE from OnControlKeyDown, and
// one that does not must send nothing at all.
TEST(CControlBase, ShortcutSendsButtonDownThenUp) {
  TestSystem system;
  const struct {
    const wchar_t* shortcut;
    UINT key;
    UINT modifier;
    bool fires;
    // The default lets a row leave the value out; just the disabled case gives its own.
    const wchar_t* disable = L"0";
  } cases[] = {
      {L"ctrl+s", 'S', VK_CONTROL, true},
      {L"ctrl+s", 'S', VK_CONTROL, false, L"1"},  // a disabled control ignores its shortcut
      {L"ctrl+s", 'S', 0, false},
      {L"ctrl+s", 'S', VK_MENU, false},
      {L"ctrl+s", 'A', VK_CONTROL, false},
      {L"F5", VK_F5, 0, true},
      {L"F5", VK_F5, VK_SHIFT, false},
      // No shortcut (key 0) matches nothing, not even a key code of 0.
      {L"ctrl+shift+a", 0, 0, false},
      {L"ctrl+shift+a", 'A', VK_CONTROL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.shortcut)) + " key " +
                 std::to_string(c.key) + " modifier " + std::to_string(c.modifier));
    // Declared before the host, so it outlives the control that keeps a pointer to it.
    RecordingHandler handler;
    ControlTestHost host;
    std::wstring xml = std::wstring(L"<testbox name='b' shortcut='") + c.shortcut + L"' disable='" +
                       c.disable + L"'/>";
    ASSERT_TRUE(host.LoadControls(xml.c_str()));
    TestBox* box = Box(host, L"b");
    box->RegisterHandler(&handler);
    EXPECT_EQ(c.fires, box->OnControlKeyDown(c.key, 1, c.modifier) != FALSE);
    if (!c.fires) {
      EXPECT_TRUE(host.Messages().empty());
      continue;
    }
    ASSERT_EQ(2u, host.Messages().size());
    EXPECT_EQ(box->GetID(), host.Messages()[0].id);
    EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_DOWN), host.Messages()[0].code);
    EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_UP), host.Messages()[1].code);
    EXPECT_EQ(0u, host.Messages()[1].wParam);
    EXPECT_EQ(0, host.Messages()[1].lParam);
    // The host handed both back to the control, which called its handler.
    ASSERT_EQ(2u, handler.calls.size());
    EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_DOWN), handler.calls[0].msg);
    EXPECT_EQ(L"b", handler.calls[1].name);
  }
}

// Gaining focus concerns the control alone, while losing it is passed down. The parent's own
// notification goes to the host, and a child's goes to the parent's OnMessage, which is why two
// different records are checked.
TEST(CControlBase, FocusChangeIsSentWhenSubscribedAndLossReachesTheChildren) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(
      host.LoadControls(L"<testbox name='p' tavmsg='focuschange'>"
                        L"  <testbox name='c' tavmsg='focuschange'/><testbox name='quiet'/>"
                        L"</testbox>"));
  TestBox* parent = Box(host, L"p");
  parent->SetFocus(TRUE);
  ASSERT_EQ(1u, host.Messages().size());
  EXPECT_EQ(static_cast<UINT>(NOTIFY_FOCUSCHANGE), host.Messages()[0].code);
  EXPECT_EQ(1u, host.Messages()[0].wParam);
  EXPECT_TRUE(parent->received.empty());

  // Clears the host's records only. The parent's own list needs no clearing, as it was just found
  // empty.
  host.ClearRecords();
  parent->SetFocus(FALSE);
  ASSERT_EQ(1u, host.Messages().size());
  EXPECT_EQ(0u, host.Messages()[0].wParam);
  // One entry, from "c": "quiet" loses focus as well but has not subscribed. The host's count
  // above stays at 1 because the child's notification goes to its parent and not to the host.
  EXPECT_EQ(std::vector<UINT>{NOTIFY_FOCUSCHANGE}, parent->received);
}

// Handlers are tried from the nearest outwards, and the search stops at the first level that has
// one. The handlers of the system are reached only if neither the control nor an ancestor has its
// own, and then all of them are called.
TEST(CControlBase, CallHandlerGoesToOwnThenNearestAncestorThenEveryHandler) {
  TestSystem system;
  auto* first = new RecordingHandler;
  auto* second = new RecordingHandler;
  TavSystem::Instance()->AddHandler(first);  // the system owns both
  TavSystem::Instance()->AddHandler(second);
  // These two belong to the test, unlike the pair above, and stand before the host so that they
  // outlive the controls they are registered with.
  RecordingHandler parentHandler;
  RecordingHandler ownHandler;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(
      L"<testbox name='p'><testbox name='mid'><testbox name='c'/></testbox></testbox>"));
  CControlBase* child = host.FindControl(L"c");

  child->CallHandler(5, 6, 7);
  for (RecordingHandler* handler : {first, second}) {
    ASSERT_EQ(1u, handler->calls.size());
    EXPECT_EQ(child->GetID(), handler->calls[0].id);
    EXPECT_EQ(L"c", handler->calls[0].name);
    EXPECT_EQ(5u, handler->calls[0].msg);
    EXPECT_EQ(6u, handler->calls[0].wParam);
    EXPECT_EQ(7, handler->calls[0].lParam);
  }

  // "p" is two levels above "c", and "mid" has no handler, so the search has to go past it. The
  // count of 1 for the first system handler is left from the call before.
  host.FindControl(L"p")->RegisterHandler(&parentHandler);
  child->CallHandler(5, 6, 7);
  ASSERT_EQ(1u, parentHandler.calls.size());
  EXPECT_EQ(child->GetID(), parentHandler.calls[0].id);
  EXPECT_EQ(1u, first->calls.size());

  child->RegisterHandler(&ownHandler);
  // The notification route: the child tells "mid", which hands it back to the child.
  child->SendMessage(NOTIFY_BUTTON_UP, 1, 2);
  ASSERT_EQ(1u, ownHandler.calls.size());
  EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_UP), ownHandler.calls[0].msg);
  EXPECT_EQ(1u, parentHandler.calls.size());
  EXPECT_EQ(1u, first->calls.size());
}

// Compares single pixels with the number of cache builds. The pixels show what was drawn, and the
// counts show whether it was drawn anew or copied from a valid cache.
TEST(CControlBase, DrawingShowsVisibilityStateFramesAndContentChanges) {
  TestSystem system;
  ControlTestHost host(CRect(0, 0, 200, 100));
  ASSERT_TRUE(
      host.LoadControls(L"<testbox name='red' pos='0,0,50,50' color='FF0000'/>"
                        L"<testbox name='green' pos='50,0,100,50' color='00FF00'/>"
                        L"<testbox name='hidden' pos='100,0,150,50' color='0000FF' show='0'/>"
                        L"<testbox name='p' pos='0,50,200,100' color='FFFF00'>"
                        L"  <testbox name='c' pos='10,10,30,30' color='00FFFF'/>"
                        L"</testbox>"));
  TestBox* red = Box(host, L"red");
  TestBox* green = Box(host, L"green");
  TestBox* hidden = Box(host, L"hidden");
  TestBox* parent = Box(host, L"p");
  TestBox* child = Box(host, L"c");
  // Root controls only: the hidden one counts, the nested "c" does not.
  ASSERT_EQ(4u, host.GetControlCount());
  ASSERT_NE(nullptr, child);
  // White is what the surface shows where no control has drawn. Grey is kDisabledColor in the form
  // PixelRgb returns.
  const DWORD white = 0xFFFFFF, grey = 0x808080;

  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0xFF0000u, host.PixelRgb(25, 25));
  EXPECT_EQ(0x00FF00u, host.PixelRgb(75, 25));
  EXPECT_EQ(white, host.PixelRgb(125, 25));
  EXPECT_EQ(white, host.PixelRgb(175, 25));
  EXPECT_EQ(0xFFFF00u, host.PixelRgb(5, 55));
  // "c" lies at 10,10 inside "p", which starts at 0,50, so it covers 10,60 to 30,80 on the
  // surface.
  EXPECT_EQ(0x00FFFFu, host.PixelRgb(20, 70));
  EXPECT_EQ(0xFFFF00u, host.PixelRgb(30, 80));  // the child's right and bottom edges excluded
  EXPECT_EQ(1, red->cacheBuilds);
  EXPECT_EQ(0, hidden->cacheBuilds);

  // A change of state only selects another frame of the cache.
  red->SetControlDisable(TRUE);
  // FALSE asks for a repaint but leaves the cache valid, whereas SetColor passes TRUE to have it
  // rebuilt.
  red->UpdateControl(FALSE);
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(grey, host.PixelRgb(25, 25));
  EXPECT_EQ(1, red->cacheBuilds);

  // A change of content draws the cache again.
  green->SetColor(RGB(0, 0, 255));
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0x0000FFu, host.PixelRgb(75, 25));
  EXPECT_EQ(2, green->cacheBuilds);
  EXPECT_EQ(1, red->cacheBuilds);
  EXPECT_EQ(1, parent->cacheBuilds);

  // So does a stale cache of a container, for the whole subtree, whenever it is drawn (nothing
  // asked for a repaint here, so the whole surface is drawn).
  parent->SetUpdate(FALSE);
  ASSERT_TRUE(host.Draw());
  EXPECT_EQ(2, parent->cacheBuilds);
  EXPECT_EQ(2, child->cacheBuilds);

  hidden->SetVisible(TRUE);
  // Hiding the parent takes "c" off the surface too, although the child's own flag is still set;
  // the pixel at 20,70 checks this.
  parent->SetVisible(FALSE);
  ASSERT_TRUE(host.Repaint());
  EXPECT_EQ(0x0000FFu, host.PixelRgb(125, 25));
  EXPECT_EQ(white, host.PixelRgb(5, 55));
  EXPECT_EQ(white, host.PixelRgb(20, 70));
}

// A position needs two or four parts; one or three are refused and logged, and the rectangle keeps
// what width and height gave it. Edges that would overflow stop at INT_MAX, and a right or bottom
// edge before its opposite is moved up to it, so the size is never negative.
TEST(CControlBase, BadSizesAndPositionsKeepASoundRectangle) {
  TestSystem system;
  const CRect hostRect(10, 20, 210, 120);
  const struct {
    const wchar_t* attributes;
    CRect expected;
    const char* logged;  // part of the log line, or null for none
  } cases[] = {
      {L"width='30' height='20' pos='abc'", CRect(0, 0, 30, 20), "\"abc\""},
      {L"width='30' height='20' pos='1'", CRect(0, 0, 30, 20), "\"1\""},
      {L"pos='1,2,3'", CRect(0, 0, 0, 0), "\"1,2,3\""},
      {L"pos=',,,'", CRect(10, 20, 10, 20), nullptr},
      {L"pos='10,10,5,5'", CRect(20, 30, 20, 30), nullptr},
      {L"width='-5' height='-7' pos='1,2'", CRect(11, 22, 11, 22), "-7"},
      {L"width='2147483647' height='2147483647' pos='1,2'", CRect(11, 22, INT_MAX, INT_MAX),
       nullptr},
      {L"width='2147483647' pos='-0,-0'", CRect(210, 120, INT_MAX, 120), nullptr},
      {L"pos='%1e300,|1e300,-1e300,-2147483647'", CRect(210, INT_MAX, 210, INT_MAX), nullptr},
      {L"bogus='1' color=''", CRect(0, 0, 0, 0), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    ControlTestHost host(hostRect);
    std::wstring xml = std::wstring(L"<testbox name='b' ") + c.attributes + L"/>";
    // Bad values must not make loading fail: the control is still created, visible and enabled.
    ASSERT_TRUE(host.LoadControls(xml.c_str()));
    TestBox* box = Box(host, L"b");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(c.expected, box->GetRect());
    EXPECT_LE(0, box->GetWidth());
    EXPECT_LE(0, box->GetHeight());
    EXPECT_TRUE(box->OwnVisible());
    EXPECT_FALSE(box->GetDisable());
    if (c.logged) {
      EXPECT_THAT(system.Log(), HasSubstr(c.logged));
    }
  }
}

TEST(CControlBase, AControlTooLargeForACacheDrawsNothingAndSaysSoOnce) {
  TestSystem system;
  ControlTestHost host(CRect(0, 0, 200, 100));
  // 6000 x 6000 pixels are 144 MB of cache: a size only a hostile position asks for.
  ASSERT_TRUE(host.LoadControls(L"<testbox name='huge' pos='0,0,6000,6000' color='FF0000'/>"
                                L"<testbox name='small' pos='0,0,50,50' color='00FF00'/>"));
  TestBox* huge = Box(host, L"huge");
  ASSERT_NE(nullptr, huge);
  ASSERT_TRUE(host.Draw());
  // Makes the cache stale so that the second drawing tries again to build it. Without a second
  // attempt the check for a single log line would prove little.
  huge->SetUpdate(FALSE);
  ASSERT_TRUE(host.Draw());
  // The point lies inside "huge" but outside the 50 x 50 "small", so any colour from "huge" would
  // show here.
  EXPECT_EQ(0xFFFFFFu, host.PixelRgb(100, 75)) << "no cache, nothing drawn";
  EXPECT_EQ(0x00FF00u, host.PixelRgb(25, 25)) << "the others still draw";
  const std::string log = system.Log();
  // Matched from the height on, because TestBox asks for two frames side by side, 12000 x 6000,
  // and the width in the message is not what is being tested.
  const size_t first = log.find("x 6000 is too large");
  ASSERT_NE(std::string::npos, first);
  // Searching on from just behind the first match finds a second message if there is one.
  EXPECT_EQ(std::string::npos, log.find("x 6000 is too large", first + 1));
}
