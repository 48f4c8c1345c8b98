#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "controls/base/CControlBaseFont.h"
#include "controls/base/FrameStrip.h"
#include "controls/base/PositionItemInfo.h"
#include "controls/base/TabItemInfo.h"
#include "core/CXmlNode.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

class CTavPanel;

// A strip of tabs along the top (horizontal) or down the left edge (vertical), one page per tab.
// Each page is a panel that the control holds as its child; only the selected tab's page is
// shown. Tabs come from "tab" elements, from tab-page files whose root is "tabctrl", and from
// code. The strip is cached in six frames of the memory surface (every tab in its normal, hover
// and selected look, then the same three without close buttons), each look drawn the first time
// a paint shows it; a paint copies frame 0 and the hovered and selected tabs from frames 1 and 2.
class CTavTabCtrl : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"tabctrl")

 public:
  enum TabType { kHorizontal = 0, kVertical = 1 };
  enum ImageMode { kImageNormal = 0, kImageExtrude = 1, kImageMid = 2 };
  // Frames of the strip cache: the three looks, then their copies without close buttons.
  static const int kLookCount = 3;
  static const int kCacheFrames = 6;
  // Tab-page files nested deeper than this are refused, whatever their names.
  static const int kMaxTabXmlDepth = 16;
  // The message of the action task a tab's selection queues.
  static const UINT kActionMessage = 2;
  // The largest length, padding or close-button offset taken from an attribute: past what any
  // window shows.
  static constexpr int kMaxLength = 32767;
  // The most steps a slide takes, 3 seconds at the window's 30 ms ticks.
  static constexpr int kMaxAnimateCount = 100;
  // The largest strip cache, all six frames, in pixels (64 MB at 32 bits a pixel); a thicker
  // strip is cut at its far edge.
  static constexpr long long kMaxCachePixels = 16LL * 1024 * 1024;

  CTavTabCtrl(HWND hWnd, CTavObject* parent);
  // The images go with the records; the pages go with the child list.
  ~CTavTabCtrl() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  // The element's attributes, then its "tab" elements, with the pages shown at the end.
  BOOL Load(CXmlNode element) override;
  // finish FALSE: a tab-page file's tabs; the caller shows the pages and lays out.
  BOOL Load(CXmlNode element, BOOL finish);
  void SetControlRect(CRect rect) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  // While the switch slides, the old and the new page; otherwise the shown page.
  BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
  // One step of the slide; FALSE when none runs.
  BOOL OnControlTimer() override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  // A close button sends NOTIFY_INNER_BUTTON; a press on another tab selects it.
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  // The empty part of the strip is not the control's: only its visible tabs take the mouse.
  BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
  // The shown page gets its keys through the child dispatch, so the control itself takes none.
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
  BOOL OnControlKeyUp(UINT key, UINT repeat, UINT modifier) override;
  // The wheel over the selected tab goes to its page.
  BOOL OnControlScroll(BOOL vertical, BOOL down, CPoint point) override;
  // Stores the flag; shown, only the selected tab's page shows, hidden none does.
  void SetControlVisible(BOOL visible) override;
  void SetControlWndVisible(BOOL visible) override;

  // Tabs, hidden ones included.
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  // -1 for none.
  int GetSelectItem() const { return m_selectItem; }
  // Null outside 0 .. count - 1. Valid until tabs are added or removed.
  TabItemInfo* GetItemInfo(int index);
  // The first tab of exactly that name; -1 for an empty name or none.
  int FindItem(const CString& name) const;
  BOOL GetItemVisible(int index) const;
  BOOL GetItemVisible(const CString& name) const;
  void SetItemVisible(int index, BOOL visible);
  void SetItemVisible(const CString& name, BOOL visible);
  // Selects the tab (an outlink only notifies); the index selected before.
  int SetSelectItem(int index);
  // Removes the tab with its page and image; a selection that goes with it passes to a
  // neighbour, which is announced like any selection.
  void DeleteItem(int index);
  void DeleteItem(const CString& name);
  // Adds the tabs of a tab-page file; TRUE whatever the outcome (failures are logged).
  BOOL LoadTabXml(const CString& file);
  // Lays the strip out, repairs the selection, shows the selected page, repaints.
  void RefreshItems();
  // Each adds a tab before position (at the end for a negative one or one past the last) and
  // returns TRUE. The page, when given, becomes a child of the control if it is not one yet.
  // A width of 0 takes the image's.
  BOOL InsertItemWithIndex(int position, int id, const CString& name, const CString& text,
                           const CString& action, int imageIndex, CTavPanel* page, BOOL outlink,
                           int width);
  // frameCount -1: 3 cells.
  BOOL InsertItemWithResource(int position, int id, const CString& name, const CString& text,
                              const CString& action, UINT resourceId, LPCWSTR resourceType,
                              CTavPanel* page, int frameCount, BOOL outlink, int width);
  // No image for an empty file name; then the width falls back to the hover cell's.
  BOOL InsertItemWithFile(int position, int id, const CString& name, const CString& text,
                          const CString& action, const CString& imageFile, CTavPanel* page,
                          int frameCount, BOOL outlink, int width);

  void ShowTabTip(int index, const CString& text);
  void ClearTabTip();
  // Whether the point (window coordinates) lies on the close button of the tab.
  BOOL PtInTabButton(CPoint point, const TabItemInfo& item) const;

  int GetTabType() const { return m_tabType; }
  int GetHoverItem() const { return m_hoverItem; }
  int GetPrevItem() const { return m_prevItem; }
  int GetTipItem() const { return m_tipItem; }
  int GetItemWidth() const { return m_itemWidth; }
  int GetItemHeight() const { return m_itemHeight; }
  int GetTabHeight() const { return m_tabHeight; }
  int GetTabWidth() const { return m_tabWidth; }
  int GetImageMode() const { return m_imageMode; }
  int GetAnimateCount() const { return m_animateCount; }
  BOOL IsAnimating() const { return m_animating; }
  CPoint GetAnimateOffset() const { return CPoint(m_animateX, m_animateY); }
  BOOL IsLoaded() const { return m_loaded; }
  int GetTabTip() const { return m_tabTip; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetHoverTextColor() const { return m_hoverTextColor; }
  Gdiplus::ARGB GetPushTextColor() const { return m_pushTextColor; }
  const std::vector<CRect>& GetSeparatorRects() const { return m_separatorRects; }
  CSize GetSeparatorSize() const { return m_separatorSize; }
  CSize GetHoverSize() const { return m_hoverSize; }
  CSize GetTabButtonSize() const { return m_tabButtonSize; }
  int GetTabButtonPosCount() const { return m_tabButtonPosCount; }
  // The thickness of the strip: the tab height, or the tab width of a vertical control.
  int GetStripSize() const { return m_tabType == kVertical ? m_tabWidth : m_tabHeight; }
  // One frame of the current strip cache; empty without a cache.
  CSize GetCacheFrameSize() const { return m_strip.GetFrameSize(); }
  // Looks of the current cache drawn so far (0 without a cache).
  int GetDrawnLookCount() const { return m_strip.GetDrawnCount(); }
  // Draws every look of the current cache not drawn yet, with the close buttons, as paints
  // that showed each in turn would: for checks that compare with a strip drawn at once.
  void DrawAllFrames();

 private:
  // The kinds of the control's own images.
  enum class Picture { kSeparator, kHover, kTabButton };
  HRESULT OnAttributePicture(Picture picture, const CString& value, BOOL loading);
  // Reads one "tab" element into a tab at the end, which is tab index.
  void LoadTabElement(CXmlNode element, int index, BOOL& allVisible);
  // The page of a "tab" element, a child of this control; null when none could be made.
  CTavPanel* CreatePage(CXmlNode element, const CString& name);
  // The window pages are made for: this control's, else the first dialog's or popup's above.
  HWND FindHostWindow() const;
  // Where a new tab of that width starts, until the layout places it.
  CRect StartRect(int width) const;
  BOOL InsertItem(int position, TabItemInfo item);
  // Places every visible tab and its close button; hidden tabs take no room.
  void LayoutTabs();
  void PlaceTabButton(TabItemInfo& item) const;
  // The shared width (or height) of the tabs; lays out when asked and it changed.
  void ComputeItemSize(BOOL layout);
  // Shows exactly the selected tab's page; TRUE when another page than before came up.
  BOOL ShowSelectedPage();
  // The selection a layout or a removal falls back to.
  int LastSelectableItem() const;
  int NearestSelectableItem(int index) const;
  BOOL IsSelectable(int index) const;
  BOOL IsValidIndex(int index) const { return index >= 0 && index < GetItemCount(); }
  // The tab of a visible strip under the point; -1 for none.
  int HitTab(CPoint point) const;
  CRect GetStripRect() const;
  // The tooltip of the tab under the mouse: its text when cut, else its page's title, else none.
  void UpdateTip(const TabItemInfo& item, int index);
  // One name for every way of naming a tab-page file, to find a file that includes itself.
  CString TabXmlKey(const CString& file) const;

  // The size of one frame of the strip cache.
  CSize StripFrameSize() const;
  // Makes the memory surface and keeps the background each look starts from; FALSE when there
  // is no surface.
  BOOL BuildCache(CDC& dc, int width, int height);
  // Draws the look and its copy without close buttons, unless it is drawn already.
  void DrawLook(int look);
  void DrawLookTabs(Gdiplus::Graphics& graphics, int look);
  void DrawTab(Gdiplus::Graphics& graphics, TabItemInfo& item, int index, int look, int x, int y,
               Gdiplus::Font* font, Gdiplus::StringFormat* format);
  void DrawTabImage(Gdiplus::Graphics& graphics, const TabItemInfo& item, int look, int x, int y);
  void DrawTabText(Gdiplus::Graphics& graphics, TabItemInfo& item, int index, int look, int x,
                   int y, Gdiplus::Font* font, Gdiplus::StringFormat* format);
  // The close buttons in their current states over frames 0 to 2, when those changed.
  void DrawTabButtons(int width, int height);
  void PaintStrip(CDC& dc, int width, int height);
  // The top-left of frame k in the memory surface.
  CPoint FrameOrigin(int frame) const;
  // Whether the slide's pictures have a bounded size; logs when not.
  BOOL CanSlide() const;
  BOOL DrawSliding(CDC& dc);

  int m_tabType = kHorizontal;
  std::vector<TabItemInfo> m_items;
  std::vector<CRect> m_separatorRects;  // only grows; entry i lies after tab i
  Gdiplus::ARGB m_textColor = Gdiplus::Color::MakeARGB(225, 255, 255, 255);
  Gdiplus::ARGB m_hoverTextColor = 0;  // 0: not set
  Gdiplus::ARGB m_pushTextColor = 0;   // 0: not set
  int m_itemWidth = 0;
  int m_itemWidthAttribute = 0;
  int m_itemWidthMin = 0;
  int m_tabHeight = 0;
  int m_itemHeight = 0;
  int m_itemHeightAttribute = 0;
  int m_itemHeightMin = 0;
  int m_tabWidth = 0;
  BOOL m_loaded = FALSE;
  int m_hoverItem = 0;
  int m_selectItem = 0;
  int m_animate = 0;
  int m_prevItem = -1;
  int m_animateCount = 10;  // 1 .. kMaxAnimateCount
  int m_animateX = 0;
  int m_animateY = 0;
  int m_leftPadding = 0;
  int m_rightPadding = 0;
  int m_topPadding = 0;
  int m_bottomPadding = 0;
  int m_tabButtonPosCount = 0;
  PositionItemInfo m_tabButtonPos[4];
  int m_imageMode = kImageNormal;
  int m_widthLT = 0;
  int m_heightLT = 0;
  int m_widthRB = 0;
  int m_heightRB = 0;
  int m_tabTip = 1;
  int m_tipItem = -1;
  std::unique_ptr<Gdiplus::Image> m_separatorImage;
  CSize m_separatorSize;
  std::unique_ptr<Gdiplus::Image> m_hoverImage;
  CSize m_hoverSize;  // one of its 2 cells
  std::unique_ptr<Gdiplus::Image> m_tabButtonImage;
  CSize m_tabButtonSize;  // one of its 4 cells

  FrameStrip m_strip;         // the looks of the current cache, and which of them are drawn
  int m_cacheHoverItem = -1;  // the hovered and selected tabs when the cache was made
  int m_cacheSelectItem = -1;
  std::vector<int> m_drawnButtonStates;  // the states the drawn looks show; empty: none drawn
  bool m_cacheCutLogged = false;         // said once per control, not at every paint
  CTavPanel* m_shownPage = nullptr;      // not owned: compared only, never followed
  std::vector<CString> m_tabXmlFiles;    // keys of the tab-page files being loaded
};
