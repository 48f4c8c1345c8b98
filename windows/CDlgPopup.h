#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "controls/base/CControlBase.h"
#include "core/CTavObject.h"
#include "core/CTimer.h"
#include "core/CXmlNode.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "windows/PaintSurface.h"
#include "windows/PointerPress.h"

// The base of every transient window (menus, the combo box's list, the background chooser): a
// borderless, owned tool window holding its own tree of windowless controls from a "popup"
// element, painted with per-pixel alpha through a layered-window update. It closes when it is
// deactivated (unless told not to) or when its close button reports anything, tells its owner
// window with the notification message (WPARAM 1, LPARAM 0) while it still exists, and deletes
// its own object once its window is gone.
//
// Ownership: a popup whose Create succeeded belongs to itself from then on; whoever opened it
// keeps only a pointer, and asks IsAlive before using it again. A popup that was never created,
// or whose Create failed, belongs to whoever made it. UI thread only.
class CDlgPopup : public CWnd, public CTimer, public CTavObject {
  TAV_DECLARE_ELEMENT(CTavObject, L"popup")

 public:
  CDlgPopup();
  ~CDlgPopup() override;

  // Makes the window (not shown) at the screen rectangle's top-left corner, of the size from
  // the XML when both "width" and "height" gave one, else of the rectangle's size; message is
  // what the owner gets when the popup closes. FALSE when the window is not made: nothing of it
  // is left then (no window, no timer) and the object stays the caller's.
  BOOL Create(CWnd* owner, CRect rect, UINT message);
  // The same with a background: a "PNG" resource or an image name, its drawing mode (0 image,
  // 1 frame, 2 mid) and frame size; the window takes the rectangle's size in any case.
  BOOL Create(CWnd* owner, CRect rect, UINT message, UINT bkResourceId, int bkMode, int frameSize);
  BOOL Create(CWnd* owner, CRect rect, UINT message, const CString& bkImage, int bkMode,
              int frameSize);
  // Loads the "popup" element of the file (or of the text) with its child controls. TRUE even
  // when the file is missing or has no "popup" element (logged): the popup is then empty.
  BOOL LoadXmlFile(const CString& name);
  BOOL LoadXmlText(const CString& text);
  // Asks the window to close (a posted WM_CLOSE); the popup is gone once that is handled.
  void CloseWindow();
  // The message an opener passes to Create. The owner window receives it as a window message,
  // so a number an opener made up (a control id) could be one that the owner acts on: 16 is
  // WM_CLOSE, and WM_USER + 5 ends a dialog. This one is registered with the system, handled by
  // no window of ours, and so means only "a popup closed".
  static UINT ClosedMessage();

  // Whether the popup object exists: TRUE from its construction until its destruction begins.
  // Never touches the object, so a holder may ask with a pointer to a deleted popup. A new
  // popup may be made at the address of a deleted one; a holder that must tell them apart
  // keeps GetSerial() with the pointer and asks with both.
  static BOOL IsAlive(const CDlgPopup* popup);
  static BOOL IsAlive(const CDlgPopup* popup, UINT serial);
  // A number of this popup object that no other popup of the process has.
  UINT GetSerial() const { return m_serial; }

