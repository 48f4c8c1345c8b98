/*
 * Runs a strip of tabs, horizontal or vertical, and shows the page of the selected tab. Load turns
 * XML elements into tab records, LayoutTabs gives them rectangles, and mouse input changes the
 * hover and selection, which are positions in m_items and must be moved when tabs are inserted or
 * deleted. Painting draws the looks of the strip into a memory surface and copies pieces of it to
 * the window. A new selection can slide the old page out, one step a timer tick. Layout must come
 * before painting and hit tests, as both read its rectangles.
 */
#include "controls/base/CTavTabCtrl.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "controls/base/CTavPanel.h"
#include "controls/base/PositionString.h"
#include "core/CXmlDocument.h"
#include "core/MemorySurface.h"
#include "core/NamedValue.h"
#include "core/ImageHelpers.h"
#include "core/TavSystem.h"
#include "core/ValueFormats.h"
#include "platform/mfc/CWnd.h"
#include "windows/CDlgBase.h"

namespace {

HRESULT LoadingResult(BOOL loading) {
  return loading ? 1 : 0;
}

const NamedValue<int> kTabTypes[] = {{L"horizontal", CTavTabCtrl::kHorizontal},
                                     {L"vertical", CTavTabCtrl::kVertical}};
const NamedValue<int> kImageModes[] = {{L"normal", CTavTabCtrl::kImageNormal},
                                       {L"extrude", CTavTabCtrl::kImageExtrude},
                                       {L"mid", CTavTabCtrl::kImageMid}};

CString AttributeOf(CXmlNode element, LPCWSTR name) {
  return CString(element.GetAttribute(name).GetValue());
}

// -1 for an empty value, as the tab element's numbers have no default of their own.
int NumberOrNone(const CString& value) {
  return value.IsEmpty() ? -1 : _wtoi(value);
}

TabItemInfo MakeItem(int id, const CString& name, const CString& text, const CString& action,
                     CTavPanel* page, BOOL outlink) {
  TabItemInfo item;
  item.id = id;
  item.name = name;
  item.text = text;
  item.action = action;
  item.page = page;
  item.outlink = outlink;
  return item;
}

// A cell count that can divide: -1 asks for the three looks, and nothing below 1 is a strip.
int UsableFrameCount(int frameCount) {
  // An image 96 wide gives cells of 32 for -1, and one cell of 96 for 0 or -5, so the divisions by
  // the frame count in the insert methods cannot meet zero.
  if (frameCount == -1) return 3;
  return frameCount < 1 ? 1 : frameCount;
}

// Keys of the tab-page files being loaded, outermost first: a file met again includes itself,
// directly or through others. UI thread only.
std::vector<CString>& TabXmlFilesInProgress() {
  static std::vector<CString> files;
  return files;
}

// Keeps a key on the list for the life of one load, so that an early return takes it off as well.
// The destructor removes the last entry rather than its own key, so guards must end in the reverse
// order of their creation, as nested scopes do.
class TabXmlInProgress {
 public:
  explicit TabXmlInProgress(const CString& key) { TabXmlFilesInProgress().push_back(key); }
  ~TabXmlInProgress() { TabXmlFilesInProgress().pop_back(); }
  TabXmlInProgress(const TabXmlInProgress&) = delete;
  TabXmlInProgress& operator=(const TabXmlInProgress&) = delete;
};

void Copy(CDC& target, int x, int y, int width, int height, CDC& source, int sx, int sy) {
  // An empty side is skipped here because the slide asks for a piece of zero width at its start
  // and end, and its code makes no check of its own.
  if (width <= 0 || height <= 0) return;
  BitBlt(target.GetSafeHdc(), x, y, width, height, source.GetSafeHdc(), sx, sy, SRCCOPY);
}

Gdiplus::Rect ToRect(const CRect& rect) {
  return Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height());
}

// Coordinates are summed from lengths in 64 bits and kept where adding a length to them, or
// taking one from them, cannot overflow.
const long long kFarCoordinate = INT_MAX / 2;

// The limit is 1073741823, so two kept coordinates add up to at most 2147483646, which still fits
// an int. A left edge of 2000000000 plus a width of 500 becomes 1073741823 instead of wrapping.
int Coordinate(long long value) {
  return static_cast<int>((std::max)(-kFarCoordinate, (std::min)(value, kFarCoordinate)));
}

long long Extent(long from, long to) {
  return static_cast<long long>(to) - from;
}

long long Clamped(long long value, long long minimum, long long maximum) {
  return (std::max)(minimum, (std::min)(value, maximum));
}

}  // namespace

CTavTabCtrl::CTavTabCtrl(HWND hWnd, CTavObject* parent) : CControlBaseFont(hWnd, parent) {
  m_hAlign = kAlignCenter;
  m_vAlign = kAlignMiddle;
  m_frameCount = 3;
}

CTavTabCtrl::~CTavTabCtrl() = default;

// ---------------------------------------------------------------------------------------------
// Attributes.

HRESULT CTavTabCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
  HRESULT result = CControlBaseFont::SetAttribute(name, value, loading);
  if (result >= 0) return result;

  struct NumberAttribute {
    LPCWSTR name;
    int CTavTabCtrl::*field;
    int minimum;
    int maximum;
  };
  // Lengths and paddings are bounded by what a window can show, so that the layout's sums stay
  // far from overflowing; the slide divides the control by its step count, which bounds the
  // ticks it runs for.
  static const NumberAttribute kNumbers[] = {
      {L"item-width", &CTavTabCtrl::m_itemWidthAttribute, 0, kMaxLength},
      {L"item-width-min", &CTavTabCtrl::m_itemWidthMin, 0, kMaxLength},
      {L"item-height", &CTavTabCtrl::m_itemHeightAttribute, 0, kMaxLength},
      {L"item-height-min", &CTavTabCtrl::m_itemHeightMin, 0, kMaxLength},
      {L"tab-height", &CTavTabCtrl::m_tabHeight, 0, kMaxLength},
      {L"tab-width", &CTavTabCtrl::m_tabWidth, 0, kMaxLength},
      {L"tab-left-pading", &CTavTabCtrl::m_leftPadding, -kMaxLength, kMaxLength},
      {L"tab-right-pading", &CTavTabCtrl::m_rightPadding, -kMaxLength, kMaxLength},
      {L"tab-top-pading", &CTavTabCtrl::m_topPadding, -kMaxLength, kMaxLength},
      {L"tab-bottom-pading", &CTavTabCtrl::m_bottomPadding, -kMaxLength, kMaxLength},
      {L"animate", &CTavTabCtrl::m_animate, INT_MIN, INT_MAX},
      {L"animate-count", &CTavTabCtrl::m_animateCount, 1, kMaxAnimateCount},
      {L"width-lt", &CTavTabCtrl::m_widthLT, 0, kMaxLength},
      {L"height-lt", &CTavTabCtrl::m_heightLT, 0, kMaxLength},
      {L"width-rb", &CTavTabCtrl::m_widthRB, 0, kMaxLength},
      {L"height-rb", &CTavTabCtrl::m_heightRB, 0, kMaxLength},
      {L"tab-tip", &CTavTabCtrl::m_tabTip, INT_MIN, INT_MAX}};
  for (const NumberAttribute& number : kNumbers) {
    if (name != number.name) continue;
    // StrToIntW stops at the first character that is no digit, so "12px" reads as 12 and a text
    // without a leading number as 0. An animate-count of 0 is therefore stored as 1, which keeps
    // the division by m_animateCount in OnControlTimer defined.
    const int read = StrToIntW(value);
    const int kept = static_cast<int>(Clamped(read, number.minimum, number.maximum));
    if (kept != read) {
      TavSystem::LogEvent(4, L"Tab control %s: %s=\"%s\" is outside %d .. %d, %d is used", m_name,
                          name, value, number.minimum, number.maximum, kept);
    }
    this->*number.field = kept;
    return 1;
  }
  if (name == L"crtext" || name == L"crhover" || name == L"crpush") {
    Gdiplus::ARGB& colour = name == L"crtext"    ? m_textColor
                            : name == L"crhover" ? m_hoverTextColor
                                                 : m_pushTextColor;
    colour = ParseColorValue(value);
    return 1;
  }
  if (name == L"tab-type") return FindNamedValue(kTabTypes, value, m_tabType) ? 0 : E_FAIL;
  if (name == L"tabimg-mode") return FindNamedValue(kImageModes, value, m_imageMode) ? 0 : E_FAIL;
  if (name == L"img-sep") return OnAttributePicture(Picture::kSeparator, value, loading);
  if (name == L"img-hover") return OnAttributePicture(Picture::kHover, value, loading);
  if (name == L"img-tabbtn") return OnAttributePicture(Picture::kTabButton, value, loading);
  if (name == L"tabbtnpos") {
    if (value.IsEmpty()) return E_FAIL;
    m_tabButtonPosCount = ParsePositionItems(value, m_tabButtonPos);
    // The button lies on its tab: an offset beyond any tab's length only stands for overflow.
    bool cut = false;
    for (PositionItemInfo& item : m_tabButtonPos) {
      const float kept = (std::max)(-static_cast<float>(kMaxLength),
                                    (std::min)(item.value, static_cast<float>(kMaxLength)));
      cut = cut || kept != item.value;
      item.value = kept;
    }
    if (cut) {
      TavSystem::LogEvent(4, L"Tab control %s: tabbtnpos=\"%s\" reaches past %d, cut there", m_name,
                          value, kMaxLength);
    }
    return LoadingResult(loading);
  }
  return E_FAIL;
}

