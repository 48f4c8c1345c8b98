// Every attribute that the framework reads, set one at a time to each value of a table of
// hostile values: a dialog holding every registered control type opens, paints, takes a mouse
// sweep, keys and resizes, and closes, and so do dialogs and popups with their own attributes
// set that way. None may crash, hang or keep what it took. The attributes are not listed here:
// they are recorded from what each class asks for (AttributeRecorder), so a new control type,
// or a new attribute of an old one, joins the table by being registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/BrowserControls.h"
#include "controls/base/CControlBase.h"
#include "core/TavSystem.h"
#include "core/CXmlDocument.h"
#include "platform/mfc/CWnd.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/AttributeRecorder.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/TestImageFile.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

using testing::Contains;
using testing::IsSupersetOf;

namespace {

const UINT kTemplate = 102;
const int kAsideX = 40;
const int kAsideY = 560;
const int kDialogWidth = 640;
const int kDialogHeight = 480;
// Each control gets a cell of a grid over the dialog, so the sweep meets every one.
const int kCellWidth = 64;
const int kCellHeight = 32;
const int kColumns = kDialogWidth / kCellWidth;
const int kCells = kColumns * (kDialogHeight / kCellHeight);
// The value characters one dialog holds at most: a million-character value is copied by the
// parser, the attribute and the control, so a dialog holds a few controls of that value only.
const size_t kValueCharactersPerDialog = 16000000;
// Long enough for a few ticks of the windows' animation timers (30 ms).
const DWORD kAnimationMs = 40;

struct HostileValue {
  const char* label;
  std::wstring text;
  int shards;  // the control types are split over this many test cases
};

std::vector<HostileValue> HostileValues() {
  return {
      {"Empty", L"", 1},
      {"Garbage", L"#?!\x00A0\x7F\xFFFD\x1F9F*;:", 1},
      {"Negative", L"-1", 1},
      {"Zero", L"0", 1},
      {"IntMin", L"-2147483648", 1},
      {"IntMax", L"2147483647", 1},
      {"Huge", L"1e308", 1},
      {"NaN", L"nan", 1},
      {"Million", std::wstring(1000000, L'9'), 7},
      {"Brackets", L"[[[key]((<{|%-", 1},
      {"UnknownWord", L"sideways", 1},
      {"MixedPosition", L"%1e30,|-99999999999,%-1e-3,|%-1e308", 1},
  };
}

struct HostileCase {
  HostileValue value;
  int shard;
};

// gtest prints parameters into the test names that ctest lists; the bytes would hold pointers.
void PrintTo(const HostileValue& value, std::ostream* out) {
  *out << value.label;
}

void PrintTo(const HostileCase& hostile, std::ostream* out) {
  *out << hostile.value.label << " " << hostile.shard + 1 << "/" << hostile.value.shards;
}

std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  for (const HostileValue& value : HostileValues()) {
    for (int shard = 0; shard < value.shards; ++shard) cases.push_back({value, shard});
  }
  return cases;
}

std::string ValueName(const testing::TestParamInfo<HostileValue>& info) {
  return info.param.label;
}

std::string CaseName(const testing::TestParamInfo<HostileCase>& info) {
  std::string name = info.param.value.label;
  if (info.param.value.shards > 1) name += "_" + std::to_string(info.param.shard + 1);
  return name;
}

// One attribute that an element reads: its own ("child" empty) or one of a child element of
// that name, which the element reads itself (a tab control's "tab").
struct Target {
  std::wstring child;
  std::wstring attribute;
};

struct Catalogue {
  std::wstring element;
  std::vector<Target> targets;
};

void AddTargets(Catalogue& catalogue, const std::wstring& child,
                const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) {
    const bool known = std::any_of(
        catalogue.targets.begin(), catalogue.targets.end(),
        [&](const Target& target) { return target.child == child && target.attribute == name; });
    if (!known) catalogue.targets.push_back({child, name});
  }
}

std::unique_ptr<CControlBase> LoadControl(const std::wstring& xml, const std::wstring& type,
                                          CTavObject* parent) {
  CXmlDocument document;
  if (!document.LoadText(xml.c_str())) return nullptr;
  std::unique_ptr<CControlBase> control(
      TavSystem::CreateControlByName(type.c_str(), nullptr, parent));
  if (control) control->Load(document.GetChild(type.c_str()));
  return control;
}

