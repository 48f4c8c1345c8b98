/*
 * Keeps a set of items and a current value on top of the edit's text, and shows the items in a
 * popup list window with a life of its own. A press on the inner button, or Down, arrives as
 * NOTIFY_INNER_BUTTON and opens the list; picks and deletions come back through OnControlMessage
 * as row numbers. Once opened, the list is reached through GetOpenList, so one that has gone is
 * not touched. While it is open, m_listRows ties its rows to m_items and has to change along with
 * both.
 */
#include "controls/standard/CTavComboBox.h"

#include <shlwapi.h>

#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "windows/CDlgBase.h"
#include "windows/CPopupList.h"

namespace {

// Both results count as success, since SetAttribute's callers test for a result of 0 or more.
HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

CString Substituted(const CString& value) {
  CString text = value;
  TavSystem::Instance()->ReplaceStringKeys(text);
  return text;
}

}  // namespace

CTavComboBox::CTavComboBox(HWND hWnd, CTavObject* parent) : CTavEdit(hWnd, parent) {
  // ShowEdit raises no native edit for a read-only control, so a click on the text part starts no
  // typing.
  SetReadOnly(TRUE);
}

CTavComboBox::~CTavComboBox() {
  // A box that goes while its list is open (its tab page closed) leaves the list nothing to
  // report to: the list would otherwise tell a deleted box of its picks and of its end.
  if (CPopupList* list = GetOpenList()) {
    list->ForgetParentObject(this);
    list->CloseWindow();
  }
  m_list = nullptr;
}

// Stores a reference without loading the picture; OpenList hands it to the list. After the skin
// lookup, "131" has no dot and becomes id 131, while "head.png" is kept as a file name.
HRESULT CTavComboBox::OnAttributeListImage(const CString& value, BOOL loading, int& id,
                                           CString& file) {
  if (value.IsEmpty()) return E_FAIL;
  const CString image = TavSystem::Instance()->ResolveSkinReference(value);
  if (image.IsEmpty()) {
    TavSystem::LogEvent(2, L"Combo box %s: the image \"%s\" names no image", m_name, value);
    return E_FAIL;
  }
  if (image.Find(L'.') < 0) {
    id = _wtoi(image);
  } else {
    file = image;
  }
  return LoadingResult(loading);
}

HRESULT CTavComboBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  // The base class goes first. A name it refuses falls through to the names below, and one that
  // matches none of them ends in E_FAIL.
  HRESULT result = CTavEdit::SetAttribute(name, value, loading);
  if (result >= 0) return result;
  if (name == L"head-image") {
    return OnAttributeListImage(value, loading, m_headImageId, m_headImageFile);
  }
  if (name == L"del-image") {
    return OnAttributeListImage(value, loading, m_deleteImageId, m_deleteImageFile);
  }
  if (name == L"img-scroll") {
    m_scrollImage = Substituted(value);
    return 1;
  }
  if (name == L"value") {
    // The text does not change here: it follows when AddItem meets an item with this value, or
    // when OpenList applies the value.
    m_value = Substituted(value);
    return 1;
  }
  if (name == L"xml") {
    m_listXml = Substituted(value);
    return 1;
  }
  if (name == L"list-height") {
    m_listHeight = StrToIntW(value);
    return 1;
  }
  if (name == L"crhover") {
    m_hoverColor = ParseColorValue(value);
    return 1;
  }
  if (name == L"crdesc") {
    m_descColor = ParseColorValue(value);
    return 1;
  }
  return E_FAIL;
}

BOOL CTavComboBox::Load(CXmlNode element) {
  CTavObject::Load(element);
  if (!element.IsValid()) return FALSE;
  for (CXmlNode item = element.GetChild(L"item"); item.IsValid();
       item = item.GetNextSiblingByName(L"item")) {
    const TavComboItemInfo row = CPopupList::ReadItem(item);
    // Going through AddItem, instead of filling m_items directly, lets the item that holds the
    // current value put its name into the text.
    AddItem(row.name, row.description, row.value, row.imageIndex, row.imageFile, row.textColor,
            row.descColor);
  }
  return TRUE;
}

