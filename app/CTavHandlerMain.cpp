/*
 * Turns the main dialog's events into actions on tabs and their pages. OnTavMessage looks an event
 * up in kRows and calls the operation found there. User actions mostly end in OpenNewTab or
 * NavigateCurrent, while events from a page are traced back to their tab by the browser's control
 * id. Addresses that pages announce flow into the address box and, through SaveUrlList, into the
 * registry, from which OnInit can reopen them. Three fields tie this together: m_requested,
 * m_savedUrls and m_restoring.
 */
#include "app/CTavHandlerMain.h"

#include <oleauto.h>

#include <utility>
#include <vector>

#include "app/OtherInstance.h"
#include "app/RegistryHelper.h"
#include "app/SearchAddress.h"
#include "controls/base/CTavPanel.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/base/TabItemInfo.h"
#include "controls/hosted/CTavWebBrowserCtrl.h"
#include "controls/hosted/CTavWkeView.h"
#include "controls/standard/CTavComboBox.h"
#include "controls/standard/CTavEdit.h"
#include "controls/standard/CTavProgress.h"
#include "controls/standard/CTavRadioButton.h"
#include "core/InstanceHandOver.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

const wchar_t CTavHandlerMain::kNavixKey[] = L"Software\\TavrinSurf\\Navix";
const wchar_t CTavHandlerMain::kUrlKey[] = L"Software\\TavrinSurf\\Navix\\URL";
const wchar_t CTavHandlerMain::kOptionDialog[] = L"dlg_option";
const wchar_t CTavHandlerMain::kWebTypeIe[] = L"option.webtype.ie";
const wchar_t CTavHandlerMain::kWebTypeWke[] = L"option.webtype.wke";
const wchar_t CTavHandlerMain::kStartOpenLast[] = L"option.startopen.last";
const wchar_t CTavHandlerMain::kStartOpenHome[] = L"option.startopen.home";
const wchar_t CTavHandlerMain::kStartOpenNone[] = L"option.startopen.none";
const wchar_t CTavHandlerMain::kSearchEngine[] = L"option.search.engine";

namespace {

const wchar_t kTabCtrl[] = L"tabctrl.main";
const wchar_t kUrlBox[] = L"combo.url";
const wchar_t kSearchBox[] = L"edit.search";
const wchar_t kLoadBar[] = L"progress.webload";
// OpenNewTab picks between these two templates by the WebType setting.
const wchar_t kIeTemplate[] = L"tab_webie";
const wchar_t kWkeTemplate[] = L"tab_webwke";
// A page shipped beside the program, so that the home page needs no network.
const wchar_t kHomePage[] = L"file://home\\index.htm";

// The largest UINT, used in kRows as a wildcard, so a real id or message with this value could not
// be told from it.
const UINT kAny = static_cast<UINT>(-1);
const UINT kMouseMove = 7;
const UINT kEnterKey = 13;
// These two come as wParam of message 14 and tell OnWebViewEvent what its text is.
const UINT kTitleAnnounced = 101;
const UINT kAddressAnnounced = 100;

// The event's arguments come last first; null for a missing block or argument.
const VARIANT* Argument(WPARAM block, UINT index) {
  // With five arguments, index 0 is the fifth and index 3 the second. The bound check comes before
  // the address is formed, so a short block gives null instead of a read past its end.
  const auto* params = reinterpret_cast<const DISPPARAMS*>(block);
  if (!params || !params->rgvarg || index >= params->cArgs) return nullptr;
  return &params->rgvarg[index];
}

CString BstrText(BSTR text) {
  return text ? CString(text) : CString();
}

// A string argument, by value or by reference; empty for any other type.
CString StringArgument(const VARIANT* argument) {
  if (!argument) return CString();
  if (argument->vt == VT_BSTR) return BstrText(argument->bstrVal);
  // The flag and the type must match together; the inner pointer is tested as well, since a
  // reference can itself be null.
  if (argument->vt == (VT_BYREF | VT_BSTR) && argument->pbstrVal)
    return BstrText(*argument->pbstrVal);
  return CString();
}

// Tells a string that is empty from an argument that is no string; the text from StringArgument is
// empty in both cases.
BOOL IsStringArgument(const VARIANT* argument) {
  return argument && (argument->vt == VT_BSTR || argument->vt == (VT_BYREF | VT_BSTR));
}

// A reference to a variant, converted to text; FALSE when it is not one or does not convert.
BOOL VariantReferenceText(const VARIANT* argument, CString& result) {
  if (!argument || argument->vt != (VT_BYREF | VT_VARIANT) || !argument->pvarVal) return FALSE;
  VARIANT text;
  VariantInit(&text);
  // Converts into a local variant, so the event's own argument stays unchanged.
  if (FAILED(VariantChangeType(&text, argument->pvarVal, 0, VT_BSTR))) return FALSE;
  // The text is copied before VariantClear, which frees the BSTR.
  result = BstrText(text.bstrVal);
  VariantClear(&text);
  return TRUE;
}

BOOL IntegerArgument(const VARIANT* argument, LONG& value) {
  // Accepts a 32-bit integer by value and nothing else. On FALSE the caller's variable keeps what
  // it had.
  if (!argument || argument->vt != VT_I4) return FALSE;
  value = argument->lVal;
  return TRUE;
}

// A check as the queued control values give it.
const wchar_t* CheckValue(BOOL check) {
  return check ? L"true" : L"false";
}

void LogMissingOption(LPCWSTR kind, LPCWSTR name) {
  TavSystem::LogEvent(4, L"CTavHandlerMain: the options dialog has no %s %s; its setting stays",
                      CString(kind), CString(name));
}

void LogMalformedEvent(LPCWSTR event) {
  TavSystem::LogEvent(3, L"CTavHandlerMain: %s event without its arguments ignored", event);
}

}  // namespace

