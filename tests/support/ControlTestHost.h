#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "core/CTavObject.h"
#include "core/CXmlNode.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CRect.h"

class CControlBase;

// Plays a dialog's part for controls under test, without a window: it holds a list of root
// controls made from an XML snippet, records every repaint request and notification they send,
// hands each notification back to the sending child as a parent does, and draws the controls
// into a 32-bit DIB section whose pixels can be read back.
class ControlTestHost : public CTavObject {
 public:
  struct Update {
    CRect rect;
    BOOL update;
    CControlBase* control;  // not owned
  };
  struct Message {
    UINT id;
    UINT code;
    WPARAM wParam;
    LPARAM lParam;
  };

  explicit ControlTestHost(CRect rect = CRect(0, 0, 200, 100));
  ~ControlTestHost() override;

  // Records the request; with update TRUE it first marks the control's cache stale, as a
  // dialog does, so the control redraws its cache on the next paint.
  LRESULT OnControlUpdate(CRect rect, BOOL update, CControlBase* control) override;
  // Records the notification and passes it to the root control with that id
  // (OnControlMessage); 0 when no root control has it.
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  // Counts the requests for animation ticks, which a window would answer by ticking again.
  void OnControlAnimate() override { ++m_wakeRequests; }

  // Makes a root control of every element of the snippet (a list of elements, no enclosing
  // element needed); elements that the factory does not know are skipped. FALSE when the text
  // does not parse.
  BOOL LoadControls(LPCWSTR xml);
  // The factory's control for the element, loaded from it, or null; the caller owns it.
  // Containers under test call this for their child elements.
  static CControlBase* CreateControl(CXmlNode element, HWND hWnd, CTavObject* parent);
  void AddControl(CControlBase* control);  // takes ownership
  size_t GetControlCount() const { return m_controls.size(); }
  CControlBase* GetControl(size_t index) const;
  // The first root control of that name, else the first found inside the roots, in order.
  CControlBase* FindControl(LPCWSTR name) const;

  // Clears the surface (the host's size) to the background colour and draws every root
  // control over the host's rectangle. FALSE when the surface cannot be made.
  BOOL Draw(COLORREF background = RGB(255, 255, 255));
  // As a window's paint: draws again only what the controls asked to have repainted since the
  // last Draw or Repaint, over the background, and keeps the rest of the surface; the first
  // draws all. A check of what a change shows reads this: Draw shows a change nobody asked to
  // have repainted.
  BOOL Repaint(COLORREF background = RGB(255, 255, 255));
  // The pixel at (x, y) in the controls' coordinates as 0xRRGGBB (alpha dropped); 0xFFFFFFFF
  // outside the surface or before the first Draw.
  DWORD PixelRgb(int x, int y) const;

  const std::vector<Update>& Updates() const { return m_updates; }
  const std::vector<Message>& Messages() const { return m_messages; }
  int WakeRequests() const { return m_wakeRequests; }
  void ClearRecords();

 private:
  BOOL MakeSurface();

  std::vector<std::unique_ptr<CControlBase>> m_controls;
  std::vector<Update> m_updates;
  std::vector<Message> m_messages;
  std::vector<CRect> m_pending;  // asked to be repainted since the last drawing
  bool m_drawn = false;          // the surface holds a drawing
  int m_wakeRequests = 0;
  CDC m_dc;
  CBitmap m_dib;
  HGDIOBJ m_oldBitmap = nullptr;    // the memory DC's own bitmap, put back before it is deleted
  CRect m_surfaceRect;              // what the DIB covers
  const DWORD* m_pixels = nullptr;  // the DIB's bits, owned by the DIB
};