// What a control type reads: what its setters know, then what it asks of its child elements
// and what the objects that load those children know.
bool CatalogueControl(const std::wstring& type, Catalogue& catalogue) {
  CTavObject parent;
  AttributeRecorder recorder;
  std::unique_ptr<CControlBase> control(
      TavSystem::CreateControlByName(type.c_str(), nullptr, &parent));
  if (!control) return false;  // a type whose class is not built yet
  catalogue.element = type;
  AddTargets(catalogue, L"", recorder.NamesKnownBy(*control));
  LoadControl(L"<" + type + L"/>", type, &parent);
  AddTargets(catalogue, L"", recorder.AttributesRead(type));
  for (const std::wstring& child : recorder.ChildrenRead(type)) {
    LoadControl(L"<" + type + L"><" + child + L"/></" + type + L">", type, &parent);
    AddTargets(catalogue, child, recorder.AttributesRead(child));
    AddTargets(catalogue, child, recorder.NamesKnownByLoaders(child));
  }
  return true;
}

// The types of the framework and those the browser registers, as the program has them.
std::vector<Catalogue> ControlCatalogues() {
  const std::vector<CString> registered = TavSystem::Instance()->GetControlTypeNames();
  if (std::find(registered.begin(), registered.end(), CString(L"wkeview")) == registered.end()) {
    RegisterBrowserControls(*TavSystem::Instance());
  }
  std::vector<Catalogue> catalogues;
  for (const CString& type : TavSystem::Instance()->GetControlTypeNames()) {
    // The tests' own recording type is no part of the framework.
    if (type == DialogTestControl::ElementName()) continue;
    Catalogue catalogue;
    if (CatalogueControl(type.GetString(), catalogue)) catalogues.push_back(catalogue);
  }
  return catalogues;
}

std::wstring DialogXml(const std::wstring& attributes, const std::wstring& body) {
  return L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg " + attributes + L"><base/><body>" +
         body + L"</body></dlg>";
}

// A plain control for windows whose own attributes are under test, so that they have
// something to paint, hover and press.
const wchar_t kPlainContent[] =
    L"<button name='plain' pos='10,10,110,40' title='Plain'/>"
    L"<text name='words' pos='10,50,-10,-10' title='Some words to wrap'/>";

Catalogue WindowCatalogue(const std::wstring& element, CTavObject& window,
                          AttributeRecorder& recorder) {
  Catalogue catalogue;
  catalogue.element = element;
  AddTargets(catalogue, L"", recorder.NamesKnownBy(window));
  AddTargets(catalogue, L"", recorder.AttributesRead(element));
  for (const std::wstring& child : recorder.ChildrenRead(element)) {
    AddTargets(catalogue, child, recorder.AttributesRead(child));
    AddTargets(catalogue, child, recorder.NamesKnownByLoaders(child));
  }
  return catalogue;
}

Catalogue DialogCatalogue() {
  AttributeRecorder recorder;
  std::unique_ptr<CDlgBase> dialog(
      TavSystem::CreateXmlDialog(DialogXml(L"width='200' height='100'", kPlainContent).c_str(),
                                 nullptr, L"", FALSE, kTemplate, FALSE));
  if (!dialog) return Catalogue();
  return WindowCatalogue(L"dlg", *dialog, recorder);
}

Catalogue PopupCatalogue() {
  AttributeRecorder recorder;
  CDlgPopup popup;  // never created: it stays ours
  popup.LoadXmlText(CString(L"<popup>") + kPlainContent + L"</popup>");
  return WindowCatalogue(L"popup", popup, recorder);
}

std::wstring Escaped(const std::wstring& text) {
  std::wstring escaped;
  escaped.reserve(text.size());
  for (wchar_t ch : text) {
    switch (ch) {
      case L'&':
        escaped += L"&amp;";
        break;
      case L'<':
        escaped += L"&lt;";
        break;
      case L'>':
        escaped += L"&gt;";
        break;
      case L'"':
        escaped += L"&quot;";
        break;
      case L'\'':
        escaped += L"&apos;";
        break;
      default:
        escaped += ch;
    }
  }
  return escaped;
}

