/*
 * Turns the notifications of the chooser's controls into page switches inside the popup and
 * reports to the owner window. A notification arrives with an id, the id is looked up as a
 * control, and the control's name decides what happens, so the names below must match those in the
 * XML. m_imagePage holds which page is up, and the page buttons test it before they switch.
 */
#include "windows/CDlgSkin.h"

#include "controls/standard/TavSelectBoxPickInfo.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

namespace {

const wchar_t kImageButton[] = L"skin.button.image";
const wchar_t kColorButton[] = L"skin.button.color";
const wchar_t kMarker[] = L"skin.pic.select";
const wchar_t kImageBox[] = L"skin.box.image";
const wchar_t kColorBox[] = L"skin.box.color";
const wchar_t kCustomizeButton[] = L"skin.button.customize";
const UINT kPickCode = 1;
const UINT kCustomizeCode = 1;

}  // namespace

CDlgSkin::~CDlgSkin() = default;

void CDlgSkin::InitUI(CRect clientRect) {
  CDlgPopup::InitUI(clientRect);
}

void CDlgSkin::DrawWindowOverlay(CDC&, CRect) {}

LRESULT CDlgSkin::OnControlMessage(UINT id, UINT code, WPARAM, LPARAM lParam) {
  CControlBase* control = FindControlByID(id);
  if (!control) return 0;
  const CString name = control->GetName();
  if (name == kImageButton) {
    // The shift is relative to where the marker stands, so the button of the page already shown
    // must do nothing: a second switch in the same direction would move the marker 80 pixels
    // instead of 40.
    if (code == NOTIFY_BUTTON_UP && !m_imagePage) ShowPage(TRUE, -kMarkerShift);
  } else if (name == kColorButton) {
    if (code == NOTIFY_BUTTON_UP && m_imagePage) ShowPage(FALSE, kMarkerShift);
  } else if (name == kImageBox || name == kColorBox) {
    if (code == kPickCode) ReportPick(lParam);
  } else if (name == kCustomizeButton) {
    if (code == kCustomizeCode) {
      PostMessageToParent(CDlgBase::kBackgroundMessage, CDlgBase::kBackgroundOwnPicture, lParam);
    }
  }
  return 0;
}

void CDlgSkin::ShowPage(BOOL imagePage, int shift) {
  m_imagePage = imagePage;
  if (CControlBase* marker = FindControl(kMarker)) {
    CRect rect = marker->GetRect();
    rect.OffsetRect(shift, 0);
    SetControlRect(marker, rect);
  }
  SetControlVisible(FindControl(imagePage ? kColorBox : kImageBox), FALSE);
  SetControlVisible(FindControl(imagePage ? kImageBox : kColorBox), TRUE);
}

void CDlgSkin::ReportPick(LPARAM pickRecord) {
  const auto* pick = reinterpret_cast<const TavSelectBoxPickInfo*>(pickRecord);
  HWND owner = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (!pick || !owner) return;
  // Sent, not posted: the record lives only while the select box reports it.
  CDlgBase::SendBackgroundPick(owner, *pick);
}