// One routing rule. An event must pass all four conditions for the operation to run; the name is
// there for RouteName.
struct CTavHandlerMain::Row {
  UINT controlId;       // kAny: any
  LPCWSTR controlName;  // null: any; compared case-sensitively
  UINT msg;             // kAny: any
  BOOL needsRecord;     // lParam must point to something
  Operation operation;
  LPCWSTR operationName;
};

// Builds the member pointer and its wide-string name from the same token, so the two cannot drift
// apart: OnHome gives &CTavHandlerMain::OnHome and L"OnHome".
#define TAV_ROW(id, name, msg, record, op) \
  { id, name, msg, record, &CTavHandlerMain::op, L## #op }

// A hand-over is the only event with control id 100 that names no control and carries the
// record: a menu item whose automatic id is 100 goes on to the rows below.
const CTavHandlerMain::Row CTavHandlerMain::kRows[] = {
    TAV_ROW(InstanceHandOver::kControlId, L"", kAny, TRUE, OnOtherInstance),
    TAV_ROW(BackgroundSettings::kControlId, BackgroundSettings::kControlName, kAny, FALSE,
            OnSkinSetting),
    TAV_ROW(kAny, L"item_setup", 2, FALSE, ShowOptionsDialog),
    TAV_ROW(kAny, L"config.button.ok", 2, FALSE, SaveOptions),
    TAV_ROW(kAny, L"button.goback", 2, FALSE, OnGoBack),
    TAV_ROW(kAny, L"button.goforward", 2, FALSE, OnGoForward),
    TAV_ROW(kAny, L"button.reflush", 2, FALSE, OnReload),
    TAV_ROW(kAny, L"button.home", 2, FALSE, OnHome),
    TAV_ROW(kAny, kUrlBox, 13, FALSE, OnUrlEnter),
    TAV_ROW(kAny, kUrlBox, 16, FALSE, OnUrlSelect),
    TAV_ROW(kAny, kSearchBox, 13, FALSE, OnSearch),
    TAV_ROW(kAny, L"button.new", 2, FALSE, OnNewTab),
    TAV_ROW(kAny, kTabCtrl, 1, FALSE, OnTabSelect),
    TAV_ROW(kAny, kTabCtrl, 6, FALSE, OnTabClose),
    TAV_ROW(kAny, nullptr, 113, FALSE, OnTitleChange),
    TAV_ROW(kAny, nullptr, 252, FALSE, OnNavigateComplete),
    TAV_ROW(kAny, nullptr, 273, FALSE, OnNewWindow),
    TAV_ROW(kAny, nullptr, 108, FALSE, OnProgressChange),
    TAV_ROW(kAny, nullptr, 14, FALSE, OnWebViewEvent),
};

#undef TAV_ROW

CTavHandlerMain::CTavHandlerMain(HKEY root) : m_root(root), m_background(root) {}

// Each condition that fails moves on to the next row. Message 13 from "edit.search", for example,
// passes the address box's row for 13 because the name differs, and stops at OnSearch. Rows
// without a name take their message from any control, so a named row for the same message has to
// stand above them.
const CTavHandlerMain::Row* CTavHandlerMain::FindRow(UINT controlId, const CString& controlName,
                                                     UINT msg, LPARAM lParam) {
  for (const Row& row : kRows) {
    if (row.controlId != kAny && row.controlId != controlId) continue;
    if (row.controlName && controlName != row.controlName) continue;
    if (row.msg != kAny && row.msg != msg) continue;
    if (row.needsRecord && !lParam) continue;
    return &row;
  }
  return nullptr;
}

LPCWSTR CTavHandlerMain::RouteName(UINT controlId, const CString& controlName, UINT msg,
                                   LPARAM lParam) {
  const Row* row = FindRow(controlId, controlName, msg, lParam);
  return row ? row->operationName : nullptr;
}

// The base class sees the event first, and a nonzero answer from it ends the routing. After that
// the table decides. A result of 0 means either that no row matched or that the operation itself
// answered 0.
LRESULT CTavHandlerMain::OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                                      LPARAM lParam) {
  const LRESULT base = CTavHandler::OnTavMessage(controlId, controlName, msg, wParam, lParam);
  if (base) return base;
  // Mouse moves are kept out of the log, which they would flood.
  if (msg != kMouseMove) {
    TavSystem::LogEvent(1, L"%s::OnTavMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                        L"CTavHandlerMain", static_cast<int>(controlId), controlName,
                        static_cast<int>(msg), static_cast<int>(wParam), static_cast<int>(lParam));
  }
  const Row* row = FindRow(controlId, controlName, msg, lParam);
  return row ? (this->*row->operation)(controlId, msg, wParam, lParam) : 0;
}

