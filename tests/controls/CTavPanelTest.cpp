// The panel without a dialog: children from XML and sub-files, the content extent, the scroll
// offsets applied to mouse points and drawing, the wheel, notifications routed back to the
// children, and the plug-in side of the host contract with an in-process plug-in object.
#include "controls/base/CTavPanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/base/CTavScrollHorizontal.h"
#include "controls/base/CTavScrollVertical.h"
#include "core/CTavHandler.h"
#include "core/CXmlDocument.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// The record is copied into the result before the unique_ptr deletes the object that NewFactory
// returned, so the caller gets a value with nothing to free.
ControlFactory TestControlRecord() {
  std::unique_ptr<ControlFactory> record(DialogTestControl::NewFactory());
  return *record;
}

// A system that knows "testctl", with the program's folder in a folder of the test's own, where
// the sub-files go.
class PanelSystem {
 public:
  // Members are built in the order they are declared, so the folder's path can be read here. They
  // are destroyed in reverse, and the folder goes last.
  PanelSystem() : m_system(m_folder.Path().c_str(), {TestControlRecord()}) {}
  // The name is relative to the program's folder, which is where the panel looks for the xml
  // attribute's files.
  void Write(const std::wstring& name, const std::string& xml) const { m_folder.Write(name, xml); }
  std::string Log() const { return m_system.Log(); }
  const TempFolder& Folder() const { return m_folder; }

 private:
  TempFolder m_folder;  // first: the system's folder must exist before the system
  FreshSystem m_system;
};

// A panel loaded from the XML element, in the host, which owns it. The desktop stands in for
// the window the panel's children are made for.
CTavPanel* LoadPanel(ControlTestHost& host, const std::wstring& xml) {
  CXmlDocument document;
  // Markup that can't be parsed gives null before any panel exists, and the tests assert the
  // result for that reason.
  if (!document.LoadText(xml.c_str())) return nullptr;
  auto* panel = new CTavPanel(GetDesktopWindow(), &host);
  // The host takes ownership before the children load, so the panel is already in its place when
  // Load builds them and needs no cleanup by the test.
  host.AddControl(panel);
  panel->Load(document.GetChild(L"div"));
  return panel;
}

// Null when nothing of that name is a test control, so the result also serves as a check that a
// child was loaded. The search goes into nested panels too, as the leaf of an inner panel shows.
DialogTestControl* Child(CTavPanel& panel, LPCWSTR name) {
  return dynamic_cast<DialogTestControl*>(panel.FindControl(name));
}

// A panel 200 high with content 500 high, as in the usual example.
const wchar_t kTallPanel[] =
    LR"(<div name="p" pos="10,20,210,220">
    <testctl name="top" pos="0,0,100,50" color="FF0000"/>
    <testctl name="deep" pos="0,100,100,150" color="00FF00"/>
    <testctl name="bottom" pos="0,450,100,500" color="0000FF"/>
  </div>)";

// Draws with GDI+ straight into the DC it is given, not through a cache of its own.
class DirectDrawnChild : public CControlBase {
 public:
  DirectDrawnChild(CTavObject* parent, CRect rect) : CControlBase(nullptr, parent, 77, rect) {}
  // It fills m_rect as it stands and applies no scroll offset, so any shift seen on the screen has
  // to come from the panel that calls it.
  void DrawControl(CDC& dc, CRect) override {
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 0, 255));
    graphics.FillRectangle(&brush, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
  }
};

class RecordingHandler : public CTavHandler {
 public:
  // Each call becomes one string, name, id and code, such as "a 301:2". The two parameters are
  // dropped, and the handler answers 0.
  LRESULT OnTavMessage(UINT id, CString name, UINT code, WPARAM, LPARAM) override {
    calls.push_back(std::wstring(name.GetString()) + L" " + std::to_wstring(id) + L":" +
                    std::to_wstring(code));
    return 0;
  }
  std::vector<std::wstring> calls;
};

