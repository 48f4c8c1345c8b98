#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "controls/base/MoveRoute.h"
#include "controls/base/PositionItemInfo.h"
#include "core/CTavObject.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

class CDlgBase;
class CDlgPopup;
struct ITavHostWnd;

// Notification codes a control sends its parent (the code argument of OnMessage).
enum TavNotify : UINT {
  NOTIFY_BUTTON_DOWN = 1,
  NOTIFY_BUTTON_UP = 2,
  NOTIFY_DBLCLICK = 3,
  NOTIFY_CHECK = 4,
  NOTIFY_POSITION = 5,
  NOTIFY_INNER_BUTTON = 6,
  NOTIFY_MOUSEMOVE = 7,
  NOTIFY_MOUSELEAVE = 8,
  NOTIFY_LBUTTONDOWN = 9,
  NOTIFY_LBUTTONUP = 10,
  NOTIFY_RBUTTONDOWN = 11,
  NOTIFY_RBUTTONUP = 12,
  NOTIFY_KEYDOWN = 13,
  NOTIFY_WEBVIEW = 14,
  NOTIFY_RBUTTONDBLCLK = 15,
  NOTIFY_LIST_SELECT = 16,
  NOTIFY_LIST_DELETE = 17,
  NOTIFY_DROPFILE = 18,
  NOTIFY_FOCUSCHANGE = 19,
  NOTIFY_KEYUP = 20,
};

// Base of every windowless control: the parent link and host window, the common attributes,
// two owned child lists (controls take input and are hit-tested last to first; areas are only
// drawn), a cached memory drawing surface and repaint requests to the parent.
class CControlBase : public CTavObject {
 public:
  // The events a control can subscribe to with "tavmsg".
  enum Event {
    kMouseMove,
    kLButtonDown,
    kLButtonUp,
    kLButtonDblClk,
    kRButtonDown,
    kRButtonUp,
    kRButtonDblClk,
    kKeyDown,
    kKeyUp,
    kFocusChange,
    kEventCount
  };

  // The factory's constructor: the id comes from the control counter.
  CControlBase(HWND hWnd, CTavObject* parent);
  // For inner parts built by code: id and rectangle as given; the control counter is untouched.
  CControlBase(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible = TRUE,
               BOOL disabled = FALSE, BOOL responds = TRUE);
  ~CControlBase() override;

