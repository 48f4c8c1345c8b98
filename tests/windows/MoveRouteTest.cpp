// Mouse moves reach only the controls they concern. The proof is a comparison: the same random
// sequences of moves, presses, releases, double clicks, wheel notches and layout changes are
// sent to a real dialog whose moves reach every control (the plain walk) and to one whose moves
// take the route; after every event the notifications, the window's update region and the
// state of every control must be the same. The dialog has nested and scrolled panels, a panel
// whose child reaches outside it, overlapping, hidden and disabled controls, a draggable one,
// a text and a tab control.
#include "controls/base/MoveRoute.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controls/base/CTavScroll.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/standard/CTavButton.h"
#include "controls/standard/CTavText.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/DialogTestSystem.h"
#include "windows/CDlgBase.h"
#include "windows/PaintSurface.h"

namespace {

const UINT kTemplate = 102;
const int kAsideX = 40;
const int kAsideY = 560;

const wchar_t kDialog[] =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" crbk="F0F0F0">
  <base>
    <imgbtn name="base.btn" pos="-60,0,-0,30" tip="base"/>
  </base>
  <body>
    <button name="b1" pos="10,10,110,50" title="one" tip="one" tavmsg="mousemove|mouseldown|mouselup"/>
    <button name="b2" pos="60,30,160,70" tavmsg="mousemove|mouserdown"/>
    <imgbtn name="b3" pos="170,10,250,50" disable="1" tavmsg="mousemove"/>
    <button name="b4" pos="260,10,340,50" show="0" tavmsg="mousemove"/>
    <text name="t1" pos="10,80,150,120" title="a text" tavmsg="mousemove|mouserup"/>
    <div name="scrolled" pos="170,70,330,230" tavmsg="mousemove|mouseldown">
      <button name="s1" pos="0,0,150,40"/>
      <imgbtn name="s2" pos="0,60,150,100" tip="two" tavmsg="mousemove"/>
      <div name="inner" pos="0,120,150,300" tavmsg="mousemove">
        <button name="i1" pos="10,0,140,40"/>
        <button name="i2" pos="10,150,140,190" tavmsg="mousemove|mouselup"/>
        <imgbtn name="i3" pos="100,20,300,60" response="0"/>
      </div>
      <button name="s3" pos="0,350,150,400" drag="1" tavmsg="mousemove"/>
    </div>
    <div name="spill" pos="10,130,150,200" scroll="0">
      <button name="p1" pos="100,60,200,120" tavmsg="mousemove"/>
      <button name="p2" pos="0,0,60,30" show="0"/>
      <div name="hidden" pos="0,30,140,60" show="0">
        <button name="h1" pos="0,0,140,30" tavmsg="mousemove"/>
      </div>
    </div>
    <tabctrl name="tabs" pos="10,210,160,290" tab-height="20" item-width="50">
      <tab name="one" title="one" pos="0,20,-0,-0"><button name="tp1" pos="0,0,-0,-0" tavmsg="mousemove"/></tab>
      <tab name="two" title="two" pos="0,20,-0,-0"><button name="tp2" pos="0,0,60,30"/></tab>
    </tabctrl>
    <button name="top" pos="100,100,200,160" drag="1" tavmsg="mousemove|mouserup"/>
  </body>
</dlg>)";

// The controls that the sequences hide, disable and move.
const wchar_t* const kChanged[] = {L"b1", L"b2", L"b4",     L"s2",  L"inner",
                                   L"i2", L"p1", L"hidden", L"top", L"spill"};

std::string Narrow(const CString& text) {
  std::string narrow;
  for (int i = 0; i < text.GetLength(); ++i) narrow += static_cast<char>(text[i]);
  return narrow;
}

std::string RectText(const RECT& rect) {
  std::ostringstream out;
  out << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  return out.str();
}

bool IsMouseCode(UINT code) {
  return code == NOTIFY_DBLCLICK || (code >= NOTIFY_MOUSEMOVE && code <= NOTIFY_RBUTTONUP) ||
         code == NOTIFY_RBUTTONDBLCLK;
}

// Every notification that reaches the handlers, by the sender's name (ids differ between the
// two dialogs: the control counter runs on).
class Recorder : public CTavHandler {
 public:
  LRESULT OnTavMessage(UINT, CString name, UINT code, WPARAM wParam, LPARAM lParam) override {
    std::ostringstream line;
    line << Narrow(name) << ":" << code;
    if (IsMouseCode(code) && lParam) {
      const auto* point = reinterpret_cast<const POINT*>(lParam);
      line << "@" << point->x << "," << point->y << " flags=" << wParam;
    } else {
      line << " " << wParam;
    }
    log += line.str() + "; ";
    return 0;
  }
  std::string log;
};

std::string NameOf(const CControlBase* control) {
  return control ? Narrow(control->GetName()) : "-";
}

