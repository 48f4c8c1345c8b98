/*
 * Keeps a drop-down list of rows, lays them out, paints them and turns mouse, wheel and key input
 * into messages for the parent object. Rows come from "item" elements or from AddItems, and both
 * ways end in LayOut, which works out the row rectangles, the delete button, the window height and
 * the scroll bar together. Those rectangles are in content coordinates: painting subtracts
 * GetScrollOffset from them, and hit testing adds it to the mouse point. The current row follows
 * the mouse and the arrow keys, and because its height and its neighbours' can differ from the
 * rest, a change of it needs a new LayOut. A pick or a delete is only reported through Notify; the
 * list removes a row when DeleteItem is called.
 */
#include "windows/CPopupList.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>

#include "controls/base/CTavScrollVertical.h"
#include "controls/standard/CTavComboBox.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "windows/CDlgBase.h"
#include "windows/WindowExtent.h"

namespace {

const UINT kScrollBarId = 1;
const int kTop = 2;   // the rows start below the border
const int kSide = 2;  // the rows keep this far from the left and right borders
const int kDeleteGap = 7;
const int kPictureFrameBorder = 5;

// Takes a 64-bit value so that a sum or product can be limited before it is narrowed to int. The
// lower bound is applied last and wins when the bounds cross: Clamp(5, 0, -2) gives 0. The
// parentheses around std::max and std::min keep the Windows macros of those names from expanding.
int Clamp(long long value, int low, int high) {
  return static_cast<int>(
      (std::max)(static_cast<long long>(low), (std::min)(value, static_cast<long long>(high))));
}

// The keys are replaced in a copy, so the element keeps its original text. ReadItem uses this for
// the texts of a row, but not for its colours or its image.
CString SubstitutedAttribute(CXmlNode element, LPCWSTR name) {
  CString text(element.GetAttribute(name).GetValue());
  TavSystem::Instance()->ReplaceStringKeys(text);
  return text;
}

Gdiplus::RectF ToRectF(int left, int top, int width, int height) {
  return Gdiplus::RectF(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                        static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
}

}  // namespace

// The scroll bar must exist before LayOut runs, because LayOut places it and sets its range
// without testing the pointer.
CPopupList::CPopupList() : m_fontFace(TavSystem::GetDefaultFont(L"")) {
  m_scroll = new CTavScrollVertical(nullptr, this, kScrollBarId, CRect(-m_scrollWidth, 0, 0, 0));
  GetControls().push_back(m_scroll);  // the popup owns and draws it
  // An empty list is laid out as well: its height is the borders', and it shows no bar.
  LayOut();
}

CPopupList::~CPopupList() {
  // The box that opened the list is told while the list is still whole; a box that went first
  // took itself away as the parent object.
  CTavObject* parent = GetParentObject();
  if (parent && parent->IsClass(CTavComboBox::ElementName())) {
    static_cast<CTavComboBox*>(parent)->OnListGone(this);
  }
}

// Only stores the limited width; the rows, the bar and an open window take it at the next LayOut.
void CPopupList::SetWidth(int width) {
  const int largest = MaxWindowExtent(true);
  m_width = Clamp(width, 0, largest);
  if (m_width != width) {
    TavSystem::LogEvent(4, L"CPopupList: width %d is outside 0 to %d, %d is used", width, largest,
                        m_width);
  }
}

// A height of 0, which is also what a negative one becomes, means "as tall as the rows": LayOut
// then uses the content height. Like SetWidth, this only stores the value.
void CPopupList::SetHeight(int height) {
  const int largest = MaxWindowExtent(false);
  m_listHeight = Clamp(height, 0, largest);
  if (m_listHeight != height) {
    TavSystem::LogEvent(4, L"CPopupList: list height %d is outside 0 to %d, %d is used", height,
                        largest, m_listHeight);
  }
}

// No layout is needed, since row heights come from constants and not from the font; the next paint
// picks the new font up.
void CPopupList::SetFont(const CString& face, int size, int style) {
  m_fontFace = face;
  m_fontSize = size;
  m_fontStyle = style;
}

// The two successes differ: 1 while loading and 0 afterwards. An empty reference fails without a
// log entry, while one that cannot be resolved or loaded is logged.
HRESULT CPopupList::SetScrollImage(const CString& reference, BOOL loading) {
  if (reference.IsEmpty()) return E_FAIL;
  const CString image = TavSystem::Instance()->ResolveSkinReference(reference);
  if (image.IsEmpty()) {
    TavSystem::LogEvent(2, L"CPopupList: img-scroll \"%s\" names no image", reference);
    return E_FAIL;
  }
  const BOOL loaded = TavSystem::LoadByReferenceKind(
      image, [this](const CString& file) { return m_scroll->SetImageFile(file); },
      [this](UINT id, LPCWSTR type) { return m_scroll->SetImageResource(id, type); });
  if (!loaded) {
    TavSystem::LogEvent(2, L"CPopupList: img-scroll \"%s\" does not load", reference);
    return E_FAIL;
  }
  return loading ? 1 : 0;
}

// Loads from the file when a name is given, otherwise from the resource. The frames lie side by
// side, so a picture 64 wide with 4 frames gives a frame width of 16; a remainder of the division
// is dropped. The frame size reaches m_deleteRect only at the next LayOut.
BOOL CPopupList::LoadImage(std::unique_ptr<Gdiplus::Image>& image, CSize& frameSize, int frames,
                           UINT resourceId, LPCWSTR type, const CString& file) {
  // The old image goes first, so a failed load leaves no image and a zero frame size rather than a
  // new size with an old picture.
  image.reset();
  frameSize = CSize();
  Gdiplus::Image* loaded = nullptr;
  BOOL ok = FALSE;
  if (file.IsEmpty()) {
    // Resource ids are 16 bits wide, so 0 and anything above 0xFFFF are turned down before the
    // loader is called.
    ok = resourceId != 0 && resourceId <= 0xFFFF &&
         LoadImageFromResource(resourceId, type, IsEmbeddedColorManaged(), loaded);
  } else {
    ok = TavSystem::Instance()->LoadImageFile(file, IsEmbeddedColorManaged(), loaded);
  }
  if (!ok || !loaded) {
    delete loaded;
    TavSystem::LogEvent(2, L"CPopupList: the image \"%s\" (resource %u) does not load", file,
                        resourceId);
    return FALSE;
  }
  image.reset(loaded);
  frameSize =
      CSize(static_cast<int>(loaded->GetWidth()) / frames, static_cast<int>(loaded->GetHeight()));
  return TRUE;
}

BOOL CPopupList::SetHeadImage(UINT resourceId, LPCWSTR type) {
  return LoadImage(m_headImage, m_headFrame, 2, resourceId, type, CString());
}

BOOL CPopupList::SetDeleteImage(UINT resourceId, LPCWSTR type) {
  return LoadImage(m_deleteImage, m_deleteFrame, 4, resourceId, type, CString());
}

// An empty name has to stop here: LoadImage would take it as a request for resource 0, and would
// drop the present image before failing.
BOOL CPopupList::SetHeadImageFile(const CString& name) {
  if (name.IsEmpty()) return FALSE;
  return LoadImage(m_headImage, m_headFrame, 2, 0, nullptr, name);
}

BOOL CPopupList::SetDeleteImageFile(const CString& name) {
  if (name.IsEmpty()) return FALSE;
  return LoadImage(m_deleteImage, m_deleteFrame, 4, 0, nullptr, name);
}

// Adds the row without laying out, so that AddItems can do that once for a whole batch. A picture
// that does not load is logged and the row is added without one.
void CPopupList::AppendItem(const NewItem& item) {
  PopupListItemInfo row;
  row.imageIndex = item.imageIndex;
  row.imageFile = item.imageFile;
  row.name = item.name;
  row.description = item.description;
  row.value = item.value;
  row.textColor = item.textColor;
  row.descColor = item.descColor;
  Gdiplus::Image* picture = nullptr;
  if (!item.imageFile.IsEmpty() &&
      !TavSystem::Instance()->LoadImageFile(item.imageFile, FALSE, picture)) {
    TavSystem::LogEvent(2, L"CPopupList: the picture \"%s\" of row \"%s\" does not load",
                        item.imageFile, item.name);
  }
  // The resource is the second choice: it is tried when no file was named or when the file gave no
  // picture.
  if (!picture && item.imageIndex > 0 && item.imageIndex <= 0xFFFF &&
      !LoadImageFromResource(static_cast<UINT>(item.imageIndex), L"PNG", IsEmbeddedColorManaged(),
                             picture)) {
    TavSystem::LogEvent(2, L"CPopupList: the picture resource %d of row \"%s\" does not load",
                        item.imageIndex, item.name);
  }
  if (picture) {
    row.picture.reset(picture);
    row.pictureSize =
        CSize(static_cast<int>(picture->GetWidth()), static_cast<int>(picture->GetHeight()));
  }
  m_items.push_back(std::move(row));
  // The first row added to a list without a current row makes row 0 current; later rows leave the
  // choice alone.
  if (m_curItem == -1) m_curItem = 0;
}

int CPopupList::AddItem(const CString& name, const CString& description, const CString& value,
                        int imageIndex, const CString& imageFile, Gdiplus::ARGB textColor,
                        Gdiplus::ARGB descColor) {
  NewItem item;
  item.imageIndex = imageIndex;
  item.imageFile = imageFile;
  item.name = name;
  item.description = description;
  item.value = value;
  item.textColor = textColor;
  item.descColor = descColor;
  return AddItems({item});
}

// Returns the number of rows after the addition, not the index of a new row.
int CPopupList::AddItems(const std::vector<NewItem>& items) {
  m_items.reserve(m_items.size() + items.size());
  for (const NewItem& item : items) AppendItem(item);
  LayOut();
  return GetItemCount();
}

BOOL CPopupList::DeleteItem(int index) {
  if (!IsIndex(index)) {
    TavSystem::LogEvent(2, L"CPopupList: no row %d to delete (%d rows)", index, GetItemCount());
    return FALSE;
  }
  m_items.erase(m_items.begin() + index);
  // When the last row goes, the current index steps back with it: with 3 rows and row 2 current,
  // deleting row 2 makes row 1 current. Deleting the only row gives -1, which stands for no
  // current row. When the current row goes from the middle, the row after it slides into its
  // index.
  if (m_curItem >= GetItemCount()) m_curItem = GetItemCount() - 1;
  // The button's hover or pressed state belonged to the layout before the deletion; the next mouse
  // move works it out anew.
  m_deleteState = 0;
  LayOut();
  if (GetSafeHwnd()) Invalidate(TRUE);
  return TRUE;
}

// Like the other item getters, this leaves the output untouched when the index is out of range, so
// a caller must look at the result before using it.
BOOL CPopupList::GetItemName(int index, CString& name) const {
  if (!IsIndex(index)) return FALSE;
  name = m_items[index].name;
  return TRUE;
}

BOOL CPopupList::GetItemDesc(int index, CString& description) const {
  if (!IsIndex(index)) return FALSE;
  description = m_items[index].description;
  return TRUE;
}

BOOL CPopupList::GetItemValue(int index, CString& value) const {
  if (!IsIndex(index)) return FALSE;
  value = m_items[index].value;
  return TRUE;
}

BOOL CPopupList::GetItemImage(int index, int& imageIndex, CString& imageFile) const {
  if (!IsIndex(index)) return FALSE;
  imageIndex = m_items[index].imageIndex;
  imageFile = m_items[index].imageFile;
  return TRUE;
}

// The rectangle is in content coordinates, without the scroll offset; an index out of range gives
// an empty one.
CRect CPopupList::GetItemRect(int index) const {
  return IsIndex(index) ? m_items[index].rect : CRect();
}

void CPopupList::SetCurItem(int index) {
  if (!IsIndex(index)) return;
  m_curItem = index;
  LayOut();
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// With duplicate values the first row wins. When no row matches, the current row stays as it is.
void CPopupList::SetCurItemByValue(const CString& value) {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_items[i].value != value) continue;
    SetCurItem(i);
    return;
  }
}

