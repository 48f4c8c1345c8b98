// A handler that removes the control whose notification it answers, or the tab page or the panel
// that holds it, from inside a real dialog's message: nothing touches a removed control after
// the notification, it gets no later event, draw or tick, and it is deleted once, when the
// message is done.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "controls/base/CControlBase.h"
#include "controls/base/CTavPanel.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/base/DispatchScope.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const CPoint kOnProbe(100, 100);    // inside the probe, outside its child
const CPoint kElsewhere(350, 260);  // on the top-level control "other"

std::string Narrow(const CString& text) {
  std::string narrow;
  for (int i = 0; i < text.GetLength(); ++i) narrow += static_cast<char>(text[i]);
  return narrow;
}

// The probes the handler removed, marked just before it removed them; and every hook of such a
// probe that ran afterwards ("probe.child OnTimer"). UI thread only, cleared by each case.
std::set<const CControlBase*>& Gone() {
  static std::set<const CControlBase*> gone;
  return gone;
}
std::vector<std::string>& Faults() {
  static std::vector<std::string> faults;
  return faults;
}

// Instead of deleting released controls, keeps them until the case ends: a removed control that
// is still used then is used while it is valid memory, where a probe can tell, instead of after
// it was freed, where a test can only hope for a crash.
class KeptReleases {
 public:
  KeptReleases() {
    Kept().clear();
    DispatchScope::SetDeleter([](CControlBase* control) { Kept().push_back(control); });
  }
  ~KeptReleases() {
    DispatchScope::SetDeleter(nullptr);
    for (CControlBase* control : Kept()) delete control;
    Kept().clear();
  }
  KeptReleases(const KeptReleases&) = delete;
  KeptReleases& operator=(const KeptReleases&) = delete;

  static std::vector<CControlBase*>& Kept() {
    static std::vector<CControlBase*> kept;  // owned
    return kept;
  }
};

// A control that writes down every hook that runs on it once it is gone. It takes double clicks
// and, as asked, sends a notification from the hooks that real controls send from: a click on
// release (a button), one at a wheel notch that it leaves to its children (a scroll bar's
// position), one at the next animation tick.
class Probe : public CControlBase {
 public:
  Probe(HWND hWnd, CTavObject* parent, UINT id, LPCWSTR name, CRect rect)
      : CControlBase(hWnd, parent, id, rect) {
    m_name = name;
    m_takesDblClk = TRUE;
  }
  ~Probe() override { Gone().erase(this); }

  // Gets every move, wherever it is: a walk that goes on after the removal reaches it.
  void FollowEveryMove() { m_takesEveryMove = TRUE; }

  BOOL clicks = FALSE;
  UINT scrollNotice = 0;
  UINT tickNotice = 0;

  BOOL PtInRect(CPoint point) override {
    Touch("PtInRect");
    return CControlBase::PtInRect(point);
  }
  BOOL OnCheckMouseResponse(UINT flags, CPoint point) override {
    Touch("OnCheckMouseResponse");
    return CControlBase::OnCheckMouseResponse(flags, point);
  }
  void DrawControl(CDC&, CRect) override { Touch("DrawControl"); }
  BOOL SetControlFocus(BOOL focus) override {
    Touch("SetControlFocus");
    return CControlBase::SetControlFocus(focus);
  }
  // Takes the mouse over it, as a control with a hover look does: it becomes its parent's hot
  // child, which the right button and the double click go to.
  BOOL OnControlMouseMove(UINT, CPoint point) override {
    Touch("OnControlMouseMove");
    return m_rect.PtInRect(point);
  }
  BOOL OnControlSetCursor(UINT, CPoint) override { return Touch("OnControlSetCursor"); }
  BOOL OnControlLButtonDown(UINT, CPoint) override { return Touch("OnControlLButtonDown"); }
  BOOL OnControlLButtonUp(UINT, CPoint) override {
    Touch("OnControlLButtonUp");
    if (clicks) SendMessage(NOTIFY_BUTTON_UP, 0, 0);
    return clicks;
  }
  BOOL OnControlLButtonDblClk(UINT, CPoint) override { return Touch("OnControlLButtonDblClk"); }
  BOOL OnControlRButtonDown(UINT, CPoint) override { return Touch("OnControlRButtonDown"); }
  BOOL OnControlRButtonUp(UINT, CPoint) override { return Touch("OnControlRButtonUp"); }
  BOOL OnControlRButtonDblClk(UINT, CPoint) override { return Touch("OnControlRButtonDblClk"); }
  BOOL OnControlScroll(BOOL, BOOL, CPoint) override {
    Touch("OnControlScroll");
    if (scrollNotice) SendMessage(scrollNotice, 0, 0);
    return FALSE;
  }
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override {
    Touch("OnControlKeyDown");
    return CControlBase::OnControlKeyDown(key, repeat, modifier);  // the shortcut
  }
  BOOL OnControlKeyUp(UINT, UINT, UINT) override { return Touch("OnControlKeyUp"); }
  BOOL OnControlTimer() override {
    Touch("OnControlTimer");
    const UINT notice = tickNotice;
    tickNotice = 0;
    if (notice) SendMessage(notice, 0, 0);
    return FALSE;
  }

