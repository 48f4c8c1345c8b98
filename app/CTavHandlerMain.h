#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "app/BackgroundSettings.h"
#include "core/CTavHandler.h"
#include "platform/mfc/CString.h"

class CControlBase;
class CDlgBase;
class CTavComboBox;
class CTavTabCtrl;
class CTavWebBrowserCtrl;
class CTavWkeView;
struct TabItemInfo;

// The browser's handler on its main dialog: tabs that each hold one web page (the system
// browser or the wke view), the address box, the navigation buttons, the page-load bar, the
// events of both kinds of page, the options dialog, the search box, a later start's hand-over
// and the stored window background.
// Events are routed through one table whose first matching row decides.
class CTavHandlerMain : public CTavHandler {
 public:
  static const wchar_t kNavixKey[];
  static const wchar_t kUrlKey[];
  static constexpr int kSavedUrls = 20;
  // Page titles and opened addresses longer than this are cut.
  static constexpr int kTitleLimit = 251;
  static constexpr UINT kTimerMs = 500;
  // The options dialog of the UI package and the controls its values are queued on.
  static const wchar_t kOptionDialog[];
  static const wchar_t kWebTypeIe[];
  static const wchar_t kWebTypeWke[];
  static const wchar_t kStartOpenLast[];
  static const wchar_t kStartOpenHome[];
  static const wchar_t kStartOpenNone[];
  static const wchar_t kSearchEngine[];

  // root: where the settings live; the current user's key in the program.
  explicit CTavHandlerMain(HKEY root = HKEY_CURRENT_USER);
  ~CTavHandlerMain() override;

  void SetDialog(CDlgBase* dialog) { m_dialog = dialog; }
  void OnInit() override;
  LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                       LPARAM lParam) override;
  void OnTimer(UINT, CString) override {}

  void OpenNewTab(const CString& title, const CString& address);
  // The first tab, in tab order, whose page's browser has that control id; null for none.
  TabItemInfo* FindTabByBrowserId(UINT controlId);
  CTavWebBrowserCtrl* GetCurrentWebBrowser();
  CTavWkeView* GetCurrentWkeView();
  // The open pages' addresses, in tab order, as url1 .. url20 (empty after the last).
  void SaveUrlList();

  // The name of the operation the table picks for an event, or null when no row matches.
  static LPCWSTR RouteName(UINT controlId, const CString& controlName, UINT msg, LPARAM lParam);
  // The title a page's TitleChange shows.
  static CString CutTitle(const CString& title);

 private:
  using Operation = LRESULT (CTavHandlerMain::*)(UINT controlId, UINT msg, WPARAM wParam,
                                                 LPARAM lParam);
  struct Row;
  static const Row kRows[];
  static const Row* FindRow(UINT controlId, const CString& controlName, UINT msg, LPARAM lParam);

  static CTavWebBrowserCtrl* FindWebBrowser(CControlBase* page);
  static CTavWkeView* FindWkeView(CControlBase* page);
  CTavTabCtrl* GetTabCtrl() const;
  CTavComboBox* GetUrlBox() const;
  CControlBase* GetCurrentPage();
  CString ReadSetting(LPCWSTR name) const;
  // The number of pages reopened.
  int ReopenSavedPages();
  void NavigateCurrent(const CString& address);
  void NavigateView(CTavWkeView& view, const CString& address);
  // The address a page's browser reports, or for a wke view that has reported none yet, the
  // one it was last asked to open.
  CString PageAddress(CControlBase* page) const;
  // What a tab and the address box show, with a line in the log for each change.
  void ShowTabTitle(TabItemInfo& item, const CString& title);
  void ShowAddress(CTavComboBox& box, const CString& address);
  // The group value of the named radio button, or the value of the named combo box; FALSE,
  // with a log line, when the dialog has no such control, so that its setting stays.
  static BOOL ReadGroupValue(CDlgBase* dialog, LPCWSTR button, CString& value);
  static BOOL ReadComboValue(CDlgBase* dialog, LPCWSTR box, CString& value);
  void StoreSetting(LPCWSTR name, const CString& value) const;

  LRESULT OnOtherInstance(UINT, UINT, WPARAM, LPARAM lParam);
  LRESULT OnSkinSetting(UINT, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT ShowOptionsDialog(UINT, UINT, WPARAM, LPARAM);
  LRESULT SaveOptions(UINT controlId, UINT, WPARAM, LPARAM);
  LRESULT OnSearch(UINT, UINT, WPARAM wParam, LPARAM);
  LRESULT OnGoBack(UINT, UINT, WPARAM, LPARAM);
  LRESULT OnGoForward(UINT, UINT, WPARAM, LPARAM);
  LRESULT OnReload(UINT, UINT, WPARAM, LPARAM);
  LRESULT OnHome(UINT, UINT, WPARAM, LPARAM);
  LRESULT OnUrlEnter(UINT, UINT, WPARAM wParam, LPARAM);
  LRESULT OnUrlSelect(UINT, UINT, WPARAM, LPARAM);
  LRESULT OnNewTab(UINT, UINT, WPARAM, LPARAM);
  LRESULT OnTabSelect(UINT, UINT, WPARAM, LPARAM);
  LRESULT OnTabClose(UINT, UINT, WPARAM wParam, LPARAM);
  LRESULT OnTitleChange(UINT controlId, UINT, WPARAM wParam, LPARAM);
  LRESULT OnNavigateComplete(UINT controlId, UINT, WPARAM wParam, LPARAM);
  LRESULT OnNewWindow(UINT, UINT, WPARAM wParam, LPARAM);
  LRESULT OnProgressChange(UINT controlId, UINT, WPARAM wParam, LPARAM);
  LRESULT OnWebViewEvent(UINT controlId, UINT, WPARAM wParam, LPARAM lParam);

  HKEY m_root;  // not owned
  BackgroundSettings m_background;
  CDlgBase* m_dialog = nullptr;         // not owned
  UINT m_timerId = 0;                   // its application timer, once the dialog has initialised
  std::map<UINT, CString> m_requested;  // by wke view control id: the address last asked for
  // The url1 .. url20 values as last stored; empty before the first store and after one failed.
  std::vector<CString> m_savedUrls;
  // While stored pages reopen, a page announcing its address would save a list that still
  // lacks the pages not yet loaded.
  BOOL m_restoring = FALSE;
};