HRESULT CTavTabCtrl::OnAttributePicture(Picture picture, const CString& value, BOOL loading) {
  std::unique_ptr<Gdiplus::Image>& slot = picture == Picture::kSeparator ? m_separatorImage
                                          : picture == Picture::kHover   ? m_hoverImage
                                                                         : m_tabButtonImage;
  CSize& size = picture == Picture::kSeparator ? m_separatorSize
                : picture == Picture::kHover   ? m_hoverSize
                                               : m_tabButtonSize;
  // The number of cells side by side in the picture: hover has one for the hovered and one for the
  // selected look, the tab button one for each of its states 0 to 3. A hover picture of 200 x 30
  // thus gives a cell of 100 x 30, and a button picture of 64 x 16 one of 16 x 16.
  const int cells = picture == Picture::kSeparator ? 1 : picture == Picture::kHover ? 2 : 4;
  // The old picture and its size go first, so a failed load leaves no picture and a size of 0 x 0.
  // A size left over from an earlier hover picture would still set a tab's starting width in
  // InsertItemWithFile.
  slot.reset();
  size = CSize();
  Gdiplus::Image* image = nullptr;
  TavSystem::Instance()->LoadImageReference(value, m_embeddedColorManagement, image);
  slot.reset(image);
  if (!slot) {
    TavSystem::LogEvent(4, L"Tab control %s: image \"%s\" could not be loaded", m_name, value);
    return E_FAIL;
  }
  size = CSize(static_cast<int>(slot->GetWidth()) / cells, static_cast<int>(slot->GetHeight()));
  UpdateControl(TRUE);
  return LoadingResult(loading);
}

// ---------------------------------------------------------------------------------------------
// Tab XML.

BOOL CTavTabCtrl::Load(CXmlNode element) {
  return Load(element, TRUE);
}

// Works in a fixed order: the base applies the attributes, sizes left at zero are taken from the
// hover picture, and then the tab children are inserted, since their layout needs those sizes.
// LoadTabXml calls back here with finish FALSE for a nested file, which leaves showing a page and
// setting m_loaded to the outer call.
BOOL CTavTabCtrl::Load(CXmlNode element, BOOL finish) {
  if (!element.IsValid()) return FALSE;
  const bool hadTabs = !m_items.empty();
  const int selectBefore = m_selectItem;
  const int hoverBefore = m_hoverItem;
  CControlBaseFont::Load(element);
  // "pos" lays the strip out before the element's tabs exist; an empty strip must not decide
  // the selection of the tabs that follow, so the first tab stays the selected one.
  if (!hadTabs) {
    m_selectItem = selectBefore;
    m_hoverItem = hoverBefore;
  }

  const bool vertical = m_tabType == kVertical;
  // A strip without tab-height, or tab-width when vertical, takes it from one hover cell: with a
  // cell of 100 x 30 a horizontal strip becomes 30 high and, without item-width, its tabs start
  // 100 wide.
  if (m_hoverImage) {
    if (!vertical && m_tabHeight == 0) m_tabHeight = m_hoverSize.cy;
    if (vertical && m_tabWidth == 0) m_tabWidth = m_hoverSize.cx;
  }
  m_itemWidth = m_itemWidthAttribute;
  m_itemHeight = m_itemHeightAttribute;
  if (m_hoverImage) {
    if (!vertical && m_itemWidth == 0) m_itemWidth = m_hoverSize.cx;
    if (vertical && m_itemHeight == 0) m_itemHeight = m_hoverSize.cy;
  }

  BOOL allVisible = TRUE;
  int index = GetItemCount();
  for (CXmlNode child = element.GetChild(L"tab"); child.IsValid();
       child = child.GetNextSiblingByName(L"tab")) {
    const CString tabXml = AttributeOf(child, L"tabxml");
    // A tab whose name is already present is skipped, so loading the same element again does not
    // double its named tabs. FindItem gives -1 for an empty name, so unnamed tabs are added again.
    if (FindItem(AttributeOf(child, L"name")) >= 0) continue;
    if (!tabXml.IsEmpty()) {
      LoadTabXml(tabXml);
      index = GetItemCount();
      continue;
    }
    LoadTabElement(child, index, allVisible);
    ++index;
  }

  if (finish) {
    ShowSelectedPage();
    // Without tabs the selection is none, as after any layout.
    if (!allVisible || m_selectItem >= GetItemCount()) RefreshItems();
    m_loaded = TRUE;
  }
  return TRUE;
}

// Reads the attributes, makes and fills the page, and inserts the tab with the kind of image its
// attributes name. The index must equal the current number of tabs, as it serves as the default id
// and as the tab's position when the selection is set below.
void CTavTabCtrl::LoadTabElement(CXmlNode element, int index, BOOL& allVisible) {
  const CString idText = AttributeOf(element, L"id");
  const int id = idText.IsEmpty() ? index : _wtoi(idText);
  const CString name = AttributeOf(element, L"name");
  const CString action = AttributeOf(element, L"action");
  const CString outlinkText = AttributeOf(element, L"outlink");
  const BOOL outlink = outlinkText == L"1" || outlinkText == L"true";
  const CString image = AttributeOf(element, L"image");
  const int imageIndex = NumberOrNone(AttributeOf(element, L"img-index"));
  const int imageCount = NumberOrNone(AttributeOf(element, L"img-count"));
  CString visibleText = AttributeOf(element, L"visible");
  if (visibleText.IsEmpty()) visibleText = AttributeOf(element, L"show");
  const BOOL visible = visibleText.IsEmpty() || visibleText == L"1" || visibleText == L"true";
  const CString active = AttributeOf(element, L"active");

  // The page comes before the insertion because its title, once loaded, becomes the tab's text; a
  // tab without a page reads its title from the element here.
  CTavPanel* page = CreatePage(element, name);
  CString text;
  if (page) {
    text = page->GetTitle();
  } else {
    text = AttributeOf(element, L"title");
    ReplaceStringKeys(text);
  }

  // The form of the image reference picks the loader. With a dot, as in "tab.png", it is a file;
  // otherwise img-index, if given, picks a cell of the control's shared image; otherwise a number
  // such as "205" is a resource id. A tab with none of these goes through the file method with an
  // empty name, which loads no image.
  const CString reference = TavSystem::Instance()->ResolveSkinReference(image);
  if (reference.Find(L'.') >= 0) {
    InsertItemWithFile(-1, id, name, text, action, reference, page, imageCount, outlink, 0);
  } else if (imageIndex != -1) {
    InsertItemWithIndex(-1, id, name, text, action, imageIndex, page, outlink, 0);
  } else if (!reference.IsEmpty()) {
    // A tab's own image from its element is a "PNG" resource only.
    InsertItemWithResource(-1, id, name, text, action, static_cast<UINT>(_wtoi(reference)), L"PNG",
                           page, imageCount, outlink, 0);
  } else {
    InsertItemWithFile(-1, id, name, text, action, CString(), page, imageCount, outlink, 0);
  }

  // The tab was appended, so it is the last record. Its insertion laid it out before this flag was
  // set, so allVisible tells Load to lay the strip out again when a tab is hidden.
  m_items.back().visible = visible;
  if (!visible) allVisible = FALSE;
  if (active == L"true") m_hoverItem = m_selectItem = index;
  // The selection moves on from a hidden tab to the next position, even before that tab exists. If
  // tabs 0 and 1 are hidden, loading them moves the selection from 0 to 1 and then to 2; if no tab
  // follows, RefreshItems picks the last selectable one.
  if (!visible && m_selectItem == index) m_hoverItem = m_selectItem = index + 1;
}

