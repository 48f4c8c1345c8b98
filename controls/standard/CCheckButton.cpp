#include "controls/standard/CCheckButton.h"

CCheckButton::CCheckButton(HWND hWnd, CTavObject* parent) : CCheckControl(hWnd, parent) {}

CCheckButton::~CCheckButton() = default;

HRESULT CCheckButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CCheckControl::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"check") {
    if (value.IsEmpty()) return E_FAIL;
    SetCheck(value == L"true");
    return 1;
  }
  return E_FAIL;
}

BOOL CCheckButton::SetCheck(BOOL check) {
  if (!m_disabled) StoreCheck(check);
  return m_check;
}

void CCheckButton::OnClickCheck() {
  StoreCheck(!m_check);
}

void CCheckButton::OnKeyCheck() {
  SetCheck(!m_check);
}
