/*
 * Records web view notifications in the order they arrive and lets a test pick out one kind.
 */
#include "tests/support/PageNoticeHandler.h"

#include "controls/base/CControlBase.h"

LRESULT PageNoticeHandler::OnTavMessage(UINT, CString, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == NOTIFY_WEBVIEW) {
    // A null text gets a marker, which keeps it apart from an empty one.
    pages.push_back({wParam, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"<null>"});
  }
  return 0;
}

std::vector<std::wstring> PageNoticeHandler::Told(WPARAM kind) const {
  std::vector<std::wstring> texts;
  for (const Page& page : pages) {
    if (page.kind == kind) texts.push_back(page.text);
  }
  return texts;
}