int CTavComboBox::AddItem(const CString& name, const CString& description, const CString& value,
                          int imageIndex, const CString& image, Gdiplus::ARGB textColor,
                          Gdiplus::ARGB descColor) {
  TavComboItemInfo item;
  item.name = name;
  item.description = description;
  item.value = value;
  item.textColor = textColor;
  item.descColor = descColor;
  CPopupList::ResolveImage(image, item.imageIndex, item.imageFile);
  // The index passed in counts only when the image name gave neither an id nor a file.
  if (item.imageIndex == 0 && item.imageFile.IsEmpty()) item.imageIndex = imageIndex;
  m_items.push_back(item);
  // An empty value never matches, so an item without one cannot take over the text of a box that
  // has no value yet.
  if (!value.IsEmpty() && value == m_value) SetControlTitle(name);
  CPopupList* list = GetOpenList();
  if (!list) return 0;
  // The new row goes to the end of the list, after the rows of the list file. With three items and
  // two file rows the map is 0, 1, 2, -1, -1, and the new item adds a 3 as row 5.
  m_listRows.push_back(GetItemCount() - 1);
  return list->AddItems({item});
}

void CTavComboBox::ClearItems() {
  m_items.clear();
  // CloseList cuts the list off from the box before closing it, so OnListGone will not release the
  // button; it has to be done here.
  ReleaseInnerButton();
  UpdateControl(FALSE);
  CloseList();
}

BOOL CTavComboBox::GetItem(int index, TavComboItemInfo& item) const {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  item = m_items[index];
  return TRUE;
}

void CTavComboBox::SetComboValue(const CString& value) {
  m_value = value;
  if (CPopupList* list = GetOpenList()) list->SetCurItemByValue(value);
  CString title;
  for (const TavComboItemInfo& item : m_items) {
    if (item.value != value) continue;
    title = item.name;
    break;
  }
  SetControlTitle(title);
  UpdateControl(FALSE);
}

CPopupList* CTavComboBox::GetOpenList() const {
  // The pointer alone would not do: a later popup can be allocated at the address of a deleted
  // one, and the serial tells them apart.
  return CDlgPopup::IsAlive(m_list, m_listSerial) ? m_list : nullptr;
}

BOOL CTavComboBox::OpenList() {
  if (GetOpenList()) return FALSE;
  auto* list = new CPopupList;  // deleted by the opener when its window is not made
  list->SetParentObject(this);
  list->SetWidth(m_rect.Width());
  list->SetHeight(m_listHeight);
  if (!m_scrollImage.IsEmpty()) list->SetScrollImage(m_scrollImage, TRUE);
  if (m_headImageId != 0) {
    list->SetHeadImage(static_cast<UINT>(m_headImageId), L"PNG");
  } else if (!m_headImageFile.IsEmpty()) {
    list->SetHeadImageFile(m_headImageFile);
  }
  if (m_deleteImageId != 0) {
    list->SetDeleteImage(static_cast<UINT>(m_deleteImageId), L"PNG");
  } else if (!m_deleteImageFile.IsEmpty()) {
    list->SetDeleteImageFile(m_deleteImageFile);
  }
  // The list's top-left corner is the box's bottom-left corner. The box may lie in a popup of
  // the dialog: the place is taken through the box's own window.
  const CRect under(m_rect.left, m_rect.bottom, m_rect.right, m_rect.bottom);
  BOOL opened = FALSE;
  CDlgBase* dialog = GetParentDialog(TRUE);
  if (dialog && dialog->GetSafeHwnd()) {
    CPoint corner = under.TopLeft();
    ClientToScreen(corner);
    ::ScreenToClient(dialog->GetSafeHwnd(), &corner);
    // The rectangle gives place and width, its height being 0. A box from (10, 20) to (110, 44)
    // puts the list at its own (10, 44), 100 wide.
    opened = dialog->OpenDlgPopup(list, CRect(corner, CSize(under.Width(), 0)),
                                  CDlgPopup::ClosedMessage(), FALSE);
  } else {
    opened = OpenDlgPopup(list, under, CDlgPopup::ClosedMessage(), FALSE);
  }
  if (!opened) {
    TavSystem::LogEvent(4, L"Combo box %s: its list could not be opened", m_name);
    return FALSE;
  }
  m_list = list;
  m_listSerial = list->GetSerial();
  list->SetFont(GetFontFace(), GetFontSize(), GetFontStyle());
  list->SetHoverColor(m_hoverColor);
  m_listRows.clear();
  for (size_t row = 0; row < m_items.size(); ++row) m_listRows.push_back(static_cast<int>(row));
  list->AddItems(m_items);
  if (!m_listXml.IsEmpty()) {
    list->LoadXmlFile(m_listXml);
    // The file's rows come after the items, so padding with -1 marks exactly those. Loading the
    // file before AddItems would put the map out of step.
    m_listRows.resize(static_cast<size_t>(list->GetItemCount()), -1);
  }
  // Done once the rows are in, because the list can only highlight a row it already holds.
  SetComboValue(m_value);
  list->ShowWindow(SW_SHOW);
  return TRUE;
}

