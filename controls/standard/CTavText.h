#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "controls/base/CControlBaseFont.h"
#include "platform/mfc/CString.h"

class CTavScrollVertical;

// Wrapped text: an optional icon at the left, a shadow, a hover colour, a background (solid, or
// the parent's background faded towards white) and one marked substring in its own colour. A
// text taller than the control shows its own vertical scroll bar and scrolls with the wheel.
// The whole laid-out text is drawn once into the control's memory surface (as wide as the
// control, as tall as the content) while its cache is stale; each paint copies the band of it
// that the scroll bar selects.
class CTavText : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"text")

 public:
  enum HoverState { kNormal = 0, kHover = 1, kPressed = 2 };
  // The scroll bar's id among the children.
  static constexpr UINT kScrollBarId = 1;
  static constexpr int kDefaultScrollWidth = 8;
  // The largest memory surface the text draws into, in pixels (64 MB at 32 bits a pixel);
  // content beyond it is cut off at the bottom.
  static constexpr long long kMaxCachePixels = 16LL * 1024 * 1024;

  // The factory's constructor.
  CTavText(HWND hWnd, CTavObject* parent);
  ~CTavText() override;

  // The scroll bar's notifications come here and go on to OnControlMessage.
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  // Stores the rectangle; with a scroll bar image the bar takes the right edge.
  void SetControlRect(CRect rect) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  // One row of the scroll bar per wheel notch; FALSE while the bar is hidden.
  BOOL OnControlScroll(BOOL vertical, BOOL down, CPoint point) override;
  // A move of the scroll bar draws the text again at its new place.
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  HRESULT OnAttributeScrollImage(const CString& value, BOOL loading);
  HRESULT OnAttributeHoverColor(const CString& value, BOOL loading);
  HRESULT OnAttributeShadowColor(const CString& value, BOOL loading);
  HRESULT OnAttributeBackColor(const CString& value, BOOL loading);

  // Measures the title as it is drawn, shows the scroll bar when the title is taller than the
  // control and sets its range; the content height (at least the control's height).
  int CalcContentHeight();
  // The first content row a paint shows: (content - height) x position / range, within the
  // content; 0 when nothing overflows, for a range or height of 0 or less.
  static int CalcScrollOffset(int contentHeight, int height, int position, int range);
  // The offset of the bar's present position over the content as last measured.
  int GetScrollOffset() const;

  CTavScrollVertical* GetScrollBar() const { return m_scrollBar; }
  BOOL IsScrollImageLoaded() const { return m_scrollImageLoaded; }
  int GetScrollWidth() const { return m_scrollWidth; }
  BOOL IsHoverColorSet() const { return m_hoverColorSet; }
  BOOL IsShadowColorSet() const { return m_shadowColorSet; }
  BOOL IsBackColorSet() const { return m_backColorSet != 0; }
  Gdiplus::ARGB GetBackColor() const { return m_backColor; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  Gdiplus::ARGB GetShadowColor() const { return m_shadowColor; }
  Gdiplus::ARGB GetMarkColor() const { return m_markColor; }
  CString GetMarkText() const { return m_markText; }
  int GetMarkStart() const { return m_markStart; }
  int GetHoverState() const { return m_hoverState; }
  int GetContentHeight() const { return m_contentHeight; }
  int GetBkTransparent() const { return m_bkTransparent; }
  // Where the title starts: right of the icon, when there is one.
  int GetTextLeft() const;
  // The width the title wraps in, the same for measuring and drawing; 0 or more.
  int GetTextWidth() const;

 private:
  // Reads a colour that must not be empty and marks it as given.
  HRESULT SetGivenColor(const CString& name, const CString& value, BOOL loading,
                        Gdiplus::ARGB& color, BOOL& given);
  void SetFormat(Gdiplus::StringFormat& format) const;
  // The title's height wrapped in that width; 0 for no title or no width.
  int MeasureTitle(int width) const;
  // The largest content height that the memory surface may hold at this width.
  int MaxCacheHeight(int width, int height) const;
  void BuildCache(CDC& dc, int width, int height);
  void DrawBackground(CDC& dc, CDC& mem, int width, int height, int offset);
  void DrawIcon(Gdiplus::Graphics& graphics, int height);
  void DrawPlainText(Gdiplus::Graphics& graphics, Gdiplus::Font* font,
                     Gdiplus::StringFormat& format, int layoutHeight);
  void DrawMarkedText(Gdiplus::Graphics& graphics, Gdiplus::Font* font,
                      Gdiplus::StringFormat& format, int markAt);
  // One part of a marked line from its point, its shadow first.
  void DrawPart(Gdiplus::Graphics& graphics, Gdiplus::Font* font, Gdiplus::StringFormat& format,
                const CString& text, int x, Gdiplus::ARGB color);
  // Sets the hover state; TRUE, after asking for a repaint, when it changed.
  BOOL ChangeHoverState(int state);

  CTavScrollVertical* m_scrollBar = nullptr;  // owned through the control list
  BOOL m_scrollImageLoaded = FALSE;
  int m_scrollWidth = kDefaultScrollWidth;
  BOOL m_hoverColorSet = FALSE;
  BOOL m_shadowColorSet = FALSE;
  BYTE m_backColorSet = 0;
  Gdiplus::ARGB m_backColor = Gdiplus::Color::MakeARGB(255, 0, 128, 0);
  Gdiplus::ARGB m_textColor = Gdiplus::Color::MakeARGB(254, 0, 0, 0);
  Gdiplus::ARGB m_hoverColor = Gdiplus::Color::MakeARGB(255, 128, 80, 80);
  Gdiplus::ARGB m_shadowColor = Gdiplus::Color::MakeARGB(255, 80, 80, 80);
  Gdiplus::ARGB m_markColor = Gdiplus::Color::MakeARGB(255, 237, 128, 27);
  CString m_markText;
  int m_markStart = 0;
  int m_hoverState = kNormal;
  int m_contentHeight = 0;
  int m_bkTransparent = 0;
  int m_cacheOffset = 0;          // the band the cache's background was drawn for
  bool m_cacheCutLogged = false;  // say once per control, not at every scroll step
};
