/*
 * Builds a dialog from XML, attaches a main handler to it and looks up the two controls that tests
 * inspect. Each step relies on the one before, and a failure leaves pointers null, which IsReady
 * reports. The text getters answer with a marker in angle brackets when there is nothing to read,
 * so a failed comparison shows why.
 */
#include "tests/support/MainHandlerDialog.h"

#include "app/CTavHandlerMain.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/base/TabItemInfo.h"
#include "controls/standard/CTavComboBox.h"
#include "core/TavSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestRegistryKey.h"
#include "windows/CDlgBase.h"

namespace {
const UINT kTemplate = 102;
}  // namespace

const char MainHandlerDialog::kWkeTabPage[] = R"(<?xml version="1.0" encoding="utf-8"?>
<tabctrl>
  <tab title="">
    <wkeview name="page.wke" pos="0,0,-0,-0"/>
  </tab>
</tabctrl>)";

const char MainHandlerDialog::kSystemTabPage[] = R"(<?xml version="1.0" encoding="utf-8"?>
<tabctrl>
  <tab title="">
    <webbrowser name="page.ie" pos="0,0,-0,-0" show-scroll="0" tavmsg="invoke"/>
  </tab>
</tabctrl>)";

MainHandlerDialog::MainHandlerDialog(const wchar_t* xml, const TestRegistryKey& key, POINT at)
    : settings(key) {
  dialog.reset(TavSystem::CreateXmlDialog(xml, nullptr, L"", FALSE, kTemplate, FALSE));
  // Leaves handler, tabs and box null, so IsReady is false.
  if (!dialog || !dialog->GetSafeHwnd()) return;
  ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, at.x, at.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  handler = new CTavHandlerMain(key.Get());  // owned by the system
  // The handler is given its dialog before it is registered for that dialog's messages.
  handler->SetDialog(dialog.get());
  TavSystem::RegisterHandler(dialog.get(), handler, L"", FALSE);
  // The cast gives null both for a missing control and for one of another type.
  tabs = dynamic_cast<CTavTabCtrl*>(dialog->FindControl(L"tabctrl.main"));
  box = dynamic_cast<CTavComboBox*>(dialog->FindControl(L"combo.url"));
}

MainHandlerDialog::~MainHandlerDialog() {
  dialog.reset();
  // Handles what is still queued after the dialog is gone, so that it does not reach the next
  // test.
  MessagePump::Drain();
}

std::wstring MainHandlerDialog::TabText(int index) const {
  TabItemInfo* item = tabs ? tabs->GetItemInfo(index) : nullptr;
  return item ? std::wstring(item->text) : L"<no tab>";
}

std::wstring MainHandlerDialog::BoxTitle() const {
  return box ? std::wstring(box->GetTitle()) : L"<no box>";
}

std::wstring MainHandlerDialog::Saved(int n) const {
  DWORD type = 0, number = 0;
  std::wstring text;
  const std::wstring name = L"url" + std::to_wstring(n);
  return settings.Read(CTavHandlerMain::kUrlKey, name.c_str(), type, text, number) ? text
                                                                                   : L"<none>";
}
