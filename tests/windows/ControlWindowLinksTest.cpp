// What a control asks of the window above it: the window it paints into, screen points, the
// outer host of a panel tree that runs inside another program's panel, and whether the caller
// runs on the owning dialog's thread. Dialogs and popups are real windows under the test
// display; the outer host is a recording stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "controls/base/CTavPanel.h"
#include "controls/base/ITavHostWnd.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// The one dialog made with this id below gets no window in the test, so nothing depends on what
// the template holds.
const UINT kTemplate = 102;
// Away from the screen centre and from where the other window tests put their windows.
const int kAsideX = 480;
const int kAsideY = 300;

using DialogPtr = std::unique_ptr<CDlgBase>;

// Wraps the body in a dialog of 200 by 120, so the control positions given by the tests have to
// lie inside that area. The caller owns the result and has to check it before use.
DialogPtr OpenDialog(const std::wstring& body) {
  const std::wstring xml =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"200\" height=\"120\"><body>" + body +
      L"</body></dlg>";
  // The fixed place lets a test work out screen points by hand: client point (17, 23) has to come
  // out as (480 + 17, 300 + 23), which is (497, 323).
  return AsideDialog::Open(xml, {kAsideX, kAsideY});
}

// Asks Windows itself for the expected screen point, so a control's answer is checked against
// something other than the code under test. The point is passed by value, so the caller's own
// stays as it was.
CPoint ThroughWindow(HWND window, CPoint point) {
  ::ClientToScreen(window, &point);
  return point;
}

// The host of a program that runs our panels inside its own: it answers a window of its own
// and shifts screen points by a fixed offset, and counts its references.
class RecordingHost : public ITavHostWnd {
 public:
  static constexpr int kShiftX = 1000;
  static constexpr int kShiftY = 2000;

  explicit RecordingHost(HWND paintWindow) : m_paintWindow(paintWindow) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Counts down without deleting at zero. The hosts are locals of the tests, which read the count
  // after the last reference has been given back.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  CString STDMETHODCALLTYPE GetAppName() override { return CString(); }
  CString STDMETHODCALLTYPE GetAppPath() override { return CString(); }
  CString STDMETHODCALLTYPE GetAppVersion() override { return CString(); }
  DWORD STDMETHODCALLTYPE GetLanguage() override { return 0; }
  CString STDMETHODCALLTYPE GetAppRegistry() override { return CString(); }
  CString STDMETHODCALLTYPE GetAppCopyright() override { return CString(); }
  CString STDMETHODCALLTYPE GetAppHomeURL() override { return CString(); }
  CString STDMETHODCALLTYPE GetAppDownloadURL() override { return CString(); }
  LRESULT STDMETHODCALLTYPE Reserved11(WPARAM, LPARAM) override { return 0; }
  LRESULT STDMETHODCALLTYPE Reserved12(WPARAM, LPARAM) override { return 0; }
  LRESULT STDMETHODCALLTYPE Reserved13(WPARAM, WPARAM, LPARAM, LPARAM) override { return 0; }
  LRESULT STDMETHODCALLTYPE Reserved14(WPARAM, WPARAM, LPARAM) override { return 0; }
  DWORD STDMETHODCALLTYPE GetAppID() override { return 0; }
  BOOL STDMETHODCALLTYPE GetWindowBkInfo(int*, int*, COLORREF*, CString*) override { return FALSE; }
  BOOL STDMETHODCALLTYPE SetWindowBkInfo(int, int, COLORREF, LPCWSTR) override { return FALSE; }
  // The two shifts are large and different, so a point left alone, or with its axes swapped,
  // cannot pass for a mapped one: (7, 8) becomes (1007, 2008).
  void STDMETHODCALLTYPE ClientToScreen(POINT* point) override {
    point->x += kShiftX;
    point->y += kShiftY;
  }
  HWND STDMETHODCALLTYPE GetPaintHWnd() override { return m_paintWindow; }
  void STDMETHODCALLTYPE SetTooltip(UINT, LPCWSTR, RECT, int) override {}
  void STDMETHODCALLTYPE ClearTooltip() override {}
  void STDMETHODCALLTYPE SetTooltipCtrlID(int) override {}
  int STDMETHODCALLTYPE GetTooltipCtrlID() override { return 0; }

  // Starts at 0, not at the usual 1 of a counted object, so the number shows just the references
  // that the panel took.
  ULONG refs = 0;

 private:
  HWND m_paintWindow;
};

