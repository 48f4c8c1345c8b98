#pragma once
#include <windows.h>

#include "controls/standard/CTextDrawnButton.h"

// A label ("text", in the tip colour) that is always shown, followed by the title, shown only
// while the pointer is over the control: in the text colour over the label, in the hover
// colour over the title, in the pressed colour while pressed there. Presses count over the
// title only. Disabled, it shows the label alone in the disabled colour.
class CHideButton : public CTextDrawnButton {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"hidebtn")

 public:
  // Frames: 0 the label alone, 1 to 3 the label and the title in the state's colour, 4 the
  // label disabled.
  static const int kDisabledFrame = 4;

  // The factory's constructor.
  CHideButton(HWND hWnd, CTavObject* parent);
  ~CHideButton() override;

  // "crtip" takes a colour, "text" the string table's keys.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  int GetPaintFrame() const override;

  CString GetLabel() const { return m_label; }
  Gdiplus::ARGB GetTipColor() const { return m_tipColor; }
  BOOL GetMouseInside() const { return m_inside; }

 protected:
  int GetFrameCount() const override { return 5; }
  int GetDisabledFrame() const override { return kDisabledFrame; }
  void LayOut(int width, int height) override;
  void DrawFrameContent(Gdiplus::Graphics& graphics, int frame, int left) override;
  BOOL HitTest(CPoint point) const override;
  BOOL TrackPointer(CPoint point, BOOL release) override;

 private:
  static const int kLabelGap = 10;  // between the label and the title

  CString m_label;
  Gdiplus::ARGB m_tipColor = Gdiplus::Color::MakeARGB(255, 56, 56, 56);
  BOOL m_inside = FALSE;
  // What the cache draws.
  CString m_text;
  CString m_labelText;
  CSize m_labelSize;
  CSize m_size;
};
