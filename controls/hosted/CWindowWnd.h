#pragma once
#include <windows.h>

// Binds an object to a native window made without the window classes of the application
// framework: the class is registered from scratch or copied from an existing class (a
// superclass), the window is created with the object as its creation parameter, and the window
// procedure finds the object again and hands it every message.
//
// Own classes keep the object in the window's user data; superclasses and subclassed windows
// keep it in the window property "WndX", since the copied procedure may use the user data.
// The window is detached at WM_NCDESTROY, after which OnFinalMessage runs (a subclass may
// delete itself there). An object deleted while its window still exists detaches the window
// first, so no message can reach freed memory.
class CWindowWnd {
 public:
  CWindowWnd() = default;
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  virtual LPCWSTR GetWindowClassName() const;
  // A class to copy, or null to register the class from scratch.
  virtual LPCWSTR GetSuperClassName() const;
  virtual UINT GetClassStyle() const;
  // The five routed messages go to their slots; a slot that leaves handled TRUE answers the
  // message, every other message goes on to the previous procedure.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // After the window is gone and the object detached from it.
  virtual void OnFinalMessage(HWND hWnd);
  // The base slots set handled to FALSE, so the previous procedure does the default work
  // (a WM_PAINT that nobody validates would come back for ever).
  virtual LRESULT OnMouseActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnEraseBkgnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

  // Registers the class (once per name) and creates the window; null when either fails or the
  // object has a window already.
  HWND Create(HWND parent, LPCWSTR windowName, DWORD style, DWORD exStyle, int x, int y, int width,
              int height, HMENU menu = nullptr);
  HWND Create(HWND parent, LPCWSTR windowName, DWORD style, DWORD exStyle, const RECT& rect,
              HMENU menu = nullptr);
  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Sizes the window so that its client area gets that size (-1 keeps a dimension); the
  // position stays.
  BOOL ResizeClient(int width = -1, int height = -1);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Over the owner, or over the work area without one, and kept inside the work area.
  void CenterWindow();
  void Close();
  void DestroyWindow();
  void ShowWindow(BOOL show = TRUE, BOOL takeFocus = TRUE);
  // Shows the window and runs the thread's messages until the window is gone or WM_QUIT
  // arrives, with the owner disabled meanwhile; a WM_QUIT that ended the loop is posted again.
  UINT ShowModal();
  // Takes over the messages of a window made elsewhere; null when the window is not one or
  // the object has a window already.
  HWND Subclass(HWND hWnd);
  // Gives a subclassed window its own procedure back and lets it go.
  void Unsubclass();
  // The program's icon resource at the system's large and small sizes.
  void SetIcon(UINT resourceId);

 protected:
  HWND m_hWnd = nullptr;
  // Default processing: the procedure of a superclass's original class or of a subclassed
  // window, else the system's.
  WNDPROC m_oldWndProc = ::DefWindowProcW;
  BOOL m_subclassed = FALSE;

 private:
  BOOL RegisterOwnClass();
  BOOL RegisterSuperclass();
  // Ties the object and the window together (kept by the procedure's kind).
  void Attach(HWND hWnd, BOOL asProperty);
  // Unties them: the stored object is removed and a subclassed window gets its procedure back.
  void Detach();
  static LRESULT CALLBACK UserDataProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PropertyProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT Route(CWindowWnd* object, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The object the window keeps, or at WM_NCCREATE the one it was created with, which is
  // attached then; a window without one gets the system's default processing.
  static LRESULT Dispatch(CWindowWnd* object, BOOL asProperty, HWND hWnd, UINT message,
                          WPARAM wParam, LPARAM lParam);

  BOOL m_asProperty = FALSE;  // where the window keeps the object
};