std::wstring Attribute(const std::wstring& name, const std::wstring& value) {
  return L" " + name + L"=\"" + Escaped(value) + L"\"";
}

// The picture every image attribute gets while another attribute is under test, so that the
// strips, frames, borders and tiles that images bring are drawn with the hostile values: 4
// frames of 12 x 10 pixels, each of its own colour.
const wchar_t kPicture[] = L"strip.png";

void WritePicture(const DialogTestSystem& system) {
  TestImageFile::WritePng(system.Folder(), kPicture, 48, 10, [](int x, int) {
    static const Gdiplus::ARGB kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    return kColours[(x / 12) % 4];
  });
}

// Usual values of attributes that the rest of a control needs to work at all: its pictures.
// Other attributes keep their defaults.
const wchar_t* const kPictureAttributes[] = {
    L"image",   L"img-btn", L"img-scroll", L"img-scrollh", L"img-hover", L"img-tabbtn",
    L"img-sep", L"upimg",   L"downimg",    L"leftimg",     L"rightimg",  L"bkimg",
};

// Content that makes a container do its work (a panel scrolls only when its content
// overflows).
std::wstring UsualContent(const std::wstring& type) {
  if (type == L"div") return L"<img pos='0,0,300,500' image='strip.png'/>";
  return L"";
}

bool Knows(const Catalogue& catalogue, const std::wstring& child, const std::wstring& name) {
  return std::any_of(catalogue.targets.begin(), catalogue.targets.end(),
                     [&](const Target& t) { return t.child == child && t.attribute == name; });
}

// The usual attributes of an element of the catalogue (or of its child elements of that
// name), leaving out the one under test.
std::wstring UsualAttributes(const Catalogue& catalogue, const std::wstring& child,
                             const Target& target) {
  std::wstring xml;
  for (LPCWSTR name : kPictureAttributes) {
    if (target.child == child && target.attribute == name) continue;
    if (Knows(catalogue, child, name)) xml += Attribute(name, kPicture);
  }
  // A dialog's image shadow, which its "shadow-" borders cut, only for them: it doubles what
  // a dialog costs to open.
  const bool shadowBorder = target.child == child && target.attribute.rfind(L"shadow-", 0) == 0;
  if (shadowBorder && Knows(catalogue, child, L"img-shadow")) {
    xml += Attribute(L"img-shadow", kPicture);
  }
  return xml;
}

// Two plain children of each kind that the element reads, one of them carrying the target
// when it is a child's attribute.
std::wstring UsualChildren(const Catalogue& catalogue, const Target& target,
                           const std::wstring& value) {
  std::vector<std::wstring> kinds;
  for (const Target& known : catalogue.targets) {
    if (!known.child.empty() && std::find(kinds.begin(), kinds.end(), known.child) == kinds.end()) {
      kinds.push_back(known.child);
    }
  }
  std::wstring xml;
  for (const std::wstring& kind : kinds) {
    for (int i = 0; i < 2; ++i) {
      const bool hostile = i == 0 && target.child == kind;
      std::wstring element = L"<" + kind;
      if (!(hostile && target.attribute == L"title")) element += L" title='Item'";
      if (!(hostile && target.attribute == L"name")) {
        element += Attribute(L"name", kind + std::to_wstring(i));
      }
      element += UsualAttributes(catalogue, kind, hostile ? target : Target());
      if (hostile) element += Attribute(target.attribute, value);
      xml += element + L"/>";
    }
  }
  return xml;
}

