#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/CTavHandler.h"

// Every page notification of a web view, with its text copied while it is valid.
class PageNoticeHandler : public CTavHandler {
 public:
  struct Page {
    WPARAM kind;
    std::wstring text;
  };
  LRESULT OnTavMessage(UINT, CString, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The texts told with the kind, in order.
  std::vector<std::wstring> Told(WPARAM kind) const;

  std::vector<Page> pages;
};
