#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "controls/base/CControlBaseFont.h"
#include "platform/mfc/CSize.h"

// The skinned push button: four states of an image strip drawn nine-grid over the parent's
// background, an optional centred icon, a title, a dotted focus rectangle and an optional hover
// cross-fade. Every state and every fade step is drawn once, side by side, into the control's
// memory surface while its cache is stale; each paint copies one frame of it with GDI.
class CTavButton : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"button")

 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kStateCount = 4 };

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

 protected:
  // The image buttons start with the fade on.
  void SetFade(BOOL animate, int stepCount);
  // Negative counts are 0.
  void SetFadeStepCount(int count);

 private:
  // Draws every frame into the memory surface; FALSE when there is no surface to draw into.
  BOOL BuildCache(CDC& dc, int width, int height);
  void DrawStateFrames(Gdiplus::Graphics& graphics, int width, int height);
  void DrawFadeFrames(Gdiplus::Graphics& graphics, int width, int height);
  void DrawIcon(Gdiplus::Graphics& graphics, int width, int height, int frames);
  void DrawTitle(Gdiplus::Graphics& graphics, int width, int height, int frames);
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
  int m_cacheFrames = 0;  // frames the cache was last drawn with
};