// One control of the catalogue's type in cell index, with the target attribute set to the
// value and the others given usual values (unless the target is one of them).
std::wstring ControlXml(const Catalogue& catalogue, const Target& target, const std::wstring& value,
                        int index) {
  const int cell = index % kCells;
  const int x = (cell % kColumns) * kCellWidth + 2;
  const int y = (cell / kColumns) * kCellHeight + 2;
  const bool own = target.child.empty();
  auto usual = [&](const std::wstring& name, const std::wstring& usualValue) {
    return own && target.attribute == name ? Attribute(name, value) : Attribute(name, usualValue);
  };
  const std::wstring& type = catalogue.element;
  std::wstring xml = L"<" + type + usual(L"name", L"c" + std::to_wstring(index));
  xml += usual(L"width", std::to_wstring(kCellWidth - 4));
  xml += usual(L"height", std::to_wstring(kCellHeight - 4));
  xml += UsualAttributes(catalogue, L"", target);
  static const wchar_t* const kPlaced[] = {L"name", L"width", L"height", L"pos"};
  if (own && std::none_of(std::begin(kPlaced), std::end(kPlaced),
                          [&](LPCWSTR name) { return target.attribute == name; })) {
    xml += Attribute(target.attribute, value);
  }
  xml += usual(L"pos", std::to_wstring(x) + L"," + std::to_wstring(y));
  return xml + L">" + UsualChildren(catalogue, target, value) + UsualContent(type) + L"</" + type +
         L">";
}

// Moves over the client (the rows of the sweep only: a window may be far larger than a
// screen), presses, drags, double clicks and wheels at each point given, keys, resizes (tiny,
// then back) and repaints: what a user does to a window, sent to it.
void Exercise(HWND hWnd, int sweepHeight, const std::vector<POINT>& presses) {
  auto send = [hWnd](UINT message, WPARAM wParam, int x, int y) {
    ::SendMessageW(hWnd, message, wParam, MAKELPARAM(x, y));
  };
  ::UpdateWindow(hWnd);
  MessagePump::Drain();
  RECT client = {};
  ::GetClientRect(hWnd, &client);
  const int right = (std::min)(static_cast<int>(client.right), kDialogWidth);
  const int bottom = (std::min)(static_cast<int>(client.bottom), sweepHeight);
  for (int y = 0; y < bottom; y += 20) {
    for (int x = 0; x < right; x += 20) send(WM_MOUSEMOVE, 0, x, y);
  }
  for (size_t i = 0; i < presses.size(); ++i) {
    const int x = presses[i].x;
    const int y = presses[i].y;
    send(WM_MOUSEMOVE, 0, x, y);
    send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    send(WM_MOUSEMOVE, MK_LBUTTON, x + 9, y + 7);
    send(WM_LBUTTONUP, 0, x + 9, y + 7);
    send(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y);
    send(WM_LBUTTONUP, 0, x, y);
    POINT screen = {x, y};
    ::ClientToScreen(hWnd, &screen);
    ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                   MAKELPARAM(screen.x, screen.y));
    if (i % kColumns == kColumns - 1) MessagePump::Drain();
  }
  send(WM_MOUSEMOVE, 0, -5, -5);
  MessagePump::RunFor(kAnimationMs);
  for (UINT key : {UINT{VK_TAB}, UINT{VK_RIGHT}, UINT{VK_DOWN}, UINT{VK_SPACE}, UINT{'A'}}) {
    ::PostMessageW(hWnd, WM_KEYDOWN, key, 1);
    ::PostMessageW(hWnd, WM_KEYUP, key, 0xC0000001);
  }
  MessagePump::Drain();
  RECT window = {};
  ::GetWindowRect(hWnd, &window);
  const SIZE size = {window.right - window.left, window.bottom - window.top};
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  for (SIZE next : {SIZE{3, 2}, size}) {
    ::SetWindowPos(hWnd, nullptr, 0, 0, next.cx, next.cy, flags);
    ::UpdateWindow(hWnd);
    MessagePump::Drain();
  }
}

// The centres of the first count cells.
std::vector<POINT> CellCentres(int count) {
  std::vector<POINT> centres;
  for (int cell = 0; cell < (std::min)(count, kCells); ++cell) {
    centres.push_back({(cell % kColumns) * kCellWidth + kCellWidth / 2,
                       (cell / kColumns) * kCellHeight + kCellHeight / 2});
  }
  return centres;
}

// Where a dialog or popup with the plain content is pressed: on both controls and beside them.
const std::vector<POINT> kWindowPresses = {{30, 20}, {60, 80}, {150, 30}};
const int kWindowSweepHeight = 200;

// Shown as the test runs, so that a test that hangs or crashes tells where.
void Announce(const std::string& what) {
  static DWORD last = ::GetTickCount();
  const DWORD now = ::GetTickCount();
  std::printf("  (%lu ms) %s\n", now - last, what.c_str());
  last = now;
  std::fflush(stdout);
}

