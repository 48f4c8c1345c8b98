/*
 * Makes dialogs from XML text and puts them at a screen point, leaving size, z-order and
 * activation as they were.
 */
#include "tests/support/AsideDialog.h"

#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {

// The dialog template of every XML dialog the tests make.
const UINT kTemplate = 102;

}  // namespace

std::unique_ptr<CDlgBase> AsideDialog::Open(const std::wstring& xml, POINT place) {
  std::unique_ptr<CDlgBase> dialog(
      TavSystem::CreateXmlDialog(xml.c_str(), nullptr, L"", FALSE, kTemplate, FALSE));
  Move(dialog.get(), place);
  return dialog;
}

void AsideDialog::Move(CDlgBase* dialog, POINT place) {
  // Open hands over whatever creation returned, so null or a dialog without a window ends here.
  if (!dialog || !dialog->GetSafeHwnd()) return;
  ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
