#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

class CTavPanel;

// One tab of a tab control. The application reads and changes it through
// CTavTabCtrl::GetItemInfo: it sets the text and the image index and reaches the page.
struct TabItemInfo {
  // The button states of the close button.
  enum ButtonState { kButtonNormal = 0, kButtonHover = 1, kButtonPressed = 2 };

  BOOL visible = TRUE;                    // takes part in layout and drawing
  std::unique_ptr<Gdiplus::Image> image;  // the tab's own strip; null for a shared-image tab
  CSize imageSize;      // one cell of the own strip, or of the control's shared image
  int frameCount = 3;   // cells in the own strip (normal, hover, selected); 1 for the shared one
  int imageIndex = -1;  // cell of the shared image; -1 for none
  CRect rect;           // in window client coordinates; empty while hidden
  CString text;
  CString action;  // queued as an action task whenever the tab is selected
  int id = 0;
  CString name;
  BOOL outlink = FALSE;  // selecting it only notifies; it never becomes the selected tab
  CRect buttonRect;      // the close button, relative to the control's top-left corner
  int buttonState = kButtonNormal;
  BOOL textAsTip = FALSE;     // the text did not fit when last drawn: the tooltip shows it
  CTavPanel* page = nullptr;  // not owned: a child of the control, deleted through its list
};