// Writes down each call a panel makes to its plug-in, and answers as the test asks.
class RecordingPlugin : public ITavPluginPanel {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The reference counts are fixed numbers and nothing is deleted, because the tests keep the
  // plug-in on the stack. It must therefore be declared before the host whose panel releases it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override {
    Note("Release");
    return 0;
  }
  HRESULT STDMETHODCALLTYPE Reserved3() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInit(UINT templateId, HWND window, LPCWSTR name, RECT rect,
                                   ITavHostWnd* hostWnd) override {
    // The pointer is kept without AddRef, so the test can look at the host object's count before
    // anything has changed it.
    host = hostWnd;
    // The note records whether a window was given, not its value, which differs from run to run.
    Note("OnInit " + std::to_string(templateId) + (window ? " window " : " none ") + Narrow(name) +
         " " + Rect(rect));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetRect(RECT rect) override {
    Note("SetRect " + Rect(rect));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetVisible(BOOL visible) override {
    Note("SetVisible " + std::to_string(visible));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDisable(BOOL disabled) override {
    Note("SetDisable " + std::to_string(disabled));
    return S_OK;
  }
  BOOL STDMETHODCALLTYPE SetFocus(BOOL focus) override {
    Note("SetFocus " + std::to_string(focus));
    // The BOOL calls return the member answer, so a test can switch it and see whether the panel
    // passes the plug-in's result on.
    return answer;
  }
  HRESULT STDMETHODCALLTYPE DrawControl(HDC, RECT) override {
    Note("DrawControl");
    return S_OK;
  }
  BOOL STDMETHODCALLTYPE OnTimer(UINT id, LPCWSTR name) override {
    Note("OnTimer " + std::to_string(id) + " '" + Narrow(name) + "'");
    return answer;
  }
  LRESULT STDMETHODCALLTYPE OnMessage(UINT id, UINT message, WPARAM, LPARAM) override {
    Note("OnMessage " + std::to_string(id) + ":" + std::to_string(message));
    // A number the panel would hardly return by itself, so a test can tell that the result came
    // from here.
    return 7;
  }
  BOOL STDMETHODCALLTYPE OnMousePointChange(POINT* point) override {
    // A shift far larger than the panel's own scroll offsets in these tests, which shows who
    // mapped the point.
    point->x += 1000;
    return TRUE;
  }
  BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT, POINT) override { return answer; }
  BOOL STDMETHODCALLTYPE OnMouseMove(UINT, POINT point) override { return Mouse("move", point); }
  BOOL STDMETHODCALLTYPE OnLButtonDown(UINT, POINT point) override { return Mouse("ldown", point); }
  BOOL STDMETHODCALLTYPE OnLButtonUp(UINT, POINT point) override { return Mouse("lup", point); }
  HRESULT STDMETHODCALLTYPE OnScroll(BOOL, UINT direction, POINT) override {
    Note("OnScroll " + std::to_string(direction));
    return S_OK;
  }
  BOOL STDMETHODCALLTYPE OnKeyDown(UINT key, UINT, UINT) override {
    Note("OnKeyDown " + std::to_string(key));
    return answer;
  }
  BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT, POINT point) override {
    return Mouse("ldbl", point);
  }
  BOOL STDMETHODCALLTYPE SetUpdate(BOOL update, BOOL) override {
    Note("SetUpdate " + std::to_string(update));
    return answer;
  }
  BOOL STDMETHODCALLTYPE OnRButtonDown(UINT, POINT point) override { return Mouse("rdown", point); }
  BOOL STDMETHODCALLTYPE OnRButtonUp(UINT, POINT point) override { return Mouse("rup", point); }
  BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT, POINT point) override {
    return Mouse("rdbl", point);
  }

  // The whole text must match, arguments included; SawAny is for a call whose arguments don't
  // matter or that must not have come at all.
  bool Saw(const std::string& call) const {
    for (const std::string& seen : calls) {
      if (seen == call) return true;
    }
    return false;
  }
  bool SawAny(const std::string& prefix) const {
    for (const std::string& seen : calls) {
      // A recorded call shorter than the prefix compares as different, so no length check is
      // needed.
      if (seen.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

  std::vector<std::string> calls;
  BOOL answer = TRUE;
  ITavHostWnd* host = nullptr;

 private:
  static std::string Narrow(LPCWSTR text) {
    std::string narrow;
    // Each character is cut to one byte, which is enough for the ASCII names used here. A null
    // text gives an empty string, so it can't be told from an empty name.
    for (; text && *text; ++text) narrow += static_cast<char>(*text);
    return narrow;
  }
  static std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  }
  void Note(const std::string& call) { calls.push_back(call); }
  BOOL Mouse(const char* what, POINT point) {
    Note(std::string(what) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
    return answer;
  }
};

}  // namespace

TEST(CTavPanel, TheContentReachesTheLowestAndRightmostChildWhateverThePanelsPlace) {
  // The second round moves the panel down by 50 and expects the same extent, which proves that the
  // content is measured from the panel's own corner and not from the window's.
  for (int top : {0, 50}) {
    SCOPED_TRACE(top);
    PanelSystem system;
    ControlTestHost host(CRect(0, 0, 400, 400));
    const std::wstring pos = L"0," + std::to_wstring(top) + L",100," + std::to_wstring(top + 200);
    CTavPanel* panel = LoadPanel(host, L"<div pos=\"" + pos +
                                           LR"(">
        <testctl pos="0,200,50,300"/>
        <testctl pos="0,200,150,250"/>
        <testctl pos="0,200,80,280"/>
      </div>)");
    ASSERT_TRUE(panel);
    // The lowest child ends at 300 and another one is the widest at 150. Neither is the last
    // child, so taking the last one or the end of a single child would fail. Both values exceed
    // the panel's 100 by 200, so both bars show, and their ranges equal the content.
    EXPECT_EQ(300, panel->GetContentHeight());
    EXPECT_EQ(150, panel->GetContentWidth());
    EXPECT_TRUE(panel->IsChildrenLoaded());
    EXPECT_TRUE(panel->GetScrollVertical()->GetVisible());
    EXPECT_TRUE(panel->GetScrollHorizontal()->GetVisible());
    EXPECT_EQ(300, panel->GetScrollVertical()->GetScrollMaxRange());
    EXPECT_EQ(150, panel->GetScrollHorizontal()->GetScrollMaxRange());
  }
}

TEST(CTavPanel, ItsBarsLieAlongTheRightAndBottomEdgesWithTheReservedIds) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host,
                               LR"(<div pos="10,20,210,220" scroll-width="12">
      <testctl name="one" id="1" pos="0,0,5,5"/>
      <testctl name="plain" pos="0,0,50,50"/>
    </div>)");
  ASSERT_TRUE(panel);
  EXPECT_EQ(1u, panel->GetScrollVertical()->GetID());
  EXPECT_EQ(2u, panel->GetScrollHorizontal()->GetID());
  // The bar is scroll-width thick and ends at the panel's edge: 210 - 12 = 198 on the left and,
  // for the horizontal bar, 220 - 12 = 208 at the top. The places are set even while the bars are
  // hidden.
  EXPECT_EQ(CRect(198, 20, 210, 220), panel->GetScrollVertical()->GetRect());
  EXPECT_EQ(CRect(10, 208, 210, 220), panel->GetScrollHorizontal()->GetRect());
  EXPECT_FALSE(panel->GetScrollVertical()->GetVisible()) << "everything fits";
  EXPECT_FALSE(panel->GetScrollHorizontal()->GetVisible());
  // Setting the same rectangle again still runs the layout. It picks the bars by id, so ids 1 and
  // 2 are not free for children; the plain child keeps its own place, moved by the panel's corner.
  panel->SetRect(CRect(10, 20, 210, 220));
  EXPECT_EQ(CRect(198, 20, 210, 220), Child(*panel, L"one")->GetRect())
      << "a child with id 1 is laid out as the vertical bar";
  EXPECT_EQ(CRect(10, 20, 60, 70), Child(*panel, L"plain")->GetRect());
  EXPECT_TRUE(panel->IsClass(L"div"));
  EXPECT_STREQ(L"div", panel->GetClassName());
}

