/*
 * Turns a parsed document tree into a display list of positioned text runs, pictures and filled
 * boxes. Run walks the nodes; Enter pushes a Style for an element and Leave pops it, so the top of
 * m_styles is the look and indent in force. Runs, pictures and markers are appended while a line
 * is open, with vertical positions still relative to it, and FlushLine gives them page coordinates
 * once the line's height is known. Vertical margins are held back in m_pendingMargin and applied
 * just before the next content, so neighbouring margins merge into the larger one.
 */
#include "platform/wke/PageLayout.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/wke/PageAddress.h"

using D = HtmlDocument;

namespace {

// Indexed by tag - D::kH1, here and for the margins in Leave, so the heading tags must stay
// consecutive in the Tag enum.
const int kHeadingSizes[6] = {32, 24, 19, 16, 13, 11};
const int kFontSizes[7] = {10, 13, 16, 18, 24, 32, 48};  // <font size=1..7>
const int kListIndent = 40;
const int kMarkerSize = 6;
const int kCellGap = 16;
const int kMaxLineWidth = 1 << 20;

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
}

// Characters of scripts written without spaces: each is a place to break a line.
bool IsIdeograph(wchar_t c) {
  // Characters beyond 16 bits arrive as surrogate pairs, which lie outside these ranges and so are
  // grouped into words like letters.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// A length in pixels ("120", "120px"); 0 for percentages and anything unreadable.
int PixelsOf(const std::wstring* text) {
  // The percent test has to come before the conversion, because _wtoi would read "50%" as 50
  // pixels.
  if (!text || text->empty() || text->find(L'%') != std::wstring::npos) return 0;
  // _wtoi stops at the first character that is not a digit, so "120px" gives 120. Zero, negative
  // and huge values all end as 0, which AddPicture takes as "no size given".
  const int value = _wtoi(text->c_str());
  return value > 0 && value <= 100000 ? value : 0;
}

}  // namespace

DisplayList PageLayout::Lay(const HtmlDocument& document, const std::wstring& baseUrl,
                            const ImageLookup& images, int width, FontSet& fonts, int zoomPercent) {
  PageLayout layout(document, baseUrl, images, width, fonts, zoomPercent);
  layout.Run();
  // m_list is a member and not a local variable, so without the move the whole list would be
  // copied.
  return std::move(layout.m_list);
}

int PageLayout::FindImage(const std::vector<std::unique_ptr<PageImage>>& images,
                          const std::map<std::wstring, int>& index, const std::wstring& address,
                          int* width, int* height) {
  const auto found = index.find(address);
  // An index entry whose picture is null counts as not found. The two sizes are written only on
  // success, so the caller must give them starting values.
  if (found == index.end() || !images[found->second]) return -1;
  *width = images[found->second]->Width();
  *height = images[found->second]->Height();
  return found->second;
}

