#pragma once
#include <windows.h>

#include <algorithm>

#include "controls/base/CControlBaseFont.h"
#include "controls/base/ITavHostWnd.h"
#include "controls/base/ITavPluginPanel.h"
#include "core/CXmlNode.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CTavScrollVertical;
class CTavScrollHorizontal;

// The container control: children made from its XML element or from the first "div" of a
// sub-file, scrolled by its own two bars (ids 1 and 2) when they reach beyond its rectangle, and
// their notifications handed back to them. Children keep their unscrolled ("content") places;
// only their drawing and the mouse points they receive are shifted. A panel can instead host a
// plug-in panel from a separate module, which draws into the panel and receives its input.
class CTavPanel : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"div")

 public:
  // No bar is wider than this: a width from the attribute is placed with plain int arithmetic.
  static constexpr int kMaxScrollWidth = 10000;
  // The reserved ids of the panel's own bars.
  static constexpr UINT kVerticalBarId = 1;
  static constexpr UINT kHorizontalBarId = 2;
  // Sub-files nested deeper than this are refused, whatever their names.
  static constexpr int kMaxXmlDepth = 16;

  // The host interface the panel hands to its plug-in. Its count does not own the panel: the
  // panel lives in its parent's list and goes with it.
  class XTavPanel : public ITavHostWnd {
   public:
    explicit XTavPanel(CTavPanel* panel) : m_panel(panel) {}

    // Any interface id yields this object, without an added reference.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // Never below 0; reaching 0 leaves the panel to its parent.
    ULONG STDMETHODCALLTYPE Release() override;
    CString STDMETHODCALLTYPE GetAppName() override;
    CString STDMETHODCALLTYPE GetAppPath() override;
    CString STDMETHODCALLTYPE GetAppVersion() override;
    DWORD STDMETHODCALLTYPE GetLanguage() override;
    CString STDMETHODCALLTYPE GetAppRegistry() override;
    CString STDMETHODCALLTYPE GetAppCopyright() override;
    CString STDMETHODCALLTYPE GetAppHomeURL() override;
    CString STDMETHODCALLTYPE GetAppDownloadURL() override;
    LRESULT STDMETHODCALLTYPE Reserved11(WPARAM, LPARAM) override { return 0; }
    LRESULT STDMETHODCALLTYPE Reserved12(WPARAM, LPARAM) override { return 0; }
    LRESULT STDMETHODCALLTYPE Reserved13(WPARAM, WPARAM, LPARAM, LPARAM) override { return 0; }
    LRESULT STDMETHODCALLTYPE Reserved14(WPARAM, WPARAM, LPARAM) override { return 0; }
    DWORD STDMETHODCALLTYPE GetAppID() override;
    BOOL STDMETHODCALLTYPE GetWindowBkInfo(int* type, int* resourceId, COLORREF* color,
                                           CString* file) override;
    BOOL STDMETHODCALLTYPE SetWindowBkInfo(int type, int resourceId, COLORREF color,
                                           LPCWSTR file) override;
    void STDMETHODCALLTYPE ClientToScreen(POINT* point) override;
    HWND STDMETHODCALLTYPE GetPaintHWnd() override;
    void STDMETHODCALLTYPE SetTooltip(UINT controlId, LPCWSTR text, RECT rect, int width) override;
    void STDMETHODCALLTYPE ClearTooltip() override;
    void STDMETHODCALLTYPE SetTooltipCtrlID(int id) override;
    int STDMETHODCALLTYPE GetTooltipCtrlID() override;

    ULONG GetRefCount() const { return m_refCount; }

   private:
    CTavPanel* m_panel;  // not owned: the panel this object is part of
    ULONG m_refCount = 0;
  };

  // The factory's constructor.
  CTavPanel(HWND hWnd, CTavObject* parent);
  // Releases the plug-in, then frees its module.
  ~CTavPanel() override;

  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  // A child's repaint: the whole panel is repainted, at the child's scrolled place.
  LRESULT OnControlUpdate(CRect rect, BOOL update, CControlBase* control) override;
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  BOOL Load(CXmlNode element) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  // The children at their scrolled places, then the bars where they are.
  BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
  BOOL SetUpdate(BOOL valid, BOOL extra = FALSE) override;
  // Places the bars along the right and bottom edges; the content extent only grows here.
  void SetControlRect(CRect rect) override;
  void SetControlVisible(BOOL visible) override;
  void SetControlWndVisible(BOOL visible) override;
  void SetControlDisable(BOOL disabled) override;
  BOOL SetControlFocus(BOOL focus) override;
  // A point of the window becomes a point of the content.
  void OnMousePointChange(CPoint& point) override;
  BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
  // The mouse and key operations are the plug-in's; 0 without one.
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
  BOOL OnControlKeyUp(UINT key, UINT repeat, UINT modifier) override;
  BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
  BOOL OnControlRButtonDblClk(UINT flags, CPoint point) override;
  // The wheel always scrolls the vertical bar by one row.
  BOOL OnControlScroll(BOOL vertical, BOOL down, CPoint point) override;
  BOOL OnControlTimer() override;
  // A child's notification goes back to the child, else to the plug-in, else to the panel's own
  // action and handler.
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  // Makes a control of every child element of the node, in order; the rectangle is not used.
  virtual void LoadChildControls(CRect rect, CXmlNode node);
  // The host interface with a reference added for the caller.
  virtual ITavHostWnd* GetHostWnd();

  // A control of that element for this panel's window, not added to any list; null when the
  // factory does not know the name or no window is found. The caller owns it.
  CControlBase* CreateControl(LPCWSTR elementName);
  // Applies the file's first top-level "div" to this panel; each failure is logged.
  BOOL LoadXmlFile(const CString& file);
  // Makes the object this panel's plug-in, as a "plugin" value does after loading a module:
  // the panel takes over one reference of the object and the module (null for an object that
  // lives in this program), releases a previous plug-in and initialises the new one.
  void AttachPlugin(ITavPluginPanel* plugin, HMODULE module, const CString& file);

  // Non-zero: the children's drawing and mouse points follow the bars.
  void SetScroll(int scroll) {
    m_scroll = scroll;
    NoteLayoutChange();
  }
  int GetScroll() const { return m_scroll; }
  int GetScrollWidth() const { return m_scrollWidth; }
  void SetScrollWidth(int width) {
    m_scrollWidth = (std::min)((std::max)(width, 0), kMaxScrollWidth);
  }
  // How far the children reach from the panel's top and left edges.
  int GetContentHeight() const { return m_contentHeight; }
  int GetContentWidth() const { return m_contentWidth; }
  // The shift of the content, 0 on an axis that does not overflow.
  int GetVerticalOffset() const;
  int GetHorizontalOffset() const;
  CTavScrollVertical* GetScrollVertical() const { return m_scrollVertical; }
  CTavScrollHorizontal* GetScrollHorizontal() const { return m_scrollHorizontal; }
  CString GetXmlFile() const { return m_xmlFile; }
  BOOL IsChildrenLoaded() const { return m_childrenLoaded; }
  ITavPluginPanel* GetPlugin() const { return m_plugin; }
  CString GetPluginFile() const { return m_pluginFile; }
  XTavPanel& GetHostObject() { return m_hostObject; }
  // The host of the program this panel's tree runs inside, when that program is itself a
  // plug-in module that builds its panels with this framework; the controls below find it
  // through GetParentHostWnd. The panel holds one reference; null lets go of it.
  void SetOuterHost(ITavHostWnd* host);
  ITavHostWnd* GetOuterHost() const { return m_outerHost; }

 protected:
  // Shows each bar exactly when its axis overflows and sets its range to the content extent.
  void UpdateScrollBars();
  // Grows the content extent to take in the rectangle.
  void GrowContent(const CRect& rect);

 private:
  // The "xml" attribute and LoadXmlFile alike; a file that includes itself, directly or through
  // others, is refused.
  BOOL ApplyXmlFile(const CString& file);
  HRESULT OnAttributeScrollImage(CControlBaseFont* bar, const CString& value, BOOL loading);
  HRESULT OnAttributePlugin(const CString& value, BOOL loading);
  void ReleasePlugin();
  BOOL Overflows() const { return OverflowsVertically() || OverflowsHorizontally(); }
  BOOL OverflowsVertically() const { return m_contentHeight > m_rect.Height(); }
  BOOL OverflowsHorizontally() const { return m_contentWidth > m_rect.Width(); }

  XTavPanel m_hostObject{this};
  BOOL m_childrenLoaded = FALSE;
  CString m_xmlFile;
  int m_contentHeight = 0;
  int m_contentWidth = 0;
  CTavScrollVertical* m_scrollVertical = nullptr;      // owned through the control list
  CTavScrollHorizontal* m_scrollHorizontal = nullptr;  // owned through the control list
  int m_scrollWidth = 8;
  int m_lastVerticalOffset = 0;
  int m_lastHorizontalOffset = 0;
  int m_scroll = 1;
  HMODULE m_pluginModule = nullptr;  // owned: freed after the plug-in is released
  CString m_pluginFile;
  ITavPluginPanel* m_plugin = nullptr;  // owned: one reference, released by the destructor
  ITavHostWnd* m_outerHost = nullptr;   // one reference, released by the destructor
};