CTavPanel* CTavTabCtrl::CreatePage(CXmlNode element, const CString& name) {
  // A control without a window above it still gets its pages: the tree is windowless, and a
  // window handed down later (SetHWND) reaches them with the rest of the children.
  CControlBase* control =
      TavSystem::CreateControlByName(CTavPanel::ElementName(), FindHostWindow(), this);
  auto* page = dynamic_cast<CTavPanel*>(control);
  if (!page) {
    delete control;  // some other type answered to the name; it is ours to drop
    TavSystem::LogEvent(4, L"Tab control %s: tab \"%s\" has no page, no div could be made", m_name,
                        name);
    return nullptr;
  }
  page->SetName(name);
  page->SetScroll(AttributeOf(element, L"scroll") == L"1" ? 1 : 0);
  AddControl(page);
  const CString divFile = AttributeOf(element, L"div");
  if (!divFile.IsEmpty()) page->LoadXmlFile(divFile);  // logs its own failures
  page->Load(element);
  return page;
}

// Walks up the parents until it meets a dialog or popup and returns that object's window, or null
// if it is no CWnd. A parent that is no control ends the walk with null too, and a strip with its
// own handle needs no walk.
HWND CTavTabCtrl::FindHostWindow() const {
  if (m_hWnd) return m_hWnd;
  for (CTavObject* object = m_parent; object;) {
    if (object->IsClass(L"dlg") || object->IsClass(L"popup")) {
      auto* window = dynamic_cast<CWnd*>(object);
      return window ? window->GetSafeHwnd() : nullptr;
    }
    auto* control = dynamic_cast<CControlBase*>(object);
    object = control ? control->GetParent() : nullptr;
  }
  return nullptr;
}

// Brings different spellings of one file to one key, so that the self-inclusion test can compare
// texts: "xml:Main.xml" and "main.xml" both become "main.xml". A reference without ".xml" is
// looked up through GetXmlFile first and kept as it stands when nothing is found.
CString CTavTabCtrl::TabXmlKey(const CString& file) const {
  CString key = file.Find(L"xml:") == 0 ? file.Mid(4) : file;
  if (key.Find(L".xml") < 0) {
    const CString mapped = TavSystem::Instance()->GetXmlFile(key);
    if (!mapped.IsEmpty()) key = mapped;
  }
  key.MakeLower();
  return key;
}

BOOL CTavTabCtrl::LoadTabXml(const CString& file) {
  const CString key = TabXmlKey(file);
  const std::vector<CString>& inProgress = TabXmlFilesInProgress();
  if (std::find(inProgress.begin(), inProgress.end(), key) != inProgress.end()) {
    TavSystem::LogEvent(4, L"CTavTabCtrl::LoadTabXml %s failed, the file includes itself", file);
    return TRUE;
  }
  if (static_cast<int>(inProgress.size()) >= kMaxTabXmlDepth) {
    TavSystem::LogEvent(4, L"CTavTabCtrl::LoadTabXml %s failed, more than %d files nested", file,
                        kMaxTabXmlDepth);
    return TRUE;
  }
  {
    TabXmlInProgress guard(key);
    const TavSystem::BuildScope build;
    for (TabItemInfo& item : m_items) {
      if (item.page) item.page->SetVisible(FALSE);
    }
    CXmlDocument document;
    if (!TavSystem::Instance()->LoadXmlFile(document, file)) {
      TavSystem::LogEvent(4, L"CTavTabCtrl::LoadTabXml %s failed", file);
    } else if (CXmlNode root = document.GetChild(L"tabctrl"); !root.IsValid()) {
      TavSystem::LogEvent(4, L"CTavTabCtrl::LoadTabXml %s failed, not found tabctrl node", file);
    } else {
      Load(root, FALSE);
    }
  }
  RefreshItems();  // shows the selected tab's page again
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Tabs.

TabItemInfo* CTavTabCtrl::GetItemInfo(int index) {
  return IsValidIndex(index) ? &m_items[index] : nullptr;
}

int CTavTabCtrl::FindItem(const CString& name) const {
  if (name.IsEmpty()) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_items[i].name == name) return i;
  }
  return -1;
}

BOOL CTavTabCtrl::GetItemVisible(int index) const {
  return IsValidIndex(index) && m_items[index].visible;
}

BOOL CTavTabCtrl::GetItemVisible(const CString& name) const {
  return GetItemVisible(FindItem(name));
}

void CTavTabCtrl::SetItemVisible(int index, BOOL visible) {
  if (!IsValidIndex(index)) return;
  m_items[index].visible = visible;
  RefreshItems();
}

void CTavTabCtrl::SetItemVisible(const CString& name, BOOL visible) {
  SetItemVisible(FindItem(name), visible);
}

BOOL CTavTabCtrl::InsertItemWithIndex(int position, int id, const CString& name,
                                      const CString& text, const CString& action, int imageIndex,
                                      CTavPanel* page, BOOL outlink, int width) {
  TabItemInfo item = MakeItem(id, name, text, action, page, outlink);
  // The tab has no image of its own: imageIndex picks a cell of the control's shared image when
  // the tab is drawn. The cell size is worked out here because the layout may take a tab length
  // from it.
  item.frameCount = 1;
  item.imageIndex = imageIndex;
  if (m_image && m_frameCount > 0) {
    item.imageSize = CSize(static_cast<int>(m_image->GetWidth() / m_frameCount),
                           static_cast<int>(m_image->GetHeight()));
  }
  // With a width of 0 the image decides. The starting rectangle carries the width to LayoutTabs,
  // which reads it back when the strip has no item width yet: with a cell of 80 and no other sizes
  // the tabs become 80 wide.
  item.rect = StartRect(width != 0 ? width : item.imageSize.cx);
  return InsertItem(position, std::move(item));
}

BOOL CTavTabCtrl::InsertItemWithResource(int position, int id, const CString& name,
                                         const CString& text, const CString& action,
                                         UINT resourceId, LPCWSTR resourceType, CTavPanel* page,
                                         int frameCount, BOOL outlink, int width) {
  TabItemInfo item = MakeItem(id, name, text, action, page, outlink);
  item.frameCount = UsableFrameCount(frameCount);
  Gdiplus::Image* image = nullptr;
  LoadImageFromResource(resourceId, resourceType, m_embeddedColorManagement, image);
  item.image.reset(image);
  if (item.image) {
    item.imageSize = CSize(static_cast<int>(item.image->GetWidth()) / item.frameCount,
                           static_cast<int>(item.image->GetHeight()));
  } else {
    TavSystem::LogEvent(4, L"Tab control %s: tab \"%s\" has no image, resource %u not loaded",
                        m_name, name, resourceId);
  }
  item.rect = StartRect(width != 0 ? width : item.imageSize.cx);
  return InsertItem(position, std::move(item));
}

BOOL CTavTabCtrl::InsertItemWithFile(int position, int id, const CString& name, const CString& text,
                                     const CString& action, const CString& imageFile,
                                     CTavPanel* page, int frameCount, BOOL outlink, int width) {
  TabItemInfo item = MakeItem(id, name, text, action, page, outlink);
  item.frameCount = UsableFrameCount(frameCount);
  if (!imageFile.IsEmpty()) {
    Gdiplus::Image* image = nullptr;
    TavSystem::Instance()->LoadImageFile(imageFile, m_embeddedColorManagement, image);
    item.image.reset(image);
    if (item.image) {
      item.imageSize = CSize(static_cast<int>(item.image->GetWidth()) / item.frameCount,
                             static_cast<int>(item.image->GetHeight()));
    } else {
      TavSystem::LogEvent(4, L"Tab control %s: tab \"%s\" has no image, %s not loaded", m_name,
                          name, imageFile);
    }
  }
  int tabWidth = width != 0 ? width : item.imageSize.cx;
  if (tabWidth == 0) tabWidth = m_hoverSize.cx;
  item.rect = StartRect(tabWidth);
  return InsertItem(position, std::move(item));
}

