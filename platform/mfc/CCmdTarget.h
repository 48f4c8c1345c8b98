#pragma once
#include <windows.h>

class CCmdTarget;

// A handler of a command map entry; entries store it cast to the base's member type.
typedef void (CCmdTarget::*AFX_PMSG)();

// How an entry's handler is called.
enum AfxSig : UINT {
  AfxSig_vv = 0,   // void (), the command handlers
  AfxSig_hDu = 1,  // HBRUSH (CDC*, UINT), the reflected colour handler
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND for command entries; 0 ends the table
  UINT nID;
  AFX_PMSG pfn;
  UINT nSig;  // an AfxSig
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root of the hierarchy
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Base of every class with a message map: routes a command id to the handler that the most
// derived class's map names for it.
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Calls the handler of the command and answers TRUE, or FALSE when no map names it.
  virtual BOOL OnCmdMsg(UINT nID);

  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

 protected:
  // The entry of the most derived map that names the message and id, or null.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nID) const;
};

#define DECLARE_MESSAGE_MAP()                   \
 public:                                        \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { \
    return GetThisMessageMap();                       \
  }                                                   \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
    using ThisClass [[maybe_unused]] = theClass;      \
    typedef baseClass TheBaseClass;                   \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, static_cast<UINT>(id), static_cast<AFX_PMSG>(&ThisClass::memberFxn), AfxSig_vv},

#define END_MESSAGE_MAP()                                                           \
  { 0, 0, nullptr, AfxSig_vv }                                                      \
  }                                                                                 \
  ;                                                                                 \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &messageMap;                                                               \
  }
