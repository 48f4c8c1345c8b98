/*
 * Loads small trees of recording controls from XML, sends input to a root control and compares
 * what the tree did with an expected list. The routing under test is that of CControlBase: its
 * On... methods choose who gets an event, and the overridden hooks of the probes log the call and
 * answer as their XML attributes tell them. Notifications travel the other way, from a control to
 * the OnMessage of its parent or of the host, which logs them as well. Both logs live in one
 * journal shared by the whole program, so a tree must be built before the events whose records a
 * test wants to read. The fixture registers the probe elements first, because the trees are made
 * from their XML names.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "controls/base/CControlBase.h"
#include "core/CLogger.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/TempFolder.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

// What the probes of one test saw, in order: the hooks that were called ("c.ldown 20,20") and
// the notifications that reached a parent ("c>lbuttonup 20,20 flags=1").
struct Journal {
  // Hooks and notifications are kept apart, so a test can check the order within either list, but
  // not whether a notification came before or after a hook call.
  std::vector<std::string> hooks;
  std::vector<std::string> notices;
};

// One object serves every tree, because the hooks have no other way to reach the running test.
// There is no lock. Building a second tree wipes what the first one recorded, so read the journal
// before doing that.
Journal& TheJournal() {
  static Journal journal;  // UI thread only, cleared by every tree
  return journal;
}
const std::vector<std::string>& Hooks() {
  return TheJournal().hooks;
}
const std::vector<std::string>& Notices() {
  return TheJournal().notices;
}
void ClearJournal() {
  TheJournal().hooks.clear();
  TheJournal().notices.clear();
}

// Each wide character is cut down to one char, which keeps names and file names readable only
// while they are ASCII. A null pointer gives an empty string.
std::string Narrow(LPCWSTR text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += static_cast<char>(*text);
  return narrow;
}

std::string PointText(POINT point) {
  return std::to_string(point.x) + "," + std::to_string(point.y);
}

// Codes missing from the table come out as "other", so an unexpected notification still shows up
// in the journal and fails an exact comparison. Add a code here before a test expects it by name.
const char* NoticeName(UINT code) {
  static const struct {
    UINT code;
    const char* name;
  } kNames[] = {{NOTIFY_BUTTON_DOWN, "buttondown"},
                {NOTIFY_BUTTON_UP, "buttonup"},
                {NOTIFY_DBLCLICK, "dblclick"},
                {NOTIFY_MOUSEMOVE, "mousemove"},
                {NOTIFY_MOUSELEAVE, "mouseleave"},
                {NOTIFY_LBUTTONDOWN, "lbuttondown"},
                {NOTIFY_LBUTTONUP, "lbuttonup"},
                {NOTIFY_RBUTTONDOWN, "rbuttondown"},
                {NOTIFY_RBUTTONUP, "rbuttonup"},
                {NOTIFY_KEYDOWN, "keydown"},
                {NOTIFY_RBUTTONDBLCLK, "rbuttondblclk"},
                {NOTIFY_DROPFILE, "dropfile"},
                {NOTIFY_KEYUP, "keyup"}};
  for (const auto& known : kNames) {
    if (known.code == code) return known.name;
  }
  return "other";
}

// The pointers a notification carries are valid only during the call, so what they point to
// is written down at once.
void RecordNotice(const CString& sender, UINT code, WPARAM wParam, LPARAM lParam) {
  std::string text = Narrow(sender) + ">" + NoticeName(code);
  switch (code) {
    case NOTIFY_DBLCLICK:
    case NOTIFY_MOUSEMOVE:
    case NOTIFY_MOUSELEAVE:
    case NOTIFY_LBUTTONDOWN:
    case NOTIFY_LBUTTONUP:
    case NOTIFY_RBUTTONDOWN:
    case NOTIFY_RBUTTONUP:
    case NOTIFY_RBUTTONDBLCLK:
      // For the mouse codes lParam is the address of a POINT and wParam holds the key flags. Zero
      // flags are left out of the text: a press with MK_LBUTTON gives "c>lbuttondown 20,20
      // flags=1", a leave without keys "c>mouseleave 100,50".
      text += " " + PointText(*reinterpret_cast<const POINT*>(lParam));
      if (wParam) text += " flags=" + std::to_string(wParam);
      break;
    case NOTIFY_KEYDOWN:
    case NOTIFY_KEYUP:
      // Keys carry plain numbers in both parameters. 'A' with VK_CONTROL becomes "key=65 mod=17".
      text += " key=" + std::to_string(wParam) + " mod=" + std::to_string(lParam);
      break;
    case NOTIFY_DROPFILE:
      // A dropped file uses the parameters the other way round from the mouse codes: the point is
      // behind wParam and the file name behind lParam. Reading lParam as a POINT here would print
      // characters of the name.
      text += " " + PointText(*reinterpret_cast<const POINT*>(wParam)) + " " +
              Narrow(reinterpret_cast<LPCWSTR>(lParam));
      break;
    default:
      // Codes without a case have both parameters printed as numbers, without following them as
      // pointers. This is where "s>buttondown 0 0" in the shortcut test comes from.
      text += " " + std::to_string(wParam) + " " + std::to_string(lParam);
  }
  TheJournal().notices.push_back(text);
}

// The values index both kHookNames and the m_handles array of a probe, so the names must stay in
// the same order. A hook added here needs its name added there too: kHookCount is taken from the
// names, and without one both arrays would be read past their end.
enum Hook {
  kHookLDown,
  kHookLUp,
  kHookLDbl,
  kHookRDown,
  kHookRUp,
  kHookRDbl,
  kHookMove,
  kHookScroll,
  kHookKeyDown,
  kHookKeyUp,
  kHookTimer
};
const char* const kHookNames[] = {"ldown", "lup",    "ldbl",    "rdown", "rup",  "rdbl",
                                  "move",  "scroll", "keydown", "keyup", "timer"};
const int kHookCount = sizeof(kHookNames) / sizeof(kHookNames[0]);

// A control that writes every call of its hooks into the journal and answers "handled" for the
// hooks named in "handles" ("ldown|move", or "all"). "dblclk" lets it take double clicks and
// "rejects" makes OnCheckMouseResponse refuse every point. Child elements become child
// controls and their notifications are recorded and handed back, as in a panel.
class Probe : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"probe")

 public:
  Probe(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}
  Probe(HWND hWnd, CTavObject* parent, UINT id, CRect rect)
      : CControlBase(hWnd, parent, id, rect) {}

  // The base class gets each attribute first, and a result of zero or more means it took it. The
  // names of the probe are tried only after a negative result. E_FAIL for an unknown name must be
  // kept, because ScrolledPanel relies on it to recognise that "scroll" is still unclaimed.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
    HRESULT result = CControlBase::SetAttribute(name, value, loading);
    if (result >= 0) return result;
    if (name == L"dblclk") {
      m_takesDblClk = IsFlagValue(value);
    } else if (name == L"rejects") {
      m_rejects = IsFlagValue(value);
    } else if (name == L"handles") {
      SetHandles(value);
    } else {
      return E_FAIL;
    }
    return loading ? 1 : 0;
  }
  // The children are created with this probe as their parent, which is why their notifications
  // arrive in OnMessage below. They are added in document order, and the tests depend on that
  // order: a later child lies on top in a hit test, while keys, timer and wheel go through the
  // list from the front.
  BOOL Load(CXmlNode element) override {
    CControlBase::Load(element);
    for (CXmlNode child = element.GetFirstChild(); child.IsValid();
         child = child.GetNextSibling()) {
      AddControl(ControlTestHost::CreateControl(child, GetHWND(), this));
    }
    return TRUE;
  }
  // The sender is looked up by id among the direct children, and the first match counts, so
  // siblings need different ids. The notification is recorded before the child gets it back, and
  // the child's answer is returned. An id that matches no child is logged as "?" and answered with
  // 0.
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    for (CControlBase* control : m_controls) {
      if (control->GetID() != id) continue;
      RecordNotice(control->GetName(), code, wParam, lParam);
      return control->OnControlMessage(id, code, wParam, lParam);
    }
    RecordNotice(L"?", code, wParam, lParam);
    return 0;
  }

  BOOL OnCheckMouseResponse(UINT, CPoint) override { return !m_rejects; }
  // These hooks log the point as it was handed to them, after any shift by a scrolled parent. That
  // is how the scrolling tests can tell which coordinates a child received.
  BOOL OnControlLButtonDown(UINT, CPoint point) override { return Called(kHookLDown, point); }
  BOOL OnControlLButtonUp(UINT, CPoint point) override { return Called(kHookLUp, point); }
  BOOL OnControlLButtonDblClk(UINT, CPoint point) override { return Called(kHookLDbl, point); }
  BOOL OnControlRButtonDown(UINT, CPoint point) override { return Called(kHookRDown, point); }
  BOOL OnControlRButtonUp(UINT, CPoint point) override { return Called(kHookRUp, point); }
  BOOL OnControlRButtonDblClk(UINT, CPoint point) override { return Called(kHookRDbl, point); }
  BOOL OnControlMouseMove(UINT, CPoint point) override { return Called(kHookMove, point); }
  BOOL OnControlScroll(BOOL, BOOL, CPoint point) override { return Called(kHookScroll, point); }
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override {
    // Recorded before the base is asked, so the journal lists this probe as offered the key even
    // when its shortcut takes it.
    Record(kHookKeyDown, std::to_string(key));
    // The base matches the shortcut.
    if (CControlBase::OnControlKeyDown(key, repeat, modifier)) return TRUE;
    return m_handles[kHookKeyDown];
  }
  BOOL OnControlKeyUp(UINT key, UINT, UINT) override {
    Record(kHookKeyUp, std::to_string(key));
    return m_handles[kHookKeyUp];
  }
  // The answer stands for "something changed". The empty detail keeps a trailing space out of the
  // text, giving "g.timer".
  BOOL OnControlTimer() override {
    Record(kHookTimer, "");
    return m_handles[kHookTimer];
  }

  // Sets the hot child directly, without a mouse move. Nothing is recorded, and the child need not
  // handle moves or lie under the pointer, so a test can set up states that a real move would not
  // leave behind.
  void SetHot(CControlBase* child) { m_hotChild = child; }
  void SetResponds(BOOL responds) { m_responds = responds; }

 private:
  // Splits the list at the bars. With "ldown|move" the first round finds the bar at 5, takes
  // "ldown" and leaves "move"; the second finds no bar, takes the remainder and ends the loop.
  // Flags are only switched on here, so setting the attribute again adds hooks to the earlier
  // ones. A misspelt name matches nothing and is ignored.
  void SetHandles(const CString& value) {
    std::wstring rest = value.GetString();
    while (!rest.empty()) {
      size_t bar = rest.find(L'|');
      std::string hook = Narrow(rest.substr(0, bar).c_str());
      for (int i = 0; i < kHookCount; ++i) {
        if (hook == kHookNames[i] || hook == "all") m_handles[i] = TRUE;
      }
      rest = bar == std::wstring::npos ? L"" : rest.substr(bar + 1);
    }
  }
  void Record(Hook hook, const std::string& detail) {
    std::string text = Narrow(GetName()) + "." + kHookNames[hook];
    if (!detail.empty()) text += " " + detail;
    TheJournal().hooks.push_back(text);
  }
  // Logging comes first and does not depend on the answer: a hook that was called but did not
  // handle the event is in the journal too. Many tests rely on this to see who was merely asked.
  BOOL Called(Hook hook, CPoint point) {
    Record(hook, PointText(point));
    return m_handles[hook];
  }

  // Indexed by Hook. Everything starts as "not handled", so a probe without a handles attribute
  // only listens.
  BOOL m_handles[kHookCount] = {};
  BOOL m_rejects = FALSE;
};

// A probe whose content scrolls like a panel's: points for the children are shifted by the
// "scroll" offset ("x,y").
class ScrolledPanel : public Probe {
  TAV_DECLARE_ELEMENT(Probe, L"scrolled")

 public:
  ScrolledPanel(HWND hWnd, CTavObject* parent) : Probe(hWnd, parent) {}

  // Only the name "scroll" is added to what Probe accepts; any other result of Probe, including
  // its failure, is passed on unchanged.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
    HRESULT result = Probe::SetAttribute(name, value, loading);
    if (result >= 0 || name != L"scroll") return result;
    // For "5,20" the comma is at 1, so Left(1) gives "5" and Mid(2) gives "20", and the offset is
    // (5, 20). The value must contain a comma.
    int comma = value.Find(L',');
    m_offset = CPoint(_wtoi(value.Left(comma)), _wtoi(value.Mid(comma + 1)));
    return loading ? 1 : 0;
  }
  // Changes the caller's point in place. With an offset of (5, 20) a point of (100, 50) reaches
  // the children as (105, 70).
  void OnMousePointChange(CPoint& point) override { point.Offset(m_offset); }

 private:
  CPoint m_offset;
};

template <class T>
CControlBase* CreateProbe(LPCWSTR name, HWND hWnd, CTavObject* parent) {
  // A name other than T's gives null instead of a control. The comparison is exact, including
  // upper and lower case.
  if (!name || std::wcscmp(name, T::ElementName()) != 0) return nullptr;
  return new T(hWnd, parent);  // owned by the caller
}

// Plays the window: notifications of the root controls are recorded like those of children.
class RecordingHost : public ControlTestHost {
 public:
  using ControlTestHost::ControlTestHost;

  // Notifications of root controls come here, since the host is their parent. The name stays "?"
  // when no root has the id. After recording, the host's own handling still runs and supplies the
  // result.
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    CString sender = L"?";
    for (size_t i = 0; i < GetControlCount(); ++i) {
      if (GetControl(i)->GetID() == id) sender = GetControl(i)->GetName();
    }
    RecordNotice(sender, code, wParam, lParam);
    return ControlTestHost::OnMessage(id, code, wParam, lParam);
  }
};

// A fresh tree of probes loaded from XML under a host of (0, 0, 200, 100), with an empty
// journal.
class Tree {
 public:
  explicit Tree(const std::wstring& xml) {
    // A failed load is reported but does not stop the test; the lookups by name will then fail as
    // well. The journal is cleared after loading, so whatever the controls did while being built
    // is not counted.
    EXPECT_TRUE(m_host.LoadControls(xml.c_str()));
    ClearJournal();
  }
  // Does not return null. An unknown name, or a control that is not a probe, marks the test as
  // failed and yields a spare probe outside the tree, so the calls that follow run on a real
  // object instead of crashing the test program.
  Probe* operator[](LPCWSTR name) {
    if (auto* probe = dynamic_cast<Probe*>(m_host.FindControl(name))) return probe;
    ADD_FAILURE() << "no probe named " << Narrow(name);
    return &m_missing;
  }

 private:
  RecordingHost m_host{CRect(0, 0, 200, 100)};
  Probe m_missing{nullptr, nullptr, 0, CRect()};
};

// A fresh system that knows the probes and logs into a folder of its own.
class InputDispatch : public testing::Test {
 protected:
  InputDispatch() {
    // The system left by an earlier test has to go first: the factories registered below must
    // belong to the instance this test uses. The temporary folder already exists at this point,
    // because members are constructed before the constructor body runs.
    TavSystem::Release();
    TavSystem::SetExePath(L"");
    // The system owns the records.
    TavSystem::Instance()->RegisterControlFactory(
        new ControlFactory{&Probe::ElementName, &CreateProbe<Probe>, nullptr});
    TavSystem::Instance()->RegisterControlFactory(
        new ControlFactory{&ScrolledPanel::ElementName, &CreateProbe<ScrolledPanel>, nullptr});
    CLogger* logger = CLogger::Instance();
    logger->SetLogFile(m_folder.File(L"test.log").c_str());
    logger->SetLevel(0);
  }
  // The body of a destructor runs before the members are destroyed, so the system is released
  // while the folder with its log still exists.
  ~InputDispatch() override { TavSystem::Release(); }

 private:
  TempFolder m_folder;
};

// {"a", "b"} and "keydown 65" -> {"a.keydown 65", "b.keydown 65"}.
std::vector<std::string> Each(const std::vector<std::string>& names, const std::string& call) {
  std::vector<std::string> calls;
  for (const std::string& name : names) calls.push_back(name + "." + call);
  return calls;
}

// The text begins with a space so that it can be appended straight after another attribute. When
// the condition is false nothing is added and the probe answers "not handled".
std::wstring HandlesIf(bool condition, LPCWSTR hooks) {
  return condition ? std::wstring(L" handles='") + hooks + L"'" : L"";
}

}  // namespace

// A panel that is hidden or does not respond must keep input from its children even though they
// are visible and one of them is hot. Each of the 11 events runs with three shields, and each
// combination gets a new tree, so a press in one cannot leave a capture behind for the next.
TEST_F(InputDispatch, HiddenOrNonRespondingPanelShieldsItsVisibleChildren) {
  const std::wstring xml =
      L"<probe name='p' pos='0,0,200,100'>"
      L"  <probe name='c' pos='10,10,50,50' handles='all' dblclk='1' dropfile='1'"
      L"   tavmsg='mousemove|mouseldown|mouselup|mouseldblclk|mouserdown|mouserup|mouserdblclk|"
      L"keydown|keyup'/>"
      L"</probe>";
  const CPoint in(20, 20);
  const struct {
    const char* event;
    std::function<BOOL(Probe*)> send;
    const char* reached;  // what the child sees when nothing shields it
  } events[] = {
      {"left down", [&](Probe* p) { return p->OnLButtonDown(0, in); }, "c.ldown 20,20"},
      {"left up", [&](Probe* p) { return p->OnLButtonUp(0, in); }, "c.lup 20,20"},
      {"left double", [&](Probe* p) { return p->OnLButtonDblClk(0, in); }, "c.ldbl 20,20"},
      {"right down", [&](Probe* p) { return p->OnRButtonDown(0, in); }, "c.rdown 20,20"},
      {"right up", [&](Probe* p) { return p->OnRButtonUp(0, in); }, "c.rup 20,20"},
      {"right double", [&](Probe* p) { return p->OnRButtonDblClk(0, in); }, "c.rdbl 20,20"},
      {"move", [&](Probe* p) { return p->OnMouseMove(0, in); }, "c.move 20,20"},
      {"wheel", [&](Probe* p) { return p->OnScroll(TRUE, TRUE, in); }, "c.scroll 20,20"},
      {"key down", [](Probe* p) { return p->OnKeyDown('A', 1, 0); }, "c.keydown 65"},
      {"key up", [](Probe* p) { return p->OnKeyUp('A', 1, 0); }, "c.keyup 65"},
      {"drop", [&](Probe* p) { return p->OnControlDropFile(in, L"a.txt"); },
       "c>dropfile 20,20 a.txt"},
  };
  enum class Shield { kNone, kHidden, kNotResponding };
  for (const auto& e : events) {
    for (Shield shield : {Shield::kNone, Shield::kHidden, Shield::kNotResponding}) {
      SCOPED_TRACE(std::string(e.event) + ", shield " + std::to_string(static_cast<int>(shield)));
      Tree tree(xml);
      Probe* p = tree[L"p"];
      // The child is made hot first, so that the shield has something to hold back.
      p->OnMouseMove(0, in);
      ASSERT_EQ(tree[L"c"], p->GetHotChild());
      ClearJournal();
      // Only the panel is changed. The child itself stays visible and responding, so if it stays
      // silent below, that is due to its parent.
      if (shield == Shield::kHidden) p->SetControlVisible(FALSE);
      if (shield == Shield::kNotResponding) p->SetResponds(FALSE);

      BOOL handled = e.send(p);
      // A dropped file has no hook in the probe and shows up as a notification alone, so both
      // lists are joined and searched together. The unshielded case looks for one entry with
      // Contains, because subscribed events also add their notification.
      std::vector<std::string> seen = Hooks();
      seen.insert(seen.end(), Notices().begin(), Notices().end());
      if (shield == Shield::kNone) {
        EXPECT_TRUE(handled);
        EXPECT_THAT(seen, testing::Contains(e.reached));
      } else {
        EXPECT_FALSE(handled);
        EXPECT_THAT(seen, IsEmpty());
      }
    }
  }
}

// The children overlap: a covers x from 10 to 100 and b from 50 to 150, so at x = 70 the later
// one, b, wins unless it is hidden, disabled or not responding. None of the probes handles the
// press, yet exactly one hook is called: an unhandled press is not passed on to the sibling below
// or to the panel.
TEST_F(InputDispatch, LeftDownGoesToTheLastChildThatContainsThePointAndTakesInput) {
  const struct {
    const wchar_t* topAttributes;  // of the later, overlapping child
    CPoint point;
    const char* reached;
    const wchar_t* hot;  // afterwards, or null
  } cases[] = {
      {L"", {70, 50}, "b.ldown 70,50", L"b"},
      {L"", {20, 50}, "a.ldown 20,50", L"a"},
      {L"", {120, 50}, "b.ldown 120,50", L"b"},
      {L"show='0'", {70, 50}, "a.ldown 70,50", L"a"},
      {L"disable='1'", {70, 50}, "a.ldown 70,50", L"a"},
      {L"response='0'", {70, 50}, "a.ldown 70,50", L"a"},
      // No child there: the panel's own hook.
      {L"", {180, 50}, "p.ldown 180,50", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.topAttributes) + " at " + PointText(c.point));
    Tree tree(std::wstring(L"<probe name='p' pos='0,0,200,100'>"
                           L"  <probe name='a' pos='10,10,100,90'/>"
                           L"  <probe name='b' pos='50,10,150,90' ") +
              c.topAttributes + L"/></probe>");
    Probe* p = tree[L"p"];
    // Areas are drawn over the content but never take input.
    auto* area = new Probe(nullptr, p, 77, CRect(0, 0, 200, 100));  // owned by p
    // The area covers the whole panel. If it were hit by mistake, the journal would read
    // "area.ldown" and the comparison would fail with a clear text.
    area->SetName(L"area");
    p->AddArea(area);

    p->OnLButtonDown(MK_LBUTTON, c.point);
    EXPECT_THAT(Hooks(), ElementsAre(c.reached));
    // The pressed child becomes hot although it did not report the press as handled. A press
    // beside both children leaves the panel without a hot child.
    EXPECT_EQ(c.hot ? tree[c.hot] : nullptr, p->GetHotChild());
  }
}

// Between press and release the panel sends moves to the pressed child alone, wherever the pointer
// goes. The probes all handle moves, so a move that slipped through to the panel or to d would be
// recorded and would also change the hot child.
TEST_F(InputDispatch, LeftDownCapturesTheMovesForTheHotChildUntilLeftUp) {
  Tree tree(
      L"<probe name='p' pos='0,0,200,100' handles='move'>"
      L"  <probe name='c' pos='10,10,50,50' handles='move'/>"
      L"  <probe name='d' pos='100,50,190,90' handles='move'/>"
      L"</probe>");
  Probe* p = tree[L"p"];
  p->OnLButtonDown(MK_LBUTTON, CPoint(20, 20));
  EXPECT_EQ(tree[L"c"], p->GetHotChild());

  // Over the sibling: only the pressed child hears of it.
  ClearJournal();
  // (150, 70) lies inside d and outside c. The capture skips both the hit test and the panel's own
  // hook, so neither d nor p appears in the journal.
  EXPECT_TRUE(p->OnMouseMove(MK_LBUTTON, CPoint(150, 70)));
  EXPECT_THAT(Hooks(), ElementsAre("c.move 150,70"));
  EXPECT_EQ(tree[L"c"], p->GetHotChild());
  ClearJournal();
  p->OnMouseMove(MK_LBUTTON, CPoint(300, 200));  // outside the window, too
  EXPECT_THAT(Hooks(), ElementsAre("c.move 300,200"));

  ClearJournal();
  // The release belongs to the child that got the press, even over another one. It also ends the
  // capture, which the next move proves.
  p->OnLButtonUp(0, CPoint(150, 70));
  EXPECT_THAT(Hooks(), ElementsAre("c.lup 150,70"));

  // Released: the panel and every child get the move, and the child under it becomes hot.
  ClearJournal();
  EXPECT_TRUE(p->OnMouseMove(0, CPoint(150, 70)));
  // The panel comes first, then the children in list order. c is included although the pointer has
  // left it, and d becomes hot as the child that contains the point and handles the move.
  EXPECT_THAT(Hooks(), ElementsAre("p.move 150,70", "c.move 150,70", "d.move 150,70"));
  EXPECT_EQ(tree[L"d"], p->GetHotChild());
}

TEST_F(InputDispatch, MoveMakesTheLastChildThatHandlesItAndContainsThePointHot) {
  // Here a covers x from 10 to 100 and b from 50 to 150, both from y 10 to 90. At (70, 50) both
  // are offered the move, and the last one that handles it becomes hot: b if it does, otherwise a.
  // The panel itself handles nothing, so a handled result comes from a child or from the loss of
  // the hot child.
  const struct {
    const char* handlers;  // the children that handle moves
    const wchar_t* hotBefore;
    CPoint point;
    const char* reached;  // the controls the move reaches
    const wchar_t* hotAfter;
    BOOL handled;
  } cases[] = {
      {"ab", nullptr, {70, 50}, "pab", L"b", TRUE},
      {"a", nullptr, {70, 50}, "pab", L"a", TRUE},
      {"", nullptr, {70, 50}, "pab", nullptr, FALSE},
      // Over neither child: children that report a change at every move keep getting them...
      {"ab", nullptr, {180, 50}, "pab", nullptr, TRUE},
      // ...settled ones get nothing, unless they were hot: leaving counts as handled.
      {"", nullptr, {180, 50}, "p", nullptr, FALSE},
      {"", L"b", {180, 50}, "pb", nullptr, TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("handled by '") + c.handlers + "' at " + PointText(c.point));
    auto handles = [&](char name) {
      return HandlesIf(std::string(c.handlers).find(name) != std::string::npos, L"move");
    };
    Tree tree(L"<probe name='p' pos='0,0,200,100'><probe name='a' pos='10,10,100,90'" +
              handles('a') + L"/><probe name='b' pos='50,10,150,90'" + handles('b') +
              L"/></probe>");
    Probe* p = tree[L"p"];
    // A first move reaches every child: what a new control would do with it is not known.
    p->OnMouseMove(0, CPoint(190, 95));
    ClearJournal();
    // Done after the settling move on purpose. In the last case b no longer gets moves as an
    // ordinary child, so the one it receives at (180, 50) is due to its being hot.
    if (c.hotBefore) p->SetHot(tree[c.hotBefore]);
    EXPECT_EQ(c.handled, p->OnMouseMove(0, c.point));
    std::vector<std::string> reached;
    // Each letter names one probe: "pb" at (180, 50) becomes "p.move 180,50" and "b.move 180,50".
    for (const char* name = c.reached; *name; ++name) {
      reached.push_back(std::string(1, *name) + ".move " + PointText(c.point));
    }
    EXPECT_THAT(Hooks(), ElementsAreArray(reached));
    EXPECT_EQ(c.hotAfter ? tree[c.hotAfter] : nullptr, p->GetHotChild());
  }
}

TEST_F(InputDispatch, ChildrenThatSawTheMouseGetMovesUntilTheyHaveSettledOutside) {
  // a handles every move: it keeps getting moves while it reports changes; b handles none and
  // gets the first move after the mouse left it, then no more.
  Tree tree(L"<probe name='p' pos='0,0,200,100'><probe name='a' pos='10,10,60,90'" +
            HandlesIf(true, L"move") + L"/><probe name='b' pos='100,10,150,90'/></probe>");
  Probe* p = tree[L"p"];
  // The pointer visits a and then b before the journal is cleared, so both have seen the mouse
  // when it moves to empty ground at (180, 50). There b answers "nothing changed" and drops out; a
  // answers "changed" and is still served at (185, 50).
  p->OnMouseMove(0, CPoint(20, 20));
  p->OnMouseMove(0, CPoint(120, 20));
  ClearJournal();
  p->OnMouseMove(0, CPoint(180, 50));
  EXPECT_THAT(Hooks(), ElementsAre("p.move 180,50", "a.move 180,50", "b.move 180,50"));
  ClearJournal();
  p->OnMouseMove(0, CPoint(185, 50));
  EXPECT_THAT(Hooks(), ElementsAre("p.move 185,50", "a.move 185,50"));
}

// Presses and double clicks are reported only inside the child's rectangle, releases anywhere. The
// outside point (150, 70) is still within the panel, so the child's rectangle is what decides. The
// same events are sent without a subscription too, and must then give no notification.
TEST_F(InputDispatch, ButtonNotificationsTestTheRectangleOnlyWhereTheyShould) {
  const CPoint in(20, 20), out(150, 70);
  const struct {
    const char* event;
    std::function<void(Probe*, CPoint)> send;
    CPoint point;
    const char* notice;  // when subscribed, or null for none
  } cases[] = {
      {"left down inside", [](Probe* p, CPoint at) { p->OnLButtonDown(MK_LBUTTON, at); }, in,
       "c>lbuttondown 20,20 flags=1"},
      {"left down outside", [](Probe* p, CPoint at) { p->OnLButtonDown(MK_LBUTTON, at); }, out,
       nullptr},
      {"left up inside", [](Probe* p, CPoint at) { p->OnLButtonUp(MK_SHIFT, at); }, in,
       "c>lbuttonup 20,20 flags=4"},
      // A release is reported wherever it happens, so a press is never left unanswered.
      {"left up outside", [](Probe* p, CPoint at) { p->OnLButtonUp(MK_SHIFT, at); }, out,
       "c>lbuttonup 150,70 flags=4"},
      {"right down inside", [](Probe* p, CPoint at) { p->OnRButtonDown(MK_RBUTTON, at); }, in,
       "c>rbuttondown 20,20 flags=2"},
      {"right down outside", [](Probe* p, CPoint at) { p->OnRButtonDown(MK_RBUTTON, at); }, out,
       nullptr},
      {"right up inside", [](Probe* p, CPoint at) { p->OnRButtonUp(MK_SHIFT, at); }, in,
       "c>rbuttonup 20,20 flags=4"},
      {"right up outside", [](Probe* p, CPoint at) { p->OnRButtonUp(MK_SHIFT, at); }, out,
       "c>rbuttonup 150,70 flags=4"},
      {"left double inside", [](Probe* p, CPoint at) { p->OnLButtonDblClk(MK_LBUTTON, at); }, in,
       "c>dblclick 20,20 flags=1"},
      {"left double outside", [](Probe* p, CPoint at) { p->OnLButtonDblClk(MK_LBUTTON, at); }, out,
       nullptr},
      {"right double inside", [](Probe* p, CPoint at) { p->OnRButtonDblClk(MK_RBUTTON, at); }, in,
       "c>rbuttondblclk 20,20 flags=2"},
      {"right double outside", [](Probe* p, CPoint at) { p->OnRButtonDblClk(MK_RBUTTON, at); }, out,
       nullptr},
  };
  for (const auto& c : cases) {
    for (bool subscribed : {true, false}) {
      SCOPED_TRACE(std::string(c.event) + (subscribed ? ", subscribed" : ", not subscribed"));
      // The child takes double clicks; without dblclk they would arrive as presses and be reported
      // under another code. The expected flags are those passed in: MK_LBUTTON is 1, MK_RBUTTON 2
      // and MK_SHIFT 4.
      Tree tree(std::wstring(L"<probe name='p' pos='0,0,200,100'>"
                             L"  <probe name='c' pos='10,10,50,50' dblclk='1'") +
                (subscribed ? L" tavmsg='mouseldown|mouselup|mouserdown|mouserup|mouseldblclk|"
                              L"mouserdblclk'"
                            : L"") +
                L"/></probe>");
      Probe* p = tree[L"p"];
      // The child has the mouse (it was pressed, or the pointer is over it).
      p->SetHot(tree[L"c"]);
      c.send(p, c.point);
      if (subscribed && c.notice) {
        EXPECT_THAT(Notices(), ElementsAre(c.notice));
      } else {
        EXPECT_THAT(Notices(), IsEmpty());
      }
    }
  }
}

TEST_F(InputDispatch, EnteringAndLeavingGivesMovesThenExactlyOneLeave) {
  // The steps run in order on one tree, and each depends on where the previous one left the
  // pointer. The child ends at x = 50, so (100, 50) after (30, 30) is a leave, while (120, 60)
  // after it finds the pointer already outside and reports nothing. The leave carries the new
  // point, outside the child.
  const struct {
    CPoint point;
    const char* notice;  // or null
  } steps[] = {
      {{100, 50}, nullptr},  // no leave before the first move inside
      {{20, 20}, "c>mousemove 20,20"},
      {{30, 30}, "c>mousemove 30,30"},
      {{100, 50}, "c>mouseleave 100,50"},
      {{120, 60}, nullptr},
      {{40, 40}, "c>mousemove 40,40"},
      {{150, 50}, "c>mouseleave 150,50"},
      {{160, 50}, nullptr},
  };
  // Whether or not the child handles moves (and so becomes the hot child).
  for (LPCWSTR handles : {L"", L"move"}) {
    SCOPED_TRACE(Narrow(handles));
    Tree tree(std::wstring(L"<probe name='p' pos='0,0,200,100'>"
                           L"  <probe name='c' pos='10,10,50,50' tavmsg='mousemove' handles='") +
              handles + L"'/></probe>");
    Probe* p = tree[L"p"];
    for (const auto& step : steps) {
      SCOPED_TRACE(PointText(step.point));
      // Cleared before every step, so that exactly one notification, or none, is checked per move.
      ClearJournal();
      p->OnMouseMove(0, step.point);
      if (step.notice) {
        EXPECT_THAT(Notices(), ElementsAre(step.notice));
      } else {
        EXPECT_THAT(Notices(), IsEmpty());
      }
    }
  }
}

// The calls follow the order in which Windows reports a double click: down, up, double click, up.
// A control without dblclk gets the third one as another press. In the nested runs a middle panel
// lies between p and c, to check that the conversion also happens just once across two levels.
TEST_F(InputDispatch, DoubleClickOnAControlThatTakesNoneIsASecondPress) {
  const CPoint at(20, 20);
  for (bool left : {true, false}) {
    for (bool nested : {false, true}) {
      SCOPED_TRACE(std::string(left ? "left" : "right") + (nested ? ", nested" : ""));
      // The child handles moves so that the first move leaves it hot, and it handles presses so
      // that the double click returns TRUE.
      const std::wstring child =
          L"<probe name='c' pos='10,10,50,50' handles='move|ldown|rdown'"
          L" tavmsg='mouseldown|mouseldblclk|mouserdown|mouserdblclk'/>";
      Tree tree(L"<probe name='p' pos='0,0,200,100'>" +
                (nested ? L"<probe name='m' pos='0,0,100,100'>" + child + L"</probe>" : child) +
                L"</probe>");
      Probe* p = tree[L"p"];
      // The pointer comes over the child first, as it does before any press.
      p->OnMouseMove(0, at);
      ClearJournal();
      if (left) {
        p->OnLButtonDown(MK_LBUTTON, at);
        p->OnLButtonUp(0, at);
        EXPECT_TRUE(p->OnLButtonDblClk(MK_LBUTTON, at));
        p->OnLButtonUp(0, at);
        EXPECT_THAT(Hooks(),
                    ElementsAre("c.ldown 20,20", "c.lup 20,20", "c.ldown 20,20", "c.lup 20,20"));
        // The child subscribes to presses and double clicks, but the second press reaches its hook
        // only. The one notification comes from the first press.
        EXPECT_THAT(Notices(), ElementsAre("c>lbuttondown 20,20 flags=1"));
      } else {
        p->OnRButtonDown(MK_RBUTTON, at);
        p->OnRButtonUp(0, at);
        EXPECT_TRUE(p->OnRButtonDblClk(MK_RBUTTON, at));
        p->OnRButtonUp(0, at);
        EXPECT_THAT(Hooks(),
                    ElementsAre("c.rdown 20,20", "c.rup 20,20", "c.rdown 20,20", "c.rup 20,20"));
        EXPECT_THAT(Notices(), ElementsAre("c>rbuttondown 20,20 flags=2"));
      }
    }
  }
}

// A control whose press hook does not report the press handled (the base's answer) must not be
// pressed more often by a double click than one whose hook does.
TEST_F(InputDispatch, DoubleClickIsOneMorePressAlsoWhenThePressIsNotReportedHandled) {
  const CPoint at(20, 20);
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "child");
    // The child handles moves but not presses, so it becomes hot and its press hook answers FALSE.
    // If a panel took that answer to mean that the double click had not been delivered and tried
    // again, a third "c.ldown" would appear in the journal.
    const std::wstring child =
        L"<probe name='c' pos='10,10,50,50' handles='move' tavmsg='mouseldown'/>";
    Tree tree(L"<probe name='p' pos='0,0,200,100'>" +
              (nested ? L"<probe name='m' pos='0,0,100,100'>" + child + L"</probe>" : child) +
              L"</probe>");
    Probe* p = tree[L"p"];
    p->OnMouseMove(0, at);
    ClearJournal();
    p->OnLButtonDown(MK_LBUTTON, at);
    p->OnLButtonUp(0, at);
    p->OnLButtonDblClk(MK_LBUTTON, at);
    p->OnLButtonUp(0, at);
    EXPECT_THAT(Hooks(),
                ElementsAre("c.ldown 20,20", "c.lup 20,20", "c.ldown 20,20", "c.lup 20,20"));
    EXPECT_THAT(Notices(), ElementsAre("c>lbuttondown 20,20 flags=1"));
  }
}

TEST_F(InputDispatch, DoubleClickOnAControlThatTakesThemIsNotifiedWhenSubscribedAndInside) {
  // The hook and the notification are decided separately. With c hot and the point at (150, 70),
  // the hook of c still gets the double click, but there is no notification, because the point is
  // outside its rectangle. With no hot child the panel takes the double click itself, and the
  // point is within its own rectangle.
  const struct {
    bool left;
    bool subscribed;
    bool childHot;  // else the pointer is over the panel alone
    CPoint point;
    const char* hook;
    const char* notice;  // or null
  } cases[] = {
      {true, true, true, {20, 20}, "c.ldbl 20,20", "c>dblclick 20,20 flags=1"},
      {true, false, true, {20, 20}, "c.ldbl 20,20", nullptr},
      {true, true, true, {150, 70}, "c.ldbl 150,70", nullptr},
      {true, true, false, {150, 70}, "p.ldbl 150,70", "p>dblclick 150,70 flags=1"},
      {false, true, true, {20, 20}, "c.rdbl 20,20", "c>rbuttondblclk 20,20 flags=2"},
      {false, false, true, {20, 20}, "c.rdbl 20,20", nullptr},
      {false, true, true, {150, 70}, "c.rdbl 150,70", nullptr},
      {false, true, false, {150, 70}, "p.rdbl 150,70", "p>rbuttondblclk 150,70 flags=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hook + std::string(c.subscribed ? ", subscribed" : ""));
    // Panel and child get the same attributes, so the panel could handle and report the double
    // click too. A single hook and at most one notification in the journal show that it kept out
    // when the child was hot.
    const std::wstring common =
        std::wstring(L"dblclk='1' handles='move|ldbl|rdbl'") +
        (c.subscribed ? L" tavmsg='mouseldown|mouseldblclk|mouserdown|mouserdblclk'" : L"");
    Tree tree(L"<probe name='p' pos='0,0,200,100' " + common + L">" +
              L"<probe name='c' pos='10,10,50,50' " + common + L"/></probe>");
    Probe* p = tree[L"p"];
    if (c.childHot) p->OnMouseMove(0, CPoint(20, 20));
    ClearJournal();
    EXPECT_TRUE(c.left ? p->OnLButtonDblClk(MK_LBUTTON, c.point)
                       : p->OnRButtonDblClk(MK_RBUTTON, c.point));
    EXPECT_THAT(Hooks(), ElementsAre(c.hook));
    if (c.notice) {
      EXPECT_THAT(Notices(), ElementsAre(c.notice));
    } else {
      EXPECT_THAT(Notices(), IsEmpty());
    }
  }
}

// A key is offered to the hot child, then to the control itself, then to its other children in
// list order, and stops at the first that handles it. The list is a, h, b. With h hot and a
// handling, the order is h, p, a, and b is not reached.
TEST_F(InputDispatch, KeysGoToTheHotChildOnceThenTheControlThenTheOtherChildren) {
  const struct {
    bool hHot;
    const char* handler;  // the one probe that handles the key, or ""
    std::vector<std::string> offered;
    // True whenever the panel's own turn comes, whoever handles the key in the end. Its
    // notification is sent even if no one does, and OnKeyDown or OnKeyUp then still returns FALSE.
    bool parentNotifies;
    BOOL handled;
  } cases[] = {
      // The hot child handled it: the parent sends nothing, even when subscribed.
      {true, "h", {"h"}, false, TRUE},
      {true, "p", {"h", "p"}, true, TRUE},
      {true, "a", {"h", "p", "a"}, true, TRUE},
      // The hot child, which lies between a and b in the list, is not asked a second time.
      {true, "b", {"h", "p", "a", "b"}, true, TRUE},
      {true, "", {"h", "p", "a", "b"}, true, FALSE},
      // Without a hot child h is an ordinary child.
      {false, "h", {"p", "a", "h"}, true, TRUE},
      {false, "", {"p", "a", "h", "b"}, true, FALSE},
  };
  for (bool down : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(down ? "down" : "up") + ", handled by '" + c.handler + "'" +
                   (c.hHot ? ", h hot" : ""));
      auto handles = [&](const char* name) {
        return HandlesIf(std::string(name) == c.handler, L"keydown|keyup");
      };
      // The children have no position: keys are routed by the hot child and the list, not by
      // rectangles.
      Tree tree(L"<probe name='p' pos='0,0,200,100' tavmsg='keydown|keyup'" + handles("p") + L">" +
                L"<probe name='a'" + handles("a") + L"/><probe name='h'" + handles("h") + L"/>" +
                L"<probe name='b'" + handles("b") + L"/></probe>");
      Probe* p = tree[L"p"];
      if (c.hHot) p->SetHot(tree[L"h"]);
      BOOL handled = down ? p->OnKeyDown('A', 1, VK_CONTROL) : p->OnKeyUp('A', 1, VK_CONTROL);
      EXPECT_EQ(c.handled, handled);
      EXPECT_THAT(Hooks(), ElementsAreArray(Each(c.offered, down ? "keydown 65" : "keyup 65")));
      if (c.parentNotifies) {
        EXPECT_THAT(Notices(),
                    ElementsAre(down ? "p>keydown key=65 mod=17" : "p>keyup key=65 mod=17"));
      } else {
        EXPECT_THAT(Notices(), IsEmpty());
      }
    }
  }
}

// The control with the shortcut sits two levels below the control that gets the key, and the
// pointer has not been over it. The key must therefore travel through the lists of children, past
// another hot child that refuses it, but not into a hidden panel.
TEST_F(InputDispatch, ShortcutOfAControlDeepInTheTreeFires) {
  const struct {
    const char* name;
    UINT modifier;
    bool otherChildHot;
    bool middleHidden;
    bool fires;
  } cases[] = {
      {"plain", VK_CONTROL, false, false, true},
      {"while another child has the mouse", VK_CONTROL, true, false, true},
      {"other modifier", VK_SHIFT, false, false, false},
      {"inside a hidden panel", VK_CONTROL, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree(std::wstring(L"<probe name='p' pos='0,0,200,100'>"
                           L"  <probe name='o' pos='150,0,200,100'/>"
                           L"  <probe name='m' pos='0,0,100,100'") +
              (c.middleHidden ? L" show='0'" : L"") +
              L"><probe name='s' pos='10,10,50,50' shortcut='ctrl+s'/></probe></probe>");
    Probe* p = tree[L"p"];
    if (c.otherChildHot) p->SetHot(tree[L"o"]);
    // A BOOL may hold any non-zero value for true, so it is turned into a bool before it is
    // compared.
    EXPECT_EQ(c.fires, p->OnKeyDown('S', 1, c.modifier) != FALSE);
    if (c.fires) {
      // A shortcut is reported like a click, as button down followed by button up, with both
      // parameters zero. The control has no tavmsg attribute, so these two do not depend on a
      // subscription.
      EXPECT_THAT(Notices(), ElementsAre("s>buttondown 0 0", "s>buttonup 0 0"));
    } else {
      EXPECT_THAT(Notices(), IsEmpty());
    }
  }
}

TEST_F(InputDispatch, DraggingFollowsTheMouseOnlyInsideTheParent) {
  for (bool draggable : {true, false}) {
    SCOPED_TRACE(draggable ? "draggable" : "fixed");
    Tree tree(std::wstring(L"<probe name='p' pos='0,0,100,100'>"
                           L"  <probe name='c' pos='10,10,30,30'") +
              (draggable ? L" drag='1'" : L"") + L"/></probe>");
    Probe* p = tree[L"p"];
    Probe* c = tree[L"c"];
    const CRect start(10, 10, 30, 30);
    // The steps build on each other. From the press at (15, 15) to (25, 20) the control moves by
    // (10, 5), to {20, 15, 40, 35}. It then rests while the pointer is outside the parent. On
    // return at (50, 40) the distance counts from (25, 20), so it moves by (25, 20) to {45, 35,
    // 65, 55}; counted from (160, 60) it would jump to the upper left, out of the parent.
    const struct {
      const char* step;
      std::function<void()> action;
      CRect rect;
    } steps[] = {
        {"press", [&] { p->OnLButtonDown(MK_LBUTTON, CPoint(15, 15)); }, start},
        {"move inside", [&] { p->OnMouseMove(MK_LBUTTON, CPoint(25, 20)); }, {20, 15, 40, 35}},
        {"out of the parent",
         [&] { p->OnMouseMove(MK_LBUTTON, CPoint(150, 50)); },
         {20, 15, 40, 35}},
        {"further out", [&] { p->OnMouseMove(MK_LBUTTON, CPoint(160, 60)); }, {20, 15, 40, 35}},
        // From the last position inside, not from the last one outside.
        {"back in", [&] { p->OnMouseMove(MK_LBUTTON, CPoint(50, 40)); }, {45, 35, 65, 55}},
        {"release", [&] { p->OnLButtonUp(0, CPoint(50, 40)); }, {45, 35, 65, 55}},
        {"move after the release", [&] { p->OnMouseMove(0, CPoint(60, 50)); }, {45, 35, 65, 55}},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.step);
      step.action();
      // The control without drag goes through the same steps and must stay at its start after each
      // of them.
      EXPECT_EQ(draggable ? step.rect : start, c->GetRect());
    }
  }
}

// If the point is over the hot child, that child alone decides: when it refuses, the file is not
// offered to the panel, even if the panel accepts files. Elsewhere inside the panel the panel
// decides. A point outside the panel is refused at once.
TEST_F(InputDispatch, DroppedFileIsDecidedByTheHotChildUnderThePoint) {
  const struct {
    const char* name;
    bool parentAccepts;
    bool childAccepts;
    bool childHot;
    CPoint point;
    BOOL handled;
    const char* notice;  // or null
  } cases[] = {
      {"hot child accepts", true, true, true, {20, 20}, TRUE, "c>dropfile 20,20 a.txt"},
      {"hot child refuses", true, false, true, {20, 20}, FALSE, nullptr},
      {"beside the hot child", true, true, true, {70, 50}, TRUE, "p>dropfile 70,50 a.txt"},
      // Children that are not hot are not asked.
      {"over a child that is not hot", false, true, false, {150, 50}, FALSE, nullptr},
      {"over a child that is not hot, parent accepts",
       true,
       true,
       false,
       {150, 50},
       TRUE,
       "p>dropfile 150,50 a.txt"},
      {"outside", true, true, true, {250, 50}, FALSE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree(std::wstring(L"<probe name='p' pos='0,0,200,100'") +
              (c.parentAccepts ? L" dropfile='1'" : L"") + L">" +
              L"<probe name='c' pos='10,10,50,50'" + (c.childAccepts ? L" dropfile='1'" : L"") +
              L"/><probe name='d' pos='100,10,190,90' dropfile='1'/></probe>");
    // The probe d accepts files in each case but is never made hot, so it must not appear in any
    // notification. The drop at (150, 50) lies over it and goes to the panel or nowhere.
    Probe* p = tree[L"p"];
    if (c.childHot) p->SetHot(tree[L"c"]);
    EXPECT_EQ(c.handled, p->OnControlDropFile(c.point, L"a.txt"));
    if (c.notice) {
      EXPECT_THAT(Notices(), ElementsAre(c.notice));
    } else {
      EXPECT_THAT(Notices(), IsEmpty());
    }
  }
}

// Points for children are shifted by the scroll offset, here from (100, 50) to (105, 70). Children
// with id 1 or 2 stand for the panel's own bars and get the original point back for most events.
// The table fixes this per event: for the right release it applies to id 1 alone, for the right
// press to neither, and the ordinary child with id 50 always gets the shifted point.
TEST_F(InputDispatch, OwnScrollBarsOfAPanelGetTheUnshiftedPoint) {
  const CPoint at(100, 50);
  const CPoint shifted(105, 70);
  const struct {
    const char* hook;
    std::function<void(Probe*)> send;
    bool resetForId1;
    bool resetForId2;
  } events[] = {
      {"ldown", [&](Probe* p) { p->OnLButtonDown(MK_LBUTTON, at); }, true, true},
      {"lup", [&](Probe* p) { p->OnLButtonUp(0, at); }, true, true},
      {"ldbl", [&](Probe* p) { p->OnLButtonDblClk(MK_LBUTTON, at); }, true, true},
      {"rdbl", [&](Probe* p) { p->OnRButtonDblClk(MK_RBUTTON, at); }, true, true},
      {"move", [&](Probe* p) { p->OnMouseMove(0, at); }, true, true},
      {"rup", [&](Probe* p) { p->OnRButtonUp(0, at); }, true, false},
      {"rdown", [&](Probe* p) { p->OnRButtonDown(MK_RBUTTON, at); }, false, false},
  };
  for (const auto& e : events) {
    for (int id : {1, 2, 50}) {
      SCOPED_TRACE(std::string(e.hook) + ", child id " + std::to_string(id));
      Tree tree(
          L"<scrolled name='sp' pos='0,0,200,100' scroll='5,20'>"
          L"<probe name='x' id='" +
          std::to_wstring(id) + L"' pos='0,0,300,300' handles='all' dblclk='1'/></scrolled>");
      Probe* panel = tree[L"sp"];
      // The child is hot, handles everything and is large enough to contain both points, so it is
      // the only probe in the journal, even for a move. The recorded coordinates are then the only
      // thing that varies.
      panel->SetHot(tree[L"x"]);
      e.send(panel);
      const bool unshifted = (id == 1 && e.resetForId1) || (id == 2 && e.resetForId2);
      EXPECT_THAT(Hooks(), ElementsAre("x." + std::string(e.hook) + " " +
                                       PointText(unshifted ? at : shifted)));
    }
  }
}

TEST_F(InputDispatch, PressInTheBottomPartOfAScrolledPanelStillCapturesTheMouse) {
  // The panel is 100 high and scrolled by 20. A press at y = 90 becomes 110 for the children,
  // which is below the panel's own bottom edge. Testing the panel's rectangle with the shifted
  // point would see the press as outside and not capture the mouse; y = 10 is the case where both
  // points are inside.
  for (int y : {10, 90}) {
    SCOPED_TRACE("pressed at y " + std::to_string(y));
    Tree tree(
        L"<scrolled name='sp' pos='0,0,200,100' scroll='0,20' handles='move'>"
        L"  <probe name='c' pos='0,0,100,300' handles='move'/>"
        L"  <probe name='d' pos='120,0,180,300' handles='move'/>"
        L"</scrolled>");
    Probe* panel = tree[L"sp"];
    panel->OnLButtonDown(MK_LBUTTON, CPoint(50, y));
    EXPECT_THAT(Hooks(), ElementsAre("c.ldown 50," + std::to_string(y + 20)));
    ClearJournal();
    // (150, 50) is over d. If the press had not captured the mouse, d would get this move and
    // become hot.
    panel->OnMouseMove(MK_LBUTTON, CPoint(150, 50));
    EXPECT_THAT(Hooks(), ElementsAre("c.move 150,70"));
    EXPECT_EQ(tree[L"c"], panel->GetHotChild());
  }
}

// The panel's own bars do not scroll with the content, so they must be hit where they are
// drawn, not where the content under them would be.
TEST_F(InputDispatch, PressOnTheOwnBarOfAScrolledPanelReachesTheBar) {
  // The bar covers y from 90 to 100. The press at (50, 95) hits it, while the shifted point (50,
  // 115) lies on the content alone. Without a move beforehand there is no hot child to fall back
  // on, so the press itself has to find the bar.
  for (bool movedThereFirst : {true, false}) {
    SCOPED_TRACE(movedThereFirst ? "after a move onto the bar" : "without a move");
    Tree tree(
        L"<scrolled name='sp' pos='0,0,200,100' scroll='0,20'>"
        L"  <probe name='content' id='50' pos='0,0,190,300' handles='move|ldown'/>"
        L"  <probe name='hbar' id='2' pos='0,90,190,100' handles='move|ldown'/>"
        L"</scrolled>");
    Probe* panel = tree[L"sp"];
    if (movedThereFirst) {
      panel->OnMouseMove(0, CPoint(50, 95));
      ASSERT_EQ(tree[L"hbar"], panel->GetHotChild());
    }
    ClearJournal();
    panel->OnLButtonDown(MK_LBUTTON, CPoint(50, 95));
    EXPECT_THAT(Hooks(), ElementsAre("hbar.ldown 50,95"));
    EXPECT_EQ(tree[L"hbar"], panel->GetHotChild());
  }
}

// A scrolled panel's own rectangle is where its parent put it, as for the capture above: its
// notifications count the bottom part as inside.
TEST_F(InputDispatch, NotificationsOfAScrolledPanelCountItsBottomPartAsInside) {
  // With a scroll of 20, y = 90 becomes 110, outside the panel's height of 100. The panel must use
  // the unshifted point for its own rectangle; otherwise the presses would go unreported and the
  // move would turn into a leave.
  const CPoint bottom(50, 90);
  const struct {
    const char* notice;
    std::function<void(Probe*)> send;
  } events[] = {
      {"sp>mousemove", [&](Probe* p) { p->OnMouseMove(0, bottom); }},
      {"sp>lbuttondown", [&](Probe* p) { p->OnLButtonDown(MK_LBUTTON, bottom); }},
      {"sp>rbuttondown", [&](Probe* p) { p->OnRButtonDown(MK_RBUTTON, bottom); }},
      {"sp>dblclick", [&](Probe* p) { p->OnLButtonDblClk(MK_LBUTTON, bottom); }},
      {"sp>rbuttondblclk", [&](Probe* p) { p->OnRButtonDblClk(MK_RBUTTON, bottom); }},
  };
  for (const auto& e : events) {
    SCOPED_TRACE(e.notice);
    Tree tree(
        L"<scrolled name='sp' pos='0,0,200,100' scroll='0,20' dblclk='1'"
        L" tavmsg='mousemove|mouseldown|mouserdown|mouseldblclk|mouserdblclk'/>");
    Probe* panel = tree[L"sp"];
    // Inside first, so that a move outside would be reported as a leave.
    panel->OnMouseMove(0, CPoint(50, 50));
    ClearJournal();
    e.send(panel);
    // Only the start of the text is compared, which leaves the point and the flags in the
    // notification open. There must still be exactly one.
    EXPECT_THAT(Notices(), ElementsAre(StartsWith(e.notice)));
  }
}

// The hot child is asked first, provided the point is inside it and it does not refuse the point.
// Otherwise the panel is asked, then the children under the point in list order, until one
// scrolls. At (70, 50), where a and b overlap, that makes a come before b, although a press there
// would go to b. Outside the panel nobody is asked.
TEST_F(InputDispatch, WheelGoesToTheHotChildElseTheControlElseTheFirstChildUnderThePoint) {
  const struct {
    const char* handlers;  // the probes that scroll
    bool bHot;
    bool bRejects;  // the hot child refuses the point in OnCheckMouseResponse
    CPoint point;
    BOOL handled;
    std::vector<std::string> asked;
  } cases[] = {
      {"pab", true, false, {70, 50}, TRUE, {"b"}},
      {"pab", true, true, {70, 50}, TRUE, {"p"}},
      {"pab", true, false, {20, 50}, TRUE, {"p"}},
      {"a", true, false, {20, 50}, TRUE, {"p", "a"}},
      // List order, not the order of the hit test.
      {"ab", false, false, {70, 50}, TRUE, {"p", "a"}},
      {"b", false, false, {70, 50}, TRUE, {"p", "a", "b"}},
      {"", false, false, {70, 50}, FALSE, {"p", "a", "b"}},
      {"pab", true, false, {250, 50}, FALSE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("scrolling: '") + c.handlers + "' at " + PointText(c.point) +
                 (c.bHot ? ", b hot" : "") + (c.bRejects ? ", b rejects" : ""));
    auto handles = [&](char name) {
      return HandlesIf(std::string(c.handlers).find(name) != std::string::npos, L"scroll");
    };
    Tree tree(L"<probe name='p' pos='0,0,200,100'" + handles('p') + L">" +
              L"<probe name='a' pos='10,10,100,90'" + handles('a') + L"/>" +
              L"<probe name='b' pos='50,10,150,90'" + handles('b') +
              (c.bRejects ? L" rejects='1'" : L"") + L"/></probe>");
    Probe* p = tree[L"p"];
    if (c.bHot) p->SetHot(tree[L"b"]);
    EXPECT_EQ(c.handled, p->OnScroll(TRUE, TRUE, c.point));
    EXPECT_THAT(Hooks(), ElementsAreArray(Each(c.asked, "scroll " + PointText(c.point))));
  }
}

// The timer goes through the whole tree, parents before their children, whether or not they are
// visible or respond. It does not stop at the first probe that reports a change: all five are
// recorded in every case, since each may have its own animation to advance. The result is true
// when any of them changed.
TEST_F(InputDispatch, TimerReachesHiddenAndNonRespondingControlsAndReportsAnyChange) {
  for (const char* changer : {"", "p", "g", "v"}) {
    for (bool rootHidden : {false, true}) {
      SCOPED_TRACE(std::string("changed: '") + changer + "'" + (rootHidden ? ", p hidden" : ""));
      auto handles = [&](const char* name) {
        return HandlesIf(std::string(name) == changer, L"timer");
      };
      // g sits inside the hidden h, so its answer has to pass up through a parent that itself
      // reports no change.
      Tree tree(L"<probe name='p'" + std::wstring(rootHidden ? L" show='0'" : L"") + handles("p") +
                L">" + L"<probe name='h' show='0'><probe name='g'" + handles("g") + L"/></probe>" +
                L"<probe name='r' response='0'/><probe name='v'" + handles("v") + L"/></probe>");
      // An empty changer names no probe, and the result must then be FALSE.
      EXPECT_EQ(*changer != '\0', tree[L"p"]->OnTimer() != FALSE);
      EXPECT_THAT(Hooks(), ElementsAre("p.timer", "h.timer", "g.timer", "r.timer", "v.timer"));
    }
  }
}

// Only a and e can take the focus: b is hidden, c is disabled and d is not a tab stop. The search
// may still start at one of those: from d the next is e and the previous is a. It wraps at both
// ends, so e is followed by a. With no current control the search begins at the first or the last
// child.
TEST_F(InputDispatch, TabOrderSkipsHiddenDisabledAndNonTabStopChildrenAndWraps) {
  const struct {
    const wchar_t* current;  // or null
    bool forward;
    const wchar_t* hot;  // the panel's hot child beforehand, or null
    const wchar_t* expected;
  } cases[] = {
      {L"a", true, nullptr, L"e"},  {L"e", true, nullptr, L"a"},     {L"d", true, nullptr, L"e"},
      {L"b", true, nullptr, L"e"},  {nullptr, true, nullptr, L"a"},  {L"e", true, L"d", L"a"},
      {L"e", false, nullptr, L"a"}, {L"a", false, nullptr, L"e"},    {L"d", false, nullptr, L"a"},
      {L"c", false, nullptr, L"a"}, {nullptr, false, nullptr, L"e"}, {L"a", false, L"d", L"e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.forward ? "next after " : "previous before ") +
                 (c.current ? Narrow(c.current) : "nothing") +
                 (c.hot ? ", hot " + Narrow(c.hot) : ""));
    Tree tree(
        L"<probe name='p' pos='0,0,200,100'>"
        L"  <probe name='a' tabstop='1'/><probe name='b' tabstop='1' show='0'/>"
        L"  <probe name='c' tabstop='1' disable='1'/><probe name='d'/><probe name='e' tabstop='1'/>"
        L"</probe>");
    Probe* p = tree[L"p"];
    // The hot child d has no children of its own, so looking inside it finds nothing and the
    // search has to go on in the panel.
    if (c.hot) p->SetHot(tree[c.hot]);
    CControlBase* current = c.current ? tree[c.current] : nullptr;
    CControlBase* found = c.forward ? p->FindNextTabStop(current) : p->FindPrevTabStop(current);
    EXPECT_EQ(tree[c.expected], found);
  }

  // With no usable tab stop, both directions must come to an end and return null instead of going
  // round the list for ever.
  Tree none(L"<probe name='p'><probe name='b' tabstop='1' show='0'/><probe name='d'/></probe>");
  EXPECT_EQ(nullptr, none[L"p"]->FindNextTabStop(nullptr));
  EXPECT_EQ(nullptr, none[L"p"]->FindPrevTabStop(none[L"d"]));
}

// The pointer (and so the hot child) is over the panel that holds the current control.
TEST_F(InputDispatch, TabOrderSearchesInsideTheHotChild) {
  const std::wstring xml =
      L"<probe name='p' pos='0,0,200,100'>"
      L"  <probe name='x'><probe name='x1' tabstop='1'/><probe name='x2' tabstop='1'/></probe>"
      L"  <probe name='y' tabstop='1'/>"
      L"</probe>";
  Tree forward(xml);
  // x1 and x2 are children of x and do not appear in the panel's own list, which holds x and y.
  // Making x hot leads the search into it, so x1 is followed by x2 and not by y, the panel's own
  // tab stop.
  forward[L"p"]->SetHot(forward[L"x"]);
  EXPECT_EQ(forward[L"x2"], forward[L"p"]->FindNextTabStop(forward[L"x1"]));
  Tree backward(xml);
  backward[L"p"]->SetHot(backward[L"x"]);
  EXPECT_EQ(backward[L"x1"], backward[L"p"]->FindPrevTabStop(backward[L"x2"]));
}