CRect CTavTabCtrl::StartRect(int width) const {
  return CRect(m_rect.left, m_rect.top, Coordinate(static_cast<long long>(m_rect.left) + width),
               m_rect.bottom);
}

// Takes over the record and lists its page among the children if it is not there yet. FALSE means
// that the tabs are unchanged: the record with its image is dropped, while the page stays with the
// control that lists it.
BOOL CTavTabCtrl::InsertItem(int position, TabItemInfo item) {
  if (CTavPanel* page = item.page) {
    const auto& children = m_controls;
    if (std::find(children.begin(), children.end(), page) == children.end()) {
      // Listed by another control too, the page would be deleted by both.
      auto* holder = dynamic_cast<CControlBase*>(page->GetParent());
      if (holder && holder != this && holder->Contains(page)) {
        TavSystem::LogEvent(4, L"Tab control %s: page %s belongs to %s, the tab is not added",
                            m_name, page->GetName(), holder->GetName());
        return FALSE;
      }
      page->SetParent(this);
      AddControl(page);
    }
  }
  if (!m_items.empty()) m_separatorRects.emplace_back();
  const int count = GetItemCount();
  const int at = position < 0 || position >= count ? count : position;
  m_items.insert(m_items.begin() + at, std::move(item));
  // The indices name tabs: those at or after the new one moved up by one.
  for (int* index : {&m_selectItem, &m_prevItem, &m_hoverItem, &m_tipItem}) {
    // Inserting at 1 while tab 2 is selected makes the selection 3; an index of -1 is below any
    // position and stays. Appending moves nothing, which LoadTabElement relies on: after a hidden
    // tab the selection may already equal count and must name the tab being appended.
    if (at < count && *index >= at) ++*index;
  }
  // This layout has to come before ComputeItemSize, which can set the length back to 0 when no
  // item-width is given. In a horizontal strip with a hover cell 100 wide, this call places the
  // tabs 100 wide, and the layout after the reset takes the 100 back from the first visible tab's
  // rectangle.
  LayoutTabs();
  for (TabItemInfo& tab : m_items) tab.buttonState = TabItemInfo::kButtonNormal;
  ComputeItemSize(TRUE);
  UpdateControl(TRUE);
  return TRUE;
}

// Removes the tab in an order that keeps stored indices and pointers valid: the tip, hover and
// shown page that may refer to it are cleared first, then the record goes, then its page, then the
// remaining indices move down, and the new selection comes last.
void CTavTabCtrl::DeleteItem(int index) {
  if (!IsValidIndex(index)) return;
  const bool wasSelected = index == m_selectItem;
  CTavPanel* page = m_items[index].page;
  if (m_tipItem != -1) ClearTabTip();
  m_hoverItem = -1;
  // ShowSelectedPage compares against this pointer, so it must not go on naming a removed page: a
  // new panel at the same address would pass for the one already shown.
  if (page == m_shownPage) m_shownPage = nullptr;
  m_items.erase(m_items.begin() + index);  // the tab's own image goes with its record
  if (page) RemoveControl(page);
  if (m_prevItem == index) {
    // The page a slide would move out is gone.
    m_prevItem = -1;
    m_animating = FALSE;
  } else if (m_prevItem > index) {
    --m_prevItem;
  }
  if (m_selectItem > index) --m_selectItem;
  // With no selection in between, SetSelectItem treats the next tab as a new selection even if it
  // has the same index, and no slide starts, as there is no page to move out. After tab 2 of five
  // is closed, the old tab 3 is now 2 and is the first to be tried.
  if (wasSelected) m_selectItem = -1;
  ComputeItemSize(FALSE);
  RefreshItems();
  // The selection goes to the tab that took the closed one's place, else to one before it,
  // announced as any selection is, so that the application follows the shown page.
  if (wasSelected) SetSelectItem(NearestSelectableItem(index));
}

void CTavTabCtrl::DeleteItem(const CString& name) {
  const int index = FindItem(name);
  if (index >= 0) {
    DeleteItem(index);
    return;
  }
  ComputeItemSize(FALSE);
  RefreshItems();
}

BOOL CTavTabCtrl::IsSelectable(int index) const {
  return IsValidIndex(index) && m_items[index].visible && !m_items[index].outlink;
}

int CTavTabCtrl::LastSelectableItem() const {
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    if (IsSelectable(i)) return i;
  }
  return -1;
}