std::string Narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

std::string Describe(const std::wstring& element, const std::vector<Target>& targets) {
  std::string text;
  for (const Target& target : targets) {
    text += (text.empty() ? "" : " ") + Narrow(element) + "." +
            (target.child.empty() ? "" : Narrow(target.child) + ".") + Narrow(target.attribute);
  }
  return text;
}

void OpenExerciseAndClose(const std::wstring& xml, const std::string& what, int sweepHeight,
                          const std::vector<POINT>& presses) {
  Announce(what);
  std::unique_ptr<CDlgBase> dialog = AsideDialog::Open(xml, {kAsideX, kAsideY});
  // A dialog may rightly refuse hostile XML of its own; it must say so and leave nothing.
  if (!dialog || !dialog->GetSafeHwnd()) return;
  Exercise(dialog->GetSafeHwnd(), sweepHeight, presses);
  dialog.reset();
  MessagePump::Drain();
}

// Controls of the catalogues' types, each with one target set to the value, as many in one
// dialog as its cells take and kValueCharactersPerDialog allows.
// The controls are placed as many to a dialog as a value of layoutLength characters allows, so
// that a round with another value can put every control in the same cell.
void ExerciseControls(const std::vector<const Catalogue*>& catalogues, const std::wstring& value,
                      size_t layoutLength) {
  struct Placed {
    const Catalogue* catalogue;
    Target target;
  };
  std::vector<Placed> all;
  for (const Catalogue* catalogue : catalogues) {
    for (const Target& target : catalogue->targets) all.push_back({catalogue, target});
  }
  const size_t perDialog =
      (std::max<size_t>)(1, (std::min<size_t>)(kValueCharactersPerDialog / (layoutLength + 1),
                                               kCells));
  for (size_t first = 0; first < all.size(); first += perDialog) {
    const size_t end = (std::min)(all.size(), first + perDialog);
    std::wstring body;
    std::string what;
    for (size_t i = first; i < end; ++i) {
      const Placed& placed = all[i];
      body += ControlXml(*placed.catalogue, placed.target, value, static_cast<int>(i - first));
      what += (i == first ? "" : " ") + Describe(placed.catalogue->element, {placed.target});
    }
    const int count = static_cast<int>(end - first);
    const int rows = (count + kColumns - 1) / kColumns;
    OpenExerciseAndClose(DialogXml(L"width='640' height='480'", body), what, rows * kCellHeight,
                         CellCentres(count));
  }
}

void ExerciseDialogs(const Catalogue& catalogue, const std::wstring& value) {
  for (const Target& target : catalogue.targets) {
    if (!target.child.empty()) continue;  // "base" and "body" read nothing of their own
    std::wstring attributes;
    if (target.attribute != L"width") attributes += L" width='300'";
    if (target.attribute != L"height") attributes += L" height='200'";
    attributes += UsualAttributes(catalogue, L"", target) + Attribute(target.attribute, value);
    OpenExerciseAndClose(DialogXml(attributes, kPlainContent), Describe(L"dlg", {target}),
                         kWindowSweepHeight, kWindowPresses);
  }
}

// A popup with the attributes over the owner, exercised and closed.
void OpenExerciseAndClosePopup(CDlgBase& owner, const std::wstring& attributes,
                               const std::string& what) {
  Announce(what);
  auto* popup = new CDlgPopup;  // deletes itself once created
  popup->LoadXmlText(
      CString((L"<popup" + attributes + L">" + kPlainContent + L"</popup>").c_str()));
  if (!popup->Create(&owner, CRect(kAsideX, kAsideY, kAsideX + 200, kAsideY + 120), WM_USER + 77)) {
    delete popup;
    return;
  }
  const UINT serial = popup->GetSerial();
  popup->SetAutoClose(FALSE);  // other tests' windows may take the activation meanwhile
  popup->ShowWindow(SW_SHOWNOACTIVATE);
  Exercise(popup->GetSafeHwnd(), kWindowSweepHeight, kWindowPresses);
  if (CDlgPopup::IsAlive(popup, serial)) popup->CloseWindow();
  EXPECT_TRUE(MessagePump::RunUntil([&] { return !CDlgPopup::IsAlive(popup, serial); }))
      << "the popup did not close";
}