// The colour is written only when the text can be read, so callers keep their earlier colour on
// false.
bool PageLayout::ParseColor(const std::wstring& text, COLORREF* color) {
  struct Named {
    const wchar_t* name;
    COLORREF color;
  };
  static const Named kNamed[] = {{L"black", RGB(0, 0, 0)},        {L"white", RGB(255, 255, 255)},
                                 {L"red", RGB(255, 0, 0)},        {L"green", RGB(0, 128, 0)},
                                 {L"blue", RGB(0, 0, 255)},       {L"navy", RGB(0, 0, 128)},
                                 {L"gray", RGB(128, 128, 128)},   {L"grey", RGB(128, 128, 128)},
                                 {L"silver", RGB(192, 192, 192)}, {L"maroon", RGB(128, 0, 0)},
                                 {L"purple", RGB(128, 0, 128)},   {L"teal", RGB(0, 128, 128)},
                                 {L"olive", RGB(128, 128, 0)},    {L"yellow", RGB(255, 255, 0)},
                                 {L"lime", RGB(0, 255, 0)},       {L"aqua", RGB(0, 255, 255)},
                                 {L"fuchsia", RGB(255, 0, 255)},  {L"orange", RGB(255, 165, 0)}};
  std::wstring value;
  for (wchar_t c : text) {
    // White space is dropped anywhere in the text and letters are lowered, so the comparisons
    // below can be exact.
    if (!IsSpace(c)) value += static_cast<wchar_t>(std::towlower(c));
  }
  for (const Named& named : kNamed) {
    if (value == named.name) {
      *color = named.color;
      return true;
    }
  }
  if (!value.empty() && value[0] == L'#') value.erase(0, 1);
  if (value.size() != 3 && value.size() != 6) return false;
  // Checked before the conversion because wcstoul would stop quietly at the first bad digit and
  // return a partial number.
  if (value.find_first_not_of(L"0123456789abcdef") != std::wstring::npos) return false;
  // Each short digit is doubled: "f80" becomes "ff8800", that is red 255, green 136, blue 0.
  if (value.size() == 3) value = {value[0], value[0], value[1], value[1], value[2], value[2]};
  // The text has red in its highest byte while a COLORREF has it in the lowest, so the parts are
  // taken out and put together again by RGB.
  const unsigned long rgb = std::wcstoul(value.c_str(), nullptr, 16);
  *color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

// The width is raised to at least 17, which leaves one pixel between the two page margins of 8,
// and the zoom is held between 10 and 1000 percent.
PageLayout::PageLayout(const HtmlDocument& document, const std::wstring& baseUrl,
                       const ImageLookup& images, int width, FontSet& fonts, int zoomPercent)
    : m_document(document),
      m_baseUrl(baseUrl),
      m_images(images),
      m_width(std::max(width, 2 * kMargin + 1)),
      m_fonts(fonts),
      m_zoom(std::max(10, std::min(zoomPercent, 1000))) {
  // The base style stays at the bottom of the stack for the whole layout, so m_styles.back() is
  // valid even outside every element.
  m_styles.push_back(Style());
}

// Goes down through firstChild, across through nextSibling and up through parent. For a paragraph
// holding "a" and a bold "b" the order is: enter p, enter and leave "a", enter bold, enter and
// leave "b", leave bold, leave p. Node 0, the root, is neither entered nor left; climbing back to
// it ends the walk.
void PageLayout::Run() {
  int node = m_document.At(0).firstChild;
  while (node > 0) {
    if (Enter(node) && m_document.At(node).firstChild >= 0) {
      node = m_document.At(node).firstChild;
      continue;
    }
    // A node without shown children is left at once. If it was the last sibling, its parent is
    // finished too, so the loop keeps climbing and leaving until some ancestor has a next sibling.
    for (;;) {
      Leave(node);
      const int next = m_document.At(node).nextSibling;
      if (next >= 0) {
        node = next;
        break;
      }
      node = m_document.At(node).parent;
      if (node <= 0) break;
    }
  }
  FlushLine(false);
  // The margin below the last block counts towards the height of the page.
  PlacePendingMargin();
  m_list.contentHeight = m_y + kMargin;
  // contentWidth holds the right edge of the widest text so far, which can pass m_width when
  // preformatted lines do not wrap. The result is never narrower than the layout width.
  m_list.contentWidth = std::max(m_list.contentWidth + kMargin, m_width);
}

bool PageLayout::Enter(int node) {
  const D::Node& item = m_document.At(node);
  if (item.tag == D::kText) {
    if (m_styles.back().pre) {
      AddPreText(m_document.TextData(node), item.textLength);
    } else {
      AddText(m_document.TextData(node), item.textLength);
    }
    return false;
  }
  Style style = m_styles.back();
  // The open line has to be closed while the parent's style is still on top, since FlushLine
  // centres it within that style's indents.
  if (IsBlock(item.tag)) FlushLine(false);
  // EnterElement changes a copy that is pushed only afterwards. Whatever it adds itself, such as a
  // picture, a rule or a line break, therefore uses the style of the enclosing element.
  EnterElement(node, style);
  m_styles.push_back(style);
  // A hidden element has its style pushed as well, because Run calls Leave for it and Leave pops
  // one.
  return !IsHidden(item.tag);
}

// Closing effects run before the pop, so the last line of the element is still placed with the
// element's own indents.
void PageLayout::Leave(int node) {
  const D::Tag tag = m_document.At(node).tag;
  if (tag == D::kText) return;
  switch (tag) {
    case D::kP:
    case D::kPre:
    case D::kBlockquote:
    case D::kXmp:
    case D::kListing:
    case D::kDl:
    case D::kTable:
    case D::kFieldset:
    case D::kFigure:
      FlushLine(false);
      AddMargin(tag == D::kPre ? 13 : 16);
      break;
    case D::kH1:
    case D::kH2:
    case D::kH3:
    case D::kH4:
    case D::kH5:
    case D::kH6:
      FlushLine(false);
      // Two thirds of the heading's size, as above the heading: 21 for the 32 pixel size. Margins
      // are not zoomed.
      AddMargin(kHeadingSizes[tag - D::kH1] * 2 / 3);
      break;
    case D::kUl:
    case D::kOl:
      FlushLine(false);
      if (!m_lists.empty()) m_lists.pop_back();
      // Only the outermost list has a margin below it. EnterElement makes the same test before its
      // push, so nested lists sit close to their items.
      if (m_lists.empty()) AddMargin(16);
      break;
    case D::kTr:
      FlushLine(false);
      AddMargin(2);
      break;
    default:
      if (IsBlock(tag)) FlushLine(false);
      break;
  }
  // An item that showed nothing gives up its marker here; otherwise the marker would land on
  // whatever text follows.
  if (tag == D::kLi) m_pendingMarker = false;
  // Mirrors the push in Enter. The size test protects the base style.
  if (m_styles.size() > 1) m_styles.pop_back();
}

void PageLayout::EnterElement(int node, Style& style) {
  const D::Tag tag = m_document.At(node).tag;
  const std::wstring* align = m_document.Attr(node, L"align");
  // Any other value switches inherited centring off, so a block with align=left inside a centred
  // one starts at the left again.
  if (align && IsBlock(tag)) style.center = _wcsicmp(align->c_str(), L"center") == 0;
  if (const std::wstring* name = m_document.Attr(node, L"id")) {
    // m_y is the top of the open line, or the place of the next one before its pending margin is
    // added.
    m_list.anchors.push_back({*name, m_y});
  }
  switch (tag) {
    case D::kBody: {
      COLORREF color;
      if (const std::wstring* bg = m_document.Attr(node, L"bgcolor")) {
        if (ParseColor(*bg, &color)) m_list.background = color;
      }
      if (const std::wstring* text = m_document.Attr(node, L"text")) {
        if (ParseColor(*text, &color)) style.color = color;
      }
      if (const std::wstring* link = m_document.Attr(node, L"link")) {
        // Links take this colour at the moment they are entered, so it affects those that come
        // after this point in the walk.
        if (ParseColor(*link, &color)) m_linkColor = color;
      }
      break;
    }
    case D::kH1:
    case D::kH2:
    case D::kH3:
    case D::kH4:
    case D::kH5:
    case D::kH6:
      style.font.size = kHeadingSizes[tag - D::kH1];
      style.font.bold = true;
      AddMargin(style.font.size * 2 / 3);
      break;
    case D::kP:
      AddMargin(16);
      break;
    case D::kPre:
    case D::kXmp:
    case D::kListing:
    case D::kPlaintext:
      style.pre = true;
      style.font.mono = true;
      style.font.size = 13;
      m_skipNewline = true;
      AddMargin(13);
      break;
    case D::kBlockquote:
    case D::kFigure:
      Indent(style, kListIndent, kListIndent);
      AddMargin(16);
      break;
    case D::kDl:
    case D::kTable:
    case D::kFieldset:
      AddMargin(16);
      break;
    case D::kDd:
      Indent(style, kListIndent, 0);
      break;
    case D::kCenter:
      style.center = true;
      break;
    case D::kUl:
    case D::kOl: {
      if (m_lists.empty()) AddMargin(16);
      ListState list;
      list.ordered = tag == D::kOl;
      // With start="5" the items are numbered 5, 6 and so on; a value that does not begin with a
      // number gives 0.
      if (const std::wstring* start = m_document.Attr(node, L"start"))
        list.next = _wtoi(start->c_str());
      m_lists.push_back(list);
      Indent(style, kListIndent, 0);
      break;
    }
    case D::kLi:
      // The marker is only requested here. AddMarker draws it with the first run or picture of the
      // item, at the start of a line.
      m_pendingMarker = true;
      break;
    case D::kTr:
      m_cellCount = 0;
      break;
    case D::kTd:
    case D::kTh:
      // Each cell after the first moves the pen by a fixed gap, and white space between the tags
      // must not widen it. The pen stops at the line's width, where the next word no longer fits
      // and wraps.
      if (m_cellCount++ > 0) {
        m_pendingSpace = false;
        m_lineX = std::min(m_lineX + kCellGap, Available());
      }
      if (tag == D::kTh) style.font.bold = true;
      break;
    case D::kHr:
      AddRule();
      break;
    case D::kBr:
      FlushLine(true);
      break;
    case D::kImg:
      AddPicture(node);
      break;
    case D::kB:
    case D::kStrong:
      style.font.bold = true;
      break;
    case D::kI:
    case D::kEm:
    case D::kCite:
    case D::kVar:
    case D::kDfn:
    case D::kAddress:
      style.font.italic = true;
      break;
    case D::kU:
    case D::kIns:
      style.font.underline = true;
      break;
    case D::kCode:
    case D::kTt:
    case D::kKbd:
    case D::kSamp:
      style.font.mono = true;
      style.font.size = 13;
      break;
    case D::kSmall:
    case D::kSub:
    case D::kSup:
      // Integer steps: 16 becomes 13, then 10, and 8 is the smallest size reached.
      style.font.size = std::max(8, style.font.size * 5 / 6);
      break;
    case D::kBig:
      style.font.size = style.font.size * 6 / 5;
      break;
    case D::kFont: {
      COLORREF color;
      if (const std::wstring* value = m_document.Attr(node, L"color")) {
        if (ParseColor(*value, &color)) style.color = color;
      }
      if (const std::wstring* size = m_document.Attr(node, L"size")) {
        int step = _wtoi(size->c_str());
        // A signed size counts from step 3, not from the surrounding font: "+1" gives step 4 and
        // 18 pixels, "-1" gives step 2 and 13 pixels. Steps above 7 use the largest size, and
        // steps below 1 leave the font as it was.
        if (!size->empty() && ((*size)[0] == L'+' || (*size)[0] == L'-')) step += 3;
        if (step >= 1) style.font.size = kFontSizes[std::min(step, 7) - 1];
      }
      break;
    }
    case D::kA:
      if (const std::wstring* href = m_document.Attr(node, L"href")) {
        m_list.links.push_back(PageAddress::Resolve(m_baseUrl, *href));
        // The style carries an index into m_list.links, and elements nested in the link inherit it
        // with their copy of the style. Without an href the enclosing link and colour stay in
        // force.
        style.link = static_cast<int>(m_list.links.size()) - 1;
        style.color = m_linkColor;
        style.font.underline = true;
      }
      if (const std::wstring* name = m_document.Attr(node, L"name")) {
        m_list.anchors.push_back({*name, m_y});
      }
      break;
    default:
      break;
  }
}

// Splits text into words and collapses each stretch of white space into one possible space.
void PageLayout::AddText(const wchar_t* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (IsSpace(text[i])) {
      // Kept in a member because the space may end one text node and belong before the first word
      // of the next, as in "a <b>b</b>".
      m_pendingSpace = true;
      ++i;
      continue;
    }
    size_t end = i;
    if (IsIdeograph(text[i])) {
      end = i + 1;
    } else {
      while (end < length && !IsSpace(text[end]) && !IsIdeograph(text[end])) ++end;
    }
    AddWord(text + i, end - i, m_pendingSpace);
    m_pendingSpace = false;
    i = end;
  }
}

