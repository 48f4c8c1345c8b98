#pragma once
#include <windows.h>
#include <shellapi.h>
#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <memory>
#include <vector>

#include "controls/base/CControlBase.h"
#include "controls/standard/TavSelectBoxPickInfo.h"
#include "core/CTavObject.h"
#include "core/CTimer.h"
#include "core/CXmlNode.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "windows/CWndShadow.h"
#include "windows/ControlValueInfo.h"
#include "windows/PointerPress.h"
#include "windows/DialogBackground.h"
#include "windows/PaintSurface.h"

class CDlgPopup;
class CTavHandler;

// The skinned top-level window: a platform dialog without a native frame whose whole area is
// painted double-buffered by the dialog, holding two layers of windowless controls built from
// a "dlg" description: the base layer (frame decorations, on top) and the body layer.
class CDlgBase : public CDialog, public CTimer, public CTavObject {
  TAV_DECLARE_ELEMENT(CTavObject, L"dlg")

 public:
  // wParam 1001 and lParam a TavSelectBoxPickInfo*, or wParam 1002 (choose a file).
  static const UINT kBackgroundMessage = WM_USER + 1;
  static const WPARAM kBackgroundPick = 1001;
  static const WPARAM kBackgroundOwnPicture = 1002;
  // wParam the task (Tavrin::IBaseTask*), lParam its manager (CTaskManager*).
  static const UINT kRunTaskMessage = WM_USER + 3;
  // wParam the icon id, lParam the mouse message.
  static const UINT kTrayMessage = WM_USER + 4;
  static const UINT kEndDialogMessage = WM_USER + 5;
  // Asks the user for a picture file; FALSE when none was chosen.
  using FilePicker = BOOL (*)(CWnd* owner, CString& path);

  CDlgBase(UINT templateId, CWnd* parent = nullptr);
  ~CDlgBase() override;

  // Creates the window from the template, modeless.
  BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnControlUpdate(CRect rect, BOOL update, CControlBase* control) override;
  // The animation timer ticks again.
  void OnControlAnimate() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // A part of the window whose look changed (null: all of it): drawn again at the next paint.
  // A repaint asked for any other way copies what the last paints drew.
  void InvalidateContent(LPCRECT rect);

  virtual CTavObject* GetParentObject() const { return m_parentObject; }
  virtual CControlBase* SetControlRect(CControlBase* control, CRect rect);
  virtual CControlBase* SetControlRect(UINT id, CRect rect);
  virtual CControlBase* SetControlVisible(CControlBase* control, BOOL visible);
  virtual CControlBase* SetControlVisible(UINT id, BOOL visible);
  virtual CControlBase* SetControlDisable(CControlBase* control, BOOL disable);
  virtual CControlBase* SetControlDisable(UINT id, BOOL disable);
  virtual void DrawControl(CDC& dc, CRect rcUpdate);
  virtual void ResetControl();
  virtual void InitUI(CRect clientRect, CXmlNode body);
  virtual void OnSizeChange(CRect clientRect);
  virtual LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  virtual void OnWindowClose();
  virtual void OnMinimize();
  virtual BOOL OnMaximize();
  // Opens the background chooser under the "button.skin" base control.
  virtual LRESULT OnSkin();

  void SetXmlFile(const CString& name) { m_xmlFile = name; }
  void SetXmlContent(const CString& text) { m_xmlText = text; }
  void SetParentObject(CTavObject* parent) { m_parentObject = parent; }
  UINT GetTemplateId() const { return m_templateId; }
  std::vector<CControlBase*>& GetControls() { return m_bodyControls; }
  std::vector<CControlBase*>& GetBaseControls() { return m_baseControls; }
  void SetMinSize(int width, int height);
  CSize GetMinSize() const { return m_minSize; }
  BOOL IsInitialised() const { return m_initialised; }
  // The 30 ms timer that drives the controls' animations; it rests while nothing moves.
  UINT GetAnimationTimer() const { return m_animationTimer; }
  // Timers of the application (TavSystem's application timers on the main dialog): an
  // application timer's ticks go to every handler. Ticks wait for the window; the removals
  // never touch the dialog's own timers, which may share a name (the empty one) with them.
  UINT AddAppTimer(UINT elapseMs, const CString& name, BOOL appTimer);
  int RemoveAppTimer(const CString& name);
  int RemoveAppTimerById(UINT timerId);
  // FALSE, logged, when called on another thread than the one that made the dialog.
  BOOL TestMainThread() const;
  void RefreshHover();

