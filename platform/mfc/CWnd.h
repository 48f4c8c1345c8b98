#pragma once
// Window object with the names and meanings of MFC's CWnd. An object owns at most one window,
// and the handle map finds the object of a window. Objects are used on their window's thread.
//
// Messages reach an object through its window procedure: every message goes to the virtual
// WindowProc, whose base handles commands through the command map and passes everything else
// to DefWindowProc. Derived classes override WindowProc, handle what they want and call the
// base for the rest; there are no window message maps.
//
// Timers: SetTimer/KillTimer are plain, non-virtual wrappers of the system's window timers,
// and WM_TIMER reaches nothing but WindowProc; there is deliberately no virtual OnTimer. A
// class that also derives from a timer mix-in with members of the same names (the framework's
// dialogs and popups) gets an ambiguity error at compile time for an unqualified call, never
// a silent choice; it names the one it means with using-declarations, and the mix-in's own
// OnTimer can never be mistaken for a handler of window timer ticks.
#include <windows.h>

#include <cstring>
#include <functional>

#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

// RunModalLoop flags. Only MLF_SHOWONIDLE changes anything: the stand-in sends no idle
// messages, so the other two are accepted and have nothing to switch off.
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

class CDC;
class CFont;

// The message map entry of a child control's own colours: HBRUSH CtlColor(CDC*, UINT), called
// with the colour message's DC and its CTLCOLOR_ kind; a null brush leaves the message to the
// parent.
#define ON_WM_CTLCOLOR_REFLECT() \
  {WM_REFLECT_BASE + WM_CTLCOLOR, 0, AfxStoreColorHandler(&ThisClass::CtlColor), AfxSig_hDu},

using AFX_PMSG_CTLCOLOR = HBRUSH (CCmdTarget::*)(CDC*, UINT);