// Adds text with its spaces and line breaks kept. Lines end only at a newline and are not wrapped
// to the width.
void PageLayout::AddPreText(const wchar_t* text, size_t length) {
  std::wstring line;
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c == L'\r') continue;
    if (c == L'\n') {
      // Drops one newline, and only while nothing stands on the line yet. Any other character
      // clears the flag, so later blank lines are kept.
      if (m_skipNewline && line.empty() && m_lineX == 0) {
        m_skipNewline = false;
        continue;
      }
      const int font = CurrentFont();
      AddRun(line.data(), line.size(), m_fonts.Width(font, line.data(), line.size()));
      line.clear();
      // Forced, so that an empty line, for which AddRun adds nothing, still takes up one line's
      // height.
      FlushLine(true);
      continue;
    }
    m_skipNewline = false;
    if (c == L'\t') {
      // Fills up to the next multiple of eight characters: after "ab" six spaces are added, after
      // eight characters another eight.
      line.append(8 - line.size() % 8, L' ');
    } else {
      line += c;
    }
  }
  // Text after the last newline stays on the open line, so an inline element that follows
  // continues it.
  const int font = CurrentFont();
  AddRun(line.data(), line.size(), m_fonts.Width(font, line.data(), line.size()));
}

void PageLayout::AddWord(const wchar_t* word, size_t length, bool spaceBefore) {
  const int font = CurrentFont();
  const bool lineHasContent = m_lineX > 0;
  const int space = spaceBefore && lineHasContent ? m_fonts.Advance(font, L' ') : 0;
  const int width = m_fonts.Width(font, word, length);
  const int available = Available();
  // The word moves to a new line and loses the space before it. FlushLine sets m_lineX to 0, so
  // the second call cannot come here again and the recursion is one level deep.
  if (lineHasContent && m_lineX + space + width > available) {
    FlushLine(false);
    AddWord(word, length, false);
    return;
  }
  if (width <= available - m_lineX - space) {
    if (space) AddSpace();
    AddRun(word, length, width);
    return;
  }
  // A word wider than the whole line is cut where the line ends.
  size_t taken = 0;
  // Reached only on an empty line. With 100 pixels available and characters 30 wide, seven
  // characters are cut into 3, 3 and 1; the last piece stays open for the words after it.
  while (taken < length) {
    int piece = 0;
    size_t end = taken;
    while (end < length) {
      const int advance = m_fonts.Advance(font, word[end]);
      // The test end > taken lets at least one character through however narrow the line is.
      // Without it the loop would never advance.
      if (end > taken && m_lineX + piece + advance > available) break;
      piece += advance;
      ++end;
    }
    AddRun(word + taken, end - taken, piece);
    taken = end;
    if (taken < length) FlushLine(false);
  }
}