void ExercisePopups(CDlgBase& owner, const Catalogue& catalogue, const std::wstring& value) {
  for (const Target& target : catalogue.targets) {
    if (!target.child.empty()) continue;
    std::wstring attributes;
    if (target.attribute != L"width") attributes += L" width='200'";
    if (target.attribute != L"height") attributes += L" height='120'";
    attributes += UsualAttributes(catalogue, L"", target) + Attribute(target.attribute, value);
    OpenExerciseAndClosePopup(owner, attributes, Describe(L"popup", {target}));
  }
}

// What the process holds, taken after the first round (which fills the caches that last for
// the process: fonts, decoders, the theme) and again at the end.
struct Holdings {
  int gdiObjects;
  int windows;
  SIZE_T privateBytes;

  static Holdings Now() {
    MessagePump::Drain();
    return {LiveGdiObjects(), OwnTopLevelWindows(), PrivateBytes()};
  }
};

void ExpectNothingKept(const Holdings& before, const Holdings& after) {
  EXPECT_LE(after.gdiObjects, before.gdiObjects + 8) << "GDI objects were kept";
  EXPECT_LE(after.windows, before.windows) << "windows were left behind";
  const SIZE_T kSlack = 48 * 1024 * 1024;
  EXPECT_LE(after.privateBytes, before.privateBytes + kSlack)
      << "private memory grew from " << before.privateBytes / 1024 << " KB to "
      << after.privateBytes / 1024 << " KB";
}

// Control types split over shards for the costliest values; windows one value a case.
class HostileControlAttributes : public testing::TestWithParam<HostileCase> {};
class HostileWindowAttributes : public testing::TestWithParam<HostileValue> {};

}  // namespace

TEST(AttributeRecorder, ListsTheNamesOfEveryClassLevelAndOfTheChildrenAContainerReads) {
  DialogTestSystem system;
  const std::vector<Catalogue> catalogues = ControlCatalogues();
  auto find = [&](LPCWSTR element) {
    for (const Catalogue& catalogue : catalogues) {
      if (catalogue.element == element) return catalogue;
    }
    return Catalogue();
  };
  auto own = [](const Catalogue& catalogue, const std::wstring& child = L"") {
    std::vector<std::wstring> names;
    for (const Target& target : catalogue.targets) {
      if (target.child == child) names.push_back(target.attribute);
    }
    return names;
  };
  // The object base, the control base, the font base and the button's own.
  EXPECT_THAT(own(find(L"button")),
              IsSupersetOf({L"id", L"name", L"show", L"pos", L"width", L"tavmsg", L"title",
                            L"img-count", L"crtext", L"maxindex", L"img-btn"}));
  EXPECT_THAT(own(find(L"tabctrl")), IsSupersetOf({L"tabbtnpos", L"animate-count", L"font"}));
  // A tab's element is read by the tab control and loaded by its page panel.
  EXPECT_THAT(own(find(L"tabctrl"), L"tab"),
              IsSupersetOf({L"active", L"visible", L"tabxml", L"div", L"scroll-width", L"xml"}));
  std::vector<std::wstring> types;
  for (const Catalogue& catalogue : catalogues) types.push_back(catalogue.element);
  EXPECT_THAT(types, IsSupersetOf({L"div", L"button", L"text", L"tabctrl", L"scrollv"}));
  // The browser's own types are in the table too.
  EXPECT_THAT(types, Contains(L"wkeview"));
  EXPECT_THAT(own(find(L"wkeview")), IsSupersetOf({L"url", L"html", L"delaycreate"}));
  EXPECT_THAT(types, testing::Not(Contains(L"listctrl"))) << "not built yet: nothing is made";

  EXPECT_THAT(own(DialogCatalogue()), IsSupersetOf({L"translucent", L"shadow-wlt", L"resize"}));
  EXPECT_THAT(own(PopupCatalogue()), IsSupersetOf({L"bkmode", L"translucent", L"autoclose"}));
}