TEST(CTavPanel, ScrolledContentMapsMousePointsAndAClickReachesTheChildThere) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host, kTallPanel);
  ASSERT_TRUE(panel);
  ASSERT_EQ(500, panel->GetContentHeight());
  // The bar's position runs to the full content height, not to the last offset, so it has to be
  // scaled: 300 hidden pixels x 150 / 500 = 90. A point at y 30 then maps to 30 + 90 = 120.
  panel->GetScrollVertical()->SetScrollCurrentPos(150);
  EXPECT_EQ(90, panel->GetVerticalOffset()) << "(500 - 200) x 150 / 500";
  EXPECT_EQ(0, panel->GetHorizontalOffset());
  CPoint point(20, 30);  // panel-relative y 10
  panel->OnMousePointChange(point);
  EXPECT_EQ(CPoint(20, 120), point) << "content y 100";

  panel->OnMouseMove(0, CPoint(20, 30));
  panel->OnLButtonDown(MK_LBUTTON, CPoint(20, 30));
  panel->OnLButtonUp(0, CPoint(20, 30));
  // The deep child starts 100 below the panel's top at 20, so y 120 is its first row. The child
  // receives the mapped point, not the one the mouse gave.
  DialogTestControl* deep = Child(*panel, L"deep");
  EXPECT_TRUE(deep->Saw("ldown 20,120"));
  EXPECT_TRUE(deep->Saw("lup 20,120"));
  // This child covers y 20 to 70 unscrolled, so it would take the click at y 30 if the offset were
  // left out.
  EXPECT_FALSE(Child(*panel, L"top")->SawAny("ldown")) << "drawn under the point no more";
}

TEST(CTavPanel, WithScrollOffTheBarsShowButNothingIsShifted) {
  // Only a number turns scrolling on, so the word "true" has the same effect as 0.
  for (LPCWSTR flag : {L"0", L"true"}) {
    SCOPED_TRACE(testing::PrintToString(flag));
    PanelSystem system;
    ControlTestHost host(CRect(0, 0, 400, 400));
    std::wstring xml = kTallPanel;
    // The eight characters of name="p" are replaced by the scroll attribute, and the panel of this
    // test has no name.
    xml.replace(xml.find(L"name=\"p\""), 8, std::wstring(L"scroll=\"") + flag + L"\"");
    CTavPanel* panel = LoadPanel(host, xml);
    ASSERT_TRUE(panel);
    EXPECT_EQ(0, panel->GetScroll());
    EXPECT_TRUE(panel->GetScrollVertical()->GetVisible());
    // The bar accepts a position even now, but neither the mouse point nor the wheel follows it.
    // The wheel call returns FALSE, so the caller knows it was not used.
    panel->GetScrollVertical()->SetScrollCurrentPos(150);
    CPoint point(20, 30);
    panel->OnMousePointChange(point);
    EXPECT_EQ(CPoint(20, 30), point);
    EXPECT_FALSE(panel->OnControlScroll(TRUE, TRUE, point));
  }
}

TEST(CTavPanel, TheWheelScrollsOneRowOnlyWhenTheContentIsTaller) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 800));
  // The three panels lie one below the other and cover the cases around the limit: content of 500,
  // 200 and 50 in a height of 200. Content that fits exactly counts as not scrollable.
  CTavPanel* tall = LoadPanel(host, kTallPanel);
  CTavPanel* exact = LoadPanel(host,
                               LR"(<div pos="0,300,200,500">
      <testctl pos="0,0,100,200"/></div>)");
  CTavPanel* small = LoadPanel(host,
                               LR"(<div pos="0,600,200,800">
      <testctl pos="0,0,100,50"/></div>)");
  ASSERT_TRUE(tall && exact && small);
  host.ClearRecords();
  // The second argument gives the direction, and one step moves the bar by 10. The first argument
  // is changed in the next call and still moves the same vertical bar.
  EXPECT_TRUE(tall->OnControlScroll(TRUE, TRUE, CPoint(20, 30)));
  EXPECT_EQ(10, tall->GetScrollVertical()->GetScrollCurrentPos()) << "toward the user";
  ASSERT_FALSE(host.Updates().empty());
  EXPECT_EQ(tall, host.Updates().back().control) << "the panel repaints";
  EXPECT_TRUE(tall->OnControlScroll(FALSE, FALSE, CPoint(20, 30)));
  EXPECT_EQ(0, tall->GetScrollVertical()->GetScrollCurrentPos()) << "away, whatever the axis";
  host.ClearRecords();
  // A step against the end is still reported as handled, although the position stays 0 and no
  // update is sent.
  EXPECT_TRUE(tall->OnControlScroll(TRUE, FALSE, CPoint(20, 30))) << "at the top: taken";
  EXPECT_TRUE(host.Updates().empty()) << "nothing moved, nothing repainted";
  for (CTavPanel* panel : {exact, small}) {
    // Here the wheel is refused, unlike at the end of a scrollable panel, because these panels
    // have nothing to scroll.
    EXPECT_FALSE(panel->OnControlScroll(TRUE, TRUE, CPoint(20, 320)));
    EXPECT_EQ(0, panel->GetScrollVertical()->GetScrollCurrentPos());
  }
}

