/*
 * Fills the shared notify box with one message and shows it. Run reuses the existing box or
 * creates it on first need, sets text, title, button set, icon and size, and only then starts the
 * display with its delay, so the box appears with its new content.
 */
#include "core/CTavNotifyMsgTask.h"

#include "core/TavSystem.h"
#include "windows/CDlgBase.h"

CTavNotifyMsgTask::CTavNotifyMsgTask(const CString& text, UINT typeFlags, const CString& caption,
                                     int delay, int width, int height)
    : IBaseTask(kType),
      m_typeFlags(typeFlags),
      m_text(text),
      m_caption(caption),
      m_width(width),
      m_height(height),
      m_delay(delay) {
  SetUIThread(TRUE);
}

CString CTavNotifyMsgTask::IconImage(UINT typeFlags) {
  return TavSystem::BoxIconImage(typeFlags);
}

BOOL CTavNotifyMsgTask::Run(CTaskManager*) {
  TavSystem* system = TavSystem::Instance();
  CDlgBase* box = system->GetNotifyBox();
  if (!box || !::IsWindow(box->GetSafeHwnd())) {
    system->CreateNotifyBox(L"dlg_notifymsg", L"");
    box = system->GetNotifyBox();
  }
  if (!box) {
    TavSystem::LogEvent(4, L"Notify message %s not shown: there is no notify box", m_text);
    return FALSE;
  }
  TavSystem::SetNotifyControlTitle(L"notify.text", m_text);
  // Without a caption the title control is left as it was, so a reused box keeps its earlier
  // title.
  if (!m_caption.IsEmpty()) TavSystem::SetNotifyControlTitle(L"notify.title", m_caption);
  // Flags of 0x24 give button set 4: notify.type.4 is shown and the other nine are hidden. Values
  // 10 to 15 hide all ten.
  const UINT buttonSet = m_typeFlags & 0xF;
  for (UINT i = 0; i < 10; ++i) {
    CString name;
    name.Format(L"notify.type.%u", i);
    TavSystem::SetNotifyControlVisible(name, i == buttonSet);
  }
  TavSystem::SetNotifyControlImage(L"notify.icon", IconImage(m_typeFlags));
  // A zero in either dimension means no resize and is not logged; a negative one is logged and the
  // size stays.
  if (m_width != 0 && m_height != 0) {
    if (m_width > 0 && m_height > 0) {
      TavSystem::SetNotifyBoxSize(m_width, m_height);
    } else {
      TavSystem::LogEvent(4, L"Notify message %s: size %d x %d ignored", m_text, m_width, m_height);
    }
  }
  TavSystem::ShowNotifyBox(m_delay);
  return TRUE;
}
