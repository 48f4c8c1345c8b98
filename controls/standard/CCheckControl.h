#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "controls/base/CControlBaseFont.h"
#include "controls/base/FrameStrip.h"
#include "platform/mfc/CSize.h"

// What the check box and the radio button share: a box from a six-frame strip at the left,
// the title beside it, a dotted focus rectangle around both, and the states the mouse, the
// keyboard and disabling move through. What a click or a key does to the check is the
// subclass's. The six frames lie side by side in the memory surface and each is drawn the
// first time a paint shows it.
class CCheckControl : public CControlBaseFont {
 public:
  enum State {
    kNormal = 0,
    kHover = 1,
    kChecked = 2,
    kDisabled = 3,
    kCheckedHover = 4,
    kCheckedDisabled = 5,
    kStateCount = 6
  };

  CCheckControl(HWND hWnd, CTavObject* parent);
  ~CCheckControl() override;

  // "check": only exactly "true" checks, through SetCheck; an empty value is refused.
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  void SetControlDisable(BOOL disabled) override;
  // Gaining the focus is refused while hidden or disabled (FALSE); losing it always counts.
  BOOL SetControlFocus(BOOL focus) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  // The shortcut, or Space on the focused control, acts as the subclass says and sends
  // NOTIFY_CHECK with the new check; nothing at all while disabled.
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;

  // Refused while disabled; the check as it is afterwards.
  virtual BOOL SetCheck(BOOL check) = 0;
  BOOL GetCheck() const { return m_check; }
  int GetState() const { return m_state; }
  BOOL GetFocused() const { return m_focused; }
  BOOL GetShowFocus() const { return m_showFocus; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  // Frames of the current cache drawn so far (0 without a cache).
  int GetDrawnFrameCount() const { return m_strip.GetDrawnCount(); }

 protected:
  // A click released over the control, and the shortcut or Space.
  virtual void OnClickCheck() = 0;
  virtual void OnKeyCheck() = 0;
  // Stores the check and the state it shows, and repaints on a change; no other control is
  // touched. TRUE when the check changed.
  BOOL StoreCheck(BOOL check);
  // The state for the check, the pointer being over the control or not.
  int StateFor(BOOL check, BOOL over) const;

  int m_state = kNormal;
  BOOL m_check = FALSE;

 private:
  // The title as the frames of one cache draw it, fixed when the cache is made.
  struct Layout {
    std::unique_ptr<Gdiplus::Font> font;
    CString text;
    CSize textSize;
    CPoint offset;  // of the title, inside the part right of the box
    CSize box;      // the strip frame's size; 0 x 0 without a usable strip
    int boxTop = 0;
    bool focus = false;
  };

  BOOL BuildCache(CDC& dc, int width, int height);
  void LayOut(int width, int height);
  void DrawFrame(int frame);
  void DrawBox(Gdiplus::Graphics& graphics, int frame);
  void DrawTitle(Gdiplus::Graphics& graphics, int frame);
  void DrawFocus(Gdiplus::Graphics& graphics, int frame);
  BOOL ChangeState(int state);

  BOOL m_press = FALSE;
  BOOL m_focused = FALSE;
  BOOL m_showFocus = TRUE;
  Gdiplus::ARGB m_textColor = Gdiplus::Color::MakeARGB(254, 0, 0, 0);
  FrameStrip m_strip;
  Layout m_layout;
};