TEST(CTavPanel, OffsetsOfVeryTallContentDoNotOverflow) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host,
                               LR"(<div pos="0,0,200,200">
      <testctl name="far" pos="0,99950,100,100000"/></div>)");
  ASSERT_TRUE(panel);
  CTavScroll* bar = panel->GetScrollVertical();
  ASSERT_EQ(100000, bar->GetScrollMaxRange());
  // The scaling multiplies 99800 hidden pixels by a position of 100000, about 10 thousand million,
  // far beyond a 32-bit int. At half the range the result is 99800 x 50000 / 100000 = 49900.
  bar->SetScrollCurrentPos(100000);
  EXPECT_EQ(99800, panel->GetVerticalOffset());
  bar->SetScrollCurrentPos(50000);
  EXPECT_EQ(49900, panel->GetVerticalOffset());
  // A position outside the range must not lead to an offset outside the content: 200000 gives the
  // same 99800 as the end, and -5 gives 0.
  bar->SetScrollCurrentPos(200000);
  EXPECT_EQ(99800, panel->GetVerticalOffset()) << "never past the end of the content";
  bar->SetScrollCurrentPos(-5);
  EXPECT_EQ(0, panel->GetVerticalOffset());

  // With the offset at 99800 the child, 99950 to 100000 in the content, shows at 150 to 200, so
  // the pixel at y 180 lies inside it. A test control without a color attribute draws black.
  bar->SetScrollCurrentPos(100000);
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  EXPECT_EQ(0x000000u, host.PixelRgb(50, 180)) << "the last child, scrolled into view";
}

TEST(CTavPanel, AnAxisThatFitsIsNotShiftedByAnOldPosition) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host, kTallPanel);
  ASSERT_TRUE(panel);
  // The children are 100 wide in a panel of 200, so the hidden part would be 100 - 200, a negative
  // number, and a leftover position of 80 would push the content the wrong way. The offset must be
  // 0 instead.
  panel->GetScrollHorizontal()->SetScrollCurrentPos(80);
  EXPECT_EQ(0, panel->GetHorizontalOffset()) << "the content is narrower than the panel";
  CPoint point(20, 30);
  panel->OnMousePointChange(point);
  EXPECT_EQ(20, point.x);
}

TEST(CTavPanel, ScrolledChildrenAreDrawnAtTheirShiftedPlacesInsideThePanelOnly) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host, kTallPanel);
  ASSERT_TRUE(panel);
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  // The panel's top at 20 is added to the content places, so the red child covers y 20 to 70 and
  // the green one 120 to 170.
  EXPECT_EQ(0xFF0000u, host.PixelRgb(50, 40)) << "unscrolled: the top child";
  EXPECT_EQ(0x00FF00u, host.PixelRgb(50, 140));

  // The offset is 90 again: the red child lies from -70 to -20, and the green one from 30 to 80.
  // The pixels at 79 and 80 check its last row and the first row below it.
  panel->GetScrollVertical()->SetScrollCurrentPos(150);
  panel->UpdateControl(TRUE);
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  EXPECT_EQ(0xFFFFFFu, host.PixelRgb(50, 25)) << "the top child went up out of view";
  EXPECT_EQ(0x00FF00u, host.PixelRgb(50, 30)) << "content y 100 at panel y 10";
  EXPECT_EQ(0x00FF00u, host.PixelRgb(50, 79));
  EXPECT_EQ(0xFFFFFFu, host.PixelRgb(50, 80));

  // At the end of the range the offset is 300, which puts the blue child at 170 to 220, right
  // against the panel's lower edge.
  panel->GetScrollVertical()->SetScrollCurrentPos(500);
  panel->UpdateControl(TRUE);
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  EXPECT_EQ(0x0000FFu, host.PixelRgb(50, 200)) << "the bottom child at the bottom";
  EXPECT_EQ(0xFFFFFFu, host.PixelRgb(50, 225)) << "nothing below the panel";
}

TEST(CTavPanel, AChildDrawingWithGdiplusStraightIntoTheDcIsScrolledToo) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host, kTallPanel);
  ASSERT_TRUE(panel);
  // The rectangle is in the host's coordinates, since a child added this way doesn't pass through
  // the layout of pos. y 320 is therefore 300 below the panel's top.
  panel->AddControl(new DirectDrawnChild(panel, CRect(10, 320, 110, 370)));  // the panel owns it
  panel->GetScrollVertical()->SetScrollCurrentPos(500);
  // The offset is 300, so the child must cover y 20 to 70. The pixel at y 80 is just below it and
  // stays white.
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  EXPECT_EQ(0xFF00FFu, host.PixelRgb(50, 30)) << "content y 320 at panel y 20, 300 higher";
  EXPECT_EQ(0xFFFFFFu, host.PixelRgb(50, 80));
}

