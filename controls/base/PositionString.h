#pragma once
#include <windows.h>

#include "controls/base/PositionItemInfo.h"
#include "platform/mfc/CRect.h"

// Position texts: up to four comma-separated items, each
//   blanks (spaces only), then '|' or '%' (optional), then '-' (optional, no blank before it),
//   then a number read by wcstod (which skips its own white space; no number reads 0).
// These are plain functions so that the control base, the menu position, the tab's close
// button and the split layout share one grammar and one resolution.
//
// Nothing here overflows: every sum, difference and product is taken in 64-bit or double and
// the result clamped to the int range, and a NaN value counts as 0. A null text is treated as
// an empty one.

// The most items a position text holds; text after the fourth comma is ignored.
const int kMaxPositionItems = 4;

// Reads the item that starts at text into item. Returns the start of the next item (just after
// the next ',') or nullptr when this was the last one. A null text gives a plain 0 item and
// nullptr. A number beyond the float range (or infinite) is stored as the largest float of its
// sign, and NaN as 0, so a parsed record is always finite.
LPCWSTR ParsePositionItem(LPCWSTR text, PositionItemInfo& item);

// Parses a whole text into items and returns how many were read (0 to 4); only an empty or null
// text has no items. The records past the count are reset to a plain 0, so a kept array never
// shows items of an earlier text.
int ParsePositionItems(LPCWSTR text, PositionItemInfo (&items)[kMaxPositionItems]);

// The coordinate of one item on one axis whose near edge is a and far edge is b.
int ResolvePositionItem(const PositionItemInfo& item, int a, int b);

// Places a rectangle by count parsed items against reference (the parent's rectangle):
// four items give left, top, right and bottom; two give the top-left corner, with width and
// height (when not 0) giving the size and an empty size otherwise. A negative width or height
// counts as 0. Any other count returns FALSE and leaves result alone, so the caller keeps the
// rectangle it had.
//
// The result is never inverted: when an item puts right left of left (or bottom above top), left
// and top are kept and right and bottom raised to them, which gives an empty rectangle at the
// place the text names first.
BOOL ResolvePositionRect(const PositionItemInfo (&items)[kMaxPositionItems], int count,
                         const CRect& reference, int width, int height, CRect& result);