int CTavTabCtrl::NearestSelectableItem(int index) const {
  for (int i = index; i < GetItemCount(); ++i) {
    if (IsSelectable(i)) return i;
  }
  // The index can be one past the last tab after a deletion, and the minimum then makes the
  // backward search start at the last tab. With tabs 0 to 3 left and index 4, the order is 3, 2,
  // 1, 0.
  for (int i = (std::min)(index, GetItemCount()) - 1; i >= 0; --i) {
    if (IsSelectable(i)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Layout and selection.

void CTavTabCtrl::SetControlRect(CRect rect) {
  CControlBaseFont::SetControlRect(rect);
  ComputeItemSize(FALSE);
  RefreshItems();
}

void CTavTabCtrl::ComputeItemSize(BOOL layout) {
  const int count = GetItemCount();
  if (count == 0) return;
  const bool vertical = m_tabType == kVertical;
  const int attribute = vertical ? m_itemHeightAttribute : m_itemWidthAttribute;
  const int minimum = vertical ? m_itemHeightMin : m_itemWidthMin;
  int size = attribute;
  if (minimum > 0) {
    // The tabs shrink to share the strip, down to the minimum.
    const long long room = vertical
                               ? Extent(m_rect.top, m_rect.bottom) - m_topPadding - m_bottomPadding
                               : Extent(m_rect.left, m_rect.right) - m_leftPadding - m_rightPadding;
    // The padding is taken off first, and hidden tabs count too. With 600 of room, an item-width
    // of 150 and a minimum of 80, three tabs keep 150 since their share is 200, five get 120, and
    // ten get 80 although their share is 60, so the last ones run past the strip.
    const long long share = room / count;
    size = share >= attribute ? attribute : share < minimum ? minimum : static_cast<int>(share);
  }
  int& current = vertical ? m_itemHeight : m_itemWidth;
  if (size == current) return;
  current = size;
  if (layout) RefreshItems();
}

// Places the tabs one after another from the padded corner and stores the results in the records,
// which hit tests and drawing read later. It touches neither the selection nor the pages;
// RefreshItems adds that.
void CTavTabCtrl::LayoutTabs() {
  const bool vertical = m_tabType == kVertical;
  long long x = static_cast<long long>(m_rect.left) + m_leftPadding;
  long long y = static_cast<long long>(m_rect.top) + m_topPadding;
  auto place = [](long long left, long long top, long long width, long long height) {
    return CRect(Coordinate(left), Coordinate(top), Coordinate(left + width),
                 Coordinate(top + height));
  };
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    TabItemInfo& item = m_items[i];
    CRect* separator =
        i < static_cast<int>(m_separatorRects.size()) ? &m_separatorRects[i] : nullptr;
    if (!item.visible) {
      item.rect.SetRectEmpty();
      item.buttonRect.SetRectEmpty();
      if (separator) separator->SetRectEmpty();
      continue;
    }
    const bool hasSeparator = m_separatorImage && i < count - 1 && separator;
    if (vertical) {
      if (m_itemHeight == 0) m_itemHeight = item.imageSize.cy;
      if (m_tabWidth == 0) m_tabWidth = item.rect.Width();
      item.rect = place(x, y, m_tabWidth, m_itemHeight);
      y += m_itemHeight;
      if (hasSeparator) {
        *separator = place(x, y, m_separatorSize.cx, m_separatorSize.cy);
        y += m_separatorSize.cy;
      }
    } else {
      if (m_itemWidth == 0) m_itemWidth = item.rect.Width();
      if (m_tabHeight == 0) m_tabHeight = item.imageSize.cy;
      item.rect = place(x, y, m_itemWidth, m_tabHeight);
      x += m_itemWidth;
      if (hasSeparator) {
        *separator = place(x, y, m_separatorSize.cx, m_separatorSize.cy);
        x += m_separatorSize.cx;
      }
    }
    PlaceTabButton(item);
  }
}

void CTavTabCtrl::PlaceTabButton(TabItemInfo& item) const {
  if (!m_tabButtonImage) return;
  // The button rectangle is kept relative to the control's corner, unlike the tab's own rectangle.
  // PtInTabButton and DrawTabButtons depend on this: one subtracts the corner from the mouse
  // point, the other adds a look's origin.
  const long long left = Extent(m_rect.left, item.rect.left);
  const long long top = Extent(m_rect.top, item.rect.top);
  const long long right = Extent(m_rect.left, item.rect.right);
  // For a tab 100 wide at the control's corner and a button of 16 x 16, the default place is x 81
  // (100 - 16 - 3) and y 6.
  long long x = right - m_tabButtonSize.cx - 3;
  long long y = top + 6;
  if (m_tabButtonPosCount >= 2) {
    // A share of the tab (a percentage) can still reach far past it.
    auto offset = [](const PositionItemInfo& position, int length) {
      return Clamped(ResolvePositionItem(position, 0, length), -kMaxLength, kMaxLength);
    };
    x = left + offset(m_tabButtonPos[0], item.rect.Width());
    y = top + offset(m_tabButtonPos[1], item.rect.Height()) + 3;
  }
  item.buttonRect = CRect(Coordinate(x), Coordinate(y), Coordinate(x + m_tabButtonSize.cx),
                          Coordinate(y + m_tabButtonSize.cy));
}

void CTavTabCtrl::RefreshItems() {
  LayoutTabs();
  const int count = GetItemCount();
  // A selection past the end falls back to the last tab that is visible and no outlink, or to -1
  // if there is none, while a hover past the end is dropped. An index of -1 is left alone.
  if (m_selectItem >= count) m_selectItem = LastSelectableItem();
  if (m_hoverItem >= count) m_hoverItem = -1;
  // The window takes the focus from a hidden page's native children only when another page
  // comes up: a layout of the same page must not pull the focus out of an edit being typed in.
  if (ShowSelectedPage()) SetWindowFocus();
  UpdateControl(TRUE);
}

BOOL CTavTabCtrl::ShowSelectedPage() {
  CTavPanel* shown = nullptr;
  for (int i = 0; i < GetItemCount(); ++i) {
    CTavPanel* page = m_items[i].page;
    if (!page) continue;
    const BOOL selected = i == m_selectItem;
    page->SetVisible(selected);
    if (selected) shown = page;
  }
  const BOOL changed = shown && shown != m_shownPage;
  m_shownPage = shown;
  return changed;
}

int CTavTabCtrl::SetSelectItem(int index) {
  const int previous = m_selectItem;
  if (index == previous || !IsValidIndex(index)) return previous;
  const CString action = m_items[index].action;
  const BOOL outlink = m_items[index].outlink;
  if (!action.IsEmpty()) {
    // The dialog, not the parent: a task keeps its object only while it is a listed dialog.
    TavSystem::AddActionTask(m_id, kActionMessage, static_cast<WPARAM>(index), 0, m_name, action,
                             GetParentDialog(TRUE));
  }
  // An outlink tab acts as a button: its action and message go out, but the selection and the
  // shown page stay as they are.
  if (outlink) {
    m_hoverItem = -1;
    UpdateControl(FALSE);
    SendMessage(NOTIFY_BUTTON_DOWN, static_cast<WPARAM>(index), 0);
    return previous;
  }
  m_prevItem = previous;
  m_selectItem = index;
  m_hoverItem = -1;
  ClearTabTip();
  ShowSelectedPage();
  SetWindowFocus();
  // A slide needs the page it moves out; the first selection just shows its page.
  m_animating = m_animate && IsValidIndex(m_prevItem);
  // The slide starts at offset 0, where DrawSliding shows the old page in full, so the page
  // already switched above does not flash up before the first tick.
  m_animateX = m_animateY = 0;
  if (m_animating) WakeAnimation();
  UpdateControl(FALSE);
  // Last: the handler may add or close tabs.
  SendMessage(NOTIFY_BUTTON_DOWN, static_cast<WPARAM>(index), 0);
  return previous;
}

// ---------------------------------------------------------------------------------------------
// Visibility, input and tooltips.

void CTavTabCtrl::SetControlVisible(BOOL visible) {
  // The own flag is stored too: a hidden strip must neither draw nor take the mouse.
  CControlBaseFont::SetControlVisible(visible);
  for (int i = 0; i < GetItemCount(); ++i) {
    if (CTavPanel* page = m_items[i].page) page->SetControlVisible(visible && i == m_selectItem);
  }
}

void CTavTabCtrl::SetControlWndVisible(BOOL visible) {
  CControlBaseFont::SetControlWndVisible(visible);
  for (CControlBase* child : m_controls) child->SetControlWndVisible(child->IsControlVisible());
}

CRect CTavTabCtrl::GetStripRect() const {
  CRect strip = m_rect;
  if (m_tabType == kVertical) {
    strip.right = Coordinate((std::min)(static_cast<long long>(strip.right),
                                        static_cast<long long>(strip.left) + m_tabWidth));
  } else {
    strip.bottom = Coordinate((std::min)(static_cast<long long>(strip.bottom),
                                         static_cast<long long>(strip.top) + m_tabHeight));
  }
  return strip;
}

int CTavTabCtrl::HitTab(CPoint point) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_items[i].visible && m_items[i].rect.PtInRect(point)) return i;
  }
  return -1;
}

BOOL CTavTabCtrl::PtInTabButton(CPoint point, const TabItemInfo& item) const {
  const CRect& button = item.buttonRect;
  const long long x = Extent(m_rect.left, point.x);
  const long long y = Extent(m_rect.top, point.y);
  return x >= button.left && x < button.right && y >= button.top && y < button.bottom;
}

BOOL CTavTabCtrl::OnCheckMouseResponse(UINT, CPoint point) {
  // Points outside the strip are answered with TRUE, which leaves the area of the pages open to
  // the mouse. Within the strip a visible tab is needed, so the empty part after the last tab
  // gives FALSE.
  if (!GetStripRect().PtInRect(point)) return TRUE;
  return HitTab(point) >= 0;
}

void CTavTabCtrl::UpdateTip(const TabItemInfo& item, int index) {
  if (item.textAsTip) {
    ShowTabTip(index, item.text);
  } else if (item.page && !item.page->GetTitle().IsEmpty()) {
    ShowTabTip(index, item.page->GetTitle());
  } else {
    ClearTabTip();
  }
}

BOOL CTavTabCtrl::OnControlMouseMove(UINT, CPoint point) {
  const int hoverBefore = m_hoverItem;
  const bool inside = m_rect.PtInRect(point) == TRUE;
  if (!inside) {
    m_hoverItem = -1;
    m_tipItem = -1;
  } else {
    if (IsValidIndex(m_hoverItem) && m_items[m_hoverItem].rect.PtInRect(point)) {
      // Still in the hovered tab: nothing else changes, its close button included.
      if (m_tabTip) UpdateTip(m_items[m_hoverItem], m_hoverItem);
      return FALSE;
    }
    // The selected tab is not made the hovered one here: moving onto it leaves m_hoverItem at -1,
    // and a press on it then selects nothing anew.
    m_hoverItem = -1;
    if (IsValidIndex(m_selectItem) && m_items[m_selectItem].rect.PtInRect(point)) {
      if (m_tabTip) UpdateTip(m_items[m_selectItem], m_selectItem);
    } else {
      // The tip for a newly hovered tab is not set here; the next move inside it takes the early
      // return above and sets it then.
      m_hoverItem = HitTab(point);
    }
  }
  bool buttonsChanged = false;
  if (inside && m_tabButtonImage) {
    for (TabItemInfo& item : m_items) {
      const int state = item.visible && PtInTabButton(point, item) ? TabItemInfo::kButtonHover
                                                                   : TabItemInfo::kButtonNormal;
      if (state != item.buttonState) buttonsChanged = true;
      item.buttonState = state;
    }
  }
  if (m_hoverItem == hoverBefore && !buttonsChanged) return FALSE;
  UpdateControl(FALSE);
  return TRUE;
}