TEST(CTavPanel, APanelInsideAScrolledPanelScrollsItsOwnContentOnTop) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* outer = LoadPanel(host,
                               LR"(<div name="outer" pos="10,20,210,220">
      <div name="inner" pos="0,300,100,400">
        <testctl name="leaf" pos="0,150,50,200" color="FF00FF"/>
      </div>
      <testctl name="end" pos="0,450,100,500" color="0000FF"/>
    </div>)");
  ASSERT_TRUE(outer);
  auto* inner = dynamic_cast<CTavPanel*>(outer->FindControl(L"inner"));
  ASSERT_TRUE(inner);
  ASSERT_EQ(200, inner->GetContentHeight());
  // The inner panel starts at 20 + 300 = 320 and its leaf at 320 + 150 = 470. The outer offset is
  // 300 and the inner one is (200 - 100) x 200 / 200 = 100, so the leaf shows at 470 - 400 = 70
  // and ends at 120.
  outer->GetScrollVertical()->SetScrollCurrentPos(500);
  inner->GetScrollVertical()->SetScrollCurrentPos(200);
  ASSERT_EQ(300, outer->GetVerticalOffset());
  ASSERT_EQ(100, inner->GetVerticalOffset());
  ASSERT_TRUE(host.Repaint(RGB(255, 255, 255)));
  EXPECT_EQ(0xFF00FFu, host.PixelRgb(30, 70)) << "content y 470 of the inner panel";
  EXPECT_EQ(0xFF00FFu, host.PixelRgb(30, 119));
  EXPECT_EQ(0xFFFFFFu, host.PixelRgb(30, 69));
  // The outer panel's own child is moved by the outer offset only: 470 - 300 = 170 is its first
  // row.
  EXPECT_EQ(0x0000FFu, host.PixelRgb(30, 170));

  // On the way down to a child each panel adds its own offset to the point: 100 + 300 in the outer
  // one, then + 100 in the inner one, makes 500.
  outer->OnMouseMove(0, CPoint(30, 100));
  outer->OnLButtonDown(MK_LBUTTON, CPoint(30, 100));
  EXPECT_TRUE(Child(*outer, L"leaf")->Saw("ldown 30,500")) << "both offsets applied";
  outer->OnLButtonUp(0, CPoint(30, 100));

  host.ClearRecords();
  // An update travels the other way, from the child up, so each panel subtracts its offset from
  // the rectangle. A missing step would repaint the wrong strip of the window.
  Child(*outer, L"leaf")->SetColor(RGB(1, 2, 3));
  ASSERT_FALSE(host.Updates().empty());
  EXPECT_EQ(CRect(10, 70, 60, 120), host.Updates().back().rect)
      << "the leaf where it shows, moved up by both offsets";
}

TEST(CTavPanel, AChildsRepaintCoversTheChildAtItsScrolledPlaceAndAllOfAMovedPanel) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host, kTallPanel);
  ASSERT_TRUE(panel);
  panel->GetScrollVertical()->SetScrollCurrentPos(150);
  // This paint settles the panel at its offset of 90. Only then is the child alone out of date,
  // and its update can be limited to its own rectangle, here y 30 to 80.
  host.Repaint();
  DialogTestControl* deep = Child(*panel, L"deep");
  host.ClearRecords();
  deep->SetColor(RGB(1, 2, 3));
  ASSERT_FALSE(host.Updates().empty());
  const ControlTestHost::Update& update = host.Updates().back();
  EXPECT_EQ(panel, update.control) << "through the panel's parent";
  const int offset = panel->GetVerticalOffset();
  ASSERT_GT(offset, 0);
  EXPECT_EQ(CRect(10, 120 - offset, 110, 170 - offset), update.rect) << "the child, scrolled";
  EXPECT_FALSE(deep->IsUpdateValid());
  // An update that names no control is answered with 0.
  EXPECT_EQ(0, panel->OnControlUpdate(CRect(0, 0, 5, 5), TRUE, nullptr));

  // Scrolled again before the next paint: everything in the panel moves.
  panel->GetScrollVertical()->SetScrollCurrentPos(300);
  host.ClearRecords();
  deep->SetColor(RGB(4, 5, 6));
  ASSERT_FALSE(host.Updates().empty());
  const CRect moved = host.Updates().back().rect;
  CRect covered;
  // The update may be larger than the panel, so it is cut to the panel's rectangle before the
  // comparison. Equality then means that no part of the panel was missed.
  covered.IntersectRect(&moved, CRect(10, 20, 210, 220));
  EXPECT_EQ(CRect(10, 20, 210, 220), covered) << "all of the panel";
}

TEST(CTavPanel, NotificationsOfAChildComeBackToTheChildElseToThePanelsOwnHandler) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host,
                               LR"(<div name="p" id="300" pos="0,0,200,200">
      <testctl name="a" id="301" pos="0,0,50,50"/></div>)");
  ASSERT_TRUE(panel);
  RecordingHandler handler;
  panel->RegisterHandler(&handler);
  // The move and the press reach the handler with nothing; only the release does, with the child's
  // name and id although the handler belongs to the panel.
  panel->OnMouseMove(0, CPoint(10, 10));
  panel->OnLButtonDown(MK_LBUTTON, CPoint(10, 10));
  panel->OnLButtonUp(0, CPoint(10, 10));
  // No child has the id 999, so the panel reports the code in its own name, with its own id 300.
  panel->OnMessage(999, NOTIFY_BUTTON_UP, 0, 0);
  EXPECT_THAT(handler.calls, ElementsAre(L"a 301:2", L"p 300:2"))
      << "the child's own call, through the panel's handler up the chain; then the panel's";
  // Without a plug-in the panel has no use for keys and answers 0.
  EXPECT_EQ(0, panel->OnControlKeyUp(VK_SPACE, 1, 0));
  EXPECT_EQ(0, panel->OnControlKeyDown(VK_SPACE, 1, 0));
}