void PageLayout::AddRun(const wchar_t* text, size_t length, int width) {
  if (length == 0) return;
  // Margin and marker both act only while m_lineX is 0, so they must come before the run moves the
  // pen.
  PlacePendingMargin();
  AddMarker();
  const Style& style = m_styles.back();
  const int font = CurrentFont();
  const FontSet::Metrics& metrics = m_fonts.MetricsOf(font);
  m_lineAscent = std::max(m_lineAscent, metrics.ascent);
  // Ascent and descent are kept apart because fonts of different sizes share a baseline; the
  // line's height is the sum of the two maxima.
  m_lineDescent = std::max(m_lineDescent, metrics.lineHeight - metrics.ascent);
  const int x = LineLeft() + m_lineX;
  // The last item added decides whether the whole line is centred.
  m_lineCenter = style.center;
  // Continues the line's last run when it is of the same look and ends where this begins.
  if (m_list.texts.size() > m_lineTexts) {
    DisplayList::Text& last = m_list.texts.back();
    // Runs point into one shared character buffer, so a run can grow only while its characters are
    // the last ones there. An item's number is not continued by the item's text, because it ends 6
    // pixels before the text begins.
    if (last.font == font && last.color == style.color && last.link == style.link &&
        last.x + last.width == x && last.textBegin + last.textLength == m_list.characters.size()) {
      m_list.characters.append(text, length);
      last.textLength += static_cast<unsigned>(length);
      last.width += width;
      m_lineX += width;
      return;
    }
  }
  DisplayList::Text run;
  run.x = x;
  run.y = metrics.ascent;  // the run's ascent until the line knows its baseline
  run.width = width;
  run.font = font;
  run.color = style.color;
  run.link = style.link;
  run.textBegin = static_cast<unsigned>(m_list.characters.size());
  run.textLength = static_cast<unsigned>(length);
  m_list.characters.append(text, length);
  m_list.texts.push_back(run);
  m_lineX = std::min(m_lineX + width, kMaxLineWidth);
}

