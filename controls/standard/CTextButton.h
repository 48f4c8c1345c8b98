#pragma once
#include <windows.h>

#include "controls/standard/CTextDrawnButton.h"

// A button that is only its title, aligned in the whole control, in the normal, hover, pressed
// or disabled colour.
class CTextButton : public CTextDrawnButton {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"textbtn")

 public:
  // The factory's constructor.
  CTextButton(HWND hWnd, CTavObject* parent);
  ~CTextButton() override;

 protected:
  int GetFrameCount() const override { return 4; }
  int GetDisabledFrame() const override { return 3; }
  void LayOut(int width, int height) override;
  void DrawFrameContent(Gdiplus::Graphics& graphics, int frame, int left) override;

 private:
  CString m_text;  // the title the cache draws
  CSize m_size;
};