BOOL CTavTabCtrl::OnControlLButtonDown(UINT, CPoint point) {
  if (m_rect.PtInRect(point) && m_tabButtonImage) {
    // The buttons are tested before the tabs because they lie on them: a press on a close button
    // must not select its tab as well.
    for (int i = 0; i < GetItemCount(); ++i) {
      TabItemInfo& item = m_items[i];
      if (!item.visible || !PtInTabButton(point, item)) continue;
      item.buttonState = TabItemInfo::kButtonPressed;
      UpdateControl(FALSE);
      // Last: the application answers by closing the tab.
      SendMessage(NOTIFY_INNER_BUTTON, static_cast<WPARAM>(i), 0);
      return TRUE;
    }
  }
  // The press acts on the hover that the last mouse move left behind, checked again against the
  // point because a layout may have moved the tab since.
  if (IsValidIndex(m_hoverItem) && m_items[m_hoverItem].rect.PtInRect(point)) {
    SetSelectItem(m_hoverItem);
  }
  return FALSE;
}

BOOL CTavTabCtrl::OnControlLButtonUp(UINT, CPoint) {
  return FALSE;
}

BOOL CTavTabCtrl::OnControlKeyDown(UINT, UINT, UINT) {
  return FALSE;
}

BOOL CTavTabCtrl::OnControlKeyUp(UINT, UINT, UINT) {
  return FALSE;
}

BOOL CTavTabCtrl::OnControlScroll(BOOL vertical, BOOL down, CPoint point) {
  if (!IsValidIndex(m_selectItem)) return FALSE;
  const TabItemInfo& item = m_items[m_selectItem];
  if (!item.page || !item.rect.PtInRect(point)) return FALSE;
  return item.page->OnScroll(vertical, down, point);
}

void CTavTabCtrl::ShowTabTip(int index, const CString& text) {
  // A tip already set for this tab is left alone, so that mouse moves within the tab do not set it
  // again each time. ClearTabTip resets the index so that the next call gets through.
  if (m_tipItem == index) return;
  const TabItemInfo* item = IsValidIndex(index) ? &m_items[index] : nullptr;
  if (item && (item->textAsTip || (item->page && !item->page->GetTitle().IsEmpty()))) {
    SetTooltip(this, text, item->rect, TRUE, 0);
  } else {
    ClearTooltip();
  }
  m_tipItem = index;
}

void CTavTabCtrl::ClearTabTip() {
  ClearTooltip();
  m_tipItem = -1;
}

// ---------------------------------------------------------------------------------------------
// Animation.

BOOL CTavTabCtrl::OnControlTimer() {
  if (!m_animating || m_prevItem == -1) return FALSE;
  const bool vertical = m_tabType == kVertical;
  const int extent = static_cast<int>(
      Clamped(vertical ? Extent(m_rect.top, m_rect.bottom) : Extent(m_rect.left, m_rect.right), 0,
              kFarCoordinate));
  // A control narrower than the step count still moves, one pixel a tick.
  const int step = (std::max)(1, extent / m_animateCount);
  int& offset = vertical ? m_animateY : m_animateX;
  // A move to a later tab counts the offset up and a move to an earlier one counts it down, and
  // DrawSliding reads the direction from the sign.
  if (m_selectItem > m_prevItem) {
    // A control 805 wide with 10 steps moves 80 a tick and passes its full width on tick 11, at
    // 880; DrawSliding cuts the offset back to the width.
    offset += step;
    if (offset >= extent) m_animating = FALSE;
  } else {
    offset -= step;
    if (extent + offset <= 0) m_animating = FALSE;
  }
  UpdateControl(FALSE);
  return TRUE;
}

BOOL CTavTabCtrl::DrawSubControls(CDC& dc, CRect rcUpdate) {
  if (m_animating) {
    if (IsValidIndex(m_prevItem) && IsValidIndex(m_selectItem) && CanSlide()) {
      return DrawSliding(dc);
    }
    m_animating = FALSE;  // a slide between tabs that are gone, or too large to draw, ends here
  }
  return CControlBaseFont::DrawSubControls(dc, rcUpdate);
}

BOOL CTavTabCtrl::CanSlide() const {
  // Both pages are drawn into surfaces that reach from the window's corner to the control's.
  const long long pixels =
      static_cast<long long>((std::max)(m_rect.right, 0L)) * (std::max)(m_rect.bottom, 0L);
  // A control from (100, 50) to (900, 650) needs surfaces of 900 x 650, or 585000 pixels each. A
  // far edge that is negative counts as 0.
  const bool bounded = Extent(m_rect.left, m_rect.right) <= kFarCoordinate &&
                       Extent(m_rect.top, m_rect.bottom) <= kFarCoordinate;
  if (bounded && pixels <= kMaxCachePixels) return TRUE;
  TavSystem::LogEvent(4, L"Tab control %s: no slide, its pictures would take %lld pixels", m_name,
                      pixels);
  return FALSE;
}