 private:
  BOOL Touch(const char* hook) const {
    if (Gone().count(this)) Faults().push_back(Narrow(m_name) + " " + hook);
    return FALSE;
  }
};

enum class Target { kControl, kPage, kPanel };

// The control tree of a case, made by code under a dialog's XML:
//   host (panel) > holder (panel) > tabs > page > probe > probe.child
//                                               > probe.after
// plus the top-level "other" elsewhere. The probe is what notifies; probe.child and probe.after
// follow every move, so that any walk that goes on after the removal meets one of them.
struct Tree {
  std::unique_ptr<CDlgBase> dialog;
  CTavPanel* host = nullptr;
  CTavPanel* holder = nullptr;
  CTavTabCtrl* tabs = nullptr;
  CTavPanel* page = nullptr;
  Probe* probe = nullptr;
  Probe* child = nullptr;
  Probe* after = nullptr;
  Probe* other = nullptr;
};

std::unique_ptr<CDlgBase> OpenDialog() {
  const wchar_t xml[] =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"removal\" width=\"400\" "
      L"height=\"300\" crbk=\"FFFFFF\"><body>"
      L"<div name=\"host\" pos=\"0,0,400,250\"><div name=\"holder\" pos=\"0,0,-0,-0\">"
      L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"30\" item-width=\"100\"/>"
      L"</div></div></body></dlg>";
  return AsideDialog::Open(xml, {40, 560});
}

bool Build(Tree& tree) {
  tree.dialog = OpenDialog();
  if (!tree.dialog || !tree.dialog->GetSafeHwnd()) return false;
  CDlgBase& dialog = *tree.dialog;
  const HWND window = dialog.GetSafeHwnd();
  tree.host = dynamic_cast<CTavPanel*>(dialog.FindControl(L"host"));
  tree.holder = dynamic_cast<CTavPanel*>(dialog.FindControl(L"holder"));
  tree.tabs = dynamic_cast<CTavTabCtrl*>(dialog.FindControl(L"tabs"));
  if (!tree.host || !tree.holder || !tree.tabs) return false;

  tree.page = new CTavPanel(window, tree.tabs);
  tree.page->SetName(L"page");
  tree.page->SetAttribute(L"pos", L"0,30,-0,-0", FALSE);
  if (!tree.tabs->InsertItemWithIndex(-1, 0, L"page", L"page", L"", -1, tree.page, FALSE, 100)) {
    delete tree.page;
    return false;
  }
  tree.probe = new Probe(window, tree.page, 5001, L"probe", CRect(50, 80, 250, 200));
  tree.child = new Probe(window, tree.probe, 5002, L"probe.child", CRect(60, 180, 80, 195));
  tree.after = new Probe(window, tree.page, 5003, L"probe.after", CRect(300, 80, 380, 200));
  tree.probe->AddControl(tree.child);
  tree.page->AddControl(tree.probe);
  tree.page->AddControl(tree.after);
  tree.child->FollowEveryMove();
  tree.after->FollowEveryMove();
  tree.tabs->SetSelectItem(0);  // a strip loaded empty selects nothing, and hides a new page

  // A top-level control the focus can move to, off the tree.
  tree.other = new Probe(window, &dialog, 5004, L"other", CRect(300, 250, 400, 300));
  dialog.GetControls().push_back(tree.other);  // the dialog's body list owns it
  return true;
}

// The deletion a case asks for, done by the handler when the probe's notification arrives.
struct Trigger {
  UINT code = 0;
  Target target = Target::kControl;
};

class RemovingHandler : public CTavHandler {
 public:
  RemovingHandler(Tree& tree, Trigger trigger) : m_tree(tree), m_trigger(trigger) {}

  // Every notification after the removal, by sender and code ("page 2"): in these trees nothing
  // sends one then unless a removed control still does, straight or through its old parent.
  std::vector<std::string> afterRemoval;
  int removals = 0;
  size_t releasedDuringTheMessage = 0;
  CControlBase* removed = nullptr;  // not owned