// An entry keeps every handler as AFX_PMSG; its signature says how to call it. The bits are
// copied, since a cast between member function types of different signatures is not one the
// compiler can check.
template <class T>
AFX_PMSG AfxStoreColorHandler(HBRUSH (T::*handler)(CDC*, UINT)) {
  static_assert(sizeof(AFX_PMSG) == sizeof(AFX_PMSG_CTLCOLOR), "member pointers of one size");
  const AFX_PMSG_CTLCOLOR asBase = static_cast<AFX_PMSG_CTLCOLOR>(handler);
  AFX_PMSG stored;
  std::memcpy(&stored, &asBase, sizeof(stored));
  return stored;
}

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  // A window still attached is destroyed; the derived parts of the object are gone by then,
  // so its last messages get the base handling and PostNcDestroy is the base's (nothing).
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The object of the window, or null. There are no temporary objects: a window without an
  // object has none.
  static CWnd* FromHandlePermanent(HWND hWnd);
  // How many windows have an object.
  static int GetPermanentHandleCount();

  // Enters the window in the handle map without taking over its messages. FALSE for a null
  // handle, a window that already has an object, or an object that already has a window.
  BOOL Attach(HWND hWndNew);
  // Leaves the map and, when this object took over the window's messages and its procedure is
  // still the first one, gives the window its original procedure back. Returns the handle.
  HWND Detach();
  // Attaches the object, calls PreSubclassWindow and routes the window's messages to
  // WindowProc; unhandled ones go on to the window's original procedure.
  BOOL SubclassWindow(HWND hWnd);

  // Makes the object's window of a registered class; pParentWnd is the parent of a child
  // window and the owner of a popup, nID a child's control id (nothing for a popup). The object
  // has the window's messages from the first one on (see CreateHooked). FALSE when the object
  // has a window already or the system refuses the window; no window exists then.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName,
                        DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                        LPVOID lpParam = nullptr);

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's original procedure when this object took over its messages, else the
  // system's default.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Sees every message of the window or its children (and of the windows it owns) in the
  // modal loop before it is dispatched; TRUE consumes it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // A child's notification to this window (the WM_CTLCOLOR messages) goes to the child's
  // object first; TRUE when it handled it, with the answer in pResult.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Hands a notification that came to the parent to this object's message map; TRUE when an
  // entry handled it.
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  // Pumps the thread's messages until EndModalLoop is called or the window is destroyed;
  // returns the result given to EndModalLoop, -1 when there was none or WM_QUIT arrived
  // (which is posted again, so that the outer loops end too). The object must outlive the
  // loop. MLF_SHOWONIDLE shows a hidden window once the queue is first empty.
  int RunModalLoop(DWORD dwFlags = 0);
  // Records the result and ends the running loop; safe to call from inside any handler.
  virtual void EndModalLoop(int nResult);
  virtual BOOL ContinueModal();

  virtual BOOL DestroyWindow();
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  void ShowOwnedPopups(BOOL bShow = TRUE);
  void UpdateWindow();
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);

  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  // pWndInsertAfter: a window object, one of wndTop, wndBottom, wndTopMost, wndNoTopMost,
  // or null (with SWP_NOZORDER).
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  // Centres the window over its owner (a child: over its parent's client area), or over the
  // given window; over the work area when there is none or it is hidden or minimised.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  // Where CenterWindow would put the window if it were of the given size (in the parent's
  // client coordinates for a child), so that a window can be sized and placed in one move.
  CPoint GetCenteredPosition(CSize size, CWnd* pAlternateOwner = nullptr) const;
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  // The region belongs to the window once the call succeeds.
  int SetWindowRgn(HRGN hRgn, BOOL bRedraw);

  BOOL SetForegroundWindow();
  void BringWindowToTop();
  // The objects of the window that had the focus and of the parent (or owner); null when
  // that window has no object.
  CWnd* SetFocus();
  CWnd* GetParent() const;

  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SetWindowText(LPCWSTR lpszString);
  int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  // The window keeps the handle only: the font object must outlive the window's use of it.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);

  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // Both answer FALSE when the style stays as it was; with nFlags the frame is recomputed
  // through SetWindowPos with those flags.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  void DragAcceptFiles(BOOL bAccept = TRUE);

  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  HWND m_hWnd = nullptr;

  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

 protected:
  // Called once the object is attached to a window it takes the messages of; for a window
  // the object creates, just before WindowProc gets the window's first message.
  virtual void PreSubclassWindow();
  // The window's last message has been handled and the object is detached; an object that
  // lives as long as its window deletes itself here.
  virtual void PostNcDestroy();

  // Runs create, a call that makes one window, so that the first window of the calling thread
  // made during the call belongs to this object: attached and subclassed before its first
  // message (WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE included). Returns what create returned.
  HWND CreateHooked(const std::function<HWND()>& create);
  // Marks a modal run that starts before the window exists: an EndModalLoop during creation
  // is then kept, and the caller skips the loop when ContinueModal is FALSE.
  void PrepareModalLoop();
  // A modal loop runs, or PrepareModalLoop has marked one that has not ended yet.
  BOOL IsModalPending() const { return m_inModalLoop || m_continueModal; }
  // The result given to the last EndModalLoop, -1 before.
  int GetModalResult() const { return m_nModalResult; }

 private:
  explicit CWnd(HWND special) : m_hWnd(special) {}
  static LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CreationHookProc(int code, WPARAM wParam, LPARAM lParam);
  void RouteMessages();
  void OnFinalMessage();

  WNDPROC m_pfnSuper = nullptr;  // the window's original procedure while this object has it
  BOOL m_preSubclassPending = FALSE;
  int m_nModalResult = -1;
  BOOL m_inModalLoop = FALSE;
  BOOL m_continueModal = FALSE;
};

// Registers (once per process) a window class of the module with these looks and the system's
// default window procedure, and returns its name, which stays valid while the process runs;
// null when the system refuses the class. Objects route the messages of its windows to
// WindowProc when they create them with CreateEx.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                            HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
