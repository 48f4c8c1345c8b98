/*
 * Finds and calls command handlers through a chain of static tables, one per class. GetMessageMap
 * is virtual and so starts the search at the object's own class.
 */
#include "platform/mfc/CCmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, nullptr, AfxSig_vv}};
  static const AFX_MSGMAP messageMap = {nullptr, entries};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
  return GetThisMessageMap();
}

// The first match wins, so a derived class's entry hides its base's. The root's null pfnGetBaseMap
// ends the walk.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nMessage != 0; ++entry) {
      if (entry->nMessage == nMessage && entry->nID == nID) return entry;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID) {
  // The signature is checked because pfn is stored cast, and may only be called as the type it
  // really has.
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, nID);
  if (!entry || entry->nSig != AfxSig_vv) return FALSE;
  (this->*entry->pfn)();
  return TRUE;
}