  // Ending the dialog: each posts the end message with IDOK, IDCANCEL, IDYES, IDNO, IDCANCEL.
  void DoOK();
  void DoCancel();
  void DoYes();
  void DoNo();
  void DoClose();
  void SetControlValue(const CString& controlName, const CString& attribute, const CString& value);
  CControlBase* FindControl(LPCWSTR name);
  CControlBase* FindControlByID(UINT id);
  CControlBase* FindBaseControl(LPCWSTR name);
  CControlBase* FindBaseControlByID(UINT id);
  CControlBase* GetFocusControl() const { return m_focusControl; }
  // A control of the dialog's layers changed by other means than a move: the next move reaches
  // it wherever the mouse is.
  void FollowMouse(CControlBase* control) override;
  CControlBase* GetHotControl() const { return m_press.hot; }
  void SetFocusControl(CControlBase* control);
  void StoreFocusControl(CControlBase* control) { m_focusControl = control; }
  // Forgets every pointer into a control's subtree before the control is deleted.
  void ForgetControl(CControlBase* control);
  // TRUE while the dialog handles a message or runs its modal loop: deleting it then would pull
  // the object from under its own call stack.
  BOOL IsBusy() const { return m_messageDepth > 0 || IsModalPending(); }
  // Hides the dialog and deletes it once the message it handles is done; a dialog in its modal
  // run only has the run ended.
  void DeleteWhenIdle();
  COLORREF GetBkColor() const { return m_bkColor; }
  void SetBkColor(COLORREF color);
  // Prepares the picture as the background (its size is the background picture size).
  void SetBkBitmap(CBitmap& bitmap);
  // Both FALSE, leaving the background as it was, when the picture does not load.
  BOOL SetBkImageResource(UINT id, LPCWSTR type);
  BOOL SetBkImageFile(const CString& file);
  // "bkimg", else "crbk", else the application's stored choice, else the default picture.
  void LoadBackground();
  BOOL HasBkPicture() const { return m_background.IsPresent(); }
  // Hands a background chooser's pick to the dialog; the record is trusted only during this
  // call, which is the only way the dialog accepts one.
  static LRESULT SendBackgroundPick(HWND dialog, const TavSelectBoxPickInfo& pick);
  // Replaces the open-file dialog of the own-picture choice (tests); null restores it.
  static void SetFilePicker(FilePicker picker);

  void SetTooltip(CControlBase* control, const CString& text, CRect rect, BOOL useControlWidth,
                  int width);
  void ClearTooltip();
  UINT GetTooltipCtrlID() const { return m_tooltipCtrlId; }
  void SetTooltipCtrlID(UINT id) { m_tooltipCtrlId = id; }
  CToolTipCtrl& GetTooltipCtrl() { return m_tooltip; }

  // The one popup opened through the dialog: a previous one is closed first; the rectangle is in
  // client coordinates. The popup is handed over: it deletes itself when it closes, and is
  // deleted here when its window cannot be made (FALSE).
  BOOL OpenDlgPopup(CDlgPopup* popup, CRect rect, UINT messageId, BOOL show);
  void CloseDlgPopup();
  // A popup the dialog opened by other means (the tray menu makes its own window) takes the
  // open-popup slot: the previous one is closed, and the dialog's end leaves it no pointer back.
  void KeepPopup(CDlgPopup* popup);
  // After delay ms with the mouse outside the window, hides it (hide) or closes it; 0: never.
  void SetAutoClose(UINT delay, BOOL hide);
  void SetTrayMenu(const CString& menuName) { m_trayMenu = menuName; }
  void SetTrayHandler(CTavHandler* handler) { m_trayHandler = handler; }
  // Where a tray menu of the given window rectangle (opened at the cursor) goes: above the
  // cursor, left of it near the right edge of the screen, and never above the top.
  static CRect TrayMenuRect(CRect menu, int screenWidth);
  // Makes the platform recompute the frame and lays the dialog out for the record's size.
  void RefreshFrame(const WINDOWPOS& position);

