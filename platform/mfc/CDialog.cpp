#include "platform/mfc/CDialog.h"

#include "platform/mfc/CWinApp.h"

namespace {

// A popup cannot be owned by a child window: the owner is the parent's top-level window.
HWND TopLevelOwner(CWnd* parent) {
  HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  while (owner && (::GetWindowLongW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  return owner;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (m_hWnd) return FALSE;
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  return CreateFromTemplate(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr) != nullptr;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  HWND owner = TopLevelOwner(m_pParentWnd);
  // An owner that was disabled before stays disabled afterwards.
  const bool enableOwner = owner && ::IsWindowEnabled(owner);
  if (enableOwner) ::EnableWindow(owner, FALSE);
  PrepareModalLoop();  // an end requested in OnInitDialog is kept
  HWND hWnd = CreateFromTemplate(owner);
  if (hWnd && ContinueModal()) RunModalLoop(MLF_SHOWONIDLE);
  if (ContinueModal()) EndModalLoop(-1);  // creation failed: the marked run is over
  if (m_hWnd) {
    // Hidden before the owner is enabled, so that the activation goes back to the owner.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (enableOwner) ::EnableWindow(owner, TRUE);
  if (owner && hWnd && ::GetActiveWindow() == hWnd) ::SetActiveWindow(owner);
  DestroyWindow();
  return GetModalResult();
}

HWND CDialog::CreateFromTemplate(HWND hWndParent) {
  return CreateHooked([&]() {
    return ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), hWndParent,
                                &CDialog::DialogProc, 0);
  });
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(FromHandlePermanent(hWnd));
  return dialog ? dialog->OnInitDialog() : TRUE;
}

BOOL CDialog::OnInitDialog() {
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  if (IsModalPending()) {
    EndModalLoop(nResult);
    return;
  }
  if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

void CDialog::OnOK() {
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (!m_hWnd || !pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) {
    return FALSE;
  }
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::IsDialogMessageW(m_hWnd, pMsg);
}
