#pragma once
#include <windows.h>

#include "windows/CDlgPopup.h"

// The background chooser: a popup from the "dlg_skin" XML with a page of pictures and a page
// of colours, each a select box, switched by two buttons, and a button that asks for a picture
// file of the user's own. It only reports: a pick reaches the owning dialog while the pick
// record still exists, the own-picture request is posted so that the file dialog opens after
// the press is done. It stays open after a pick and closes like any popup.
class CDlgSkin : public CDlgPopup {
 public:
  // How far the marker under the page buttons moves with the page.
  static constexpr int kMarkerShift = 40;

  CDlgSkin() = default;
  ~CDlgSkin() override;

  void InitUI(CRect clientRect) override;
  void DrawWindowOverlay(CDC& dc, CRect clientRect) override;
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  BOOL IsImagePage() const { return m_imagePage; }

 private:
  // Shows one page's box and hides the other's, moving the marker by shift (it may be absent).
  void ShowPage(BOOL imagePage, int shift);
  void ReportPick(LPARAM pickRecord);

  BOOL m_imagePage = TRUE;
};