CTavHandlerMain::~CTavHandlerMain() {
  // The id is nonzero only once OnInit has obtained a timer, so a handler that was never
  // initialised removes nothing.
  if (m_timerId) TavSystem::RemoveAppTimerById(m_timerId);
}

void CTavHandlerMain::OnInit() {
  // A browser that starts with no page at all is of no use: the home page opens unless the
  // user chose to start with nothing, and after "last" when nothing was saved.
  const CString start = ReadSetting(L"StartOpen");
  // With "last" and three stored addresses this is 3 and the home page stays closed; with none
  // stored it is 0 and the home page opens.
  const int reopened = start == L"last" ? ReopenSavedPages() : 0;
  if (start != L"none" && reopened == 0) OpenNewTab(CString(), kHomePage);
  // The test keeps a second call from adding another timer and losing the id of the first.
  if (!m_timerId) m_timerId = TavSystem::AddAppTimer(kTimerMs, CString(), TRUE);
}

// Reads url1 to url20 in order and opens a tab for each address found. Empty entries are skipped,
// not taken as the end: with only url1 and url3 filled, two tabs open and the result is 2.
int CTavHandlerMain::ReopenSavedPages() {
  RegistryHelper registry(m_root);
  // Holds SaveUrlList off until the loop is done. A save in the middle would overwrite entries
  // that are still to be read here.
  m_restoring = TRUE;
  int reopened = 0;
  for (int n = 1; n <= kSavedUrls; ++n) {
    CString name;
    name.Format(L"url%d", n);
    const CString address = registry.GetStringValue(kUrlKey, name, L"");
    if (address.IsEmpty()) continue;
    OpenNewTab(CString(), address);
    ++reopened;
  }
  m_restoring = FALSE;
  return reopened;
}

CString CTavHandlerMain::ReadSetting(LPCWSTR name) const {
  RegistryHelper registry(m_root);
  return registry.GetStringValue(kNavixKey, name, L"");
}

// A title of 251 characters comes back unchanged; one of 252 becomes its first 251 plus three
// dots, 254 in all.
CString CTavHandlerMain::CutTitle(const CString& title) {
  if (title.GetLength() <= kTitleLimit) return title;
  return title.Left(kTitleLimit) + L"...";
}

// Null when the dialog has no control of that name or it is of another type, so callers test the
// result.
CTavTabCtrl* CTavHandlerMain::GetTabCtrl() const {
  return dynamic_cast<CTavTabCtrl*>(GetControl(kTabCtrl));
}