void PageLayout::AddSpace() {
  // A space between words takes the look of the text before it: "a <a>link</a>" underlines
  // only the link.
  if (m_list.texts.size() > m_lineTexts) {
    DisplayList::Text& last = m_list.texts.back();
    if (last.x + last.width == LineLeft() + m_lineX &&
        last.textBegin + last.textLength == m_list.characters.size()) {
      const int space = m_fonts.Advance(last.font, L' ');
      m_list.characters += L' ';
      last.textLength += 1;
      last.width += space;
      m_lineX += space;
      return;
    }
  }
  // After a picture or a cell gap the last text does not touch the pen, so the space becomes a run
  // in the current look.
  AddRun(L" ", 1, m_fonts.Advance(CurrentFont(), L' '));
}

void PageLayout::Indent(Style& style, int left, int right) const {
  // Nesting stops indenting once half the page's width would be gone, so that text of any
  // depth has room.
  const int content = m_width - 2 * kMargin;
  // With m_width 816 the content is 800 wide: ten list levels of 40 leave 400 and are applied, and
  // the eleventh would leave 360 and is ignored. A refused indent changes neither side.
  if (content - style.left - left - style.right - right < content / 2) return;
  style.left += left;
  style.right += right;
}

void PageLayout::AddPicture(int node) {
  const std::wstring* src = m_document.Attr(node, L"src");
  int naturalWidth = 0;
  int naturalHeight = 0;
  // The address is resolved against the base in the same way as when the loader filled its picture
  // index; the two must agree or the lookup finds nothing.
  const int image =
      src ? m_images(PageAddress::Resolve(m_baseUrl, *src), &naturalWidth, &naturalHeight) : -1;
  int width = PixelsOf(m_document.Attr(node, L"width"));
  int height = PixelsOf(m_document.Attr(node, L"height"));
  if (image < 0 && !width && !height) {
    // A picture that cannot be shown and has no size shows its description.
    const std::wstring* alt = m_document.Attr(node, L"alt");
    if (alt && !alt->empty()) {
      const std::wstring text = L"[" + *alt + L"]";
      AddText(text.data(), text.size());
      return;
    }
    width = height = 16;
  }
  if (image >= 0) {
    if (!width && !height) {
      width = naturalWidth;
      height = naturalHeight;
    } else if (!height) {
      // A single given side keeps the natural proportions: a 400 by 200 picture with width 100
      // gets height 50.
      height = naturalWidth ? naturalHeight * width / naturalWidth : width;
    } else if (!width) {
      width = naturalHeight ? naturalWidth * height / naturalHeight : height;
    }
  }
  width = std::max(1, static_cast<int>(static_cast<long long>(width) * m_zoom / 100));
  height = std::max(1, static_cast<int>(static_cast<long long>(height) * m_zoom / 100));
  const int available = Available();
  if (width > available) {  // scaled down to the line, keeping its shape
    // The height is worked out first because it needs the old width: 1000 by 500 on a 400 pixel
    // line becomes 400 by 200.
    height = std::max(1, static_cast<int>(static_cast<long long>(height) * available / width));
    width = available;
  }
  height = std::min(height, 16384);
  const int space = m_pendingSpace && m_lineX > 0 ? m_fonts.Advance(CurrentFont(), L' ') : 0;
  m_pendingSpace = false;
  // When the picture wraps, the space before it is dropped; otherwise the space only moves the pen
  // and no run is made for it.
  if (m_lineX > 0 && m_lineX + space + width > available)
    FlushLine(false);
  else
    m_lineX += space;
  PlacePendingMargin();
  AddMarker();
  DisplayList::Picture picture;
  // Until the line is flushed, top is 0 and bottom holds the height, which FlushLine reads back to
  // stand the picture on the baseline.
  picture.rect = {LineLeft() + m_lineX, 0, LineLeft() + m_lineX + width, height};
  picture.image = image;
  picture.link = m_styles.back().link;
  m_list.pictures.push_back(picture);
  m_lineX += width;
  m_lineAscent = std::max(m_lineAscent, height);
  m_lineCenter = m_styles.back().center;
}