TEST(CTavPanel, ChildrenAreMadeForThePanelsWindowOrNone) {
  PanelSystem system;
  ControlTestHost host;
  auto* windowed = new CTavPanel(GetDesktopWindow(), &host);
  host.AddControl(windowed);
  // CreateControl only makes the control. It is not added to the panel's list, so the caller owns
  // it, and here the unique_ptr deletes it.
  std::unique_ptr<CControlBase> made(windowed->CreateControl(L"testctl"));
  ASSERT_TRUE(made);
  EXPECT_EQ(windowed, made->GetParent());
  EXPECT_EQ(GetDesktopWindow(), made->GetHWND());
  EXPECT_EQ(2u, windowed->GetControls().size()) << "only the bars are listed";
  EXPECT_EQ(nullptr, windowed->CreateControl(L"nosuchthing"));

  auto* orphan = new CTavPanel(nullptr, &host);
  host.AddControl(orphan);
  orphan->SetName(L"orphan");
  // Without a window the panel refuses even a class it knows. The log names both the panel and the
  // class, which tells this case from an unknown class.
  EXPECT_EQ(nullptr, orphan->CreateControl(L"testctl"));
  EXPECT_THAT(system.Log(), HasSubstr("Panel orphan: no window to make a testctl in"));
}

TEST(CTavPanel, SubFilesLoadTheirFirstDivIntoThePanel) {
  PanelSystem system;
  system.Write(L"page.xml", R"(<?xml version="1.0"?><div name="inner" scroll-width="5">
      <testctl name="fromfile" pos="0,0,50,300"/></div>)");
  system.Write(L"nodiv.xml", R"(<?xml version="1.0"?><layout/>)");
  ControlTestHost host(CRect(0, 0, 400, 400));
  // The element takes children from the file and from its own body. Its name replaces the file's
  // "inner", while scroll-width, which it doesn't set, stays at the file's 5.
  CTavPanel* panel = LoadPanel(host,
                               LR"(<div xml="page.xml" name="outer" pos="0,0,200,200">
      <testctl name="own" pos="0,0,50,50"/></div>)");
  ASSERT_TRUE(panel);
  EXPECT_TRUE(Child(*panel, L"fromfile"));
  EXPECT_TRUE(Child(*panel, L"own"));
  EXPECT_EQ(L"page.xml", std::wstring(panel->GetXmlFile()));
  EXPECT_EQ(L"outer", std::wstring(panel->GetName())) << "the element's own attributes win";
  EXPECT_EQ(5, panel->GetScrollWidth());

  auto* plain = new CTavPanel(GetDesktopWindow(), &host);
  host.AddControl(plain);
  EXPECT_TRUE(plain->LoadXmlFile(L"page.xml"));
  EXPECT_TRUE(Child(*plain, L"fromfile"));
  // The two failures differ in the log: a file that can't be loaded, and a file that loads but has
  // no div. Both return FALSE.
  EXPECT_FALSE(plain->LoadXmlFile(L"missing.xml"));
  EXPECT_FALSE(plain->LoadXmlFile(L"nodiv.xml"));
  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("CTavPanel::LoadXmlFile missing.xml failed"));
  EXPECT_THAT(log, HasSubstr("CTavPanel::LoadXmlFile nodiv.xml failed, not found div node"));
  // The stored name is that of the last file tried, even though that file failed, so it does not
  // prove where the children came from.
  EXPECT_EQ(L"nodiv.xml", std::wstring(plain->GetXmlFile()));
  EXPECT_TRUE(Child(*plain, L"fromfile")) << "a failed file leaves the panel as it was";
}

TEST(CTavPanel, ASubFileThatIncludesItselfStopsWithALogLine) {
  PanelSystem system;
  // The root div asks for the file it is read from, so loading it starts the same load again
  // before anything else can end the recursion.
  system.Write(L"self.xml", R"(<?xml version="1.0"?><div xml="self.xml">
      <testctl name="s" pos="0,0,10,10"/></div>)");
  system.Write(L"a.xml", R"(<?xml version="1.0"?><div>
      <testctl name="ina" pos="0,0,10,10"/><div xml="b.xml" pos="0,0,50,50"/></div>)");
  // The way back to a.xml is written with a prefix and a capital letter. The check must see
  // through both, or the cycle would run on to the depth limit.
  system.Write(L"b.xml", R"(<?xml version="1.0"?><div>
      <testctl name="inb" pos="0,0,10,10"/><div xml="xml:A.xml" pos="0,0,50,50"/></div>)");
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* direct = LoadPanel(host, LR"(<div xml="self.xml" pos="0,0,200,200"/>)");
  ASSERT_TRUE(direct);
  EXPECT_TRUE(Child(*direct, L"s")) << "loaded once";
  // Each file of the cycle loads once, so both children are there; only the second visit to the
  // first file is refused.
  CTavPanel* cycle = LoadPanel(host, LR"(<div xml="a.xml" pos="0,0,200,200"/>)");
  ASSERT_TRUE(cycle);
  EXPECT_TRUE(Child(*cycle, L"ina"));
  EXPECT_TRUE(Child(*cycle, L"inb"));
  const std::string log = system.Log();
  EXPECT_THAT(log, HasSubstr("CTavPanel::LoadXmlFile self.xml failed, the file includes itself"));
  EXPECT_THAT(log, HasSubstr("CTavPanel::LoadXmlFile xml:A.xml failed, the file includes itself"));

  // Different names for the same file, or a long chain, end at the depth limit.
  for (int i = 0; i < 20; ++i) {
    system.Write(L"chain" + std::to_wstring(i) + L".xml",
                 "<?xml version=\"1.0\"?><div><div xml=\"chain" + std::to_string(i + 1) +
                     ".xml\" pos=\"0,0,9,9\"/></div>");
  }
  auto* chain = new CTavPanel(GetDesktopWindow(), &host);
  host.AddControl(chain);
  // The first call still succeeds, because its own file loaded; the refusal deep in the chain
  // appears only in the log.
  EXPECT_TRUE(chain->LoadXmlFile(L"chain0.xml"));
  EXPECT_THAT(system.Log(), HasSubstr("failed, more than 16 files nested"));
}

