#pragma once
#include <windows.h>

#include "controls/standard/CTextDrawnButton.h"

// A hyperlink: its title, always at the left edge (placed vertically as the alignment says),
// reacts to the mouse over its own rectangle only, and a click opens "href" through the
// launcher that the action strings use.
class CLinkButton : public CTextDrawnButton {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"linkbtn")

 public:
  // The factory's constructor.
  CLinkButton(HWND hWnd, CTavObject* parent);
  ~CLinkButton() override;

  // "href" takes the string table's keys.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  CString GetHref() const { return m_href; }

 protected:
  int GetFrameCount() const override { return 4; }
  int GetDisabledFrame() const override { return 3; }
  void LayOut(int width, int height) override;
  void DrawFrameContent(Gdiplus::Graphics& graphics, int frame, int left) override;
  BOOL HitTest(CPoint point) const override;
  // Opens the link (an empty one opens nothing), repaints, then sends code 2.
  void OnClick() override;

 private:
  CString m_href;
  CString m_text;  // the title the cache draws
  int m_width = 0;
};