  LRESULT OnTavMessage(UINT, CString controlName, UINT code, WPARAM, LPARAM) override {
    if (removals > 0) afterRemoval.push_back(Narrow(controlName) + " " + std::to_string(code));
    if (removals > 0 || controlName != L"probe" || code != m_trigger.code) return 0;
    Remove();
    return 0;
  }

 private:
  void Remove() {
    ++removals;
    CControlBase* root = m_tree.probe;
    if (m_trigger.target == Target::kPage) root = m_tree.page;
    if (m_trigger.target == Target::kPanel) root = m_tree.holder;
    for (Probe* probe : {m_tree.probe, m_tree.child, m_tree.after}) {
      if (root->Contains(probe)) Gone().insert(probe);
    }
    removed = root;
    switch (m_trigger.target) {
      case Target::kControl:
        m_tree.page->RemoveControl(m_tree.probe);
        break;
      case Target::kPage:
        m_tree.tabs->DeleteItem(0);
        break;
      case Target::kPanel:
        m_tree.host->RemoveControl(m_tree.holder);
        break;
    }
    releasedDuringTheMessage = KeptReleases::Kept().size();
  }

  Tree& m_tree;
  Trigger m_trigger;
};

void Send(CDlgBase& dialog, UINT message, CPoint point, WPARAM wParam = 0) {
  ::SendMessageW(dialog.GetSafeHwnd(), message, wParam, MAKELPARAM(point.x, point.y));
}

void Key(CDlgBase& dialog, UINT key) {
  ::PostMessageW(dialog.GetSafeHwnd(), WM_KEYDOWN, key, 1);
  ::PostMessageW(dialog.GetSafeHwnd(), WM_KEYUP, key, 0xC0000001);
  MessagePump::Drain();
}

struct Notice {
  const char* name;
  UINT code;                    // what the probe sends, and the handler answers
  void (*prepare)(Tree& tree);  // subscriptions and behaviours of the probe
  void (*raise)(Tree& tree);    // the input that makes the probe send it
};

const Notice kNotices[] = {
    {"press", NOTIFY_LBUTTONDOWN,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mouseldown", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_LBUTTONDOWN, kOnProbe, MK_LBUTTON);
       Send(*t.dialog, WM_LBUTTONUP, kOnProbe);
     }},
    {"release", NOTIFY_LBUTTONUP,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mouselup", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_LBUTTONDOWN, kOnProbe, MK_LBUTTON);
       Send(*t.dialog, WM_LBUTTONUP, kOnProbe);
     }},
    {"click", NOTIFY_BUTTON_UP, [](Tree& t) { t.probe->clicks = TRUE; },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_LBUTTONDOWN, kOnProbe, MK_LBUTTON);
       Send(*t.dialog, WM_LBUTTONUP, kOnProbe);
     }},
    {"double click", NOTIFY_DBLCLICK,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mouseldblclk", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_LBUTTONDBLCLK, kOnProbe, MK_LBUTTON);
       Send(*t.dialog, WM_LBUTTONUP, kOnProbe);
     }},
    {"right press", NOTIFY_RBUTTONDOWN,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mouserdown", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_RBUTTONDOWN, kOnProbe, MK_RBUTTON);
       Send(*t.dialog, WM_RBUTTONUP, kOnProbe);
     }},
    {"right release", NOTIFY_RBUTTONUP,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mouserup", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_RBUTTONDOWN, kOnProbe, MK_RBUTTON);
       Send(*t.dialog, WM_RBUTTONUP, kOnProbe);
     }},
    {"right double click", NOTIFY_RBUTTONDBLCLK,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mouserdblclk", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_RBUTTONDBLCLK, kOnProbe, MK_RBUTTON);
     }},
    {"move", NOTIFY_MOUSEMOVE,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mousemove", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe + CPoint(5, 5));
     }},
    {"leave", NOTIFY_MOUSELEAVE,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"mousemove", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       ::SendMessageW(t.dialog->GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
     }},
    {"wheel", NOTIFY_POSITION, [](Tree& t) { t.probe->scrollNotice = NOTIFY_POSITION; },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       CPoint screen = kOnProbe;
       ::ClientToScreen(t.dialog->GetSafeHwnd(), &screen);
       Send(*t.dialog, WM_MOUSEWHEEL, screen, MAKEWPARAM(0, static_cast<WORD>(-240)));
     }},
    {"key", NOTIFY_KEYDOWN,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"keydown|keyup", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Key(*t.dialog, 'A');
     }},
    {"key up", NOTIFY_KEYUP, [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"keyup", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Key(*t.dialog, 'A');
     }},
    // The shortcut clicks: a press, then a release the removed control must not send.
    {"shortcut", NOTIFY_BUTTON_DOWN,
     [](Tree& t) { t.probe->SetAttribute(L"shortcut", L"K", FALSE); },
     [](Tree& t) {
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Key(*t.dialog, 'K');
     }},
    {"focus loss", NOTIFY_FOCUSCHANGE,
     [](Tree& t) { t.probe->SetAttribute(L"tavmsg", L"focuschange", FALSE); },
     [](Tree& t) {
       // A press gives the probe the focus; a press elsewhere takes it away.
       Send(*t.dialog, WM_MOUSEMOVE, kOnProbe);
       Send(*t.dialog, WM_LBUTTONDOWN, kOnProbe, MK_LBUTTON);
       Send(*t.dialog, WM_LBUTTONUP, kOnProbe);
       Send(*t.dialog, WM_MOUSEMOVE, kElsewhere);
       Send(*t.dialog, WM_LBUTTONDOWN, kElsewhere, MK_LBUTTON);
       Send(*t.dialog, WM_LBUTTONUP, kElsewhere);
     }},
    {"tick", NOTIFY_POSITION, [](Tree& t) { t.probe->tickNotice = NOTIFY_POSITION; },
     [](Tree& t) {
       t.probe->WakeAnimation();
       MessagePump::RunUntil([&t] { return t.probe->tickNotice == 0; });
     }},
};