TEST(CTavPanel, ScrollBarImagesAreLoadedOrRefused) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host, LR"(<div name="p" pos="0,0,100,100"/>)");
  ASSERT_TRUE(panel);
  // An empty value, a missing file and an unknown skin name are all refused with E_FAIL, and so
  // are the empty xml and plugin values below.
  EXPECT_EQ(E_FAIL, panel->SetAttribute(L"img-scroll", L"", TRUE));
  EXPECT_EQ(E_FAIL, panel->SetAttribute(L"img-scrollh", L"none.png", TRUE));
  EXPECT_EQ(E_FAIL, panel->SetAttribute(L"img-scroll", L"skin:unknown", TRUE));
  EXPECT_EQ(E_FAIL, panel->SetAttribute(L"xml", L"", TRUE));
  EXPECT_EQ(E_FAIL, panel->SetAttribute(L"plugin", L"", TRUE));
  EXPECT_EQ(1, panel->SetAttribute(L"scroll-width", L"10", FALSE));
  EXPECT_EQ(10, panel->GetScrollWidth());
  // A negative width would make the scrolled surface wider than the panel, drawn over its
  // neighbours; a huge one overflows the bars' placing.
  const struct {
    LPCWSTR value;
    int width;
  } widths[] = {{L"-5", 0}, {L"-2147483648", 0}, {L"2147483647", CTavPanel::kMaxScrollWidth}};
  for (const auto& w : widths) {
    EXPECT_EQ(1, panel->SetAttribute(L"scroll-width", w.value, FALSE));
    EXPECT_EQ(w.width, panel->GetScrollWidth()) << w.value;
  }
  EXPECT_THAT(system.Log(), HasSubstr("scroll-width"));
  EXPECT_EQ(E_FAIL, panel->SetAttribute(L"nonsense", L"1", TRUE));
  // None of the refused pictures left anything behind in the bar.
  EXPECT_EQ(nullptr, panel->GetScrollVertical()->GetImage());
  EXPECT_THAT(system.Log(),
              HasSubstr("Panel p: scroll bar image \"none.png\" could not be loaded"));
}