void DescribeControl(CControlBase* control, std::ostringstream& out) {
  out << NameOf(control) << "[" << RectText(control->GetRect())
      << " hot=" << NameOf(control->GetHotChild()) << " valid=" << control->IsUpdateValid();
  if (auto* button = dynamic_cast<CTavButton*>(control)) {
    out << " state=" << button->GetState() << " fade=" << button->GetFadeStep()
        << " frame=" << button->GetPaintFrame() << " focused=" << button->GetFocused();
  }
  if (auto* text = dynamic_cast<CTavText*>(control)) out << " hover=" << text->GetHoverState();
  if (auto* bar = dynamic_cast<CTavScroll*>(control)) {
    out << " thumb=" << bar->GetThumbState() << " over=" << bar->IsOverBar()
        << " pos=" << bar->GetScrollCurrentPos() << " anchor=" << bar->GetDragAnchor();
  }
  if (auto* tabs = dynamic_cast<CTavTabCtrl*>(control)) {
    out << " hoverTab=" << tabs->GetHoverItem() << " tip=" << tabs->GetTipItem()
        << " select=" << tabs->GetSelectItem();
  }
  out << "] ";
  for (CControlBase* child : control->GetControls()) DescribeControl(child, out);
}

std::string UpdateRegionText(HWND hWnd) {
  std::string text;
  for (const CRect& rect : PaintSurface::UpdateRects(hWnd)) text += RectText(rect) + " ";
  return text;
}

// One step of a sequence, chosen by the random engine and done to one dialog.
class Sequence {
 public:
  explicit Sequence(unsigned seed) : m_random(seed) {}

  // Does the next step and says what it was.
  std::string Step(CDlgBase& dialog) {
    const HWND hWnd = dialog.GetSafeHwnd();
    const int kind = Pick(100);
    std::ostringstream what;
    if (kind < 45) {
      m_point = CPoint(Pick(440) - 20, Pick(340) - 20);
      Send(hWnd, WM_MOUSEMOVE, Flags());
      what << "move";
    } else if (kind < 60) {
      // Small moves: within a control, or just across an edge.
      m_point.Offset(Pick(7) - 3, Pick(7) - 3);
      Send(hWnd, WM_MOUSEMOVE, Flags());
      what << "nudge";
    } else if (kind < 68) {
      m_left = true;
      Send(hWnd, WM_LBUTTONDOWN, Flags());
      what << "ldown";
    } else if (kind < 76) {
      m_left = false;
      Send(hWnd, WM_LBUTTONUP, Flags());
      what << "lup";
    } else if (kind < 79) {
      Send(hWnd, WM_RBUTTONDOWN, Flags());
      what << "rdown";
    } else if (kind < 82) {
      Send(hWnd, WM_RBUTTONUP, Flags());
      what << "rup";
    } else if (kind < 85) {
      Send(hWnd, Pick(2) ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK, Flags());
      what << "dblclk";
    } else if (kind < 91) {
      POINT screen = m_point;
      ::ClientToScreen(hWnd, &screen);
      const int notches = Pick(2) ? 1 : -1;
      ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA),
                     MAKELPARAM(screen.x, screen.y));
      what << "wheel " << notches;
    } else if (kind < 93) {
      // Tabs added and closed by code, as the browser does: a tab that comes active takes the
      // hover look without the mouse.
      auto* tabs = dynamic_cast<CTavTabCtrl*>(dialog.FindControl(L"tabs"));
      if (tabs && (tabs->GetItemCount() < 2 || Pick(2))) {
        tabs->LoadTabXml(L"tab.xml");
        what << "add tab";
      } else if (tabs) {
        tabs->DeleteItem(Pick(tabs->GetItemCount()));
        what << "close tab";
      }
    } else {
      const wchar_t* name = kChanged[Pick(static_cast<int>(std::size(kChanged)))];
      CControlBase* control = dialog.FindControl(name);
      const int change = Pick(3);
      if (!control) {
        what << "missing";
      } else if (change == 0) {
        control->SetVisible(!control->GetVisible());
        what << "show " << Narrow(name);
      } else if (change == 1) {
        control->SetDisable(!control->GetDisable());
        what << "disable " << Narrow(name);
      } else {
        CRect rect = control->GetRect();
        rect.OffsetRect(Pick(41) - 20, Pick(41) - 20);
        control->SetRect(rect);
        what << "move " << Narrow(name);
      }
      // As the dialog does after a change it makes (it asks what lies under the real pointer,
      // which other tests move about: here the sequence's own point stands for it).
      Send(hWnd, WM_MOUSEMOVE, 0);
    }
    what << " at " << m_point.x << "," << m_point.y;
    return what.str();
  }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
  WPARAM Flags() const { return m_left ? MK_LBUTTON : 0; }
  void Send(HWND hWnd, UINT message, WPARAM flags) {
    ::SendMessageW(hWnd, message, flags, MAKELPARAM(m_point.x, m_point.y));
  }

  std::mt19937 m_random;
  CPoint m_point{0, 0};
  bool m_left = false;
};