struct Case {
  const Notice* notice;
  Target target;
  friend void PrintTo(const Case& c, std::ostream* out) {
    static const char* const kTargets[] = {"the control", "its page", "its panel"};
    *out << c.notice->name << " removes " << kTargets[static_cast<int>(c.target)];
  }
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Notice& notice : kNotices) {
    for (Target target : {Target::kControl, Target::kPage, Target::kPanel}) {
      cases.push_back({&notice, target});
    }
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  static const char* const kTargets[] = {"Control", "Page", "Panel"};
  std::string name;
  bool upper = true;
  for (const char* c = info.param.notice->name; *c; ++c) {
    if (*c == ' ') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return name + "Removes" + kTargets[static_cast<int>(info.param.target)];
}

class ControlRemoval : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    Gone().clear();
    Faults().clear();
    ::SetCursorPos(0, 0);  // hover refreshes read the pointer: over none of the test windows
  }
  void TearDown() override {
    Gone().clear();
    Faults().clear();
  }
};

}  // namespace

TEST_P(ControlRemoval, NothingUsesTheRemovedControlsAndTheyAreDeletedAfterTheMessage) {
  const Case& param = GetParam();
  DialogTestSystem system;
  KeptReleases kept;
  Tree tree;
  ASSERT_TRUE(Build(tree));
  auto* handler = new RemovingHandler(tree, {param.notice->code, param.target});  // the system's
  ASSERT_TRUE(TavSystem::RegisterHandler(tree.dialog.get(), handler, L"", FALSE));
  param.notice->prepare(tree);

  param.notice->raise(tree);
  ASSERT_EQ(1, handler->removals) << "the probe's notification did not come";
  // Whatever the window does next: paints, ticks, more input over the place.
  Send(*tree.dialog, WM_MOUSEMOVE, kOnProbe + CPoint(1, 1));
  ::RedrawWindow(tree.dialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  tree.host->WakeAnimation();
  MessagePump::RunFor(100);

  EXPECT_THAT(Faults(), IsEmpty()) << "hooks of removed controls ran";
  EXPECT_THAT(handler->afterRemoval, IsEmpty()) << "removed controls still notified";
  EXPECT_EQ(0u, handler->releasedDuringTheMessage) << "deleted while the message still ran";
  EXPECT_THAT(KeptReleases::Kept(), ElementsAre(handler->removed)) << "deleted once";
  EXPECT_EQ(nullptr, tree.dialog->FindControl(handler->removed->GetName()));
  EXPECT_TRUE(handler->removed->IsDetached());
}

INSTANTIATE_TEST_SUITE_P(EveryNotification, ControlRemoval, testing::ValuesIn(AllCases()),
                         CaseName);

TEST(ControlRemovalOutsideMessages, IsDeletedAtOnce) {
  DialogTestSystem system;
  KeptReleases kept;
  Tree tree;
  ASSERT_TRUE(Build(tree));
  tree.tabs->DeleteItem(0);
  EXPECT_THAT(KeptReleases::Kept(), ElementsAre(tree.page));
}