 protected:
  BOOL OnInitDialog() override;
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}
  void OnTimer(UINT timerId, const CString& name) override;
  void OnTimer(UINT timerId) override;
  void InitBaseUI(CRect clientRect, CXmlNode base);

 private:
  using Layer = std::vector<CControlBase*>;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // After a message: a deletion asked for meanwhile happens now that nothing uses the dialog.
  // TRUE when the dialog is gone.
  BOOL DeleteIfPending();
  // The tooltip's share of the mouse messages, the focus keys and the keys for the controls;
  // TRUE when the message is used up.
  BOOL TranslateForControls(MSG* msg);
  void BuildLayer(CXmlNode layer, Layer& controls, Layer& areas);
  void AddFramePicture(CRect clientRect);
  void CreateShadow();
  void ApplyControlValues();
  // "check" on a check box or radio button, "value" on a progress bar; a log line for a
  // control that takes no such value.
  void ApplyCheckOrValue(CControlBase& control, const ControlValueInfo& value);
  // The dialog's file name, or that it comes from inline XML, for log lines.
  CString XmlSourceName() const;
  // The size asked for, where a width or height of 0 or less (which would make a window nobody
  // can see) gives way to the template's, or to a fallback when the template has none; logged.
  CSize UsableSize(CSize wanted, CSize templateSize) const;
  void ApplyStyle();
  // Keeps "translucent" within a byte, logging a value beyond it.
  void ClampTranslucency();
  void ApplyTranslucency();
  // A rectangular window region of the window's current size.
  void ApplyWindowRegion();
  void Paint();
  // Draws what is out of date into the kept surface, then copies the part to the target.
  void PaintInto(HDC target, const CRect& part);
  // The background and every entry over a part of the surface.
  void DrawPart(CDC& dc, const CRect& part);
  LRESULT OnNcHitTest(CPoint screenPoint);
  void OnSize(UINT type);
  // mayTrack: the pointer may be over the window, so a leave notification may be asked for.
  void OnMouseMove(UINT flags, CPoint point, BOOL mayTrack = TRUE);
  void OnMouseLeave();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnButtonUp(BOOL left, UINT flags, CPoint point);
  void OnDoubleClick(BOOL left, UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  BOOL OnMouseWheel(int delta, CPoint screenPoint);
  void OnNcActivate(BOOL active);
  LRESULT OnBackgroundMessage(WPARAM wParam, LPARAM lParam);
  void ApplyPick(const TavSelectBoxPickInfo& pick);
  void ChooseOwnPicture();
  // Shows the picture file as this and every dialog's background and stores the choice.
  BOOL UseBackgroundFile(const CString& file);
  // A later start's hand-over: dialog 0 of this application only.
  LRESULT OnInstanceMessage(WPARAM appId);
  LRESULT OnTrayMessage(LPARAM mouseMessage);
  void RestoreFromTray();
  // The tray menu above the cursor, inside the screen.
  void OpenTrayMenu();
  void OnDropFiles(HDROP drop);
  BOOL IsOwnTimer(UINT timerId) const {
    return timerId == m_animationTimer || timerId == m_autoCloseTimer;
  }
  void StartAutoCloseTimer();
  void KillAutoCloseTimer();
  void OnAutoCloseTimer();
  BOOL RouteKey(BOOL down, UINT key, UINT modifier);
  CControlBase* GetNextFocusControl(BOOL forward);
  // Every list in drawing order: body areas, base areas, body controls, base controls.
  std::array<Layer*, 4> DrawingOrder();

  UINT m_templateId;
  BOOL m_initialised = FALSE;
  BOOL m_initialising = FALSE;  // OnInitDialog has begun (the window has its XML size from then)
  BOOL m_regionPending = FALSE;  // a size met before that is still without its region
  CString m_xmlFile;
  CString m_xmlText;
  CTavObject* m_parentObject = nullptr;  // not owned: the object that opened the dialog
  DWORD m_creatingThread;
  UINT m_animationTimer = 0;
  BOOL m_resizable = FALSE;
  CSize m_minSize;
  BOOL m_topmost = FALSE;
  CString m_title;
  HFONT m_font = nullptr;  // owned
  HICON m_icon = nullptr;  // owned
  BOOL m_appWindow = FALSE;
  COLORREF m_bkColor = RGB(186, 226, 239);
  CString m_frame;
  int m_frameSize = 3;
  int m_widthLT = 0, m_heightLT = 0, m_widthRB = 0, m_heightRB = 0;
  CString m_bkImage;
  COLORREF m_crBk = 0;
  COLORREF m_crTransparent = 0xFFFFFF;
  int m_translucent = 255;
  int m_borderWidth = 3;
  int m_borderHeight = 3;
  PointerPress m_press;  // the hot control and the state of a press
  MoveRoute m_baseRoute;  // which base controls a move reaches
  MoveRoute m_bodyRoute;  // which body controls a move reaches
  BOOL m_embeddedColorManagement = FALSE;
  DialogBackground m_background;
  PaintSurface m_paint;  // the window's size, kept between paints
  CSize m_bkPictureSize = CSize(100, 100);
  UINT m_autoCloseTimer = 0;
  UINT m_autoCloseDelay = 0;
  BOOL m_closeOnLeave = FALSE;
  BOOL m_hideOnLeave = FALSE;
  CToolTipCtrl m_tooltip;
  UINT m_tooltipCtrlId = 0;
  CTavHandler* m_trayHandler = nullptr;  // not owned
  CDlgPopup* m_openPopup = nullptr;      // not owned: it deletes itself when it closes
  UINT m_openPopupSerial = 0;
  CString m_trayMenu;
  int m_shadowWLT = 0, m_shadowHLT = 0, m_shadowWRB = 0, m_shadowHRB = 0, m_shadowSize = 0;
  std::unique_ptr<Gdiplus::Image> m_shadowImage;
  CWndShadow m_shadow;
  Layer m_bodyControls;                    // owned, document order
  Layer m_bodyAreas;                       // owned
  Layer m_baseControls;                    // owned
  Layer m_baseAreas;                       // owned
  CControlBase* m_focusControl = nullptr;  // not owned: the control with the keyboard focus
  std::vector<ControlValueInfo> m_pendingValues;
  int m_messageDepth = 0;
  BOOL m_deletePending = FALSE;
};