  // A child's repaint goes on up as this control's own, which a hidden control drops: what a
  // child shows lies in the window only through its parents. Containers that draw their
  // children elsewhere (scrolled, clipped) map the rectangle first.
  LRESULT OnControlUpdate(CRect rect, BOOL update, CControlBase* control) override;
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void SetRect(CRect rect) override;
  CRect GetRect() override;
  virtual CTavObject* GetParent() const;
  virtual void SetHWND(HWND hWnd);
  virtual void DrawControl(CDC& dc, CRect rcUpdate);
  virtual BOOL DrawSubControls(CDC& dc, CRect rcUpdate);
  virtual BOOL CheckButtonHover(CPoint point);
  virtual BOOL SetUpdate(BOOL valid, BOOL extra = FALSE);
  virtual void SetControlRect(CRect rect);
  virtual int OnPositionChange();
  virtual void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  virtual void SetControlVisible(BOOL visible);
  virtual BOOL IsControlVisible();
  virtual void SetControlWndVisible(BOOL visible);
  virtual void SetControlDisable(BOOL disabled);
  virtual BOOL PtInRect(CPoint point);
  virtual BOOL SetWindowFocus();
  virtual BOOL SetControlFocus(BOOL focus);
  virtual void OnMousePointChange(CPoint& point);
  virtual BOOL OnCheckMouseResponse(UINT flags, CPoint point);
  virtual BOOL OnControlMouseMove(UINT flags, CPoint point);
  virtual BOOL OnControlSetCursor(UINT flags, CPoint point);
  virtual BOOL OnControlLButtonDown(UINT flags, CPoint point);
  virtual BOOL OnControlLButtonUp(UINT flags, CPoint point);
  virtual BOOL OnControlLButtonDblClk(UINT flags, CPoint point);
  virtual BOOL OnControlScroll(BOOL vertical, BOOL down, CPoint point);
  virtual BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier);
  virtual BOOL OnControlKeyUp(UINT key, UINT repeat, UINT modifier);
  // Turns one "tavmsg" subscription on; FALSE for a name that is not an event.
  virtual BOOL EnableEventMsg(const CString& name);
  virtual BOOL OnControlRButtonDown(UINT flags, CPoint point);
  virtual BOOL OnControlRButtonUp(UINT flags, CPoint point);
  virtual BOOL OnControlRButtonDblClk(UINT flags, CPoint point);
  // A dropped file: the hot child under the point decides, else a control that accepts files.
  virtual BOOL OnControlDropFile(CPoint point, const CString& file);
  // One animation step; TRUE while the control moves (its look changed, or will at a later
  // step). A window whose controls all answer FALSE stops ticking until one of them calls
  // WakeAnimation.
  virtual BOOL OnControlTimer();
  // A notification this control raised, back from its parent.
  virtual LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);

  HWND GetHWND() const { return m_hWnd; }
  BOOL GetVisible() { return IsControlVisible(); }
  BOOL GetDisable() const { return m_disabled; }
  BOOL GetResponse() const { return m_responds; }
  BOOL GetTabStop() const { return m_tabStop; }
  void SetTabStop(BOOL tabStop) { m_tabStop = tabStop; }
  BOOL GetDropFile() const { return m_acceptsFiles; }
  BOOL GetDblClk() const { return m_takesDblClk; }
  CString GetAction() const { return m_action; }
  CString GetTooltip() const { return m_tooltip; }
  int GetTooltipWidth() const { return m_tooltipWidth; }
  CString GetPosStr() const { return m_posText; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  UINT GetShortcutKey() const { return m_shortcutKey; }
  UINT GetShortcutModifier() const { return m_shortcutModifier; }
  HCURSOR GetCursor() const { return m_cursor; }
  BOOL IsEventEnabled(Event event) const { return m_events[event]; }
  BOOL IsUpdateValid() const { return m_cacheValid; }
  int GetMenuPos(PositionItemInfo items[4]) const;
  std::vector<CControlBase*>& GetControls() { return m_controls; }
  std::vector<CControlBase*>& GetAreas() { return m_areas; }
  CControlBase* GetHotChild() const { return m_hotChild; }
  void SetParent(CTavObject* parent) { m_parent = parent; }

  void SetVisible(BOOL visible);
  void SetDisable(BOOL disabled);
  void SetFocus(BOOL focus) { SetControlFocus(focus); }
  // Asks the parent to repaint the control's rectangle (update: its cache is stale).
  void UpdateControl(BOOL update = FALSE, BOOL force = FALSE);
  // An animation starts: asks the parent, and so the window, for animation ticks. Cheap while
  // the window ticks already.
  void WakeAnimation();
  // A child's request goes on up.
  void OnControlAnimate() override;
  // The child's next move reaches it, and this control's too.
  void FollowMouse(CControlBase* child) override;
  void UpdateControlRect(CRect rect, BOOL force = FALSE, BOOL update = FALSE);
  // Nothing when hidden or outside the update rectangle; else the control, its areas, its
  // children.
  void Draw(CDC& dc, CRect rcUpdate);
  // Makes the drawing cache valid, keeping the surface when the size is unchanged.
  void CreateMemDC(CDC& source, int width, int height);
  // The most pixels a control's drawing cache holds (128 MB): more than a few frames of a
  // screen. A larger size, which only hostile sizes or frame counts ask for, makes no cache.
  static constexpr long long kMaxCachePixels = 32LL * 1024 * 1024;
  CDC& GetMemDC() { return m_memDC; }
  // Copies the control's cached drawing to its place, rebuilding the cache first when it is
  // stale: it starts as a copy of what lies under the control, and build draws the content
  // over it. Nothing for an empty control or when no cache can be made.
  void DrawThroughCache(CDC& dc,
                        const std::function<void(CDC& cache, int width, int height)>& build);

  // Counts changes of the layout: a control's rectangle, a control list, a scroll offset.
  // Whatever is worked out from the layout (the move routes' grids) is kept until it changes.
  static UINT GetLayoutEpoch() { return s_layoutEpoch; }
  static void NoteLayoutChange() { ++s_layoutEpoch; }
  // Where a mouse move can concern this control or a control below it, in the coordinates the
  // control itself is hit-tested in; unbounded when no rectangle can say (a plug-in decides).
  CRect GetMoveExtent(BOOL& unbounded);

  // Re-resolves the kept "pos" text against a given rectangle instead of the parent's.
  BOOL SetPositionWithParent(CRect reference);
  // Nothing once the control is detached.
  LRESULT SendMessage(UINT code, WPARAM wParam, LPARAM lParam);
  // The handler attached to this control, else its nearest ancestor's, else every handler.
  LRESULT CallHandler(UINT code, WPARAM wParam, LPARAM lParam);

  // Input through the tree, from the window down to the control that handles it; TRUE when
  // handled. Points are in window client coordinates. A hidden or non-responding control
  // shields its whole subtree.
  BOOL OnLButtonDown(UINT flags, CPoint point);
  BOOL OnLButtonUp(UINT flags, CPoint point);
  BOOL OnLButtonDblClk(UINT flags, CPoint point);
  BOOL OnRButtonDown(UINT flags, CPoint point);
  BOOL OnRButtonUp(UINT flags, CPoint point);
  BOOL OnRButtonDblClk(UINT flags, CPoint point);
  BOOL OnMouseMove(UINT flags, CPoint point);
  BOOL OnScroll(BOOL vertical, BOOL down, CPoint point);
  BOOL OnKeyDown(UINT key, UINT repeat, UINT modifier);
  BOOL OnKeyUp(UINT key, UINT repeat, UINT modifier);
  // One animation tick for the subtree, hidden controls included; TRUE when any control still
  // moves.
  BOOL OnTimer();
  CControlBase* FindNextTabStop(CControlBase* current);
  CControlBase* FindPrevTabStop(CControlBase* current);

  void AddControl(CControlBase* control);  // takes ownership
  void AddArea(CControlBase* area);        // takes ownership
  BOOL RemoveControl(CControlBase* control);
  BOOL RemoveNamedControl(UINT id, LPCWSTR name);
  void RemoveAllControls();
  void RemoveControlsOfClass(LPCWSTR elementName);
  CControlBase* FindControl(LPCWSTR name);
  CControlBase* FindControlByID(UINT id);
  // The first entry of the lists, in order, that matches; with deep, an entry's own controls
  // and areas are searched right after the entry itself.
  static CControlBase* FindIn(std::initializer_list<const std::vector<CControlBase*>*> lists,
                              const std::function<bool(const CControlBase&)>& match, BOOL deep);
  // TRUE when control is this control or lies below it.
  BOOL Contains(const CControlBase* control) const;
  // Removed from its parent, or below a removed control, during a message that may still be
  // using it: until that message is done it is no longer hit, drawn, timed or found, sends
  // nothing, and the dispatch that reaches it ends as handled.
  BOOL IsDetached() const { return m_detached; }
  CControlBase* IsTabStopControl(CControlBase* control);

  // Closes the popup this control opened before, then creates this one over the control's
  // window at the rectangle (client coordinates of that window) and shows it when asked. The
  // popup is handed over: it deletes itself when it closes, and is deleted here when its window
  // cannot be made (FALSE).
  BOOL OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show);
  // Closes the popup this control opened, when it is still open, and forgets it.
  void CloseDlgPopup();
  // A popup this control opened by other means (a menu makes its own window): the previous
  // one is closed, and the control's end leaves the new one no pointer back.
  void KeepPopup(CDlgPopup* popup);
  // The dialog that owns this control; a popup on the way ends the walk unless throughPopups.
  CDlgBase* GetParentDialog(BOOL throughPopups = TRUE) const;
  // The host interface of the nearest panel above that runs inside another program's panel
  // (its outer host), walking on through dialogs and popups to whatever opened them; null when
  // there is none. Not owned: the panel holds it.
  ITavHostWnd* GetParentHostWnd() const;
  // The window the control paints into: that of the dialog or popup holding its tree, else
  // the outer host's paint window; null when neither exists (yet).
  HWND GetPaintHWnd() const;
  // A point of the control's window (client coordinates) to screen coordinates, through the
  // same window as GetPaintHWnd; unchanged when there is none.
  void ClientToScreen(CPoint& point) const;
  // FALSE, logged, when called on another thread than the one of the owning dialog (found
  // through popups); TRUE on it, and without a dialog.
  BOOL TestMainThread() const;
  BOOL IsFocusControl() const;
  // The owning dialog's one tooltip (through popups): shows text over rect for control, as wide
  // as the control when useControlWidth, else at most width when that is positive.
  void SetTooltip(CControlBase* control, const CString& text, CRect rect, BOOL useControlWidth,
                  int width);
  void ClearTooltip();
  // The id of the control whose tip the owning dialog shows; 0 without a dialog.
  UINT GetTooltipCtrlID() const;
  void SetTooltipCtrlID(UINT id);

 protected:
  // Applies "pos" (loading: the attribute comes from XML); E_FAIL for an empty value.
  HRESULT OnAttributePos(const CString& value, BOOL loading);
  // The rectangle "pos" resolves to against the parent; FALSE when the text is unusable.
  BOOL ResolvePosition(CRect reference, CRect& rect) const;

  CTavObject* m_parent = nullptr;  // not owned: the control, dialog or popup holding this one
  HWND m_hWnd = nullptr;           // the window this control paints into
  HWND m_hOwnWnd = nullptr;        // a native child window of the control's own, or null
  CString m_posText;
  BOOL m_visible = TRUE;
  BOOL m_disabled = FALSE;
  BOOL m_responds = TRUE;
  BOOL m_tabStop = FALSE;
  BOOL m_takesDblClk = FALSE;  // when FALSE a double click counts as a second press
  BOOL m_mouseDownInside = FALSE;
  BOOL m_draggable = FALSE;
  BOOL m_acceptsFiles = FALSE;
  UINT m_shortcutKey = 0;
  UINT m_shortcutModifier = 0;
  BOOL m_cacheValid = FALSE;
  BOOL m_animating = FALSE;
  int m_embeddedColorManagement = 0;
  std::vector<CControlBase*> m_controls;  // owned; drawing order, hit-tested last to first
  std::vector<CControlBase*> m_areas;     // owned; drawn after the content, no input
  CControlBase* m_hotChild = nullptr;     // not owned: the child that has the mouse
  int m_cacheWidth = 0;
  int m_cacheHeight = 0;
  CSize m_refusedCache;  // the last size refused, logged once
  CBitmap m_memBitmap;
  CDC m_memDC;
  HGDIOBJ m_memOldBitmap = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_menuPosCount = 0;
  PositionItemInfo m_menuPos[4];
  CString m_tooltip;
  int m_tooltipWidth = 0;
  CString m_action;
  int m_actionAsTask = 0;
  CDlgPopup* m_popup = nullptr;  // not owned: the popup this control opened last
  UINT m_popupSerial = 0;
  HCURSOR m_cursor = nullptr;  // shared system cursor
  CPoint m_lastPoint;
  BOOL m_events[kEventCount] = {};
  BOOL m_leaveSent = TRUE;
  // Every mouse move reaches this control, wherever the point is: what it does with a move
  // elsewhere is not known here (a plug-in panel).
  BOOL m_takesEveryMove = FALSE;

 private:
  friend class MoveRoute;
  enum class Button { kLeft, kRight };
  BOOL Shields() const { return !m_visible || !m_responds; }
  // After a move at point (as this control saw it): a later move elsewhere may still concern
  // this control or its subtree.
  BOOL FollowsMouse(CPoint point) const;
  // The point as a child sees it: a panel's own scroll bars (ids 1 and 2) do not scroll.
  static CPoint PointFor(const CControlBase* child, CPoint adjusted, CPoint original,
                         BOOL resetForId1, BOOL resetForId2);
  CControlBase* HitChild(CPoint adjusted, CPoint original) const;
  BOOL ButtonDown(Button button, UINT flags, CPoint point);
  BOOL ButtonUp(Button button, UINT flags, CPoint point);
  BOOL DoubleClick(Button button, UINT flags, CPoint point);
  BOOL KeyEvent(BOOL down, UINT key, UINT repeat, UINT modifier);
  // Sends the notification; FALSE when its handler removed this control, which then ends the
  // event as handled: nothing more of it may run here.
  BOOL Notify(UINT code, WPARAM wParam, LPARAM lParam);
  CControlBase* FindTabStop(CControlBase* current, BOOL forward);
  void ReleaseMemDC();
  // A repaint request or a new place in a list: the control changed by other means than a move,
  // so its next move must reach it, and its parents' too.
  void FollowAfterChange();
  // Forgets pointers into a child's subtree before the child is deleted.
  void ForgetSubtree(CControlBase* child);
  // Marks the control and everything below it as detached.
  void Detach();

  MoveRoute m_moveRoute;  // which children a move reaches
  BOOL m_detached = FALSE;          // removed, and deleted once the message under way is done
  BOOL m_sawMove = FALSE;           // a move has reached this control since it joined its list
  BOOL m_followsMouse = FALSE;      // later moves elsewhere may still concern it
  BOOL m_listedAsFollower = FALSE;  // it is in its parent's list of followers
  CRect m_moveExtent;
  BOOL m_moveExtentUnbounded = FALSE;
  UINT m_moveExtentEpoch = 0;  // the layout the extent was worked out for; 0 never is one

  static inline UINT s_nextControlId = 1000;  // UI thread only
  static inline UINT s_layoutEpoch = 1;       // UI thread only
};
