#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "controls/base/CControlBase.h"
#include "core/ControlFactory.h"

// A control type for the dialog tests, made by an application factory record for the element
// "testctl" (no concrete control type of the framework is needed). It fills its rectangle with
// "color" through its drawing cache, which it redraws only while the cache is stale, as real
// controls do; it takes the left button and, when the button comes up over it, tells its parent
// NOTIFY_BUTTON_UP with the flags in wParam and the packed point in lParam. It writes down what
// reached it: the mouse hooks with their points, focus changes, and the animation ticks with
// the thread each ran on. It stays still unless "animate" gives it a number of ticks to move
// for ("forever" never stops), which it counts down one a tick. Child elements become child
// controls, as in a panel, and a child's notification goes back to that child.
class DialogTestControl : public CControlBase {
  TAV_DECLARE_ELEMENT(CControlBase, L"testctl")

 public:
  DialogTestControl(HWND hWnd, CTavObject* parent);
  ~DialogTestControl() override;

  // A new factory record for the type; the system that registers it owns it.
  static ControlFactory* NewFactory();

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  BOOL Load(CXmlNode element) override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  BOOL SetControlFocus(BOOL focus) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  BOOL OnControlTimer() override;
  // Takes dropped ".txt" files; every path offered is written down.
  BOOL OnControlDropFile(CPoint point, const CString& file) override;

  // A change of content: the cache is drawn again at the next paint.
  void SetColor(COLORREF color);
  // Starts to move for that many ticks, as an animation that begins does.
  void Animate(int ticks);
  int AnimateTicksLeft() const { return m_animateTicks; }

  // "move 200,100", "ldown 50,50", "lup -10,-20", in the order they came.
  const std::vector<std::string>& Events() const { return m_events; }
  bool Saw(const std::string& event) const;
  // Whether any event starts with the text ("ldown" for any press).
  bool SawAny(const std::string& prefix) const;
  int CacheBuilds() const { return m_cacheBuilds; }
  // Paints that drew this control, its cache copied or built.
  int Draws() const { return m_draws; }
  const std::vector<std::wstring>& Drops() const { return m_drops; }
  // The thread of every animation tick, in order.
  const std::vector<DWORD>& TickThreads() const { return m_tickThreads; }
  // GetTickCount() at every animation tick, in order.
  const std::vector<DWORD>& TickTimes() const { return m_tickTimes; }

  static const int kForever = -1;

  // Across all controls of the type, in order (UI thread only; the tests clear them): the
  // names of the controls that gained the focus, and of the controls destroyed.
  static std::vector<std::wstring>& FocusJournal();
  static std::vector<std::wstring>& DestroyJournal();
  static void ClearJournals();

 private:
  static CControlBase* Create(LPCWSTR elementName, HWND hWnd, CTavObject* parent);
  void Record(const char* what, CPoint point);

  COLORREF m_color = RGB(0, 0, 0);
  int m_cacheBuilds = 0;
  int m_draws = 0;
  std::vector<std::string> m_events;
  std::vector<DWORD> m_tickThreads;
  std::vector<DWORD> m_tickTimes;
  int m_animateTicks = 0;  // ticks still to move for; kForever never ends
  std::vector<std::wstring> m_drops;
};