TEST(CTavPanel, APluginGetsThePanelsCallsAndTheHostOutlivesItsReferences) {
  PanelSystem system;
  // The value must be set before the plug-in side asks for it through GetAppRegistry near the end.
  TavSystem::Instance()->SetConfig(L"APP_REGISTRY", L"Software\\Test");
  RecordingPlugin plugin;  // outlives the host, whose panel releases it
  ControlTestHost host(CRect(0, 0, 400, 400));
  {
    CTavPanel* panel = LoadPanel(host, LR"(<div name="plug" pos="10,20,110,120"/>)");
    ASSERT_TRUE(panel);
    host.ClearRecords();
    panel->AttachPlugin(&plugin, nullptr, L"inprocess");
    // The plug-in gets the panel's name and rectangle as they are at this moment; the text "none"
    // means that it got no window, since no dialog stands above the panel.
    EXPECT_TRUE(plugin.Saw("OnInit 0 none plug 10,20,110,120"));
    EXPECT_EQ(&plugin, panel->GetPlugin());
    EXPECT_EQ(1, host.WakeRequests()) << "a plug-in cannot ask for ticks itself";

    panel->SetRect(CRect(0, 0, 50, 60));
    EXPECT_TRUE(plugin.Saw("SetRect 0,0,50,60"));
    for (BOOL answer : {TRUE, FALSE}) {
      // Each round clears the records first, so a count of 1 belongs to this tick alone. If a
      // FALSE answer stopped the requests, the plug-in would get no further ticks.
      plugin.answer = answer;
      host.ClearRecords();
      EXPECT_EQ(answer, panel->OnControlTimer()) << "the plug-in's answer";
      EXPECT_EQ(1, host.WakeRequests()) << "the window keeps ticking, whatever the answer";
    }
    plugin.answer = TRUE;
    EXPECT_TRUE(plugin.Saw("OnTimer 0 ''"));
    // A key release stops at the panel with 0; only the key press is passed on.
    EXPECT_EQ(0, panel->OnControlKeyUp('A', 1, 0));
    EXPECT_FALSE(plugin.SawAny("OnKeyUp"));
    EXPECT_TRUE(panel->OnControlKeyDown('A', 1, 0));
    EXPECT_TRUE(plugin.Saw("OnKeyDown 65"));
    plugin.answer = FALSE;
    EXPECT_FALSE(panel->SetControlFocus(TRUE)) << "the plug-in's answer";
    EXPECT_FALSE(panel->OnCheckMouseResponse(0, CPoint(5, 5)));
    plugin.answer = TRUE;
    EXPECT_TRUE(panel->OnControlRButtonUp(0, CPoint(5, 6)));
    // The plug-in sees 5,6 and not 1005,6: the button call itself doesn't map the point. Mapping
    // is a separate step, checked next.
    EXPECT_TRUE(plugin.Saw("rup 5,6"));
    CPoint point(5, 5);
    panel->OnMousePointChange(point);
    EXPECT_EQ(1005, point.x) << "the plug-in maps the points";
    // The 7 is the plug-in's own result, so the panel returns it unchanged.
    EXPECT_EQ(7, panel->OnControlMessage(555, 2, 0, 0));
    EXPECT_TRUE(plugin.Saw("OnMessage 555:2"));
    panel->SetVisible(FALSE);
    EXPECT_TRUE(plugin.Saw("SetVisible 0"));
    panel->SetDisable(TRUE);
    EXPECT_TRUE(plugin.Saw("SetDisable 1"));

    ITavHostWnd* hostWnd = plugin.host;
    ASSERT_EQ(&panel->GetHostObject(), hostWnd);
    // The count starts at 0 and doesn't govern the object's life, which is tied to the panel. A
    // plug-in that releases more than it added must therefore destroy nothing.
    EXPECT_EQ(0u, panel->GetHostObject().GetRefCount()) << "handed over without a reference";
    void* same = nullptr;
    // The query gives the same pointer back and adds no reference, as the next count shows, so the
    // test has nothing to release for it.
    EXPECT_EQ(S_OK, hostWnd->QueryInterface(IID_IUnknown, &same));
    EXPECT_EQ(hostWnd, same);
    EXPECT_EQ(0u, panel->GetHostObject().GetRefCount());
    EXPECT_EQ(1u, hostWnd->AddRef());
    EXPECT_EQ(0u, hostWnd->Release());
    EXPECT_EQ(0u, hostWnd->Release()) << "never below 0";
    EXPECT_EQ(panel, host.GetControl(0)) << "the panel stays where it is";
    // Unlike the query, GetHostWnd adds a reference, and the count goes from 0 to 1. Nobody
    // releases it here, and the host and panel still go away as usual.
    EXPECT_EQ(hostWnd, panel->GetHostWnd());
    EXPECT_EQ(1u, panel->GetHostObject().GetRefCount());
    EXPECT_EQ(L"Software\\Test", std::wstring(hostWnd->GetAppRegistry()));
    EXPECT_EQ(std::wstring(TavSystem::GetExePath()), std::wstring(hostWnd->GetAppPath()));
    EXPECT_EQ(nullptr, hostWnd->GetPaintHWnd()) << "no dialog above";
    EXPECT_EQ(0, hostWnd->Reserved13(1, 2, 3, 4));
    // Hiding, disabling and all the reference counting above must not have made the panel give up
    // its plug-in.
    EXPECT_FALSE(plugin.Saw("Release"));
  }
}

TEST(CTavPanel, ThePanelReleasesItsPluginWhenItGoesOrASecondOneComes) {
  PanelSystem system;
  // Both plug-ins are declared outside the block, so they still exist when the host destroys the
  // panel and the panel releases the second one.
  RecordingPlugin first;
  RecordingPlugin second;
  {
    ControlTestHost host(CRect(0, 0, 400, 400));
    CTavPanel* panel = LoadPanel(host, LR"(<div pos="0,0,100,100"/>)");
    ASSERT_TRUE(panel);
    panel->AttachPlugin(&first, nullptr, L"first");
    panel->AttachPlugin(&second, nullptr, L"second");
    // The first one is released at once when it is replaced, not only when the panel goes, and the
    // new one is left alone.
    EXPECT_TRUE(first.Saw("Release"));
    EXPECT_FALSE(second.Saw("Release"));
    EXPECT_EQ(L"second", std::wstring(panel->GetPluginFile()));
  }
  // The host's end is the only event since the last check, so the release comes from the panel's
  // destruction.
  EXPECT_TRUE(second.Saw("Release"));
}

TEST(CTavPanel, PluginModulesLoadOnlyFromTheProgramsFolderAndAFailureLeavesAPlainPanel) {
  PanelSystem system;
  ControlTestHost host(CRect(0, 0, 400, 400));
  CTavPanel* panel = LoadPanel(host, LR"(<div name="p" pos="0,0,100,100"/>)");
  ASSERT_TRUE(panel);
  // Only the bare file name gets as far as the loader, which reports 2, file not found. A path
  // upwards, a full path and a subfolder are refused by their form; version.dll exists on Windows,
  // so its refusal can't come from a missing file.
  const struct {
    LPCWSTR value;
    const char* logged;
  } kCases[] = {
      {L"absent.dll", "Load UI plugin absent.dll failed, errorcode is 2"},
      {L"..\\up.dll", "Load UI plugin ..\\up.dll failed, only modules in the program's folder"},
      {L"C:\\windows\\system32\\version.dll",
       "Load UI plugin C:\\windows\\system32\\version.dll "
       "failed, only modules in the program's folder"},
      {L"sub/x.dll", "Load UI plugin sub/x.dll failed, only modules"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(test.value));
    // The attribute counts as set even though the load failed, so the log and the null plug-in are
    // the only signs of it.
    EXPECT_EQ(1, panel->SetAttribute(L"plugin", test.value, TRUE));
    EXPECT_EQ(nullptr, panel->GetPlugin());
    EXPECT_THAT(system.Log(), HasSubstr(test.logged));
  }
  // With no plug-in to ask, the panel gives its own answer, so the failed attempts have not made
  // it deaf to the mouse.
  EXPECT_TRUE(panel->OnCheckMouseResponse(0, CPoint(5, 5))) << "a plain panel";
}