// The surfaces share the window's coordinates, so the pages draw themselves at their usual place
// and the final copies alone shift them. FALSE means that the surfaces could not be made and
// nothing was drawn.
BOOL CTavTabCtrl::DrawSliding(CDC& dc) {
  const CRect area = m_rect;
  if (area.IsRectEmpty() || area.right <= 0 || area.bottom <= 0) return TRUE;
  MemorySurface old(dc.GetSafeHdc(), area.right, area.bottom);
  MemorySurface fresh(dc.GetSafeHdc(), area.right, area.bottom);
  if (!old.IsValid() || !fresh.IsValid()) {
    TavSystem::LogEvent(4, L"Tab control %s: no surface for the slide", m_name);
    return FALSE;
  }
  for (MemorySurface* surface : {&old, &fresh}) {
    Copy(surface->Dc(), area.left, area.top, area.Width(), area.Height(), dc, area.left, area.top);
  }
  CTavPanel* oldPage = m_items[m_prevItem].page;
  CTavPanel* newPage = m_items[m_selectItem].page;
  // Only the drawing flag of the old page is turned on for its picture: the panel's own setter
  // would show and hide its native windows and ask for repaints in the middle of a paint.
  if (oldPage) {
    oldPage->CControlBase::SetControlVisible(TRUE);
    oldPage->Draw(old.Dc(), area);
    oldPage->CControlBase::SetControlVisible(FALSE);
  }
  if (newPage) newPage->Draw(fresh.Dc(), area);

  // The new page's top, or its left edge when vertical, bounds the copies, so the strip itself
  // stays still while the pages move.
  CTavPanel* placed = newPage ? newPage : oldPage;
  const CRect page = placed ? placed->GetRect() : area;
  if (m_tabType == kVertical) {
    const int o = (std::max)(-area.Height(), (std::min)(m_animateY, area.Height()));
    const int left = Coordinate(page.left);
    const int width = area.right - left;
    const int top = area.top;
    const int height = area.Height();
    if (o <= 0) {
      Copy(dc, left, top - o, width, height + o, old.Dc(), left, top);
      Copy(dc, left, top, width, -o, fresh.Dc(), left, top + height + o);
    } else {
      Copy(dc, left, top, width, height - o, old.Dc(), left, top + o);
      Copy(dc, left, top + height - o, width, o, fresh.Dc(), left, top);
    }
    return TRUE;
  }
  const int o = (std::max)(-area.Width(), (std::min)(m_animateX, area.Width()));
  const int left = area.left;
  const int width = area.Width();
  const int top = Coordinate(page.top);
  const int height = area.bottom - top;
  if (o <= 0) {
    // With a width of 800 and an offset of -80 the old page is copied 80 to the right, 720 wide,
    // and the last 80 columns of the new one fill the left edge.
    Copy(dc, left - o, top, width + o, height, old.Dc(), left, top);
    Copy(dc, left, top, -o, height, fresh.Dc(), left + width + o, top);
  } else {
    // With an offset of 80 the old page loses its first 80 columns, and the new page's first 80
    // come in at the right edge.
    Copy(dc, left, top, width - o, height, old.Dc(), left + o, top);
    Copy(dc, left + width - o, top, o, height, fresh.Dc(), left, top);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Drawing the strip.

CPoint CTavTabCtrl::FrameOrigin(int frame) const {
  const CSize size = StripFrameSize();
  // The looks are stacked across the strip's direction: for a horizontal strip of 600 x 30 frame 2
  // starts at (0, 60), for a vertical one of 120 x 400 at (240, 0).
  return m_tabType == kVertical ? CPoint(frame * size.cx, 0) : CPoint(0, frame * size.cy);
}

CSize CTavTabCtrl::StripFrameSize() const {
  const bool vertical = m_tabType == kVertical;
  // Along the strip no window shows more than the longest length; across it the cache's size
  // bounds the thickness, and the tabs are cut at the far edge.
  const long long length =
      Clamped(vertical ? Extent(m_rect.top, m_rect.bottom) : Extent(m_rect.left, m_rect.right), 0,
              kMaxLength);
  long long thickness = (std::max)(GetStripSize(), 0);
  // The cache holds kCacheFrames frames of this size, so one frame may take that fraction of the
  // pixel limit. A length of 0 would divide by zero and is left out.
  if (length > 0) thickness = (std::min)(thickness, kMaxCachePixels / (kCacheFrames * length));
  const int along = static_cast<int>(length);
  const int across = static_cast<int>(thickness);
  return vertical ? CSize(across, along) : CSize(along, across);
}

// Paints in a fixed order: the surface is rebuilt if it is no longer valid, the needed looks are
// drawn, the close buttons are laid over them, and the result is copied to the window. The buttons
// follow the looks because DrawLook clears the record of drawn button states.
void CTavTabCtrl::DrawControl(CDC& dc, CRect) {
  if (m_tabType != kHorizontal && m_tabType != kVertical) return;
  const bool vertical = m_tabType == kVertical;
  const CSize frame = StripFrameSize();
  const int width = frame.cx;
  const int height = frame.cy;
  if (width <= 0 || height <= 0) return;
  if (!IsUpdateValid()) {
    const int surfaceWidth = vertical ? width * kCacheFrames : width;
    const int surfaceHeight = vertical ? height : height * kCacheFrames;
    if (!BuildCache(dc, surfaceWidth, surfaceHeight)) return;
  }
  // A look is drawn the first time a paint shows it: the hover look waits for a hover.
  DrawLook(0);
  if (IsValidIndex(m_hoverItem) && m_items[m_hoverItem].visible) DrawLook(1);
  if (IsValidIndex(m_selectItem) && m_items[m_selectItem].visible) DrawLook(2);
  DrawTabButtons(width, height);
  PaintStrip(dc, width, height);
}

void CTavTabCtrl::DrawAllFrames() {
  if (!IsUpdateValid()) return;
  for (int look = 0; look < kLookCount; ++look) DrawLook(look);
  const CSize frame = StripFrameSize();
  DrawTabButtons(frame.cx, frame.cy);
}

BOOL CTavTabCtrl::BuildCache(CDC& dc, int surfaceWidth, int surfaceHeight) {
  // The record of drawn frames goes before the surface is replaced; otherwise a failed or new
  // surface would count as already holding the looks.
  m_strip.Forget();
  const CSize frame = StripFrameSize();
  const bool vertical = m_tabType == kVertical;
  const long long length =
      vertical ? Extent(m_rect.top, m_rect.bottom) : Extent(m_rect.left, m_rect.right);
  const bool cut = (vertical ? frame.cx : frame.cy) < GetStripSize() ||
                   (vertical ? frame.cy : frame.cx) < length;
  if (cut && !m_cacheCutLogged) {
    TavSystem::LogEvent(4, L"Tab control %s: the strip is drawn %d x %d, cut from %d along %lld",
                        m_name, frame.cx, frame.cy, GetStripSize(), length);
    m_cacheCutLogged = true;
  }
  CreateMemDC(dc, surfaceWidth, surfaceHeight);
  if (!IsUpdateValid()) return FALSE;
  // Every look starts from what the parent drew under the strip, so the images' transparent
  // parts show the background.
  m_strip.Lay(GetMemDC(), dc, m_rect.TopLeft(), StripFrameSize(), kLookCount,
              m_tabType == kVertical ? FrameStrip::Axis::kHorizontal : FrameStrip::Axis::kVertical);
  // The text colours follow the hovered and selected tabs as they are now, in every look,
  // whenever a look gets drawn.
  m_cacheHoverItem = m_hoverItem;
  m_cacheSelectItem = m_selectItem;
  m_drawnButtonStates.clear();
  return TRUE;
}

void CTavTabCtrl::DrawLook(int look) {
  CDC& mem = GetMemDC();
  if (!IsUpdateValid() || !m_strip.BeginFrame(mem, look)) return;
  {
    // The Graphics object ends with this block, so that GDI+ has finished its drawing before
    // BitBlt reads the same pixels below.
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    // A tab or a padding larger than the strip must not spill into the neighbouring looks.
    graphics.SetClip(ToRect(m_strip.FrameRect(look)));
    DrawLookTabs(graphics, look);
  }
  // The copy without close buttons, over which the buttons are drawn in their states; every
  // look gets them again, this one included.
  const CRect from = m_strip.FrameRect(look);
  const CPoint to = FrameOrigin(look + kLookCount);
  Copy(mem, to.x, to.y, from.Width(), from.Height(), mem, from.left, from.top);
  m_drawnButtonStates.clear();
}

// Walks the tabs a second time from the frame's origin instead of using the places in their
// rectangles, and takes just the widths and heights from the layout. Padding, separators and the
// skipping of hidden tabs must therefore follow the same rules as in LayoutTabs, or clicks would
// miss the drawn tabs.
void CTavTabCtrl::DrawLookTabs(Gdiplus::Graphics& graphics, int look) {
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  std::unique_ptr<Gdiplus::Font> font = CreateTitleFont();
  Gdiplus::StringFormat format;
  AlignFormat(format);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  const bool vertical = m_tabType == kVertical;
  const int count = GetItemCount();
  const CPoint origin = FrameOrigin(look);
  const CRect frame = m_strip.FrameRect(look);
  long long x = static_cast<long long>(origin.x) + m_leftPadding;
  long long y = static_cast<long long>(origin.y) + m_topPadding;
  for (int i = 0; i < count; ++i) {
    TabItemInfo& item = m_items[i];
    if (!item.visible) continue;
    // The tabs past the frame's far end are not in the picture.
    if ((vertical ? y : x) >= (vertical ? frame.bottom : frame.right)) break;
    DrawTab(graphics, item, i, look, static_cast<int>(x), static_cast<int>(y), font.get(), &format);
    const bool separator = m_separatorImage && i < count - 1;
    if (vertical) {
      y += item.rect.Height();
      if (!separator) continue;
      graphics.DrawImage(m_separatorImage.get(), static_cast<int>(x), static_cast<int>(y),
                         item.rect.Width(), m_separatorSize.cy);
      y += m_separatorSize.cy;
    } else {
      x += item.rect.Width();
      if (!separator) continue;
      graphics.DrawImage(m_separatorImage.get(), static_cast<int>(x), static_cast<int>(y),
                         m_separatorSize.cx, item.rect.Height());
      x += m_separatorSize.cx;
    }
  }
}

void CTavTabCtrl::DrawTab(Gdiplus::Graphics& graphics, TabItemInfo& item, int index, int look,
                          int x, int y, Gdiplus::Font* font, Gdiplus::StringFormat* format) {
  DrawTabImage(graphics, item, look, x, y);
  if (look > 0 && m_hoverImage && m_hoverSize.cx > 0 && m_hoverSize.cy > 0) {
    // The hover picture has no cell for look 0: look 1 takes cell 0 and look 2 cell 1. With a cell
    // 100 wide the second starts at 100.
    const Gdiplus::Rect source((look - 1) * m_hoverSize.cx, 0, m_hoverSize.cx, m_hoverSize.cy);
    int hx = x;
    int hy = y;
    if (m_tabType == kVertical) {
      hy += (std::max)(0, static_cast<int>(item.rect.Height() - m_hoverSize.cy) / 2);
    } else {
      // Centres the picture along the tab, 10 in for a cell of 100 on a tab of 120. A tab narrower
      // than the cell keeps offset 0, so that the picture does not start on the tab before it.
      hx += (std::max)(0, static_cast<int>(item.rect.Width() - m_hoverSize.cx) / 2);
    }
    graphics.DrawImage(m_hoverImage.get(), Gdiplus::Rect(hx, hy, source.Width, source.Height),
                       source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel);
  }
  if (!item.text.IsEmpty()) DrawTabText(graphics, item, index, look, x, y, font, format);
}

void CTavTabCtrl::DrawTabImage(Gdiplus::Graphics& graphics, const TabItemInfo& item, int look,
                               int x, int y) {
  const bool vertical = m_tabType == kVertical;
  const int boxWidth = vertical ? m_tabWidth : m_itemWidth;
  const int boxHeight = vertical ? m_itemHeight : m_tabHeight;
  CPoint offset = CalcAlignOffset(boxWidth, boxHeight, item.imageSize.cx, item.imageSize.cy,
                                  GetDrawTextAlign(), GetDrawTextVAlign());
  // A tab with text moves its image to the near edge, the left in a vertical strip or the top in a
  // horizontal one, because DrawTabText starts the text just behind the image.
  if (!item.text.IsEmpty()) (vertical ? offset.x : offset.y) = 0;
  const int cellWidth = item.imageSize.cx;
  const int cellHeight = item.imageSize.cy;
  const Gdiplus::Rect place(x + offset.x, y + offset.y, cellWidth, cellHeight);
  if (item.image) {
    // A single cell serves the three looks. With two cells, looks 0 and 1 find theirs and look 2
    // ends here.
    const int frame = item.frameCount == 1 ? 0 : look;
    // A strip with fewer cells than looks draws nothing for the missing ones.
    if (frame >= item.frameCount || cellWidth <= 0 || cellHeight <= 0) return;
    graphics.DrawImage(item.image.get(), place, frame * cellWidth, 0, cellWidth, cellHeight,
                       Gdiplus::UnitPixel);
    return;
  }
  if (item.imageIndex < 0 || !m_image) return;
  const int frameWidth = m_frameSize.cx;
  const int frameHeight = m_frameSize.cy;
  if (frameWidth <= 0 || frameHeight <= 0) return;
  const int imageWidth = static_cast<int>(m_image->GetWidth());
  if (m_imageMode == kImageNormal) {
    // An index past the image draws nothing: in an image 300 wide with frames of 100, index 2 ends
    // at 300 and fits, while index 3 would end at 400. The sum is made in 64 bits because the
    // index can come straight from the XML.
    const long long sourceRight = (static_cast<long long>(item.imageIndex) + 1) * frameWidth;
    if (sourceRight > imageWidth) return;
    graphics.DrawImage(m_image.get(), place, item.imageIndex * frameWidth, 0, frameWidth,
                       frameHeight, Gdiplus::UnitPixel);
  } else if (m_imageMode == kImageMid) {
    if ((static_cast<long long>(look) + 1) * frameWidth > imageWidth) return;
    const CRect box(x, y, x + boxWidth, y + boxHeight);
    DrawImageFrameMid(&graphics, m_image.get(), box, look * frameWidth, 0, frameWidth, frameHeight,
                      m_widthLT, m_heightLT, m_widthRB, m_heightRB);
  }
}

void CTavTabCtrl::DrawTabText(Gdiplus::Graphics& graphics, TabItemInfo& item, int index, int look,
                              int x, int y, Gdiplus::Font* font, Gdiplus::StringFormat* format) {
  Gdiplus::ARGB colour = m_textColor;
  // The hover colour is tested first; where it is 0, a tab that is both hovered and selected can
  // still get the push colour, and failing that the normal one.
  if (index == m_cacheHoverItem && m_hoverTextColor != 0) {
    colour = m_hoverTextColor;
  } else if (index == m_cacheSelectItem && m_pushTextColor != 0) {
    colour = m_pushTextColor;
  }
  CRect room;
  if (m_tabType == kVertical) {
    const int buttonHeight = m_tabButtonImage ? m_tabButtonSize.cy : 0;
    const int imageWidth = item.imageSize.cx;
    const int height = item.rect.Height() - buttonHeight;
    room = imageWidth >= m_tabWidth ? CRect(x, y, x + m_tabWidth, y + height)
                                    : CRect(x + imageWidth + 1, y, x + m_tabWidth, y + height);
  } else {
    const int buttonWidth = m_tabButtonImage ? m_tabButtonSize.cx : 0;
    const int imageHeight = item.imageSize.cy;
    const int width = item.rect.Width() - buttonWidth;
    // The text goes below the image: with a tab-height of 60 and an image 32 high it has the rows
    // from 33 to 60. An image as high as the tab leaves nothing below, so the text is laid over it
    // across the full height.
    room = imageHeight >= m_tabHeight ? CRect(x, y, x + width, y + m_tabHeight)
                                      : CRect(x, y + imageHeight + 1, x + width, y + m_tabHeight);
  }
  // The room is the same in every look, so the text is measured in the first only.
  if (look == 0) item.textAsTip = GetTextSize(font, item.text).cx > room.Width();
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(room.left),
                              static_cast<Gdiplus::REAL>(room.top),
                              static_cast<Gdiplus::REAL>((std::max)(room.Width(), 0)),
                              static_cast<Gdiplus::REAL>((std::max)(room.Height(), 0)));
  graphics.DrawString(item.text, item.text.GetLength(), font, layout, format, &brush);
}

void CTavTabCtrl::DrawTabButtons(int width, int height) {
  if (!m_tabButtonImage || m_tabButtonSize.cx <= 0 || m_tabButtonSize.cy <= 0) return;
  std::vector<int> states;
  states.reserve(m_items.size());
  for (const TabItemInfo& item : m_items) states.push_back(item.visible ? item.buttonState : -1);
  // Only a change of some button's state draws; a repaint otherwise copies what is there.
  if (states == m_drawnButtonStates) return;
  CDC& mem = GetMemDC();
  for (int look = 0; look < kLookCount; ++look) {
    if (!m_strip.IsDrawn(look)) continue;
    const CPoint from = FrameOrigin(look + kLookCount);
    const CPoint to = FrameOrigin(look);
    // The frame is put back to its copy without buttons first; a button drawn over its former
    // state would let that state show through where its picture is transparent.
    Copy(mem, to.x, to.y, width, height, mem, from.x, from.y);
  }
  Gdiplus::Graphics graphics(mem.GetSafeHdc());
  const int cellWidth = m_tabButtonSize.cx;
  const int cellHeight = m_tabButtonSize.cy;
  for (int look = 0; look < kLookCount; ++look) {
    if (!m_strip.IsDrawn(look)) continue;
    const CPoint origin = FrameOrigin(look);
    // A button past the strip's edge must not spill into the neighbouring looks.
    graphics.SetClip(ToRect(m_strip.FrameRect(look)));
    for (const TabItemInfo& item : m_items) {
      if (!item.visible || item.buttonRect.IsRectEmpty()) continue;
      // The state picks one of the four cells of the picture, and the clamp keeps a value outside
      // 0 to 3 from reading past them.
      const int state = (std::min)((std::max)(item.buttonState, 0), 3);
      CRect place = item.buttonRect;
      place.OffsetRect(origin.x, origin.y);
      graphics.DrawImage(m_tabButtonImage.get(), ToRect(place), state * cellWidth, 0, cellWidth,
                         cellHeight, Gdiplus::UnitPixel);
    }
  }
  m_drawnButtonStates = std::move(states);
}

void CTavTabCtrl::PaintStrip(CDC& dc, int width, int height) {
  CDC& mem = GetMemDC();
  const CPoint base = FrameOrigin(0);
  Copy(dc, m_rect.left, m_rect.top, width, height, mem, base.x, base.y);
  // The hovered tab, then the selected one, from their looks' frames at the same place; a tab
  // that runs past the control is cut at its edge, as the strip is.
  const CRect strip(m_rect.left, m_rect.top,
                    Coordinate(static_cast<long long>(m_rect.left) + width),
                    Coordinate(static_cast<long long>(m_rect.top) + height));
  const int lookOf[] = {m_hoverItem, m_selectItem};
  // The selected look is copied second, so it wins when one tab is both hovered and selected.
  for (int look = 1; look <= 2; ++look) {
    const int index = lookOf[look - 1];
    if (!IsValidIndex(index) || !m_items[index].visible) continue;
    CRect tab;
    if (!tab.IntersectRect(&m_items[index].rect, &strip)) continue;
    const CPoint origin = FrameOrigin(look);
    // Window and frame differ just by their origins: a tab that starts 200 right of the control is
    // taken from 200 right of the look's origin, so it lands exactly over its picture from look 0.
    Copy(dc, tab.left, tab.top, tab.Width(), tab.Height(), mem, tab.left - m_rect.left + origin.x,
         tab.top - m_rect.top + origin.y);
  }
}