CTavComboBox* CTavHandlerMain::GetUrlBox() const {
  return dynamic_cast<CTavComboBox*>(GetControl(kUrlBox));
}

// Looks at the page's direct children only and stops at the first of the class. A null page is
// allowed and gives null, which lets callers pass on the result of GetCurrentPage untested.
CTavWebBrowserCtrl* CTavHandlerMain::FindWebBrowser(CControlBase* page) {
  if (!page) return nullptr;
  for (CControlBase* child : page->GetControls()) {
    if (child && child->IsClass(L"webbrowser")) return dynamic_cast<CTavWebBrowserCtrl*>(child);
  }
  return nullptr;
}

CTavWkeView* CTavHandlerMain::FindWkeView(CControlBase* page) {
  if (!page) return nullptr;
  for (CControlBase* child : page->GetControls()) {
    if (child && child->IsClass(L"wkeview")) return dynamic_cast<CTavWkeView*>(child);
  }
  return nullptr;
}

// Null when there is no tab control, no item for the selection, or an item without a page. The
// navigation code relies on this to do nothing when no tab is open.
CControlBase* CTavHandlerMain::GetCurrentPage() {
  CTavTabCtrl* tabs = GetTabCtrl();
  if (!tabs) return nullptr;
  TabItemInfo* item = tabs->GetItemInfo(tabs->GetSelectItem());
  return item ? item->page : nullptr;
}

CTavWebBrowserCtrl* CTavHandlerMain::GetCurrentWebBrowser() {
  return FindWebBrowser(GetCurrentPage());
}

CTavWkeView* CTavHandlerMain::GetCurrentWkeView() {
  return FindWkeView(GetCurrentPage());
}

// Events carry only the id of the browser control, so the tab is found by searching the pages,
// first for a web browser and then for a wke view. A null result means the sender is not a browser
// in one of the tabs.
TabItemInfo* CTavHandlerMain::FindTabByBrowserId(UINT controlId) {
  CTavTabCtrl* tabs = GetTabCtrl();
  if (!tabs) return nullptr;
  for (int index = 0; index < tabs->GetItemCount(); ++index) {
    TabItemInfo* item = tabs->GetItemInfo(index);
    if (!item || !item->page) continue;
    CControlBase* browser = FindWebBrowser(item->page);
    if (!browser) browser = FindWkeView(item->page);
    if (browser && browser->GetID() == controlId) return item;
  }
  return nullptr;
}

// Loads the template for the configured engine, selects the tab it added and navigates its
// browser. The new tab becomes the current page, and OnSearch and OnUrlSelect depend on that: they
// open a tab with no address and then call NavigateCurrent.
void CTavHandlerMain::OpenNewTab(const CString& title, const CString& address) {
  CTavTabCtrl* tabs = GetTabCtrl();
  if (!tabs) return;
  // Any value other than "wke", an empty one included, selects the system browser.
  const BOOL wke = ReadSetting(L"WebType") == L"wke";
  // Counted before loading, as growth is the only sign used here that the template added a tab.
  const int before = tabs->GetItemCount();
  tabs->LoadTabXml(wke ? kWkeTemplate : kIeTemplate);
  // A template whose tab was not added (missing, or its name already taken) must not turn an
  // existing page into the new one.
  if (tabs->GetItemCount() <= before) {
    TavSystem::LogEvent(3, L"CTavHandlerMain: the page template %s added no tab",
                        CString(wke ? kWkeTemplate : kIeTemplate));
    return;
  }
  // The new tab is taken to be the last one. Going from 4 tabs to 5 makes this index 4.
  const int last = tabs->GetItemCount() - 1;
  tabs->SetSelectItem(last);
  TabItemInfo* item = tabs->GetItemInfo(last);
  if (!item || !item->page) return;
  item->text = title;
  item->imageIndex = 0;
  if (wke) {
    if (CTavWkeView* view = FindWkeView(item->page)) NavigateView(*view, address);
    return;
  }
  if (CTavWebBrowserCtrl* browser = FindWebBrowser(item->page)) browser->Navigate(address);
}

// Navigation of wke views goes through here so that PageAddress has a fallback. The address is
// recorded before the view is asked to open it, so a save set off during the call already finds
// it.
void CTavHandlerMain::NavigateView(CTavWkeView& view, const CString& address) {
  m_requested[view.GetID()] = address;
  view.Navigate(address);
}

