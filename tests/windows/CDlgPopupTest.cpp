// Popups as real windows under the test display: loaded from XML with test controls and
// buttons, created over an owner window that writes down what it is told, drawn (read back
// through WM_PRINTCLIENT, the same drawing that the layered update pushes to the screen),
// driven with mouse and key messages, deactivated, closed in every way and deleted by
// themselves.
#include "windows/CDlgPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "core/ControlFactory.h"
#include "core/TavSystem.h"
#include "platform/mfc/CWnd.h"
#include "tests/support/HeldKeys.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMouse.h"

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const UINT kMenuMessage = WM_USER + 20;  // 1044, what menus pass
// Where the test windows go: away from the screen centre and from the place where the dialog
// tests of other test programs put their windows and the pointer.
const int kAsideX = 720;
const int kAsideY = 600;
const DWORD kBorder = 0x0093D1;  // red 0, green 147, blue 209
const DWORD kWhite = 0xFFFFFF;
const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00FF00;
const DWORD kBlue = 0x0000FF;

CRect Aside(int width, int height) {
  return CRect(kAsideX, kAsideY, kAsideX + width, kAsideY + height);
}

// The pointer away from every test window: the popup reads it to refresh the hover state.
void ParkPointer() {
  ::SetCursorPos(0, 0);
}

// A top-level window that writes down the messages from WM_USER up that it receives, and
// whether the watched popup existed when each came.
class RecordingOwner : public CWnd {
 public:
  struct Note {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool popupAlive;
  };

  RecordingOwner() {
    CreateEx(0, AfxRegisterWndClass(0), L"popup owner", WS_POPUP | WS_VISIBLE,
             CRect(kAsideX + 320, kAsideY, kAsideX + 420, kAsideY + 100), nullptr, 0);
  }

  const CDlgPopup* watched = nullptr;
  std::function<void()> onNote;  // runs while the owner handles each message
  std::vector<Note> notes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message < WM_USER || message >= WM_APP) return CWnd::WindowProc(message, wParam, lParam);
    notes.push_back({message, wParam, lParam, CDlgPopup::IsAlive(watched) != FALSE});
    if (onNote) onNote();
    return 0;
  }
};

// What a test popup saw; kept by the test, since the popup deletes itself.
struct PopupJournal {
  struct Notification {
    UINT id;
    UINT code;
  };
  struct Key {
    UINT key;
    UINT repeat;
    UINT flags;
  };
  std::vector<Notification> notifications;
  std::vector<Key> windowKeys;
  bool destroyed = false;
  UINT timerAtRefusedCreate = 0;
};

// A popup that reports into a journal and, when asked, refuses its WM_CREATE after the base
// has handled it.
class TestPopup : public CDlgPopup {
 public:
  explicit TestPopup(PopupJournal& journal, bool refuseCreate = false)
      : m_journal(journal), m_refuseCreate(refuseCreate) {}
  ~TestPopup() override { m_journal.destroyed = true; }

  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    m_journal.notifications.push_back({id, code});
    return CDlgPopup::OnControlMessage(id, code, wParam, lParam);
  }
  BOOL OnWindowKeyDown(UINT key, UINT repeat, UINT flags) override {
    m_journal.windowKeys.push_back({key, repeat, flags});
    return FALSE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_CREATE || !m_refuseCreate) {
      return CDlgPopup::WindowProc(message, wParam, lParam);
    }
    CDlgPopup::WindowProc(message, wParam, lParam);
    m_journal.timerAtRefusedCreate = GetAnimationTimer();
    return -1;
  }

 private:
  PopupJournal& m_journal;
  bool m_refuseCreate;
};

// A control of the element "probe" that writes down every key and wheel notch it is offered
// (in one list for all probes, in order) and takes the key of its "takes" attribute and, with
// "wheel" 1, every notch.
class ProbeControl : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"probe")

 public:
  struct Offer {
    std::wstring name;
    UINT key;
    UINT modifier;
    friend bool operator==(const Offer& a, const Offer& b) {
      return a.name == b.name && a.key == b.key && a.modifier == b.modifier;
    }
  };

  ProbeControl(HWND hWnd, CTavObject* parent) : CControlBase(hWnd, parent) {}

  static ControlFactory* NewFactory() {
    return new ControlFactory{&ProbeControl::ElementName, &ProbeControl::Create, nullptr};
  }
  static std::vector<Offer>& Offers() {
    static auto* offers = new std::vector<Offer>;  // outlives every probe
    return *offers;
  }
  static std::vector<std::wstring>& Scrolls() {
    static auto* scrolls = new std::vector<std::wstring>;
    return *scrolls;
  }

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
    HRESULT result = CControlBase::SetAttribute(name, value, loading);
    if (result >= 0) return result;
    if (name == L"takes") m_takes = static_cast<UINT>(_wtoi(value));
    if (name == L"wheel") m_wheel = _wtoi(value) != 0;
    return (name == L"takes" || name == L"wheel") ? 1 : E_FAIL;
  }
  BOOL OnControlKeyDown(UINT key, UINT, UINT modifier) override {
    Offers().push_back({m_name.GetString(), key, modifier});
    return m_takes != 0 && key == m_takes;
  }
  BOOL OnControlScroll(BOOL, BOOL down, CPoint) override {
    Scrolls().push_back(m_name.GetString() + std::wstring(down ? L" down" : L" up"));
    return m_wheel;
  }

 private:
  static CControlBase* Create(LPCWSTR elementName, HWND hWnd, CTavObject* parent) {
    if (!elementName || std::wcscmp(elementName, ElementName()) != 0) return nullptr;
    return new ProbeControl(hWnd, parent);  // owned by the caller
  }

  UINT m_takes = 0;
  BOOL m_wheel = FALSE;
};