TEST(WindowExtent, DialogsAndPopupsAreNoLargerThanTheDesktop) {
  DialogTestSystem system;
  WritePicture(system);
  const int desktopWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int desktopHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The shadow holds pixels for the whole window: at this width, gigabytes.
  std::unique_ptr<CDlgBase> dialog(TavSystem::CreateXmlDialog(
      DialogXml(L"width='2147483647' height='200' img-shadow='strip.png'", kPlainContent).c_str(),
      nullptr, L"", FALSE, kTemplate, FALSE));
  ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
  Exercise(dialog->GetSafeHwnd(), kWindowSweepHeight, kWindowPresses);
  EXPECT_EQ(CSize(desktopWidth, 200), dialog->GetMinSize());
  RECT window = {};
  ::GetWindowRect(dialog->GetSafeHwnd(), &window);
  EXPECT_EQ(desktopWidth, window.right - window.left);

  auto* popup = new CDlgPopup;  // deletes itself once created
  popup->LoadXmlText(L"<popup width='300' height='99999'/>");
  ASSERT_TRUE(popup->Create(dialog.get(), CRect(kAsideX, 0, kAsideX + 10, 10), WM_USER + 77));
  const UINT serial = popup->GetSerial();
  ::GetWindowRect(popup->GetSafeHwnd(), &window);
  EXPECT_EQ(CSize(300, desktopHeight),
            CSize(window.right - window.left, window.bottom - window.top));
  popup->CloseWindow();
  EXPECT_TRUE(MessagePump::RunUntil([&] { return !CDlgPopup::IsAlive(popup, serial); }));
  EXPECT_THAT(system.Log(), testing::HasSubstr("larger than the desktop"));
}

TEST_P(HostileControlAttributes, ControlsOpenPaintTakeInputAndClose) {
  DialogTestSystem system;
  WritePicture(system);
  const HostileCase& hostile = GetParam();
  const std::vector<Catalogue> catalogues = ControlCatalogues();
  ASSERT_FALSE(catalogues.empty());
  std::vector<const Catalogue*> mine;
  for (size_t i = 0; i < catalogues.size(); ++i) {
    if (static_cast<int>(i % hostile.value.shards) == hostile.shard) mine.push_back(&catalogues[i]);
  }
  // A first round, in the cells of the hostile one, fills what lasts for the process: fonts,
  // decoders, the theme, what hosted objects keep once made (the system's browser object), and
  // what a control makes the first time it is pressed or focused (the native edit's objects).
  ExerciseControls(mine, L"1", hostile.value.text.size());
  const Holdings before = Holdings::Now();
  ExerciseControls(mine, hostile.value.text, hostile.value.text.size());
  ExpectNothingKept(before, Holdings::Now());
}

TEST_P(HostileWindowAttributes, DialogsOpenPaintTakeInputAndClose) {
  DialogTestSystem system;
  WritePicture(system);
  const Catalogue dialog = DialogCatalogue();
  ASSERT_FALSE(dialog.targets.empty());
  OpenExerciseAndClose(DialogXml(L"width='300' height='200'", kPlainContent), "warm-up",
                       kWindowSweepHeight, kWindowPresses);
  const Holdings before = Holdings::Now();
  ExerciseDialogs(dialog, GetParam().text);
  ExpectNothingKept(before, Holdings::Now());
}

TEST_P(HostileWindowAttributes, PopupsOpenPaintTakeInputAndClose) {
  DialogTestSystem system;
  WritePicture(system);
  const Catalogue popup = PopupCatalogue();
  ASSERT_FALSE(popup.targets.empty());
  // The popups open over a plain dialog, which owns them.
  std::unique_ptr<CDlgBase> owner(TavSystem::CreateXmlDialog(
      DialogXml(L"width='300' height='200'", L"").c_str(), nullptr, L"", FALSE, kTemplate, FALSE));
  ASSERT_TRUE(owner && owner->GetSafeHwnd());
  OpenExerciseAndClosePopup(*owner, L" width='200' height='120'", "warm-up");
  const Holdings before = Holdings::Now();
  ExercisePopups(*owner, popup, GetParam().text);
  ExpectNothingKept(before, Holdings::Now());
}

INSTANTIATE_TEST_SUITE_P(Table, HostileControlAttributes, testing::ValuesIn(HostileCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Table, HostileWindowAttributes, testing::ValuesIn(HostileValues()),
                         ValueName);