// Asks the web browser first and the wke view second. Empty means that the page has neither, or
// that no address is known; SaveUrlList then leaves the page out.
CString CTavHandlerMain::PageAddress(CControlBase* page) const {
  if (CTavWebBrowserCtrl* browser = FindWebBrowser(page)) return browser->GetLocationURL();
  CTavWkeView* view = FindWkeView(page);
  if (!view) return CString();
  // A view tells its address only once its page has come; until then the one it was asked
  // for is its page's address, or a list saved meanwhile (while stored pages reopen, say)
  // would lose it.
  const CString announced = view->GetURL();
  if (!announced.IsEmpty()) return announced;
  const auto requested = m_requested.find(view->GetID());
  return requested != m_requested.end() ? requested->second : CString();
}

// The item must come from FindTabByBrowserId, which returns one only if the tab control exists.
// That is why the control is used here without a test.
void CTavHandlerMain::ShowTabTitle(TabItemInfo& item, const CString& title) {
  item.text = title;
  GetTabCtrl()->RefreshItems();
  TavSystem::LogEvent(1, L"CTavHandlerMain: a tab shows \"%s\"", title);
}

void CTavHandlerMain::ShowAddress(CTavComboBox& box, const CString& address) {
  box.SetControlTitle(address);
  TavSystem::LogEvent(1, L"CTavHandlerMain: the address box shows \"%s\"", address);
}

// Acts on whichever engine the selected page holds. With no page open it only writes the log line.
void CTavHandlerMain::NavigateCurrent(const CString& address) {
  TavSystem::LogEvent(1, L"CTavHandlerMain: the current page opens \"%s\"", address);
  if (CTavWebBrowserCtrl* browser = GetCurrentWebBrowser()) {
    browser->Navigate(address);
    return;
  }
  if (CTavWkeView* view = GetCurrentWkeView()) NavigateView(*view, address);
}

// Collects the addresses of the open pages and stores them as a list of fixed length, writing only
// the entries that differ from the last store. Pages without an address take no slot, so the
// numbering has no gaps.
void CTavHandlerMain::SaveUrlList() {
  CTavTabCtrl* tabs = GetTabCtrl();
  if (!tabs || m_restoring) return;
  std::vector<CString> addresses;
  for (int index = 0; index < tabs->GetItemCount(); ++index) {
    TabItemInfo* item = tabs->GetItemInfo(index);
    if (!item || !item->page) continue;
    const CString address = PageAddress(item->page);
    if (!address.IsEmpty()) addresses.push_back(address);
  }
  // Pads or cuts to exactly 20. Three pages leave 17 empty strings, which overwrite the entries of
  // tabs since closed; of 23 pages, the last three are dropped.
  addresses.resize(kSavedUrls);
  // Every page's announcement saves the list, and each value stored is three trips to the
  // registry: only the values that changed since the last store are written again.
  const bool known = m_savedUrls.size() == addresses.size();
  RegistryHelper registry(m_root);
  BOOL stored = TRUE;
  for (size_t index = 0; index < addresses.size(); ++index) {
    // If a, b, c were stored and b is closed, the list is a, c and blanks: url2 and url3 are
    // written, the other 18 skipped.
    if (known && m_savedUrls[index] == addresses[index]) continue;
    CString name;
    name.Format(L"url%d", static_cast<int>(index + 1));
    if (!registry.SetStringValue(m_root, kUrlKey, name, addresses[index])) stored = FALSE;
  }
  // After a failed store the registry's list is unknown: the next one writes every value.
  if (stored) {
    // The list is not used again after the loop, so it can be moved instead of copied.
    m_savedUrls = std::move(addresses);
  } else {
    m_savedUrls.clear();
  }
}

// The table's record condition has already made sure that lParam is not null.
LRESULT CTavHandlerMain::OnOtherInstance(UINT, UINT, WPARAM, LPARAM lParam) {
  return OtherInstance::OnOtherInstance(lParam);
}

LRESULT CTavHandlerMain::OnSkinSetting(UINT, UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_background.OnSkinSetting(msg, wParam, lParam);
}

