#pragma once
#include <windows.h>

#include <vector>

#include "controls/base/CControlBase.h"
#include "controls/hosted/AddressTarget.h"
#include "controls/hosted/CRenderGDI.h"
#include "platform/wke/wke.h"

// "wkeview": a page of the web engine in a native child window of the dialog, made with the
// engine's view at the control's first placing. The window takes the mouse, the keys, the
// characters, the focus and the input method and hands them to the view; the view paints into
// the renderer's pixels, which go to the window. Title and address changes reach the parent as
// NOTIFY_WEBVIEW (wParam kTitleChanged or kAddressChanged, lParam the text, valid during the
// notification only).
class CTavWkeView : public CControlBase, public _wkeBufHandler {
  TAV_DECLARE_ELEMENT(CControlBase, L"wkeview")

 public:
  static constexpr WPARAM kAddressChanged = 100;
  static constexpr WPARAM kTitleChanged = 101;

  CTavWkeView(HWND hWnd, CTavObject* parent);
  ~CTavWkeView() override;

  static LPCWSTR GetStaticClassName() { return ElementName(); }

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  void SetControlRect(CRect rect) override;
  void SetControlWndVisible(BOOL visible) override;
  // The window is shown and hidden with the control.
  void SetControlVisible(BOOL visible) override;
  // The keyboard focus follows the dialog's focus control into the window and out of it.
  BOOL SetControlFocus(BOOL focus) override;
  // Enter and Escape, which the dialog keeps from the window, reach the page this way.
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
  BOOL OnControlTimer() override;

  virtual void Navigate(CString address);
  virtual void LoadHTML(CString html);
  virtual void LoadFile(CString path);
  virtual void ViewAction();
  virtual bool CanGoBack();
  virtual bool GoBack();
  virtual bool CanGoForward();
  virtual bool GoForward();
  virtual LRESULT HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Makes the engine's view, loads the url or else the html, and makes the window; once only.
  // A view without a window is kept when the window cannot be made. FALSE when nothing was
  // made now: made already, under way, or no dialog window to hold it yet.
  bool CreateView();

  // The "url" attribute, then the last address the page reported.
  CString GetURL() const { return m_url; }
  void SetURL(const CString& url) { m_url = url; }
  wkeWebView* GetView() const { return m_view; }
  HWND GetViewWindow() const { return m_hOwnWnd; }
  const CRenderGDI& GetRenderer() const { return m_renderer; }
  bool IsCreated() const { return m_created; }

  // The live control whose client-handler record that is, or null.
  static CTavWkeView* FindByClientHandler(const wkeClientHandler* handler);

  // Where an address is loaded from: a file, or an address for the view.
  using Target = AddressTarget;
  static Target NavigationTarget(const CString& address, const CString& programFolder);
  // The flags of the key entries from a key message's lParam: 0x4000 repeated, 0x100 extended.
  static UINT KeyFlags(LPARAM lParam);

  // _wkeBufHandler: the window is asked to repaint the part that shows the changed pixels.
  void onBufUpdated(wkeWebView* view, int x, int y, int width, int height) override;

 private:
  static std::vector<CTavWkeView*>& LiveViews();
  static LRESULT CALLBACK WkeViewWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void OnTitleChanged(const wkeClientHandler* handler, wkeString title);
  static void OnURLChanged(const wkeClientHandler* handler, wkeString url);
  static BOOL RegisterViewClass();
  // The mouse entries' flags for a message that carries none (the context menu).
  static UINT CurrentMouseFlags();
  // A Chinese input method takes function keys and the keys above 0x80 for itself.
  static BOOL InputMethodTakes(UINT key);

  LRESULT OnViewKeyDown(UINT key, LPARAM lParam);
  LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
  void OnStartComposition(HWND hWnd);
  void OnPaint(HWND hWnd);
  // The window's WM_DESTROY: the dialog focus goes, the handle is forgotten.
  void OnWindowGone();
  void DestroyViewWindow();
  void SetDialogFocus(BOOL focus);
  // Renders, with the view's announcements while it paints set aside.
  void Render();
  void ReleaseView();

  bool m_created = false;
  bool m_creating = false;
  bool m_delayCreate = false;
  bool m_transparent = false;
  bool m_painting = false;        // the view paints: what it announces now, this paint shows
  bool m_windowGoing = false;     // the window is being destroyed: the focus is not moved
  bool m_releasingFocus = false;  // the dialog's focus control leaves: the window hands it on
  wkeWebView* m_view = nullptr;   // the engine's; ended through destroy() with the control
  wkeClientHandler m_clientHandler = {};
  CRenderGDI m_renderer;
  CString m_url;
  CString m_html;
};
