/*
 * Opens a named dialog through TavSystem and keeps it in a unique_ptr that may be null. The
 * methods here test it before use, so a failed opening shows as IsOpen giving false, a null window
 * and no leaves.
 */
#include "bench/support/BenchDialog.h"

#include "bench/support/BenchSystem.h"
#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

BenchDialog::BenchDialog(const CString& name)
    : m_dialog(
          TavSystem::CreateXmlDialog(name, nullptr, L"", FALSE, BenchSystem::kTemplateId, FALSE)) {}

// Defined here because the header knows CDlgBase by declaration alone, and unique_ptr needs the
// full type to delete it.
BenchDialog::~BenchDialog() = default;

bool BenchDialog::IsOpen() const {
  return m_dialog && m_dialog->GetSafeHwnd() && m_dialog->IsInitialised();
}

HWND BenchDialog::GetHwnd() const {
  return m_dialog ? m_dialog->GetSafeHwnd() : nullptr;
}

std::vector<CControlBase*> BenchDialog::Leaves() const {
  std::vector<CControlBase*> leaves;
  if (m_dialog) AddLeaves(m_dialog->GetControls(), leaves);
  return leaves;
}

void BenchDialog::AddLeaves(const std::vector<CControlBase*>& controls,
                            std::vector<CControlBase*>& leaves) {
  for (CControlBase* control : controls) {
    // A panel's scroll bars stay hidden while its content fits, and so do their buttons.
    if (!control->IsControlVisible()) continue;
    // A visible panel whose children are all hidden adds nothing: it has children, so it is no
    // leaf.
    if (control->GetControls().empty()) {
      leaves.push_back(control);
    } else {
      AddLeaves(control->GetControls(), leaves);
    }
  }
}

void BenchDialog::Paint() const {
  if (HWND hWnd = GetHwnd()) UpdateWindow(hWnd);
}