// Fills the dialog from the stored settings, runs it and removes it. Nothing is saved here:
// SaveOptions does that when the dialog's OK button is pressed.
LRESULT CTavHandlerMain::ShowOptionsDialog(UINT, UINT, WPARAM, LPARAM) {
  // Template id 0: the dialog takes its parent's.
  CDlgBase* options = TavSystem::CreateXmlDialog(kOptionDialog, m_dialog, L"", TRUE, 0, TRUE);
  if (!options) {
    TavSystem::LogEvent(4, L"CTavHandlerMain: the options dialog %s could not be made",
                        CString(kOptionDialog));
    return 0;
  }
  const CString webType = ReadSetting(L"WebType");
  const CString startOpen = ReadSetting(L"StartOpen");
  // As in OpenNewTab, whatever is not "wke" counts as the system browser, so exactly one of the
  // two buttons is checked.
  options->SetControlValue(kWebTypeIe, L"check", CheckValue(webType != L"wke"));
  options->SetControlValue(kWebTypeWke, L"check", CheckValue(webType == L"wke"));
  options->SetControlValue(kStartOpenLast, L"check", CheckValue(startOpen == L"last"));
  options->SetControlValue(kStartOpenHome, L"check", CheckValue(startOpen == L"home"));
  options->SetControlValue(kStartOpenNone, L"check", CheckValue(startOpen == L"none"));
  options->SetControlValue(kSearchEngine, L"value", ReadSetting(L"SearchType"));
  options->DoModal();
  // Removal waits until DoModal has returned, and the pointer must not be used afterwards.
  TavSystem::Instance()->RemoveDialog(options);
  return 1;
}

// One button speaks for its whole group: the value read is the group's, whichever of its buttons
// is named. On FALSE the value is left as it was.
BOOL CTavHandlerMain::ReadGroupValue(CDlgBase* dialog, LPCWSTR button, CString& value) {
  auto* radio = dynamic_cast<CTavRadioButton*>(dialog->FindControl(button));
  if (!radio) {
    LogMissingOption(L"radio button", button);
    return FALSE;
  }
  value = radio->GetGroupValue();
  return TRUE;
}

BOOL CTavHandlerMain::ReadComboValue(CDlgBase* dialog, LPCWSTR box, CString& value) {
  auto* combo = dynamic_cast<CTavComboBox*>(dialog->FindControl(box));
  if (!combo) {
    LogMissingOption(L"combo box", box);
    return FALSE;
  }
  value = combo->GetComboValue();
  return TRUE;
}

void CTavHandlerMain::StoreSetting(LPCWSTR name, const CString& value) const {
  RegistryHelper registry(m_root);
  registry.SetStringValue(m_root, kNavixKey, name, value);
}

// Finds the dialog through the id of the button that was pressed, since ShowOptionsDialog keeps no
// pointer to it in the handler.
LRESULT CTavHandlerMain::SaveOptions(UINT controlId, UINT, WPARAM, LPARAM) {
  CDlgBase* options = GetControlDialog(controlId);
  if (!options) return 0;
  CString value;
  // The three reads share one variable. Storing only after a successful read keeps the previous
  // setting's value from being saved under the next name.
  if (ReadGroupValue(options, kWebTypeIe, value)) StoreSetting(L"WebType", value);
  if (ReadGroupValue(options, kStartOpenLast, value)) StoreSetting(L"StartOpen", value);
  if (ReadComboValue(options, kSearchEngine, value)) StoreSetting(L"SearchType", value);
  // Comes after the reads, which need the dialog's controls.
  options->DoOK();
  return 1;
}

// Searches only on Enter (wParam 13), with the focus in the box and some text in it; otherwise it
// answers 0 and opens nothing.
LRESULT CTavHandlerMain::OnSearch(UINT, UINT, WPARAM wParam, LPARAM) {
  auto* edit = dynamic_cast<CTavEdit*>(GetControl(kSearchBox));
  if (wParam != kEnterKey || !edit || !edit->IsFocusControl()) return 0;
  const CString text = edit->GetEditText();
  if (text.IsEmpty()) return 0;
  // Opened first because NavigateCurrent works on the selected page; without the new tab the
  // results would replace the page being read.
  OpenNewTab(CString(), CString());
  const CString address = SearchAddress::ForEngine(ReadSetting(L"SearchType"), text);
  if (address.IsEmpty()) return 0;
  NavigateCurrent(address);
  return 1;
}