// One test's world: its journal, a fresh system with the given package files and the probe
// type, and an owner window. The owner goes first, taking any popup still open with it.
struct Scene {
  explicit Scene(const std::vector<DialogTestSystem::File>& files = {}) : system(files) {
    TavSystem::Instance()->RegisterControlFactory(ProbeControl::NewFactory());  // it owns it
    ProbeControl::Offers().clear();
    ProbeControl::Scrolls().clear();
    ParkPointer();
  }

  // A new popup from a package file, created over the owner and shown without activation;
  // null when Create failed (the popup is deleted then).
  TestPopup* Open(const std::wstring& xmlFile, CRect rect, UINT message = kMenuMessage) {
    auto* popup = new TestPopup(journal);  // deletes itself once created
    popup->LoadXmlFile(xmlFile.c_str());
    if (!popup->Create(&owner, rect, message)) {
      delete popup;
      return nullptr;
    }
    owner.watched = popup;
    // Windows of the tests running beside this one may take the activation while the popup
    // comes up: it must not close by itself before the test has looked at it.
    const BOOL autoClose = popup->GetAutoClose();
    popup->SetAutoClose(FALSE);
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    MessagePump::Drain();
    popup->SetAutoClose(autoClose);
    return popup;
  }

  // Pumps until the popup has deleted itself.
  bool WaitGone(const CDlgPopup* popup) {
    return MessagePump::RunUntil([popup] { return !CDlgPopup::IsAlive(popup); });
  }

  PopupJournal journal;
  DialogTestSystem system;
  RecordingOwner owner;
};

std::string PopupFile(const std::string& attributes, const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><popup " + attributes + ">" + content +
         "</popup>";
}

DialogTestControl* TestControl(CDlgPopup& popup, LPCWSTR name) {
  return dynamic_cast<DialogTestControl*>(popup.FindControl(name));
}

LRESULT SendMouse(CDlgPopup& popup, UINT message, int x, int y, WPARAM flags = 0) {
  return SentMouse::Send(popup.GetSafeHwnd(), message, x, y, flags);
}

void Click(CDlgPopup& popup, int x, int y) {
  SentMouse::Click(popup.GetSafeHwnd(), x, y);
}

// A key message's lParam as the keyboard makes it: repeat count and scan code.
LPARAM KeyLParam(UINT repeat, UINT scanCode) {
  return static_cast<LPARAM>(repeat | (scanCode << 16));
}

// A 20 x 20 picture of three vertical bands: columns 0-3 red, 4-15 green, 16-19 blue, so that
// every part of a nine-grid shows which part of the picture it came from. "" on failure.
std::wstring WriteBands(const std::wstring& path) {
  Gdiplus::Bitmap bitmap(20, 20, PixelFormat32bppARGB);
  for (int x = 0; x < 20; ++x) {
    const Gdiplus::ARGB colour = x < 4 ? 0xFFFF0000 : (x < 16 ? 0xFF00FF00 : 0xFF0000FF);
    for (int y = 0; y < 20; ++y) bitmap.SetPixel(x, y, Gdiplus::Color(colour));
  }
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return L"";
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    if (bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok) return path;
  }
  return L"";
}

CSize WindowSize(HWND hWnd) {
  RECT window = {};
  ::GetWindowRect(hWnd, &window);
  return CSize(window.right - window.left, window.bottom - window.top);
}

}  // namespace