  void SetParentObject(CTavObject* parent) { m_parentObject = parent; }
  // An opener that goes while the popup is still closing leaves it no pointer to climb through.
  void ForgetParentObject(const CTavObject* parent) {
    if (m_parentObject == parent) m_parentObject = nullptr;
  }
  void SetAutoClose(BOOL autoClose) { m_autoClose = autoClose; }
  BOOL GetAutoClose() const { return m_autoClose; }
  // "img-ecm": whether pictures loaded for the popup use their embedded colour management.
  BOOL IsEmbeddedColorManaged() const { return m_embeddedColorManagement; }
  // Top-level controls and then areas, each before what lies inside it; null when none.
  CControlBase* FindControl(LPCWSTR name);
  CControlBase* FindControlByID(UINT id);
  std::vector<CControlBase*>& GetControls() { return m_controls; }
  // To the owner window; FALSE when there is none.
  BOOL PostMessageToParent(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL SendMessageToParent(UINT message, WPARAM wParam, LPARAM lParam);
  // A resource that does not load leaves no background image; a file that does not load
  // leaves the one there was. FALSE when the image did not load.
  BOOL SetBkImageResource(UINT id);
  BOOL SetBkImageFile(const CString& name);
  // Paints at once (nothing before the window exists).
  void Redraw();
  // Hands the mouse's current position to the controls as a move without buttons.
  void RefreshHover();
  void SetFocusControl(CControlBase* control);
  CControlBase* GetFocusControl() const { return m_focusControl; }
  CControlBase* GetHotControl() const { return m_press.hot; }
  // A control of the popup changed by other means than a move: the next move reaches it.
  void FollowMouse(CControlBase* control) override { m_route.Follow(control); }
  void SetFrameSize(int frameSize);
  BOOL IsCreated() const { return m_created; }
  BOOL IsInitialised() const { return m_initialised; }
  UINT GetAnimationTimer() const { return m_timerId; }
  // The layered-window update flags: none without "bkalpha", else per-pixel alpha over an
  // image background and the colour key (black) over the plain one.
  static DWORD LayerFlags(BOOL bkAlpha, BOOL hasImage);

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnControlUpdate(CRect rect, BOOL update, CControlBase* control) override;
  // The animation timer ticks again.
  void OnControlAnimate() override;
  // With the child controls.
  BOOL Load(CXmlNode element) override;
  // The attributes, then, when loadChildren is set, the child controls and the handler's
  // OnInit.
  virtual BOOL Load(CXmlNode element, BOOL loadChildren);

  // The operations subclasses build on, in the order of their slots.
  virtual CTavObject* GetParentObject() const { return m_parentObject; }
  // Gives every control and area the window (the controls loaded before it existed too).
  virtual void InitUI(CRect clientRect);
  virtual void LoadChildControls(CRect rect, CXmlNode element);
  // Drawn after the background and before the controls.
  virtual void DrawWindowContent(CDC& dc, CRect clientRect);
  virtual void DrawWindowOverlay(CDC& dc, CRect clientRect);
  // The window's own handling of the mouse after the controls; TRUE repaints at once.
  virtual BOOL OnWindowMouseMove(CPoint point);
  virtual BOOL OnWindowLButtonDown(CPoint point);
  virtual BOOL OnWindowLButtonUp(CPoint point);
  virtual BOOL OnWindowLButtonDblClk(CPoint point);
  virtual BOOL OnWindowRButtonDown(CPoint point);
  virtual BOOL OnWindowRButtonUp(CPoint point);
  virtual BOOL OnWindowRButtonDblClk(CPoint point);
  // Keys no control took (the repeat count and flags of the key message); TRUE: handled.
  virtual BOOL OnWindowKeyDown(UINT key, UINT repeat, UINT flags);
  virtual BOOL OnWindowKeyUp(UINT key, UINT repeat, UINT flags);
  // A notification of a top-level control other than the close button: to every top-level
  // control of that id.
  virtual LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  virtual BOOL DoClose();
  virtual void SetControlRect(CControlBase* control, CRect rect);
  virtual void SetControlRect(UINT id, CRect rect);
  virtual void SetControlVisible(CControlBase* control, BOOL visible);
  virtual void SetControlVisible(UINT id, BOOL visible);
  virtual void SetControlDisable(CControlBase* control, BOOL disable);
  virtual void SetControlDisable(UINT id, BOOL disable);
  // Every cached drawing stale and the whole window to be painted again.
  virtual void ResetControl();

 protected:
  // Whether a child element of the loaded element becomes a control through the factory; a
  // subclass that reads some elements itself (a menu's "item" rows) takes them here.
  virtual BOOL AcceptChildElement(CXmlNode child);
  // Subclasses that handle messages of their own call this for the rest and return its result
  // without touching the object afterwards: the popup may be gone when it returns.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The animation tick; application timers keep the base's (nothing).
  using CTimer::OnTimer;
  void OnTimer(UINT timerId) override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnClose(WPARAM wParam, LPARAM lParam);
  void OnNcActivate(BOOL active);
  // mayTrack: the pointer may be over the window, so a leave notification may be asked for.
  void OnMouseMove(UINT flags, CPoint point, BOOL mayTrack = TRUE);
  void OnMouseLeave();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  // Up (left or right) and double click share this: the hot control gets the event and stays
  // hot only while the point is inside its rectangle.
  void OnButtonRelease(UINT message, UINT flags, CPoint point);
  BOOL OnKey(BOOL down, WPARAM wParam, LPARAM lParam);
  // The hot control leaves: a release or a move at (-1, -1).
  // Draws what is out of date into the kept surface, then shows all of it: as the layered
  // window's picture, or copied into the target.
  void PaintInto(HDC target, BOOL layered);
  // The window's update region is out of date in the kept surface.
  void MarkUpdateStale();
  // The background, the window's own drawing and every entry over a part of the surface.
  void DrawPart(CDC& dc, const CRect& client, const CRect& part);
  void DrawBackground(HDC dc, const CRect& client);
  BOOL CreateWindowAt(CWnd* owner, CRect rect);
  void UndoFailedCreate();
  BOOL TakeBkImage(Gdiplus::Image* image);
  HRESULT OnAttributeBkImage(const CString& value, BOOL loading);

  BOOL m_initialised = FALSE;
  PointerPress m_press;  // the hot control and the state of a press
  MoveRoute m_route;     // which controls a move reaches
  CTavObject* m_parentObject =
      nullptr;  // not owned: the control, menu item or dialog that opened it
  std::unique_ptr<Gdiplus::Image> m_bkImage;
  CSize m_bkSize;
  CPoint m_position;  // screen top-left given to Create
  CSize m_windowSize;
  UINT m_message = 0;
  int m_bkMode = 1;
  BOOL m_bkAlpha = TRUE;
  int m_translucent = 255;
  int m_frameSize = 4;
  int m_widthLT = 0, m_heightLT = 0, m_widthRB = 0, m_heightRB = 0;
  BOOL m_created = FALSE;
  BOOL m_autoClose = TRUE;
  BOOL m_topmost = TRUE;
  BOOL m_embeddedColorManagement = FALSE;
  std::vector<CControlBase*> m_controls;   // owned, document order
  std::vector<CControlBase*> m_areas;      // owned, document order
  CControlBase* m_focusControl = nullptr;  // not owned: a member of m_controls
  UINT m_timerId = 0;
  CString m_xmlFile;
  // The whole window as the last paint drew it, with per-pixel alpha for the layered update.
  PaintSurface m_paint{MemorySurface::Kind::kDib32};

  UINT m_serial;
  BOOL m_ownsItself = FALSE;     // Create succeeded: the window's end deletes the object
  BOOL m_closeNotified = FALSE;  // the owner has had the notification (or is having it)
  int m_messageDepth = 0;        // calls of WindowProc under way
  BOOL m_deletePending = FALSE;  // the window is gone; deleted once the outermost call returns
};
