#pragma once
#include <windows.h>

#include "platform/mfc/CString.h"

class CDlgBase;
class CTavObject;

// Base of the objects that receive the control events, timer ticks and the initialisation call
// of the dialog, popup or control they are attached to. Registered handlers are owned by the
// system singleton; the attached object does not own its handler.
class CTavHandler {
 public:
  CTavHandler() = default;
  CTavHandler(const CTavHandler&) = delete;
  CTavHandler& operator=(const CTavHandler&) = delete;
  virtual ~CTavHandler() = default;

  virtual void OnInit() {}
  virtual LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                               LPARAM lParam);
  virtual void OnTimer(UINT timerId, CString timerName);

  void SetTavObject(CTavObject* object) { m_object = object; }
  CTavObject* GetTavObject() const { return m_object; }

  // The controls at and below the attached object; nothing happens when it is not attached or
  // the control is not found.
  CTavObject* GetControl(LPCWSTR name) const;
  CTavObject* GetControl(UINT id) const;
  // The dialog that owns the control with that id (through popups), or null.
  CDlgBase* GetControlDialog(UINT id) const;
  CString GetControlTitle(LPCWSTR name) const;
  void SetControlTitle(LPCWSTR name, const CString& title);
  void SetControlDisable(LPCWSTR name, BOOL disable);
  void SetControlVisible(LPCWSTR name, BOOL visible);

 protected:
  CTavObject* m_object = nullptr;  // not owned: the object the handler is attached to
};
