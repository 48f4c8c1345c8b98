#pragma once
#include <windows.h>

#include <cwchar>

#include "core/CXmlNode.h"
#include "core/TavObjectAttributeInfo.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CControlBase;
class CTavHandler;

// Declares the element name of a class created from XML, and the class tests that follow from
// it: IsClass answers for the class's own name and then for every base's.
#define TAV_DECLARE_ELEMENT(BaseClass, elementName)                   \
 public:                                                              \
  static LPCWSTR ElementName() {                                      \
    return elementName;                                               \
  }                                                                   \
  BOOL IsClass(LPCWSTR className) const override {                    \
    return (className && std::wcscmp(className, elementName) == 0) || \
           BaseClass::IsClass(className);                             \
  }                                                                   \
  LPCWSTR GetClassName() const override {                             \
    return elementName;                                               \
  }                                                                   \
  LPCWSTR GetBaseClassName() const override {                         \
    return BaseClass::GetClassName();                                 \
  }

// Root of everything the UI description creates or names: dialogs, popups, menus and
// controls. Carries an id, a name, a rectangle and an attached handler, and takes its
// attributes from an XML element through the SetAttribute chain.
class CTavObject {
 public:
  CTavObject();
  CTavObject(const CTavObject&) = delete;
  CTavObject& operator=(const CTavObject&) = delete;
  virtual ~CTavObject();

  virtual BOOL IsClass(LPCWSTR className) const;
  virtual LPCWSTR GetClassName() const;
  virtual LPCWSTR GetBaseClassName() const;
  // A child reports an event: its id, the notification code and the event's values.
  virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  // A child asks to be redrawn.
  virtual LRESULT OnControlUpdate(CRect rect, BOOL update, CControlBase* control);
  // Answers 0 or more when the name is known at this class level or above, E_FAIL otherwise.
  // Every override asks its direct base first and keeps the base's answer when it is >= 0.
  virtual HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading);
  virtual BOOL InitAttributeInfo();
  // Applies the element's attributes in document order, "pos" last, then calls OnInit.
  virtual BOOL Load(CXmlNode element);
  virtual BOOL OnInit();
  virtual void SetRect(CRect rect);
  virtual CRect GetRect();
  // A control below has started to move and needs animation ticks: the window that holds it
  // ticks again. An object without a window has nothing to wake.
  virtual void OnControlAnimate();
  // A control below changed by other means than a mouse move: the next move must reach it,
  // wherever the mouse is. An object that routes no moves has nothing to do.
  virtual void FollowMouse(CControlBase* child);

  UINT GetID() const { return m_id; }
  CString GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  // Matches by id or by name; FALSE for id 0 or an empty name, so callers pass both.
  BOOL IsThisObject(UINT id, LPCWSTR name) const;
  BOOL RegisterHandler(CTavHandler* handler);
  CTavHandler* GetHandler() const { return m_handler; }

  using AttributeInfoTable =
      CMap<CString, LPCWSTR, TavObjectAttributeInfo, const TavObjectAttributeInfo&>;
  // The attribute-info table, holding what InitAttributeInfo put there. Nothing in the
  // framework reads it, so its entries are made when it is first asked for: every object
  // would otherwise spend four allocations on them, a fair part of building a control.
  AttributeInfoTable& GetAttributeInfo();

  // Replaces "[key]" by the string table's entry of key.
  static void ReplaceStringKeys(CString& text);

 protected:
  UINT m_id;
  CString m_name;
  CRect m_rect;
  CTavHandler* m_handler = nullptr;  // not owned: the system's handler list owns it

 private:
  AttributeInfoTable m_attributeInfo{10};
  bool m_baseInfoPending = false;  // "id" and "name" still to be entered

  static inline UINT s_nextObjectId = 1000;  // UI thread only
};