// Depends on m_noDescriptions and m_curItem, so LayOut must refresh the first before it asks for
// heights. If no row has a description, or there is no current row, all rows are equally high.
int CPopupList::RowHeight(int index) const {
  if (m_noDescriptions || m_curItem < 0) return kRowHeight;
  if (index == m_curItem) return kCurrentRowHeight;
  return (index == m_curItem - 1 || index == m_curItem + 1) ? kNeighbourRowHeight : kRowHeight;
}

// Must follow each change of the rows, the current row, the width, the height or the scroll bar's
// width. The order inside matters: the content height decides the window height, the two decide
// whether the bar shows, and that decides where the rows end on the right.
void CPopupList::LayOut() {
  m_noDescriptions = std::none_of(m_items.begin(), m_items.end(), [](const PopupListItemInfo& row) {
    return !row.description.IsEmpty();
  });
  const long long count = GetItemCount();
  // count is 64-bit, so the product cannot overflow int before Clamp limits it. The 4 covers kTop
  // above the rows and the same space below.
  long long content = kRowHeight * count + 4;
  if (!m_noDescriptions && count >= 1) content += kCurrentRowHeight - kRowHeight;
  // Both neighbours are counted even when the current row is the first or the last and has only
  // one. The content height thus stays the same while the current row moves, and the window does
  // not change size under the mouse.
  if (!m_noDescriptions && count >= 2) content += 2 * (kNeighbourRowHeight - kRowHeight);
  m_contentHeight = Clamp(content, 0, INT_MAX);
  // A list as tall as its rows is still no taller than the screens: the rest scrolls.
  const int wanted = m_listHeight > 0 ? m_listHeight : m_contentHeight;
  m_windowHeight = (std::min)(wanted, MaxWindowExtent(false));
  const BOOL scrolls = m_contentHeight > m_windowHeight;
  const int scrollWidth = Clamp(m_scrollWidth, 0, (std::max)(0, m_width - 2 * kSide));
  // The rows give up the bar's width only while it shows. With a width of 200 and a bar of 12, the
  // rows end at 186 and the bar runs from 187 to 199; without the bar the rows end at 198.
  const int right = m_width - kSide - (scrolls ? scrollWidth : 0);

  // Cleared first, so that a list without a current row keeps no button area that a click could
  // hit.
  m_deleteRect.SetRectEmpty();
  int top = kTop;
  for (int i = 0; i < GetItemCount(); ++i) {
    const int height = RowHeight(i);
    m_items[i].rect = CRect(kSide, top, right, top + height);
    if (i == m_curItem) {
      const int left = right - m_deleteFrame.cx - kDeleteGap;
      // Centred in the row and then moved one pixel down: a button 16 high in a row 50 high starts
      // 17 + 1 = 18 pixels below the row's top.
      const int deleteTop = top + (height - m_deleteFrame.cy) / 2 + 1;
      m_deleteRect = CRect(left, deleteTop, left + m_deleteFrame.cx, deleteTop + m_deleteFrame.cy);
    }
    top += height;
  }

  if (HWND window = GetSafeHwnd()) {
    RECT now = {};
    ::GetWindowRect(window, &now);
    // The window is resized only when its size differs, as LayOut also runs each time the mouse
    // enters another row.
    if (now.right - now.left != m_width || now.bottom - now.top != m_windowHeight) {
      ::SetWindowPos(window, nullptr, 0, 0, m_width, m_windowHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  m_scroll->SetRect(
      CRect(m_width - 1 - scrollWidth, 1, m_width - 1, (std::max)(1, m_windowHeight - 1)));
  // The bar's range is the whole content height, not just the hidden part; GetScrollOffset
  // converts between the two.
  m_scroll->SetScrollMaxRange(m_contentHeight);
  m_scroll->SetVisible(scrolls);
}

// Scales the bar's position to the part of the content that does not fit. With a content of 500, a
// window of 200 and a range of 500, position 250 gives 300 * 250 / 500 = 150 pixels, and the end
// position 500 gives 300, which brings the last row to the bottom. The 64-bit operands keep the
// product from overflowing.
int CPopupList::GetScrollOffset() const {
  if (!m_scroll->GetVisible()) return 0;
  const int range = m_scroll->GetScrollMaxRange();
  if (range <= 0) return 0;
  const long long position = Clamp(m_scroll->GetScrollCurrentPos(), 0, range);
  const long long hidden = static_cast<long long>(m_contentHeight) - m_windowHeight;
  return Clamp(hidden * position / range, 0, INT_MAX);
}

HRESULT CPopupList::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CDlgPopup::SetAttribute(name, value, loading);
  // A result of 0 or more means that the base class took the attribute; only a failure passes it
  // on to the list's own names.
  if (result >= 0) return result;
  if (name == L"img-scroll") return SetScrollImage(value, loading);
  if (name == L"scroll-width") {
    // Text that is not a number gives 0. The value is stored unchecked, because LayOut limits it
    // to the room between the side borders.
    m_scrollWidth = StrToIntW(value);
    return 1;
  }
  return E_FAIL;
}

// The "item" rows are read by the list itself and make no control.
BOOL CPopupList::AcceptChildElement(CXmlNode child) {
  return std::wcscmp(child.GetName(), L"item") != 0;
}

BOOL CPopupList::Load(CXmlNode element) {
  return Load(element, TRUE);
}

BOOL CPopupList::Load(CXmlNode element, BOOL loadChildren) {
  if (!CDlgPopup::Load(element, loadChildren)) return FALSE;
  if (!loadChildren || !element.IsValid()) return TRUE;
  std::vector<NewItem> items;
  for (CXmlNode item = element.GetChild(L"item"); item.IsValid();
       item = item.GetNextSiblingByName(L"item")) {
    items.push_back(ReadItem(item));
  }
  // Rows are gathered first and added in one call, so the list is laid out once however many items
  // it has.
  if (!items.empty()) AddItems(items);
  return TRUE;
}

CPopupList::NewItem CPopupList::ReadItem(CXmlNode item) {
  NewItem row;
  row.name = SubstitutedAttribute(item, L"name");
  row.description = SubstitutedAttribute(item, L"desc");
  row.value = SubstitutedAttribute(item, L"value");
  row.textColor = ParseColor(item.GetAttribute(L"crtext").GetValue(), row.textColor);
  row.descColor = ParseColor(item.GetAttribute(L"crdesc").GetValue(), row.descColor);
  ResolveImage(item.GetAttribute(L"image").GetValue(), row.imageIndex, row.imageFile);
  return row;
}

// A resolved name without a dot is read as a resource number and one with a dot as a file name:
// "123" gives index 123, "a.png" gives the file. A name with neither a dot nor a leading number
// gives 0, which AppendItem treats as no picture.
void CPopupList::ResolveImage(const CString& image, int& imageIndex, CString& imageFile) {
  imageIndex = 0;
  imageFile.Empty();
  if (image.IsEmpty()) return;
  const CString resolved = TavSystem::Instance()->ResolveSkinReference(image);
  if (!resolved.IsEmpty() && resolved.Find(L'.') < 0) {
    imageIndex = _wtoi(resolved);
  } else {
    imageFile = resolved;
  }
}

// Calls visit for the rows that touch clientRect, with each rectangle already moved by the scroll
// offset. Both paint steps use it, so a row's text and its picture land in the same place.
template <typename Visit>
void CPopupList::ForEachShownRow(const CRect& clientRect, Visit visit) const {
  const int offset = GetScrollOffset();
  for (int i = 0; i < GetItemCount(); ++i) {
    CRect rect = m_items[i].rect;
    rect.OffsetRect(0, -offset);
    if (rect.bottom <= clientRect.top) continue;
    if (rect.top >= clientRect.bottom) break;  // the rows only go down from here
    visit(i, m_items[i], rect);
  }
}

void CPopupList::DrawWindowContent(CDC& dc, CRect clientRect) {
  if (m_items.empty()) return;
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  // The system's font, not one made at each paint: finding the face is the dear part. A face
  // that is not installed writes nothing, as a font that cannot be made.
  const TitleFontCache::Font cached =
      TavSystem::Instance()->GetTitleFonts().Get(m_fontFace, m_fontSize, m_fontStyle);
  // Without a usable font the loop still runs, so that the current row keeps its highlight while
  // the text is left out.
  const Gdiplus::Font* font = cached.fallback ? nullptr : cached.font;
  const BOOL hasFont = font && font->GetLastStatus() == Gdiplus::Ok;
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  const Gdiplus::SolidBrush hover{Gdiplus::Color(m_hoverColor)};
  ForEachShownRow(clientRect, [&](int i, const PopupListItemInfo& row, const CRect& rect) {
    const BOOL current = i == m_curItem;
    if (current) {
      graphics.FillRectangle(&hover, rect.left, rect.top, rect.Width(), rect.Height());
    }
    if (!hasFont) return;
    const int inset = row.picture ? (m_noDescriptions ? 25 : 47) : 5;
    const int width = rect.Width() - inset - 2;
    const Gdiplus::SolidBrush text{Gdiplus::Color(row.textColor)};
    // Only the current row shows its description, with the name in the upper half and the
    // description in the lower; the others show the name alone over their full height.
    if (current && !row.description.IsEmpty()) {
      const int half = rect.Height() / 2;
      graphics.DrawString(row.name, row.name.GetLength(), font,
                          ToRectF(rect.left + inset, rect.top + 1, width, half), &format, &text);
      const Gdiplus::SolidBrush desc{Gdiplus::Color(row.descColor)};
      graphics.DrawString(row.description, row.description.GetLength(), font,
                          ToRectF(rect.left + inset, rect.top + 1 + half, width, half), &format,
                          &desc);
      return;
    }
    graphics.DrawString(row.name, row.name.GetLength(), font,
                        ToRectF(rect.left + inset, rect.top, width, rect.Height()), &format, &text);
  });
}

void CPopupList::DrawWindowOverlay(CDC& dc, CRect clientRect) {
  if (m_items.empty()) return;
  Gdiplus::Graphics graphics(dc.GetSafeHdc());
  const int offset = GetScrollOffset();
  ForEachShownRow(clientRect, [&](int i, const PopupListItemInfo& row, const CRect& rect) {
    const BOOL current = i == m_curItem;
    if (current && m_deleteImage && m_deleteFrame.cx > 0) {
      CRect button = m_deleteRect;
      button.OffsetRect(0, -offset);
      // The state is also the frame number: 0 at rest, 1 under the mouse, 2 pressed. With frames
      // 16 wide, the pressed one is read from x = 32.
      const int frame = Clamp(m_deleteState, 0, 2);
      graphics.DrawImage(m_deleteImage.get(),
                         Gdiplus::Rect(button.left, button.top, button.Width(), button.Height()),
                         frame * m_deleteFrame.cx, 0, m_deleteFrame.cx, m_deleteFrame.cy,
                         Gdiplus::UnitPixel);
    }
    if (!row.picture) return;
    // The margins make the box square whatever the row's height: a row 30 high gives 26 by 26. The
    // picture is stretched to fill it, so its proportions are not kept.
    const CRect box(rect.left + 1, rect.top + 2, rect.left + rect.Height() - 3, rect.bottom - 2);
    graphics.DrawImage(row.picture.get(),
                       Gdiplus::Rect(box.left, box.top, box.Width(), box.Height()), 0, 0,
                       row.pictureSize.cx, row.pictureSize.cy, Gdiplus::UnitPixel);
    // The head image is drawn after the picture and so lies over it; its second frame marks the
    // current row.
    if (m_headImage) {
      DrawImageFrame(&graphics, m_headImage.get(), box, current ? m_headFrame.cx : 0, 0,
                     m_headFrame.cx, m_headFrame.cy, kPictureFrameBorder);
    }
  });
}

BOOL CPopupList::OnWindowMouseMove(CPoint point) {
  // Tested before the offset is added, since the window's bounds are in window coordinates and the
  // rows' are not.
  if (!CRect(0, 0, m_width, m_windowHeight).PtInRect(point)) {
    m_deleteState = 0;
    return TRUE;
  }
  point.y += GetScrollOffset();
  if (m_curItem < 0) return FALSE;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (!m_items[i].rect.PtInRect(point)) continue;
    if (i != m_curItem) {
      m_curItem = i;
      LayOut();
    }
    // Stops after one change: LayOut has just moved the rectangles, so going on would compare the
    // same point with rows in new places.
    break;
  }
  // Must come after the LayOut above, which moves m_deleteRect to the new current row.
  m_deleteState = m_deleteImage && m_deleteRect.PtInRect(point) ? 1 : 0;
  return TRUE;
}

// Relies on the hover state left by the last mouse move instead of testing the point, so a press
// counts only while the button is marked as hovered.
BOOL CPopupList::OnWindowLButtonDown(CPoint) {
  if (m_deleteState != 1) return FALSE;
  m_deleteState = 2;
  return TRUE;
}

// A release in the pressed state either reports a delete or resets the button, and does not pick
// the row beneath it. Otherwise a release inside the current row picks it. Notify comes last on
// each path because the receiver runs its own code before it returns; keep member access out of
// the lines after it.
BOOL CPopupList::OnWindowLButtonUp(CPoint point) {
  point.y += GetScrollOffset();
  if (m_deleteState == 2) {
    if (m_deleteImage && m_deleteRect.PtInRect(point)) {
      if (!IsIndex(m_curItem)) return FALSE;
      Notify(NOTIFY_LIST_DELETE, m_curItem);
      return TRUE;
    }
    m_deleteState = 0;
    return TRUE;
  }
  if (IsIndex(m_curItem) && m_items[m_curItem].rect.PtInRect(point)) {
    Notify(NOTIFY_LIST_SELECT, m_curItem);
  }
  return FALSE;
}

BOOL CPopupList::OnWindowKeyDown(UINT key, UINT, UINT) {
  switch (key) {
    case VK_UP:
      // Up on the first row closes the list instead of wrapping round to the last.
      if (m_curItem == 0) {
        DoClose();
        return TRUE;
      }
      if (m_curItem < 1) return FALSE;
      --m_curItem;
      break;
    case VK_DOWN:
      // This covers the empty list too: -1 >= 0 - 1 holds, so the key is left unhandled.
      if (m_curItem >= GetItemCount() - 1) return FALSE;
      ++m_curItem;
      break;
    case VK_RETURN:
      // Without a current row there is nothing to pick.
      if (!IsIndex(m_curItem)) return FALSE;
      Notify(NOTIFY_LIST_SELECT, m_curItem);
      return TRUE;
    default:
      return FALSE;
  }
  LayOut();
  if (GetSafeHwnd()) Invalidate(TRUE);
  return TRUE;
}

LRESULT CPopupList::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id == kScrollBarId && code == NOTIFY_POSITION) {
    Redraw();
    return 0;
  }
  return CDlgPopup::OnControlMessage(id, code, wParam, lParam);
}

