/*
 * Supplies the identity, attribute loading and default behaviour that UI objects inherit. Load
 * feeds an XML element's attributes one by one through the virtual SetAttribute, so the most
 * derived class sees each first, and ends with OnInit once they are all in place. Most event
 * methods here are neutral defaults for subclasses to override. Ids come from a shared counter
 * until an "id" attribute replaces them.
 */
#include "core/CTavObject.h"

#include <cwchar>

#include "core/AttributeReadObserver.h"
#include "core/CTavHandler.h"
#include "core/TavSystem.h"

CTavObject::CTavObject() : m_id(s_nextObjectId++) {
  // Overrides in derived classes cannot run during base construction, so the calls name this
  // class's own versions explicitly.
  CTavObject::SetRect(CRect(0, 0, 0, 0));
  CTavObject::InitAttributeInfo();
}

CTavObject::~CTavObject() = default;

BOOL CTavObject::IsClass(LPCWSTR) const {
  return FALSE;
}

LPCWSTR CTavObject::GetClassName() const {
  return nullptr;
}

LPCWSTR CTavObject::GetBaseClassName() const {
  return nullptr;
}

LRESULT CTavObject::OnMessage(UINT, UINT, WPARAM, LPARAM) {
  return 0;
}

LRESULT CTavObject::OnControlUpdate(CRect, BOOL, CControlBase*) {
  return 0;
}

HRESULT CTavObject::SetAttribute(const CString& name, const CString& value, BOOL) {
  if (name == L"id") {
    // Text that is not a number becomes id 0, which IsThisObject refuses to look for.
    m_id = static_cast<UINT>(_wtoi(value));
    return 1;
  }
  if (name == L"name") {
    m_name = value;
    return 1;
  }
  return E_FAIL;
}

BOOL CTavObject::InitAttributeInfo() {
  // Only marks the entries as due; GetAttributeInfo adds them on first use.
  m_baseInfoPending = true;
  return TRUE;
}

CTavObject::AttributeInfoTable& CTavObject::GetAttributeInfo() {
  if (!m_baseInfoPending) return m_attributeInfo;
  // Cleared before filling, so the two entries are added once and later calls return the table
  // directly.
  m_baseInfoPending = false;
  for (LPCWSTR name : {L"id", L"name"}) {
    TavObjectAttributeInfo info;
    info.name = name;
    m_attributeInfo.SetAt(name, info);
  }
  return m_attributeInfo;
}

BOOL CTavObject::Load(CXmlNode element) {
  // The observer is told before any attribute is applied, so the object still has its generated id
  // and no name from the element.
  if (AttributeReadObserver* observer = AttributeReadObserver::Current()) {
    observer->OnElementLoaded(element.GetName(), *this);
  }
  // Position rules depend on other attributes ("width", "height"), so "pos" waits until the
  // rest are in place, whatever their order in the file.
  CXmlAttribute pos;
  // One name and one value for the whole walk: each keeps its buffer, so only a text longer
  // than any before it is allocated.
  CString name;
  CString value;
  for (CXmlAttribute attribute = element.GetFirstAttribute(); attribute.IsValid();
       attribute = attribute.GetNextAttribute()) {
    LPCWSTR attributeName = attribute.GetName();
    if (std::wcscmp(attributeName, L"pos") == 0) {
      pos = attribute;
      continue;
    }
    name = attributeName;
    value = attribute.GetValue();
    // Handlers answer 0 or more for a known name. A failure is logged and loading goes on, so one
    // unknown attribute does not cost the object the rest.
    if (FAILED(SetAttribute(name, value, TRUE))) {
      TavSystem::LogEvent(1, L"<%s name=\"%s\">: attribute %s=\"%s\" not applied",
                          element.GetName(), m_name, name, value);
    }
  }
  // An absent or empty "pos" is skipped, leaving the rectangle as it is.
  if (pos.IsValid() && *pos.GetValue()) {
    name = L"pos";
    value = pos.GetValue();
    SetAttribute(name, value, TRUE);
  }
  OnInit();
  return TRUE;
}

BOOL CTavObject::OnInit() {
  return TRUE;
}

void CTavObject::SetRect(CRect rect) {
  m_rect = rect;
}

CRect CTavObject::GetRect() {
  return m_rect;
}

void CTavObject::OnControlAnimate() {}

void CTavObject::FollowMouse(CControlBase*) {}

BOOL CTavObject::IsThisObject(UINT id, LPCWSTR name) const {
  // Id 0 fails even if the name would match. Otherwise one match is enough: an object with id 1000
  // named "ok" answers to (1000, "x") and (5, "ok"), but not to (0, "ok").
  if (id == 0 || !name || !*name) return FALSE;
  return id == m_id || m_name == name;
}

BOOL CTavObject::RegisterHandler(CTavHandler* handler) {
  if (!handler) return FALSE;
  m_handler = handler;
  // The link runs both ways: the object calls the handler, and the handler searches for controls
  // from this object. A handler registered on a second object searches there from then on.
  handler->SetTavObject(this);
  return TRUE;
}

void CTavObject::ReplaceStringKeys(CString& text) {
  TavSystem::Instance()->ReplaceStringKeys(text);
}