// Any window handle will do as the host's answer: it is only compared.
HWND HostWindow() {
  return ::GetDesktopWindow();
}

}  // namespace

TEST(ControlWindowLinks, AControlInADialogPaintsIntoTheDialogsWindowAndMapsPointsThroughIt) {
  // Declared first in every test, so it is destroyed last and the dialogs and controls below it go
  // while the system still exists.
  DialogTestSystem system;
  // The control asked is nested in another one, so the window has to be found across more than one
  // level.
  DialogPtr dialog = OpenDialog(
      L"<testctl name='outer' pos='10,10,150,100'><testctl name='inner' pos='5,5,40,40'/>"
      L"</testctl>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  CControlBase* inner = dialog->FindControl(L"inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ(dialog->GetSafeHwnd(), inner->GetPaintHWnd());
  CPoint point(17, 23);
  inner->ClientToScreen(point);
  // This line compares with what Windows says, the next with the position the test chose. The
  // second would also notice a dialog that was not placed where the test asked.
  EXPECT_EQ(ThroughWindow(dialog->GetSafeHwnd(), CPoint(17, 23)), point);
  EXPECT_EQ(CPoint(kAsideX + 17, kAsideY + 23), point);
  EXPECT_EQ(nullptr, inner->GetParentHostWnd()) << "no panel above runs in another program";
}

TEST(ControlWindowLinks, AControlInAPopupUsesThePopupsWindowNotTheDialogsBehindIt) {
  DialogTestSystem system;
  DialogPtr dialog = OpenDialog(L"<testctl name='opener' pos='10,10,50,50'/>");
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  auto* popup = new CDlgPopup;  // its own owner once it is created
  popup->SetAutoClose(FALSE);
  // Gives the popup a way back to the dialog, which does have a window. The null expected below
  // therefore shows that the dialog's window is not taken in place of the popup's own.
  popup->SetParentObject(dialog->FindControl(L"opener"));
  popup->LoadXmlText(
      LR"(<?xml version="1.0"?><popup width="100" height="60">
      <testctl name="item" pos="10,10,90,50"/></popup>)");
  CControlBase* item = popup->FindControl(L"item");
  ASSERT_TRUE(item);
  EXPECT_EQ(nullptr, item->GetPaintHWnd()) << "the popup has no window yet";
  CPoint unchanged(3, 4);
  item->ClientToScreen(unchanged);
  EXPECT_EQ(CPoint(3, 4), unchanged);

  // The rectangle is 100 by 60 (220 - 120 and 90 - 30), the size the XML states.
  ASSERT_TRUE(dialog->OpenDlgPopup(popup, CRect(120, 30, 220, 90), 1044, TRUE));
  const HWND window = popup->GetSafeHwnd();
  ASSERT_TRUE(window);
  EXPECT_EQ(window, item->GetPaintHWnd());
  CPoint point(5, 6);
  item->ClientToScreen(point);
  EXPECT_EQ(ThroughWindow(window, CPoint(5, 6)), point);
  // Makes sure the two windows lie at different places. If they shared an origin, the check above
  // would pass for either of them.
  EXPECT_NE(ThroughWindow(dialog->GetSafeHwnd(), CPoint(5, 6)), point);
  EXPECT_EQ(nullptr, item->GetParentHostWnd());
  dialog->CloseDlgPopup();
  // The popup goes while messages are handled, so the test pumps them. It asks about the pointer
  // through a static function and does not call a method on an object that may be gone.
  EXPECT_TRUE(MessagePump::RunUntil([popup] { return !CDlgPopup::IsAlive(popup); }));
}

TEST(ControlWindowLinks, WithoutAWindowTheOuterHostOfAPanelAboveAnswers) {
  DialogTestSystem system;
  // Declared outside the block so that it outlives the panel: the panel gives its reference back
  // in its destructor, and the count is read after that.
  RecordingHost host(HostWindow());
  {
    CTavPanel root(nullptr, nullptr);
    root.SetOuterHost(&host);
    EXPECT_EQ(1u, host.refs) << "the panel holds one reference";
    root.SetOuterHost(&host);
    EXPECT_EQ(1u, host.refs) << "the same host again takes no second one";
    auto* middle = new DialogTestControl(nullptr, &root);
    root.AddControl(middle);  // the panel owns it
    auto* leaf = new DialogTestControl(nullptr, middle);
    middle->AddControl(leaf);

    EXPECT_EQ(nullptr, root.GetParentHostWnd()) << "the walk starts at the parent";
    // The first control sits directly below the panel. The second is a level deeper, so its walk
    // has to pass a control that has no host to offer.
    for (CControlBase* below :
         {static_cast<CControlBase*>(middle), static_cast<CControlBase*>(leaf)}) {
      // Compares addresses: the control has to get the outer host object itself and not the
      // panel's own host interface.
      EXPECT_EQ(&host, below->GetParentHostWnd());
      EXPECT_EQ(HostWindow(), below->GetPaintHWnd());
      CPoint point(7, 8);
      below->ClientToScreen(point);
      EXPECT_EQ(CPoint(7 + RecordingHost::kShiftX, 8 + RecordingHost::kShiftY), point);
    }
    // The panel's own host interface, as its plug-in sees it, passes the outer host on.
    EXPECT_EQ(HostWindow(), root.GetHostObject().GetPaintHWnd());
    POINT raw = {1, 2};
    root.GetHostObject().ClientToScreen(&raw);
    EXPECT_EQ(1 + RecordingHost::kShiftX, raw.x);

    // Through a popup and a dialog opened from below the panel: the walk goes on at whatever
    // opened them.
    CDlgPopup popup;
    popup.SetParentObject(leaf);
    popup.LoadXmlText(LR"(<?xml version="1.0"?><popup><testctl name="p" pos="0,0,5,5"/></popup>)");
    ASSERT_TRUE(popup.FindControl(L"p"));
    EXPECT_EQ(&host, popup.FindControl(L"p")->GetParentHostWnd());
    CDlgBase dialog(kTemplate);
    dialog.SetParentObject(middle);
    // Has the dialog as its parent but is not added to it, so the test keeps ownership. Being
    // declared later, it is destroyed before the dialog.
    DialogTestControl inDialog(nullptr, &dialog);
    EXPECT_EQ(&host, inDialog.GetParentHostWnd());
  }
  EXPECT_EQ(0u, host.refs) << "given back when the panel goes";
}

TEST(ControlWindowLinks, NeitherAWindowNorAHostGivesNoWindowAndLeavesThePoint) {
  DialogTestSystem system;
  CTavPanel root(nullptr, nullptr);
  auto* child = new DialogTestControl(nullptr, &root);
  root.AddControl(child);
  EXPECT_EQ(nullptr, child->GetParentHostWnd());
  EXPECT_EQ(nullptr, child->GetPaintHWnd());
  CPoint point(7, 8);
  child->ClientToScreen(point);
  EXPECT_EQ(CPoint(7, 8), point);
  RecordingHost host(HostWindow());
  root.SetOuterHost(&host);
  // Null gives the reference back, so the count goes from 0 to 1 and back to 0. It has to happen
  // here, because the host is declared after the panel and is destroyed before it.
  root.SetOuterHost(nullptr);
  EXPECT_EQ(0u, host.refs);
  EXPECT_EQ(nullptr, child->GetParentHostWnd());
}

TEST(ControlWindowLinks, TestMainThreadTellsACallFromAnotherThread) {
  DialogTestSystem system;
  DialogPtr dialog = OpenDialog(L"<testctl name='c' pos='10,10,50,50'/>");
  ASSERT_TRUE(dialog);
  CControlBase* control = dialog->FindControl(L"c");
  ASSERT_TRUE(control);
  // Has no parent, so there is no dialog whose thread could be compared with the caller's.
  DialogTestControl loose(nullptr, nullptr);

  EXPECT_TRUE(control->TestMainThread());
  EXPECT_TRUE(loose.TestMainThread()) << "no dialog to ask";
  // Shows that the message is not in the log yet, so finding it at the end proves that the call
  // from the other thread wrote it.
  EXPECT_THAT(system.Log(), Not(HasSubstr("TestMainThread failed")));
  // Both start with the opposite of what is expected, so a thread that did not store its answers
  // would fail the test.
  BOOL fromOther = TRUE;
  BOOL looseFromOther = FALSE;
  std::thread other([&] {
    fromOther = control->TestMainThread();
    looseFromOther = loose.TestMainThread();
  });
  // The thread writes to locals of this function through references, so it has to end before they
  // are read or go out of scope.
  other.join();
  EXPECT_FALSE(fromOther);
  EXPECT_TRUE(looseFromOther);
  EXPECT_THAT(system.Log(), HasSubstr("TestMainThread failed"));
}