TEST(CDlgPopup, OpensAsAnOwnedToolWindowAtItsXmlSizeOrTheGivenRectangle) {
  struct Case {
    const char* attributes;
    CRect rect;
    CSize size;
    bool topmost;
  };
  const Case cases[] = {
      {"width='120' height='80'", Aside(300, 300), CSize(120, 80), true},
      {"", Aside(150, 90), CSize(150, 90), true},
      {"width='120'", Aside(150, 90), CSize(150, 90), true},  // both or neither
      {"topmost='0'", Aside(100, 50), CSize(100, 50), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Scene scene({{L"popup.xml", PopupFile(c.attributes, "<testctl name='a' pos='10,10,40,30'/>")}});
    auto* popup = new TestPopup(scene.journal);
    popup->LoadXmlFile(L"popup.xml");
    ASSERT_TRUE(popup->Create(&scene.owner, c.rect, kMenuMessage));
    const HWND hWnd = popup->GetSafeHwnd();
    EXPECT_FALSE(::IsWindowVisible(hWnd)) << "the caller shows it";
    popup->ShowWindow(SW_SHOWNOACTIVATE);

    RECT window, client;
    ::GetWindowRect(hWnd, &window);
    ::GetClientRect(hWnd, &client);
    EXPECT_EQ(c.rect.left, window.left);
    EXPECT_EQ(c.rect.top, window.top);
    EXPECT_EQ(c.size, WindowSize(hWnd));
    EXPECT_EQ(c.size, CSize(client.right, client.bottom)) << "the whole window is client area";
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(0u, style & WS_CAPTION);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ(c.topmost, (exStyle & WS_EX_TOPMOST) != 0);
    EXPECT_EQ(scene.owner.GetSafeHwnd(), ::GetWindow(hWnd, GW_OWNER));
    EXPECT_TRUE(popup->IsCreated());
    EXPECT_TRUE(popup->IsInitialised());
    ASSERT_NE(nullptr, TestControl(*popup, L"a"));
    EXPECT_EQ(hWnd, TestControl(*popup, L"a")->GetHWND()) << "loaded before the window existed";
    popup->CloseWindow();
    EXPECT_TRUE(scene.WaitGone(popup));
  }
}

TEST(CDlgPopup, PaintsAWhiteBodyWithABlueBorderUnderItsControlsWithoutAnImage) {
  Scene scene(
      {{L"popup.xml", PopupFile("width='120' height='80'",
                                "<testctl name='red' pos='20,20,60,50' color='FF0000'/>"
                                "<testctl name='blue' pos='50,30,90,60' color='0000FF'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(120, 80));
  ASSERT_NE(nullptr, popup);
  ::UpdateWindow(popup->GetSafeHwnd());

  ClientPicture picture(popup->GetSafeHwnd());
  ASSERT_TRUE(picture.IsValid());
  EXPECT_TRUE(picture.SavePng(ClientPicture::ScreenshotPath(L"popup-plain.png")));
  for (CPoint border : {CPoint(0, 0), CPoint(60, 0), CPoint(0, 40), CPoint(119, 79)}) {
    EXPECT_EQ(kBorder, picture.Rgb(border.x, border.y)) << border.x << "," << border.y;
  }
  EXPECT_EQ(kWhite, picture.Rgb(1, 1));
  EXPECT_EQ(kWhite, picture.Rgb(118, 78));
  EXPECT_EQ(kRed, picture.Rgb(25, 25));
  EXPECT_EQ(kBlue, picture.Rgb(55, 35)) << "later controls are drawn over earlier ones";
  EXPECT_TRUE(::GetWindowLongW(popup->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
}

// The popup keeps its picture between paints: a control that changes is drawn again alone,
// over the background, and the rest of the picture stays, whether the background is the plain
// body or an image.
TEST(CDlgPopup, APaintDrawsAgainOnlyThePartThatChanged) {
  const char* const backgrounds[] = {"", "bkimg='bands.png' bkmode='frame' framesize='4'"};
  for (const char* background : backgrounds) {
    SCOPED_TRACE(background);
    Scene scene({{L"popup.xml",
                  PopupFile(std::string("width='120' height='80' autoclose='0' ") + background,
                            "<testctl name='left' pos='10,10,40,40' color='FF00FF'/>"
                            "<testctl name='middle' pos='50,10,80,40' color='00FFFF'/>"
                            "<testctl name='right' pos='90,10,110,40' color='808080'/>")}});
    ASSERT_FALSE(WriteBands(scene.system.PathOf(L"bands.png")).empty());
    TestPopup* popup = scene.Open(L"popup.xml", Aside(120, 80));
    ASSERT_NE(nullptr, popup);
    const HWND hWnd = popup->GetSafeHwnd();
    ::UpdateWindow(hWnd);
    DialogTestControl* left = TestControl(*popup, L"left");
    DialogTestControl* middle = TestControl(*popup, L"middle");
    DialogTestControl* right = TestControl(*popup, L"right");
    ASSERT_TRUE(left && middle && right);
    const int leftDraws = left->Draws();
    const int rightDraws = right->Draws();
    ASSERT_GT(leftDraws, 0);
    // A layered window's picture cannot be read from its window DC, so it is printed; printing
    // shows the kept picture without drawing anything, and the draw counts show which controls
    // a real paint drew.
    const DWORD beside = ClientPicture(hWnd).Rgb(45, 20);

    middle->SetColor(RGB(255, 255, 0));
    ::UpdateWindow(hWnd);
    EXPECT_EQ(leftDraws, left->Draws());
    EXPECT_EQ(rightDraws, right->Draws());
    ClientPicture picture(hWnd);
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(0xFFFF00u, picture.Rgb(60, 20));
    EXPECT_EQ(0xFF00FFu, picture.Rgb(20, 20)) << "not covered by the background drawn again";
    EXPECT_EQ(0x808080u, picture.Rgb(100, 20));
    EXPECT_EQ(beside, picture.Rgb(45, 20));
    popup->CloseWindow();
    EXPECT_TRUE(scene.WaitGone(popup));
  }
}

TEST(CDlgPopup, DrawsItsBackgroundImageAsTheBkmodeSays) {
  struct Pixel {
    int x, y;
    DWORD rgb;
  };
  struct Case {
    const char* attributes;
    CSize size;
    std::vector<Pixel> pixels;
  };
  const std::vector<Case> cases = {
      // Once at its own size, the window taking that size.
      {"bkmode='image'", CSize(20, 20), {{1, 10, kRed}, {10, 10, kGreen}, {18, 10, kBlue}}},
      // Nine-grid with framesize on every side: the bands keep 4 pixels at the edges.
      {"bkmode='frame' framesize='4'",
       CSize(80, 60),
       {{1, 30, kRed}, {70, 30, kGreen}, {78, 30, kBlue}}},
      // Nine-grid with the four border sizes: 8 on the left, 2 on the right.
      {"bkmode='mid' width-lt='8' height-lt='4' width-rb='2' height-rb='4'",
       CSize(80, 60),
       {{1, 30, kRed}, {6, 30, kGreen}, {70, 30, kBlue}}},
      // Not a mode (the letter case counts): the default, frame, stays.
      {"bkmode='Image' framesize='4'", CSize(80, 60), {{1, 30, kRed}, {70, 30, kGreen}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // Mode image shows the window at creation, active: another program's window taking the
    // activation must not close it before it is looked at.
    Scene scene({{L"popup.xml",
                  PopupFile(std::string(c.attributes) + " bkimg='bands.png' autoclose='0'", "")}});
    ASSERT_FALSE(WriteBands(scene.system.PathOf(L"bands.png")).empty());
    TestPopup* popup = scene.Open(L"popup.xml", Aside(80, 60));
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(c.size, WindowSize(popup->GetSafeHwnd()));
    ClientPicture picture(popup->GetSafeHwnd());
    ASSERT_TRUE(picture.IsValid());
    for (const Pixel& pixel : c.pixels) {
      EXPECT_EQ(pixel.rgb, picture.Rgb(pixel.x, pixel.y)) << pixel.x << "," << pixel.y;
    }
    popup->CloseWindow();
    EXPECT_TRUE(scene.WaitGone(popup));
  }
}

TEST(CDlgPopup, TakesItsBackgroundFromACreationOverload) {
  Scene scene;
  ASSERT_FALSE(WriteBands(scene.system.PathOf(L"bands.png")).empty());
  // The resource 201 of the test program is a PNG of 32 x 8; mode image sizes the window.
  auto* fromResource = new TestPopup(scene.journal);
  fromResource->SetAutoClose(FALSE);  // shown and active from its creation on
  ASSERT_TRUE(fromResource->Create(&scene.owner, Aside(200, 100), kMenuMessage, 201u, 0, 4));
  EXPECT_EQ(CSize(32, 8), WindowSize(fromResource->GetSafeHwnd()));
  // A file in frame mode over the whole rectangle, whatever the XML said about the size.
  auto* fromFile = new TestPopup(scene.journal);
  fromFile->SetAttribute(L"width", L"300", TRUE);
  fromFile->SetAttribute(L"height", L"300", TRUE);
  ASSERT_TRUE(
      fromFile->Create(&scene.owner, Aside(80, 60), kMenuMessage, CString(L"bands.png"), 1, 4));
  EXPECT_EQ(CSize(80, 60), WindowSize(fromFile->GetSafeHwnd()));
  ClientPicture picture(fromFile->GetSafeHwnd());
  EXPECT_EQ(kGreen, picture.Rgb(40, 30));
  EXPECT_EQ(kBlue, picture.Rgb(78, 30));
  fromResource->CloseWindow();
  fromFile->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(fromResource));
  EXPECT_TRUE(scene.WaitGone(fromFile));
}

TEST(CDlgPopup, UpdatesItsLayerByBkalphaAndTheKindOfBackground) {
  EXPECT_EQ(static_cast<DWORD>(ULW_COLORKEY), CDlgPopup::LayerFlags(TRUE, FALSE));
  EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), CDlgPopup::LayerFlags(TRUE, TRUE));
  EXPECT_EQ(0u, CDlgPopup::LayerFlags(FALSE, TRUE));
  EXPECT_EQ(0u, CDlgPopup::LayerFlags(FALSE, FALSE));
}

TEST(CDlgPopup, RoutesTheMouseToTheLastControlUnderItAndHoldsThePress) {
  Scene scene({{L"popup.xml", PopupFile("width='160' height='100'",
                                        "<testctl name='under' pos='20,20,100,60'/>"
                                        "<testctl name='over' pos='60,30,120,80'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(160, 100));
  ASSERT_NE(nullptr, popup);
  DialogTestControl* under = TestControl(*popup, L"under");
  DialogTestControl* over = TestControl(*popup, L"over");
  ASSERT_TRUE(under && over);

  SendMouse(*popup, WM_MOUSEMOVE, 80, 40);
  EXPECT_EQ(over, popup->GetHotControl());
  EXPECT_TRUE(under->Saw("move 80,40")) << "every control sees the move";
  SendMouse(*popup, WM_LBUTTONDOWN, 80, 40, MK_LBUTTON);
  EXPECT_TRUE(over->Saw("ldown 80,40"));
  EXPECT_FALSE(under->SawAny("ldown"));
  EXPECT_EQ(popup->GetSafeHwnd(), ::GetCapture());
  // While pressed, the moves go to the pressed control only, wherever they are.
  SendMouse(*popup, WM_MOUSEMOVE, 30, 25, MK_LBUTTON);
  EXPECT_TRUE(over->Saw("move 30,25"));
  EXPECT_FALSE(under->Saw("move 30,25"));
  SendMouse(*popup, WM_MOUSEMOVE, 80, 40, MK_LBUTTON);
  SendMouse(*popup, WM_LBUTTONUP, 80, 40);
  EXPECT_TRUE(over->Saw("lup 80,40"));
  EXPECT_EQ(nullptr, ::GetCapture());
  ASSERT_EQ(1u, scene.journal.notifications.size());
  EXPECT_EQ(over->GetID(), scene.journal.notifications[0].id);
  EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_UP), scene.journal.notifications[0].code);

  SendMessageW(popup->GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(over->Saw("move -1,-1"));
  EXPECT_EQ(nullptr, popup->GetHotControl());
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
}

TEST(CDlgPopup, OffersKeysToTheHotControlOnceThenToTheOthersThenToItself) {
  Scene scene({{L"popup.xml", PopupFile("width='200' height='60'",
                                        "<probe name='a' pos='0,0,50,50' takes='65'/>"
                                        "<probe name='b' pos='60,0,110,50'/>"
                                        "<probe name='c' pos='120,0,170,50'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(200, 60));
  ASSERT_NE(nullptr, popup);
  HWND hWnd = popup->GetSafeHwnd();
  SendMouse(*popup, WM_MOUSEMOVE, 80, 20);  // b is hot
  using Offer = ProbeControl::Offer;
  {
    HeldKeys ctrl({VK_CONTROL});
    ::SendMessageW(hWnd, WM_KEYDOWN, 'X', KeyLParam(3, 0x2D));
  }
  EXPECT_THAT(ProbeControl::Offers(),
              ElementsAre(Offer{L"b", 'X', VK_CONTROL}, Offer{L"a", 'X', VK_CONTROL},
                          Offer{L"c", 'X', VK_CONTROL}))
      << "the controls get the held modifiers, not the key message's flags";
  ASSERT_EQ(1u, scene.journal.windowKeys.size()) << "nobody took it: the popup's own turn";
  EXPECT_EQ(static_cast<UINT>('X'), scene.journal.windowKeys[0].key);
  EXPECT_EQ(3u, scene.journal.windowKeys[0].repeat);
  EXPECT_EQ(0x2Du, scene.journal.windowKeys[0].flags);

  ProbeControl::Offers().clear();
  {
    HeldKeys none({});
    ::SendMessageW(hWnd, WM_KEYDOWN, 'A', KeyLParam(1, 0x1E));
  }
  EXPECT_THAT(ProbeControl::Offers(), ElementsAre(Offer{L"b", 'A', 0}, Offer{L"a", 'A', 0}));
  EXPECT_EQ(1u, scene.journal.windowKeys.size()) << "a taken key does not reach the popup";
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
}

TEST(CDlgPopup, AFocusedButtonIsClickedBySpaceAsTheKeyboardSendsIt) {
  Scene scene({{L"popup.xml",
                PopupFile("width='200' height='60'", "<button name='ok' pos='10,10,90,40'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(200, 60));
  ASSERT_NE(nullptr, popup);
  CControlBase* button = popup->FindControl(L"ok");
  ASSERT_NE(nullptr, button);
  popup->SetFocusControl(button);
  HeldKeys none({});
  ::SendMessageW(popup->GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, KeyLParam(1, 0x39));
  ASSERT_EQ(2u, scene.journal.notifications.size());
  EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_DOWN), scene.journal.notifications[0].code);
  EXPECT_EQ(static_cast<UINT>(NOTIFY_BUTTON_UP), scene.journal.notifications[1].code);
  EXPECT_EQ(button->GetID(), scene.journal.notifications[1].id);
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
}

TEST(CDlgPopup, ScrollsOneNotchPerWholeWheelStep) {
  struct Case {
    short delta;
    std::vector<std::wstring> scrolls;
  };
  const Case cases[] = {{240, {L"w up", L"w up"}}, {-120, {L"w down"}}, {-60, {}}, {60, {}}};
  Scene scene({{L"popup.xml", PopupFile("width='100' height='60'",
                                        "<probe name='w' pos='0,0,100,60' wheel='1'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60));
  ASSERT_NE(nullptr, popup);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    ProbeControl::Scrolls().clear();
    const LRESULT taken =
        ::SendMessageW(popup->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta),
                       MAKELPARAM(kAsideX + 50, kAsideY + 30));
    EXPECT_EQ(ProbeControl::Scrolls(), c.scrolls);
    EXPECT_EQ(!c.scrolls.empty(), taken != 0);
  }
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
}

TEST(CDlgPopup, ClosesOnAnyNotificationOfItsCloseButton) {
  struct Case {
    const char* control;
    std::function<void(CDlgPopup&)> act;
  };
  const Case cases[] = {
      {"<button name='button.close' pos='10,10,60,40'/>",
       [](CDlgPopup& popup) { Click(popup, 30, 20); }},
      {"<testctl name='button.close' pos='10,10,60,40'/>",
       [](CDlgPopup& popup) {
         popup.FindControl(L"button.close")->SendMessage(NOTIFY_MOUSEMOVE, 0, 0);
       }},
      {"<testctl id='902' name='x' pos='10,10,60,40'/>",
       [](CDlgPopup& popup) { popup.FindControlByID(902)->SendMessage(NOTIFY_BUTTON_UP, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Scene scene({{L"popup.xml", PopupFile("width='100' height='60'",
                                          std::string(c.control) + "<testctl name='other'/>")}});
    TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60));
    ASSERT_NE(nullptr, popup);
    const HWND hWnd = popup->GetSafeHwnd();
    c.act(*popup);
    EXPECT_TRUE(scene.WaitGone(popup));
    EXPECT_TRUE(scene.journal.notifications.empty()) << "the close button's notice goes no further";
    ASSERT_EQ(1u, scene.owner.notes.size());
    EXPECT_EQ(kMenuMessage, scene.owner.notes[0].message);
    EXPECT_EQ(1u, scene.owner.notes[0].wParam);
    EXPECT_EQ(0, scene.owner.notes[0].lParam);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_THAT(DialogTestControl::DestroyJournal(), Contains(L"other")) << "controls deleted";
  }
}

TEST(CDlgPopup, TellsItsOwnerOnceWhileItExistsThenDeletesItself) {
  Scene scene({{L"popup.xml", PopupFile("width='100' height='60'", "<testctl name='a'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60), 1025);
  ASSERT_NE(nullptr, popup);
  const UINT serial = popup->GetSerial();
  const HWND hWnd = popup->GetSafeHwnd();
  EXPECT_TRUE(CDlgPopup::IsAlive(popup));
  EXPECT_TRUE(CDlgPopup::IsAlive(popup, serial));
  // Three closes asked for before any is handled: a posted one twice and a deactivation.
  popup->CloseWindow();
  popup->CloseWindow();
  ::SendMessageW(hWnd, WM_NCACTIVATE, FALSE, 0);
  EXPECT_TRUE(scene.owner.notes.empty()) << "the close is posted";
  EXPECT_TRUE(scene.WaitGone(popup));
  MessagePump::RunFor(50);
  ASSERT_EQ(1u, scene.owner.notes.size());
  EXPECT_EQ(1025u, scene.owner.notes[0].message);
  EXPECT_EQ(1u, scene.owner.notes[0].wParam);
  EXPECT_EQ(0, scene.owner.notes[0].lParam);
  EXPECT_TRUE(scene.owner.notes[0].popupAlive) << "told before the object goes";
  EXPECT_TRUE(scene.journal.destroyed);
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_FALSE(CDlgPopup::IsAlive(popup, serial));
  EXPECT_FALSE(CDlgPopup::IsAlive(nullptr));

  PopupJournal next;
  auto* later = new TestPopup(next);
  EXPECT_NE(serial, later->GetSerial());
  delete later;  // never created: the maker's to delete
  EXPECT_TRUE(next.destroyed);
}

TEST(CDlgPopup, AnOwnerThatClosesThePopupAgainWhileToldIsToldOnce) {
  Scene scene({{L"popup.xml", PopupFile("width='100' height='60'", "<testctl name='a'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60));
  ASSERT_NE(nullptr, popup);
  const HWND hWnd = popup->GetSafeHwnd();
  scene.owner.onNote = [hWnd] { ::SendMessageW(hWnd, WM_CLOSE, 0, 0); };
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
  EXPECT_EQ(1u, scene.owner.notes.size());
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_TRUE(scene.journal.destroyed);
}

TEST(CDlgPopup, GoesWithoutANotificationWhenItsOwnerGoes) {
  Scene scene({{L"popup.xml", PopupFile("width='100' height='60'", "")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60));
  ASSERT_NE(nullptr, popup);
  scene.owner.DestroyWindow();
  EXPECT_FALSE(CDlgPopup::IsAlive(popup)) << "a holder learns it without touching the object";
  EXPECT_TRUE(scene.journal.destroyed);
  EXPECT_TRUE(scene.owner.notes.empty());
}

TEST(CDlgPopup, ClosesWhenDeactivatedOnlyWithAutoclose) {
  struct Case {
    const char* autoclose;
    bool closes;
  };
  for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
    SCOPED_TRACE(c.autoclose);
    Scene scene({{L"popup.xml",
                  PopupFile(std::string("width='100' height='60' autoclose='") + c.autoclose + "'",
                            "<testctl name='a' pos='10,10,60,40'/>")}});
    TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60));
    ASSERT_NE(nullptr, popup);
    const HWND hWnd = popup->GetSafeHwnd();
    ::SetActiveWindow(hWnd);
    SendMouse(*popup, WM_MOUSEMOVE, 20, 20);
    DialogTestControl* hot = TestControl(*popup, L"a");
    ASSERT_EQ(hot, popup->GetHotControl());
    ::SetActiveWindow(scene.owner.GetSafeHwnd());  // as a click elsewhere does
    if (c.closes) {
      EXPECT_TRUE(scene.WaitGone(popup));
      EXPECT_EQ(1u, scene.owner.notes.size());
      continue;
    }
    MessagePump::RunFor(100);
    ASSERT_TRUE(CDlgPopup::IsAlive(popup));
    EXPECT_TRUE(::IsWindow(hWnd));
    EXPECT_TRUE(hot->Saw("move -1,-1")) << "its hot control is told the mouse left";
    EXPECT_EQ(nullptr, popup->GetHotControl());
    EXPECT_TRUE(scene.owner.notes.empty());
    popup->CloseWindow();
    EXPECT_TRUE(scene.WaitGone(popup));
  }
}

TEST(CDlgPopup, EndsAPressAndGivesTheCaptureBackWhenDeactivated) {
  Scene scene({{L"popup.xml", PopupFile("width='100' height='60' autoclose='0'",
                                        "<testctl name='a' pos='10,10,60,40'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60));
  ASSERT_NE(nullptr, popup);
  DialogTestControl* pressed = TestControl(*popup, L"a");
  SendMouse(*popup, WM_MOUSEMOVE, 20, 20);
  SendMouse(*popup, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  ASSERT_EQ(popup->GetSafeHwnd(), ::GetCapture());
  ::SendMessageW(popup->GetSafeHwnd(), WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_TRUE(pressed->Saw("lup -1,-1"));
  // The next move is an ordinary one again, not part of a press.
  SendMouse(*popup, WM_MOUSEMOVE, 20, 20);
  EXPECT_EQ(pressed, popup->GetHotControl());
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
}

TEST(CDlgPopup, TicksItsControlsOnTheUiThreadUntilTheCloseBegins) {
  // Not closed by deactivation: windows of tests running beside this one take the activation.
  Scene scene({{L"popup.xml", PopupFile("width='100' height='60' autoclose='0'",
                                        "<testctl name='a' animate='forever'/>")}});
  TestPopup* popup = scene.Open(L"popup.xml", Aside(100, 60));
  ASSERT_NE(nullptr, popup);
  DialogTestControl* control = TestControl(*popup, L"a");
  ASSERT_TRUE(MessagePump::RunUntil([control] { return control->TickThreads().size() >= 3; }));
  for (DWORD thread : control->TickThreads()) EXPECT_EQ(::GetCurrentThreadId(), thread);

  // The owner keeps the thread's messages going while it is told of the close.
  size_t ticksWhenTold = 0, ticksAfterwards = 0;
  scene.owner.onNote = [&] {
    ticksWhenTold = control->TickThreads().size();
    MessagePump::RunFor(150);
    ticksAfterwards = control->TickThreads().size();
  };
  const UINT timer = popup->GetAnimationTimer();
  ASSERT_NE(0u, timer);
  popup->CloseWindow();
  EXPECT_TRUE(scene.WaitGone(popup));
  ASSERT_EQ(1u, scene.owner.notes.size());
  EXPECT_EQ(ticksWhenTold, ticksAfterwards) << "no tick for controls that are about to go";
  EXPECT_EQ(nullptr, CTimer::FindTimerObject(timer));
}

TEST(CDlgPopup, FortyOpenAtOnceAllTickAndAllRestWhenTheirControlsStop) {
  // Menus, lists and sub-menus open many popups; each keeps its own animation timer, far more
  // than the system's multimedia timers (Wine: 16).
  Scene scene({{L"popup.xml", PopupFile("width='60' height='40' autoclose='0'",
                                        "<testctl name='a' animate='forever'/>")}});
  const size_t kPopups = 40;
  std::vector<TestPopup*> popups;  // they delete themselves
  std::vector<DialogTestControl*> controls;
  for (size_t i = 0; i < kPopups; ++i) {
    TestPopup* popup = scene.Open(L"popup.xml", Aside(60, 40));
    ASSERT_NE(nullptr, popup) << i;
    ASSERT_NE(0u, popup->GetAnimationTimer()) << i;
    popups.push_back(popup);
    controls.push_back(TestControl(*popup, L"a"));
    ASSERT_NE(nullptr, controls.back());
  }
  const bool allTicked = MessagePump::RunUntil([&] {
    return std::all_of(controls.begin(), controls.end(), [](DialogTestControl* control) {
      return control->TickThreads().size() >= 3;
    });
  });
  for (size_t i = 0; i < kPopups; ++i) {
    EXPECT_GE(controls[i]->TickThreads().size(), 3u) << i;
    EXPECT_THAT(controls[i]->TickThreads(), Each(::GetCurrentThreadId())) << i;
  }
  ASSERT_TRUE(allTicked);

  for (DialogTestControl* control : controls) control->Animate(0);
  EXPECT_TRUE(MessagePump::RunUntil([&] {
    return std::all_of(popups.begin(), popups.end(), [](TestPopup* popup) {
      return popup->IsTimerSuspended(popup->GetAnimationTimer()) != FALSE;
    });
  }));
  for (TestPopup* popup : popups) popup->CloseWindow();
  for (TestPopup* popup : popups) EXPECT_TRUE(scene.WaitGone(popup));
}

TEST(CDlgPopup, AFailedCreateLeavesTheObjectToTheCallerWithNoTimerOrWindow) {
  Scene scene({{L"popup.xml", PopupFile("width='100' height='60'", "<testctl name='a'/>")}});
  auto* popup = new TestPopup(scene.journal, /*refuseCreate=*/true);
  popup->LoadXmlFile(L"popup.xml");
  EXPECT_FALSE(popup->Create(&scene.owner, Aside(100, 60), kMenuMessage));
  MessagePump::RunFor(100);
  ASSERT_TRUE(CDlgPopup::IsAlive(popup)) << "the failed window did not take the object with it";
  EXPECT_FALSE(scene.journal.destroyed);
  EXPECT_EQ(nullptr, popup->GetSafeHwnd());
  EXPECT_FALSE(popup->IsCreated());
  ASSERT_NE(0u, scene.journal.timerAtRefusedCreate) << "the creation got as far as its timer";
  EXPECT_EQ(nullptr, CTimer::FindTimerObject(scene.journal.timerAtRefusedCreate));
  EXPECT_EQ(nullptr, TestControl(*popup, L"a")->GetHWND());
  EXPECT_TRUE(scene.owner.notes.empty());
  delete popup;
  EXPECT_TRUE(scene.journal.destroyed);
}

TEST(CDlgPopup, BadXmlGivesAnEmptyPopupWithTheDefaults) {
  struct Case {
    const wchar_t* file;
    const char* logged;
  };
  const Case cases[] = {
      {L"missing.xml", "missing.xml"},
      {L"nopopup.xml", "no <popup> element"},
      {L"broken.xml", "broken.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    Scene scene({{L"nopopup.xml", "<?xml version=\"1.0\"?><menu><testctl name='a'/></menu>"},
                 {L"broken.xml", "<?xml version=\"1.0\"?><popup width='50'><testctl"}});
    auto* popup = new TestPopup(scene.journal);
    EXPECT_TRUE(popup->LoadXmlFile(c.file));
    EXPECT_TRUE(popup->GetControls().empty());
    EXPECT_THAT(scene.system.Log(), HasSubstr(c.logged));
    ASSERT_TRUE(popup->Create(&scene.owner, Aside(70, 40), kMenuMessage));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_EQ(CSize(70, 40), WindowSize(popup->GetSafeHwnd()));
    ClientPicture picture(popup->GetSafeHwnd());
    EXPECT_EQ(kBorder, picture.Rgb(0, 0));
    EXPECT_EQ(kWhite, picture.Rgb(35, 20));
    popup->CloseWindow();
    EXPECT_TRUE(scene.WaitGone(popup));
  }
}

TEST(CDlgPopup, RefusesBadAttributeValuesAndKeepsWhatItHad) {
  Scene scene;
  PopupJournal journal;
  TestPopup popup(journal);  // never created: an ordinary object
  EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkmode", L"", TRUE));
  EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkmode", L"middle", TRUE));
  EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkimg", L"", TRUE));
  EXPECT_EQ(E_FAIL, popup.SetAttribute(L"bkimg", L"skin:NOT_IN_THE_TABLE", TRUE));
  EXPECT_EQ(1, popup.SetAttribute(L"bkimg", L"nothere.png", TRUE))
      << "a missing file changes nothing";
  EXPECT_EQ(0, popup.SetAttribute(L"translucent", L"300", TRUE));
  EXPECT_THAT(scene.system.Log(), HasSubstr("translucent 300"));
  EXPECT_EQ(E_FAIL, popup.SetAttribute(L"unknown", L"1", TRUE));
  EXPECT_FALSE(popup.IsCreated());
  popup.Redraw();  // nothing to paint into before the window exists
  EXPECT_EQ(nullptr, popup.GetSafeHwnd());
}