// Draws the waiting marker to the left of the text without moving m_lineX. An item outside any
// list gets none.
void PageLayout::AddMarker() {
  if (!m_pendingMarker || m_lineX > 0) return;
  m_pendingMarker = false;
  if (m_lists.empty()) return;
  ListState& list = m_lists.back();
  const int font = CurrentFont();
  const FontSet::Metrics& metrics = m_fonts.MetricsOf(font);
  if (list.ordered) {
    // The number is used up only when it is drawn, so an item with no content does not count.
    const std::wstring number = std::to_wstring(list.next++) + L".";
    const int width = m_fonts.Width(font, number.data(), number.size());
    DisplayList::Text run;
    // Numbers are aligned at their right end, 6 pixels before the text, so "9." and "10." line up
    // at the dot.
    run.x = LineLeft() - width - 6;
    run.y = metrics.ascent;
    run.width = width;
    run.font = font;
    run.color = m_styles.back().color;
    run.textBegin = static_cast<unsigned>(m_list.characters.size());
    run.textLength = static_cast<unsigned>(number.size());
    m_list.characters += number;
    m_list.texts.push_back(run);
    return;
  }
  // The bullet's box is kept relative to the baseline until the line is placed.
  DisplayList::Fill bullet;
  // With an ascent of 14 the box is 6 wide, from 10 to 4 above the baseline and from 15 to 9 left
  // of the text.
  const int size = std::max(4, std::min(kMarkerSize, metrics.ascent / 2));
  bullet.rect = {LineLeft() - 12 - size / 2, -metrics.ascent / 2 - size / 2,
                 LineLeft() - 12 - size / 2 + size, -metrics.ascent / 2 - size / 2 + size};
  bullet.color = m_styles.back().color;
  m_list.fills.push_back(bullet);
}