// Answers 1 even with no page open, so the button press counts as handled.
LRESULT CTavHandlerMain::OnGoBack(UINT, UINT, WPARAM, LPARAM) {
  if (CTavWebBrowserCtrl* browser = GetCurrentWebBrowser()) {
    browser->GoBack();
  } else if (CTavWkeView* view = GetCurrentWkeView()) {
    view->GoBack();
  }
  return 1;
}

LRESULT CTavHandlerMain::OnGoForward(UINT, UINT, WPARAM, LPARAM) {
  if (CTavWebBrowserCtrl* browser = GetCurrentWebBrowser()) {
    browser->GoForward();
  } else if (CTavWkeView* view = GetCurrentWkeView()) {
    view->GoForward();
  }
  return 1;
}

LRESULT CTavHandlerMain::OnReload(UINT, UINT, WPARAM, LPARAM) {
  if (CTavWebBrowserCtrl* browser = GetCurrentWebBrowser()) browser->Refresh();
  return 1;
}

LRESULT CTavHandlerMain::OnHome(UINT, UINT, WPARAM, LPARAM) {
  NavigateCurrent(kHomePage);
  return 1;
}

// Message 13 comes for other keys too, so the key and the focus are checked before the code shared
// with a selection from the list runs.
LRESULT CTavHandlerMain::OnUrlEnter(UINT controlId, UINT msg, WPARAM wParam, LPARAM lParam) {
  CTavComboBox* box = GetUrlBox();
  if (wParam != kEnterKey || !box || !box->IsFocusControl()) return 0;
  return OnUrlSelect(controlId, msg, wParam, lParam);
}

LRESULT CTavHandlerMain::OnUrlSelect(UINT, UINT, WPARAM, LPARAM) {
  CTavComboBox* box = GetUrlBox();
  // Read before a tab may be opened: OnTabSelect rewrites this box, so a selection event raised by
  // the new tab could replace what the user typed.
  const CString address = box ? box->GetEditText() : CString();
  // With no page open, NavigateCurrent would have nothing to act on.
  if (!GetCurrentWebBrowser() && !GetCurrentWkeView()) OpenNewTab(CString(), CString());
  NavigateCurrent(address);
  return 1;
}

LRESULT CTavHandlerMain::OnNewTab(UINT, UINT, WPARAM, LPARAM) {
  OpenNewTab(CString(), CString());
  return 1;
}

// Brings the address box into line with the tab now selected. A wke view that has not announced an
// address yet shows an empty box until OnWebViewEvent fills it.
LRESULT CTavHandlerMain::OnTabSelect(UINT, UINT, WPARAM, LPARAM) {
  CTavComboBox* box = GetUrlBox();
  if (!GetTabCtrl() || !box) return 0;
  if (CTavWebBrowserCtrl* browser = GetCurrentWebBrowser()) {
    ShowAddress(*box, browser->GetLocationURL());
  } else if (CTavWkeView* view = GetCurrentWkeView()) {
    ShowAddress(*box, view->GetURL());
  }
  // The bar shows the load of the page that was selected before; the next progress event of the
  // new page brings it back.
  if (auto* bar = dynamic_cast<CControlBase*>(GetControl(kLoadBar))) bar->SetVisible(FALSE);
  return 1;
}

// Here wParam is the index of the tab, not a control id.
LRESULT CTavHandlerMain::OnTabClose(UINT, UINT, WPARAM wParam, LPARAM) {
  CTavTabCtrl* tabs = GetTabCtrl();
  if (!tabs) return 1;
  TabItemInfo* item = tabs->GetItemInfo(static_cast<int>(wParam));
  // The id has to be taken from the view before DeleteItem removes its tab. Erasing the entry also
  // keeps a later view with the same id from inheriting this address.
  if (CTavWkeView* view = item ? FindWkeView(item->page) : nullptr)
    m_requested.erase(view->GetID());
  tabs->DeleteItem(static_cast<int>(wParam));
  // Saved after the deletion, so that the closed page is gone from the list and those behind it
  // move up one.
  SaveUrlList();
  return 1;
}

LRESULT CTavHandlerMain::OnTitleChange(UINT controlId, UINT, WPARAM wParam, LPARAM) {
  // A block without its text would wipe the title the tab shows.
  const VARIANT* text = Argument(wParam, 0);
  if (!IsStringArgument(text)) {
    LogMalformedEvent(L"TitleChange");
    return 1;
  }
  // Titles apply to background tabs as well; there is no test for the current page here, unlike
  // for addresses.
  const CString title = CutTitle(StringArgument(text));
  TabItemInfo* item = FindTabByBrowserId(controlId);
  if (!item) return 1;
  ShowTabTitle(*item, title);
  return 1;
}