// The message carries the list's own id, the parent's id as wParam and the row index as lParam.
// The two window classes are tested by name before the cast to a control; without a parent, or
// with one of another kind, nothing is sent.
void CPopupList::Notify(UINT code, int index) {
  CTavObject* parent = GetParentObject();
  if (!parent) return;
  const WPARAM opener = parent->GetID();
  if (parent->IsClass(CDlgBase::ElementName())) {
    static_cast<CDlgBase*>(parent)->OnControlMessage(GetID(), code, opener, index);
  } else if (parent->IsClass(CDlgPopup::ElementName())) {
    static_cast<CDlgPopup*>(parent)->OnControlMessage(GetID(), code, opener, index);
  } else if (auto* control = dynamic_cast<CControlBase*>(parent)) {
    control->OnControlMessage(GetID(), code, opener, index);
  }
}

BOOL CPopupList::OnWheel(short delta) {
  if (!m_scroll->GetVisible()) return FALSE;
  const int range = m_scroll->GetScrollMaxRange();
  // A positive delta, the wheel turned away from the user, moves towards the top. The step is in
  // units of the bar's range: with a content of 500 and a window of 200, a delta of 120 moves the
  // rows by 300 * 120 / 500 = 72 pixels.
  const int position =
      Clamp(static_cast<long long>(m_scroll->GetScrollCurrentPos()) - delta, 0, range);
  m_scroll->SetScrollCurrentPos(position);
  m_scroll->UpdateControl(TRUE);
  Redraw();  // the rows move with the bar
  return TRUE;
}

LRESULT CPopupList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast to short keeps the sign: a turn of -120 arrives as 65416 in the high word. When the
  // bar is hidden, OnWheel answers FALSE and the message goes on to the base class.
  if (message == WM_MOUSEWHEEL && OnWheel(static_cast<short>(HIWORD(wParam)))) return 0;
  return CDlgPopup::WindowProc(message, wParam, lParam);
}