// What one dialog showed after each step of a sequence.

std::vector<std::string> Observe(unsigned seed, int steps, BOOL exhaustive) {
  MoveRoute::SetExhaustive(exhaustive);
  std::unique_ptr<CDlgBase> dialog(
      TavSystem::CreateXmlDialog(kDialog, nullptr, L"", FALSE, kTemplate, FALSE));
  std::vector<std::string> seen;
  if (!dialog || !dialog->GetSafeHwnd()) return seen;
  const HWND hWnd = dialog->GetSafeHwnd();
  AsideDialog::Move(dialog.get(), {kAsideX, kAsideY});
  auto* recorder = new Recorder;  // owned by the system
  TavSystem::RegisterHandler(dialog.get(), recorder, L"", FALSE);
  ::UpdateWindow(hWnd);
  ::ValidateRect(hWnd, nullptr);
  Sequence sequence(seed);
  for (int step = 0; step < steps; ++step) {
    recorder->log.clear();
    std::ostringstream line;
    line << sequence.Step(*dialog) << " | notices: " << recorder->log
         << "| invalid: " << UpdateRegionText(hWnd)
         << "| dialog hot=" << NameOf(dialog->GetHotControl())
         << " focus=" << NameOf(dialog->GetFocusControl()) << " | ";
    for (auto* layer : {&dialog->GetBaseControls(), &dialog->GetControls()}) {
      for (CControlBase* control : *layer) DescribeControl(control, line);
    }
    const UINT tipId = dialog->GetTooltipCtrlID();
    CControlBase* tipOwner = dialog->FindControlByID(tipId);
    if (!tipOwner) tipOwner = dialog->FindBaseControlByID(tipId);
    line << "| tip=" << NameOf(tipOwner);
    seen.push_back(line.str());
    // Painting between steps, as a real session does: caches are rebuilt, nothing stays invalid.
    ::UpdateWindow(hWnd);
    ::ValidateRect(hWnd, nullptr);
  }
  ::ReleaseCapture();
  dialog.reset();
  MoveRoute::SetExhaustive(FALSE);
  return seen;
}

}  // namespace

TEST(MoveRoute, EveryControlObservesWhatThePlainWalkGivesIt) {
  DialogTestSystem system({{L"tab.xml",
                            "<tabctrl><tab name=\"more\" title=\"more\" pos=\"0,20,-0,-0\" "
                            "active=\"true\"><button name=\"tp3\" pos=\"0,0,-0,-0\" "
                            "tavmsg=\"mousemove\"/></tab></tabctrl>"}});
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::string> walk = Observe(seed, 400, TRUE);
    const std::vector<std::string> route = Observe(seed, 400, FALSE);
    ASSERT_EQ(400u, walk.size());
    ASSERT_EQ(walk.size(), route.size());
    for (size_t step = 0; step < walk.size(); ++step) {
      ASSERT_EQ(walk[step], route[step])
          << "step " << step << " after: " << (step ? walk[step - 1] : std::string("start"));
    }
  }
}

TEST(MoveRoute, AMoveThatChangesNothingInvalidatesNothing) {
  DialogTestSystem system;
  std::unique_ptr<CDlgBase> dialog(
      TavSystem::CreateXmlDialog(LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" crbk="F0F0F0"><body>
            <button name="a" pos="10,10,60,40"/>
            <imgbtn name="b" pos="70,10,120,40"/>
            <div name="panel" pos="150,10,250,110">
              <button name="c" pos="0,0,80,30"/>
              <button name="d" pos="0,150,80,180"/>
            </div>
          </body></dlg>)",
                                 nullptr, L"", FALSE, kTemplate, FALSE));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  const HWND hWnd = dialog->GetSafeHwnd();
  AsideDialog::Move(dialog.get(), {kAsideX, kAsideY});
  auto move = [hWnd](int x, int y) {
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    const std::string invalid = UpdateRegionText(hWnd);
    ::UpdateWindow(hWnd);
    ::ValidateRect(hWnd, nullptr);
    return invalid;
  };
  ::UpdateWindow(hWnd);
  move(5, 150);  // every control has its first move
  EXPECT_EQ("", move(6, 151)) << "from one empty spot to another";
  EXPECT_EQ("10,10,60,40 ", move(20, 20)) << "entering a";
  EXPECT_EQ("", move(30, 25)) << "within a";
  EXPECT_EQ("10,10,60,40 70,10,120,40 ", move(80, 20)) << "from a to b: both";
  EXPECT_EQ("", move(81, 21)) << "within b";
  EXPECT_EQ("70,10,120,40 ", move(130, 150)) << "leaving b";
  // The panel's bar has a stale cache, as after a change of the skin: a move elsewhere that
  // changes none of the bar's looks does not repaint it.
  dialog->FindControl(L"panel")->SetUpdate(FALSE);
  EXPECT_EQ("", move(131, 151)) << "past a bar whose cache is stale";
}