LRESULT CTavHandlerMain::OnNavigateComplete(UINT controlId, UINT, WPARAM wParam, LPARAM) {
  TabItemInfo* item = FindTabByBrowserId(controlId);
  if (!item) return 0;
  // A block without its address would wipe the address box.
  CString address;
  // The address is the event's last argument, hence index 0, and comes as a reference to a
  // variant, not as a plain string.
  if (!VariantReferenceText(Argument(wParam, 0), address)) {
    LogMalformedEvent(L"NavigateComplete2");
    return 1;
  }
  CTavComboBox* box = GetUrlBox();
  CTavWebBrowserCtrl* current = GetCurrentWebBrowser();
  // Only the selected page may change the address box. Comparing the browser controls themselves
  // shows whether the event's tab is the current one.
  if (!box || !item->page || !current || FindWebBrowser(item->page) != current) return 1;
  ShowAddress(*box, address);
  SaveUrlList();
  return 1;
}

LRESULT CTavHandlerMain::OnNewWindow(UINT, UINT, WPARAM wParam, LPARAM) {
  // NewWindow3 has five arguments; counted from the end, the address is index 0 and the cancel
  // flag index 3.
  const VARIANT* cancel = Argument(wParam, 3);
  if (!cancel || cancel->vt != (VT_BYREF | VT_BOOL) || !cancel->pboolVal) {
    LogMalformedEvent(L"NewWindow3");
    return 0;
  }
  *cancel->pboolVal = VARIANT_TRUE;
  const VARIANT* address = Argument(wParam, 0);
  // The cancelled window becomes a tab here. Its address is cut to 251 characters without the dots
  // CutTitle adds, which would alter it.
  if (IsStringArgument(address)) OpenNewTab(CString(), StringArgument(address).Left(kTitleLimit));
  return 0;
}

LRESULT CTavHandlerMain::OnProgressChange(UINT controlId, UINT, WPARAM wParam, LPARAM) {
  TabItemInfo* item = FindTabByBrowserId(controlId);
  CTavWebBrowserCtrl* current = GetCurrentWebBrowser();
  auto* bar = dynamic_cast<CTavProgress*>(GetControl(kLoadBar));
  // Progress of a background page is ignored, since the one bar belongs to the selected page.
  if (!item || !item->page || !current || FindWebBrowser(item->page) != current || !bar) return 0;
  LONG maximum = 0, position = 0;
  // The event gives position and then maximum, so reversed the maximum is index 0. Both must be
  // integers before the bar is touched.
  if (!IntegerArgument(Argument(wParam, 0), maximum) ||
      !IntegerArgument(Argument(wParam, 1), position)) {
    LogMalformedEvent(L"ProgressChange");
    return 0;
  }
  // A maximum of 0 or a position of -1 hides the bar; 3000 of 10000 shows it.
  if (maximum < 1 || position < 0) {
    bar->SetVisible(FALSE);
    return 0;
  }
  bar->SetMaxValue(maximum);
  bar->SetProgress(position);
  bar->SetVisible(TRUE);
  return 0;
}

// Handles the announcements of wke views, told apart by wParam: 101 sets the title of the view's
// own tab, selected or not, and 100 carries an address. Other codes from a known view are answered
// with 1 and otherwise ignored.
LRESULT CTavHandlerMain::OnWebViewEvent(UINT controlId, UINT, WPARAM wParam, LPARAM lParam) {
  TabItemInfo* item = FindTabByBrowserId(controlId);
  if (!item) return 0;
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  // A null text becomes an empty string, so it clears the title or the box.
  const CString value = text ? CString(text) : CString();
  if (wParam == kTitleAnnounced) {
    ShowTabTitle(*item, value);
    return 1;
  }
  if (wParam != kAddressAnnounced) return 1;
  CTavComboBox* box = GetUrlBox();
  CTavWkeView* current = GetCurrentWkeView();
  // The same rule as for the system browser: an address from a background tab does not reach the
  // box.
  if (!box || !item->page || !current || FindWkeView(item->page) != current) return 1;
  ShowAddress(*box, value);
  SaveUrlList();
  return 1;
}
