#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "controls/base/CControlBaseFont.h"
#include "controls/base/FrameStrip.h"
#include "platform/mfc/CSize.h"

// What the text, link and hide buttons share: no image, only text drawn in state colours into
// frames side by side in the memory surface (each drawn the first time a paint shows it), the
// press and click rules over a hit area of the subclass's choosing, and codes 1 on a press and
// 2 on a release over the hit area after a press. A disabled button ignores the mouse and its
// shortcut and shows its disabled frame, whatever state it was left in.
class CTextDrawnButton : public CControlBaseFont {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2 };

  CTextDrawnButton(HWND hWnd, CTavObject* parent, Gdiplus::ARGB hoverColor);
  ~CTextDrawnButton() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  // The state goes back to normal, so that an enabled button starts from rest.
  void SetControlDisable(BOOL disabled) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

  int GetState() const { return m_state; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  Gdiplus::ARGB GetPushColor() const { return m_pushColor; }
  Gdiplus::ARGB GetDisableColor() const { return m_disableColor; }
  // Where the title was last drawn, in the coordinates of the control's rectangle; empty
  // before the first paint.
  CRect GetTitleRect() const;
  // The frame the next paint copies.
  virtual int GetPaintFrame() const;
  int GetDrawnFrameCount() const { return m_strip.GetDrawnCount(); }

 protected:
  // The number of frames of the cache.
  virtual int GetFrameCount() const = 0;
  // Measures and places what the frames show, once per cache; the title rectangle (inside
  // the frame) is set here by the buttons that hit-test it.
  virtual void LayOut(int width, int height) = 0;
  // Draws frame's content at x = left of the cache.
  virtual void DrawFrameContent(Gdiplus::Graphics& graphics, int frame, int left) = 0;
  // Where a press and a click count; the whole control unless a subclass says otherwise.
  virtual BOOL HitTest(CPoint point) const;
  // A click, after the state is back to hover: sends code 2 and repaints.
  virtual void OnClick();
  // The mouse is at point (move or release): a subclass that follows the pointer over the
  // whole control updates what it keeps; TRUE when its look changed.
  virtual BOOL TrackPointer(CPoint point, BOOL release);
  virtual int GetDisabledFrame() const = 0;

  // A string format for the title: near, centre or far as the alignments say (only near with
  // aligned FALSE), one line, trailing spaces measured.
  void PrepareFormat(Gdiplus::StringFormat& format, BOOL aligned) const;
  // The title's or another text's size in the cache's font.
  CSize MeasureText(const CString& text, BOOL aligned) const;
  void DrawText(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::RectF& box,
                Gdiplus::ARGB colour, BOOL aligned) const;
  // The colour of the state frames 0 to 2, and 3 for the disabled colour.
  Gdiplus::ARGB StateColour(int frame) const;
  Gdiplus::Font* GetFont() const { return m_font.get(); }

  int m_state = kNormal;
  CRect m_titleBox;  // inside the frame; empty until a cache lays it out
  Gdiplus::ARGB m_textColor = Gdiplus::Color::MakeARGB(255, 39, 134, 230);
  Gdiplus::ARGB m_hoverColor;
  Gdiplus::ARGB m_pushColor = Gdiplus::Color::MakeARGB(255, 21, 112, 235);
  Gdiplus::ARGB m_disableColor = Gdiplus::Color::MakeARGB(255, 128, 128, 128);

 private:
  BOOL BuildCache(CDC& dc, int width, int height);
  void DrawFrame(int frame);
  BOOL ChangeState(int state);

  FrameStrip m_strip;
  std::unique_ptr<Gdiplus::Font> m_font;  // the cache's font
};