void PageLayout::AddRule() {
  FlushLine(false);
  AddMargin(8);
  PlacePendingMargin();
  DisplayList::Fill rule;
  // m_y is final once the margin is placed, so the rule gets page coordinates directly.
  rule.rect = {LineLeft(), m_y, LineLeft() + Available(), m_y + 2};
  rule.lineBottom = m_y + 2;
  rule.color = RGB(160, 160, 160);
  m_list.fills.push_back(rule);
  // Moves the start of the line past the rule; otherwise the next FlushLine would add the baseline
  // to it and take the line for a filled one.
  m_lineFills = m_list.fills.size();
  m_y += 2;
  AddMargin(8);
}

// Ends the open line and moves m_y below it. On an empty line it adds height only when forced; on
// a filled line, forced makes no difference.
void PageLayout::FlushLine(bool forced) {
  const bool empty = m_list.texts.size() == m_lineTexts &&
                     m_list.pictures.size() == m_linePictures && m_list.fills.size() == m_lineFills;
  if (empty) {
    if (forced) {
      PlacePendingMargin();
      m_y += m_fonts.MetricsOf(CurrentFont()).lineHeight;
    }
    // Even without items the pen may have moved, since a cell gap advances it with nothing drawn.
    m_lineX = 0;
    m_pendingSpace = false;
    return;
  }
  const int baseline = m_y + m_lineAscent;
  const int bottom = baseline + m_lineDescent;
  // A line wider than the space gets no shift, so it is never pushed out to the left.
  const int shift = m_lineCenter ? std::max(0, (Available() - m_lineX) / 2) : 0;
  for (size_t i = m_lineTexts; i < m_list.texts.size(); ++i) {
    DisplayList::Text& run = m_list.texts[i];
    // run.y held the run's ascent. With m_y 100, a line ascent of 20 and a run ascent of 12, the
    // baseline is 120 and the run's top 108.
    run.y = baseline - run.y;
    run.x += shift;
    run.lineBottom = bottom;
    m_list.contentWidth = std::max(m_list.contentWidth, run.x + run.width);
  }
  for (size_t i = m_linePictures; i < m_list.pictures.size(); ++i) {
    DisplayList::Picture& picture = m_list.pictures[i];
    const int height = picture.rect.bottom;
    picture.rect.top = baseline - height;
    picture.rect.bottom = baseline;
    picture.rect.left += shift;
    picture.rect.right += shift;
    picture.lineBottom = bottom;
  }
  for (size_t i = m_lineFills; i < m_list.fills.size(); ++i) {
    DisplayList::Fill& fill = m_list.fills[i];
    fill.rect.top += baseline;
    fill.rect.bottom += baseline;
    fill.lineBottom = bottom;
  }
  // The next line begins behind everything placed so far, which keeps these items from being
  // shifted twice.
  m_lineTexts = m_list.texts.size();
  m_linePictures = m_list.pictures.size();
  m_lineFills = m_list.fills.size();
  m_y = bottom;
  m_lineX = 0;
  m_lineAscent = 0;
  m_lineDescent = 0;
  m_lineCenter = false;
  m_pendingSpace = false;
}

