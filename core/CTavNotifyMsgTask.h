#pragma once
#include <windows.h>

#include "core/IBaseTask.h"
#include "platform/mfc/CString.h"

// A message for the notify box, queued from any thread and shown on the UI thread: the box
// pops up at the bottom-right corner and hides itself after the delay.
class CTavNotifyMsgTask : public Tavrin::IBaseTask {
 public:
  static constexpr UINT kType = 2;

  // The type flags are those of a message box: the button set in the low four bits, the
  // icon in 0xF0. Width and height resize the box only when both are given.
  CTavNotifyMsgTask(const CString& text, UINT typeFlags, const CString& caption, int delay,
                    int width, int height);

  // FALSE when there is no notify box to show the message in.
  BOOL Run(CTaskManager* manager) override;

  // The icon picture for the icon bits of the type flags.
  static CString IconImage(UINT typeFlags);

  const CString& GetText() const { return m_text; }
  UINT GetTypeFlags() const { return m_typeFlags; }

 private:
  UINT m_typeFlags;
  CString m_text;
  CString m_caption;
  int m_width;
  int m_height;
  int m_delay;  // ms
};
