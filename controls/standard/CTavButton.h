#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "controls/base/CControlBaseFont.h"
#include "controls/base/FrameStrip.h"
#include "platform/mfc/CSize.h"

// The skinned push button: four states of an image strip drawn nine-grid over the parent's
// background, an optional centred icon, a title, a dotted focus rectangle and an optional hover
// cross-fade. The states and fade steps are frames side by side in the control's memory
// surface; a frame is drawn the first time a paint shows it, and each paint copies one frame.
class CTavButton : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"button")

 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kStateCount = 4 };
  // The most cross-fade steps: three seconds of the 30 ms animation timer.
  static const int kMaxFadeSteps = 100;

  // The factory's constructor.
  CTavButton(HWND hWnd, CTavObject* parent);
  // For buttons that other controls build as their parts (the default font, size 12).
  CTavButton(HWND hWnd, CTavObject* parent, UINT id, CRect rect, const CString& title,
             BOOL visible = TRUE, BOOL disabled = FALSE);
  ~CTavButton() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  void SetControlDisable(BOOL disabled) override;
  // Gaining the focus is refused while hidden or disabled (FALSE); losing it always counts.
  BOOL SetControlFocus(BOOL focus) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  // Space on the focused button clicks it; nothing, the shortcut included, while disabled.
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
  // One step of the hover fade; FALSE when no fade runs.
  BOOL OnControlTimer() override;

  // The icon ("img-btn"): each deletes the icon first, so a failed load leaves none.
  BOOL SetBtnImageFile(const CString& name);
  BOOL SetBtnImageResource(UINT resourceId, LPCWSTR type);
  HRESULT OnAttributeImageBtn(const CString& value, BOOL loading);

  int GetState() const { return m_state; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  int GetFadeStep() const { return m_fadeStep; }
  int GetFadeStepCount() const { return m_fadeStepCount; }
  BOOL GetAnimate() const { return m_animate; }
  BOOL IsFadeRunning() const { return m_animating; }
  BOOL GetFocused() const { return m_focused; }
  BOOL GetShowFocus() const { return m_showFocus; }
  Gdiplus::Image* GetBtnImage() const { return m_icon.get(); }
  CSize GetBtnImageSize() const { return m_iconSize; }
  // The frame of the cache that the next paint copies.
  int GetPaintFrame() const;
  // Frames of the current cache drawn so far (0 without a cache).
  int GetDrawnFrameCount() const { return m_strip.GetDrawnCount(); }
  // Draws every frame of the current cache not drawn yet, as paints that showed each in turn
  // would: for checks that compare a strip drawn frame by frame with one drawn at once.
  void DrawAllFrames();

 protected:
  // The image buttons start with the fade on.
  void SetFade(BOOL animate, int stepCount);
  // Negative counts are 0.
  void SetFadeStepCount(int count);

 private:
  // The title as the frames of one cache draw it, fixed when the cache is made so that a frame
  // drawn later matches the ones drawn before it. The font and the measured size outlive the
  // cache: a rebuild with the same title and font (a focus change, a new skin) keeps them.
  struct Title {
    CString text;
    std::unique_ptr<Gdiplus::Font> font;
    CString face;  // the font's face, size and style as the control asked for them
    int fontSize = 0;
    int fontStyle = 0;
    CSize size;
    CPoint offset;  // inside the frame
    Gdiplus::ARGB colour = 0;
  };

  // Makes the memory surface and keeps the background each frame starts from; FALSE when there
  // is no surface.
  BOOL BuildCache(CDC& dc, int width, int height);
  void LayTitle(int width, int height);
  // Draws the frame unless it is drawn already.
  void DrawFrame(int frame);
  void DrawStateFace(Gdiplus::Graphics& graphics, int frame);
  void DrawFadeFace(Gdiplus::Graphics& graphics, int frame);
  void DrawIcon(Gdiplus::Graphics& graphics, int frame);
  void DrawTitle(Gdiplus::Graphics& graphics, int frame);
  // The strip's frame i as a source rectangle; FALSE when the image does not hold it.
  BOOL GetStripFrame(int index, Gdiplus::Rect& source) const;
  // TRUE when there was an icon to drop.
  bool DropIcon();
  BOOL TakeIcon(std::shared_ptr<Gdiplus::Image> icon, bool hadIcon);
  // Sets the state; TRUE when it changed.
  BOOL ChangeState(int state);

  int m_state = kNormal;
  Gdiplus::ARGB m_textColor = Gdiplus::Color::MakeARGB(255, 0, 0, 0);
  int m_fadeStep = 0;       // 0 shows the normal face, m_fadeStepCount the hover face
  int m_fadeStepCount = 0;  // "maxindex"; 0 or more
  BOOL m_animate = FALSE;
  BOOL m_focused = FALSE;
  BOOL m_showFocus = TRUE;
  std::shared_ptr<Gdiplus::Image> m_icon;  // "img-btn"; shared and only drawn, as the strip is
  CSize m_iconSize;
  FrameStrip m_strip;         // the frames of the current cache, and which of them are drawn
  int m_cacheSteps = 0;       // the fade steps the current cache was made for
  bool m_cacheFocus = false;  // the current cache's state frames carry the focus rectangle
  Title m_cacheTitle;
};