void PageLayout::AddMargin(int margin) {
  // Taking the maximum joins neighbouring margins: 21 below a heading and 16 above a paragraph
  // give 21, not 37.
  m_pendingMargin = std::max(m_pendingMargin, margin);
}

void PageLayout::PlacePendingMargin() {
  if (m_lineX > 0) return;  // within a line, margins wait for the next block
  // The page's own margin already stands above the first block.
  if (m_y > kMargin || !m_list.texts.empty() || !m_list.pictures.empty()) m_y += m_pendingMargin;
  m_pendingMargin = 0;
}

int PageLayout::Available() const {
  const Style& style = m_styles.back();
  // At least 1, so the code that cuts words and scales pictures has a positive width to work with.
  return std::max(1, m_width - 2 * kMargin - style.left - style.right);
}

// Zoom is applied only here, so the sizes in the style stack stay unzoomed: 16 at 150 percent asks
// for a 24 pixel font.
int PageLayout::CurrentFont() {
  FontSet::Style style = m_styles.back().font;
  style.size = style.size * m_zoom / 100;
  return m_fonts.IndexOf(style);
}

bool PageLayout::IsBlock(HtmlDocument::Tag tag) {
  switch (tag) {
    case D::kBody:
    case D::kCaption:
    case D::kDt:
    case D::kDd:
    case D::kLi:
    case D::kTr:
    case D::kOption:
    case D::kHead:
    case D::kTitle:
    case D::kNoscript:
    case D::kTbody:
    case D::kThead:
    case D::kTfoot:
    case D::kTextarea:
    case D::kSelect:
      return true;
    default:
      // The rule is left out because AddRule closes the line and places its margins itself.
      return D::ClosesParagraph(tag) && tag != D::kHr;
  }
}

// Stops the walk from going into the element's children. A tag may also be a block: a select ends
// the line, although its options are not visited.
bool PageLayout::IsHidden(HtmlDocument::Tag tag) {
  switch (tag) {
    case D::kHead:
    case D::kTitle:
    case D::kScript:
    case D::kStyle:
    case D::kTemplate:
    case D::kSelect:
    case D::kIframe:
    case D::kObject:
    case D::kSvg:
    case D::kMath:
      return true;
    default:
      return false;
  }
}