void CTavComboBox::OnListGone(const CPopupList* list) {
  // A list the box has already let go of, or replaced by a newer one, must not clear the state of
  // the current one.
  if (!list || list != m_list) return;
  m_list = nullptr;
  m_listSerial = 0;
  m_listRows.clear();
  if (ReleaseInnerButton()) UpdateControl(FALSE);
}

void CTavComboBox::CloseList() {
  CPopupList* list = GetOpenList();
  // The members are cleared before the window closes, so a call back into the box during the close
  // finds no open list.
  m_list = nullptr;
  m_listSerial = 0;
  m_listRows.clear();
  if (!list) return;
  // A closing list reports nothing more: a click queued before its close would pick again.
  list->ForgetParentObject(this);
  list->CloseWindow();
}

BOOL CTavComboBox::OnControlKeyDown(UINT key, UINT, UINT modifier) {
  if (key != VK_DOWN || modifier != 0 || m_disabled || !IsControlVisible()) return FALSE;
  if (!IsFocusControl()) return FALSE;
  // Sends what a press on the small image sends, so the keyboard opens the list by the same path
  // as the mouse.
  SendMessage(NOTIFY_INNER_BUTTON, kSmallImagePart, kPressDown);
  return TRUE;
}

void CTavComboBox::Pick(int index) {
  // OnControlMessage has checked that the list is open and holds this row; Pick and DeleteRow rely
  // on that.
  CPopupList* list = GetOpenList();
  CString name, value;
  if (!list->GetItemName(index, name) || !list->GetItemValue(index, value)) return;
  m_value = value;
  SetControlTitle(name);
  ReleaseInnerButton();
  UpdateControl(FALSE);
  CloseList();
}

void CTavComboBox::DeleteRow(int index) {
  CPopupList* list = GetOpenList();
  if (!list->DeleteItem(index)) return;
  if (index >= static_cast<int>(m_listRows.size())) return;
  const int item = m_listRows[index];
  m_listRows.erase(m_listRows.begin() + index);
  // A row of the list file has no item behind it, so removing the row was all there was to do.
  if (item < 0 || item >= GetItemCount()) return;
  m_items.erase(m_items.begin() + item);
  // Items behind the erased one move down by one. Deleting row 1 from the map 0, 1, 2, -1 leaves
  // 0, 2, -1, which becomes 0, 1, -1.
  for (int& row : m_listRows) {
    if (row > item) --row;
  }
}

LRESULT CTavComboBox::OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  switch (code) {
    case NOTIFY_INNER_BUTTON:
      if (wParam == kSmallImagePart && lParam == kPressDown && !GetOpenList()) OpenList();
      break;
    case NOTIFY_LIST_SELECT:
    case NOTIFY_LIST_DELETE: {
      CPopupList* list = GetOpenList();
      const int index = static_cast<int>(lParam);
      // A row the list does not hold is no pick and no delete: nothing changes, nobody is told.
      if (!list || index < 0 || index >= list->GetItemCount()) {
        TavSystem::LogEvent(2, L"Combo box %s: notification %u for row %d is ignored", m_name, code,
                            index);
        return 0;
      }
      // The pick is carried out before the base class gets the message, so code run from there
      // already finds the new value and text.
      if (code == NOTIFY_LIST_SELECT) {
        Pick(index);
      } else if (m_deleteImageId != 0 || !m_deleteImageFile.IsEmpty()) {
        // Without a delete image the row stays, but the notification still goes on to the base
        // class.
        DeleteRow(index);
      }
      // The receiver gets the box's id in place of the list's own wParam; lParam still holds the
      // row.
      wParam = m_id;
      break;
    }
    default:
      break;
  }
  return CTavEdit::OnControlMessage(id, code, wParam, lParam);
}
