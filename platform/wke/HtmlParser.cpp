/*
 * Builds an HtmlDocument from page source in one forward pass, without rejecting malformed input.
 * Run alternates between ReadText and ReadMarkup, which move m_pos through the source and report
 * what they find to StartElement, EndElement and AddText. These keep m_open, the stack of open
 * elements as node indexes, which decides where new content is attached. Start tags first close
 * what they imply, and end tags close everything above their match. Limits on nodes and depth lead
 * to a warning and a simpler tree, not to a failure.
 */
#include "platform/wke/HtmlParser.h"

#include <cwchar>
#include <cwctype>

#include "platform/wke/HtmlEntities.h"

using Tag = HtmlDocument::Tag;

namespace {

// Only these attributes are kept: what the layout reads, so a page of long attributes costs
// no memory it does not use.
const wchar_t* const kKeptAttributes[] = {
    L"href", L"src",   L"alt",   L"width", L"height", L"color", L"bgcolor", L"text",
    L"link", L"align", L"start", L"name",  L"id",     L"size",  L"type",    L"face"};
const size_t kMaxAttributeValue = 8192;
const size_t kMaxAttributes = 32;
// Misnested formatting elements opened again after an end tag, at most this many at a time.
const size_t kMaxReopened = 16;
const wchar_t kCutOffWarning[] =
    L"the page ends inside a tag or comment; what follows its start is not shown";

// These elements have no tag of their own and come back from TagOf as kUnknown, so they are
// matched by name. If one were missing here, the content after it would be nested inside it.
const wchar_t* const kOtherVoidNames[] = {L"area", L"base",   L"col",      L"embed",   L"input",
                                          L"link", L"meta",   L"param",    L"source",  L"track",
                                          L"wbr",  L"keygen", L"basefont", L"bgsound", L"frame"};

// A no-break space is not included, so it survives in titles.
bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
}

bool IsAsciiAlpha(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

wchar_t AsciiLower(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

bool IsVoidName(const std::wstring& name) {
  for (const wchar_t* other : kOtherVoidNames) {
    if (name == other) return true;
  }
  return false;
}

bool IsKept(const std::wstring& name) {
  for (const wchar_t* kept : kKeptAttributes) {
    if (name == kept) return true;
  }
  return false;
}

// Relies on kH1 to kH6 being neighbours in the enum.
bool IsHeading(Tag tag) {
  return tag >= HtmlDocument::kH1 && tag <= HtmlDocument::kH6;
}

// Case-insensitive search for an ASCII lower-case needle.
size_t FindNoCase(const std::wstring& haystack, const std::wstring& needle, size_t from) {
  // The size check also keeps the unsigned subtraction below from wrapping around.
  if (needle.empty() || haystack.size() < needle.size()) return std::wstring::npos;
  const size_t last = haystack.size() - needle.size();
  for (size_t i = from; i <= last; ++i) {
    if (AsciiLower(haystack[i]) != needle[0]) continue;
    size_t k = 1;
    while (k < needle.size() && AsciiLower(haystack[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::wstring::npos;
}

// A space is written only when another character follows, so both ends are trimmed: " a \n b "
// becomes "a b".
std::wstring CollapseSpaces(const std::wstring& text) {
  std::wstring out;
  bool space = false;
  for (wchar_t c : text) {
    if (IsSpace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += L' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace

// The warnings list may be null; Warn then drops the messages.
HtmlDocument HtmlParser::Parse(const std::wstring& html, std::vector<std::wstring>* warnings) {
  HtmlDocument document;
  HtmlParser parser(html, document);
  parser.m_warnings = warnings;
  parser.Run();
  return document;
}

HtmlParser::HtmlParser(const std::wstring& html, HtmlDocument& document)
    : m_html(html), m_document(document) {
  // Node 0, the root, is the bottom of the stack. The searches stop above position 0, so it is
  // never popped and there is always a parent to attach to.
  m_open.push_back(0);
}

void HtmlParser::Run() {
  // Each branch moves m_pos forward, which is what ends the loop. A position of size + 1, left by
  // an unterminated tag, ends it as well.
  while (m_pos < m_html.size()) {
    if (m_html[m_pos] == L'<') {
      ReadMarkup();
    } else {
      ReadText();
    }
  }
}

void HtmlParser::ReadText() {
  size_t end = m_html.find(L'<', m_pos + 1);
  if (end == std::wstring::npos) end = m_html.size();
  std::wstring text(m_html, m_pos, end - m_pos);
  m_pos = end;
  // References are decoded after the text has been cut at '<', so a "&lt;" in the page can never
  // start a tag.
  AddText(HtmlEntities::DecodeAll(text, false));
}

void HtmlParser::ReadMarkup() {
  const size_t n = m_html.size();
  // At the very end of the page this is 0, which matches no kind of markup, and the '<' is added
  // as text.
  const wchar_t next = m_pos + 1 < n ? m_html[m_pos + 1] : 0;
  if (next == L'!') {
    if (m_html.compare(m_pos, 4, L"<!--") == 0) {
      m_pos += 4;
      SkipTo(L"-->");
    } else {
      SkipTo(L">");  // doctype, CDATA and other declarations
    }
    return;
  }
  if (next == L'?') {
    SkipTo(L">");
    return;
  }
  if (next == L'/') {
    const wchar_t after = m_pos + 2 < n ? m_html[m_pos + 2] : 0;
    if (IsAsciiAlpha(after)) {
      ReadEndTag();
    } else {
      SkipTo(L">");  // "</>" and "</ 3" are no tags
    }
    return;
  }
  if (IsAsciiAlpha(next)) {
    ReadStartTag();
    return;
  }
  AddText(L"<");  // a lone '<' is text, as in "a < b"
  ++m_pos;
}

// Moves past the next terminator, or to the end of the page when there is none.
void HtmlParser::SkipTo(const wchar_t* terminator) {
  const size_t found = m_html.find(terminator, m_pos);
  if (found == std::wstring::npos) {
    // A page cut off in a comment or a tag loses all that follows it: the writer should hear.
    Warn(m_warnedCutOff, kCutOffWarning);
    m_pos = m_html.size();
    return;
  }
  m_pos = found + wcslen(terminator);
}

std::wstring HtmlParser::ReadTagName() {
  std::wstring name;
  while (m_pos < m_html.size()) {
    const wchar_t c = m_html[m_pos];
    if (IsSpace(c) || c == L'/' || c == L'>') break;
    name += AsciiLower(c);
    ++m_pos;
  }
  return name;
}

void HtmlParser::ReadStartTag() {
  ++m_pos;  // '<'
  const std::wstring name = ReadTagName();
  std::vector<HtmlDocument::Attribute> attributes;
  bool selfClosing = false;
  ReadAttributes(attributes, selfClosing);
  // ReadAttributes leaves size + 1 for an unterminated tag. A position equal to the size is fine:
  // the closing '>' was then the last character of the page.
  if (m_pos > m_html.size()) {
    // Cut off inside the tag: dropped, as browsers do.
    Warn(m_warnedCutOff, kCutOffWarning);
    return;
  }
  const Tag tag = HtmlDocument::TagOf(name);
  StartElement(tag, name, std::move(attributes));
  // What follows these start tags is not markup, so it is consumed here before Run can look for a
  // '<' in it. ReadRawText also closes the element.
  switch (tag) {
    case HtmlDocument::kScript:
    case HtmlDocument::kStyle:
    case HtmlDocument::kTitle:
    case HtmlDocument::kTextarea:
    case HtmlDocument::kXmp:
    case HtmlDocument::kTemplate:
      ReadRawText(tag);
      break;
    case HtmlDocument::kPlaintext:
      // Nothing ends plaintext, so the rest of the page is its content, with references left
      // undecoded.
      AddText(m_html.substr(m_pos));
      m_pos = m_html.size();
      break;
    default:
      break;
  }
}

// Reads up to and including the '>' of a start tag. Attributes that are not kept are still read in
// full, because a quoted value such as title="a>b" may contain a '>' that does not end the tag.
void HtmlParser::ReadAttributes(std::vector<HtmlDocument::Attribute>& attributes,
                                bool& selfClosing) {
  const size_t n = m_html.size();
  while (true) {
    while (m_pos < n && IsSpace(m_html[m_pos])) ++m_pos;
    if (m_pos >= n) {
      m_pos = n + 1;  // unterminated
      return;
    }
    const wchar_t c = m_html[m_pos];
    if (c == L'>') {
      ++m_pos;
      return;
    }
    if (c == L'/') {
      selfClosing = m_pos + 1 < n && m_html[m_pos + 1] == L'>';
      ++m_pos;
      continue;
    }
    std::wstring name;
    // An '=' in first place counts as part of the name. Together with the checks above, this means
    // at least one character is consumed, so stray signs cannot stall the loop.
    while (m_pos < n && !IsSpace(m_html[m_pos]) && m_html[m_pos] != L'>' && m_html[m_pos] != L'/' &&
           (m_html[m_pos] != L'=' || name.empty())) {
      name += AsciiLower(m_html[m_pos++]);
    }
    while (m_pos < n && IsSpace(m_html[m_pos])) ++m_pos;
    std::wstring value;
    if (m_pos < n && m_html[m_pos] == L'=') {
      ++m_pos;
      while (m_pos < n && IsSpace(m_html[m_pos])) ++m_pos;
      if (m_pos < n && (m_html[m_pos] == L'"' || m_html[m_pos] == L'\'')) {
        const wchar_t quote = m_html[m_pos++];
        const size_t end = m_html.find(quote, m_pos);
        // Without its closing quote the value would run to the end of the page, so the whole tag
        // counts as unterminated.
        if (end == std::wstring::npos) {
          m_pos = n + 1;
          return;
        }
        value.assign(m_html, m_pos, end - m_pos);
        m_pos = end + 1;
      } else {
        // A '/' does not end an unquoted value, so href=/a/b is kept whole.
        while (m_pos < n && !IsSpace(m_html[m_pos]) && m_html[m_pos] != L'>') {
          value += m_html[m_pos++];
        }
      }
    }
    if (!IsKept(name) || attributes.size() >= kMaxAttributes) continue;
    bool repeated = false;
    for (const auto& attribute : attributes) repeated = repeated || attribute.name == name;
    if (repeated) continue;  // the first of a repeated name counts
    // The limit applies to the value as written, before its references are decoded.
    if (value.size() > kMaxAttributeValue) value.resize(kMaxAttributeValue);
    attributes.push_back({name, HtmlEntities::DecodeAll(value, true)});
  }
}

// Takes everything up to the matching end tag as plain content, whatever tags it seems to contain.
// Each kind of element then uses it in its own way, and the element is closed at the end.
void HtmlParser::ReadRawText(Tag tag) {
  const std::wstring end = std::wstring(L"</") + HtmlDocument::NameOf(tag);
  size_t found = FindNoCase(m_html, end, m_pos);
  // The end tag must be a whole name: "</titles" does not end a title.
  while (found != std::wstring::npos && found + end.size() < m_html.size()) {
    const wchar_t after = m_html[found + end.size()];
    if (IsSpace(after) || after == L'>' || after == L'/') break;
    found = FindNoCase(m_html, end, found + 1);
  }
  // With no end tag, the content runs to the end of the page.
  const size_t stop = found == std::wstring::npos ? m_html.size() : found;
  std::wstring content(m_html, m_pos, stop - m_pos);
  m_pos = stop;
  if (found != std::wstring::npos) {
    m_pos = found + end.size();
    SkipTo(L">");
  }
  switch (tag) {
    case HtmlDocument::kTitle:
      if (!m_haveTitle) {
        // Set even when the title turns out empty, so a later title element never replaces the
        // first.
        m_haveTitle = true;
        std::wstring title = CollapseSpaces(HtmlEntities::DecodeAll(content, false));
        if (title.size() > kMaxTitle) {
          Warn(m_warnedTitle, L"the page's title is cut to its first 1024 characters");
          title.resize(kMaxTitle);
        }
        m_document.SetTitle(std::move(title));
      }
      break;
    case HtmlDocument::kTextarea:
      // References count in a textarea, while xmp below shows its source exactly as written.
      AddText(HtmlEntities::DecodeAll(content, false));
      break;
    case HtmlDocument::kXmp:
      AddText(content);
      break;
    default:
      break;  // scripts, style sheets and templates are not shown
  }
  EndElement(tag);
}

void HtmlParser::ReadEndTag() {
  m_pos += 2;  // "</"
  const std::wstring name = ReadTagName();
  // Anything between the name and the '>' is ignored, since end tags carry no attributes.
  SkipTo(L">");
  const Tag tag = HtmlDocument::TagOf(name);
  if (tag == HtmlDocument::kBr) {  // "</br>" breaks a line like "<br>"
    StartElement(tag, name, {});
    return;
  }
  if (tag == HtmlDocument::kP &&
      FindOpen(tag, {HtmlDocument::kTable, HtmlDocument::kTd, HtmlDocument::kTh}) < 0) {
    StartElement(tag, name, {});  // "</p>" without a paragraph makes an empty one
  }
  EndElement(tag);
}

// Adds an element under the current one and opens it unless it is void. An element refused for the
// node limit is not opened either, so its text goes to the element that is open now.
void HtmlParser::StartElement(Tag tag, const std::wstring& name,
                              std::vector<HtmlDocument::Attribute>&& attributes) {
  // No nodes are made for these two, so their content is attached directly to whatever is open.
  if (tag == HtmlDocument::kHtml || tag == HtmlDocument::kHead) return;
  // Must come before Current() is read, since closing elements changes the parent.
  CloseImpliedBy(tag);
  if (m_document.NodeCount() >= kMaxNodes) {
    Warn(m_warnedNodes, L"the page has too many elements; the rest show as text");
    return;
  }
  const int node = m_document.AppendElement(Current(), tag, std::move(attributes));
  if (HtmlDocument::IsVoid(tag) || IsVoidName(name)) return;
  // The node is already in the tree but stays off the stack, so what follows becomes its sibling
  // and not its child.
  if (static_cast<int>(m_open.size()) >= kMaxDepth) {
    Warn(m_warnedDepth, L"the page nests too deeply; deeper elements are flattened");
    return;
  }
  m_open.push_back(node);
}

// Supplies end tags that pages leave out. Each search stops at the containers that bound it, so a
// start tag inside a table cell does not close a paragraph or list item outside the table.
void HtmlParser::CloseImpliedBy(Tag tag) {
  using D = HtmlDocument;
  if (HtmlDocument::ClosesParagraph(tag)) {
    const int p = FindOpen(D::kP, {D::kTable, D::kTd, D::kTh, D::kCaption, D::kObject});
    if (p >= 0) PopTo(p);
  }
  int open = -1;
  switch (tag) {
    case D::kLi:
      // In "<ul><li>a<li>b" the second item closes the first. In "<ul><li>a<ul><li>b" the inner ul
      // stops the search and the outer item stays open.
      open = FindOpen(D::kLi, {D::kUl, D::kOl, D::kTable, D::kTd, D::kTh});
      break;
    case D::kDt:
    case D::kDd:
      // A term and a description each end whichever of the two is open.
      open = FindOpen(D::kDd, {D::kDl, D::kTable, D::kTd});
      if (open < 0) open = FindOpen(D::kDt, {D::kDl, D::kTable, D::kTd});
      break;
    case D::kTr:
      open = FindOpen(D::kTr, {D::kTable});
      break;
    case D::kTd:
    case D::kTh:
      open = FindOpen(D::kTd, {D::kTr, D::kTable});
      if (open < 0) open = FindOpen(D::kTh, {D::kTr, D::kTable});
      break;
    case D::kOption:
      open = FindOpen(D::kOption, {D::kSelect});
      break;
    case D::kA:
      open = FindOpen(D::kA, {D::kTable, D::kTd});  // links do not nest
      break;
    default:
      // Only a heading that is itself the innermost open element is closed; one with another
      // element open inside it stays.
      if (IsHeading(tag) && IsHeading(CurrentTag())) open = static_cast<int>(m_open.size()) - 1;
      break;
  }
  if (open >= 0) PopTo(open);
}

void HtmlParser::EndElement(Tag tag) {
  if (tag == HtmlDocument::kBody || tag == HtmlDocument::kHtml || tag == HtmlDocument::kHead) {
    return;  // content after them still belongs to the page
  }
  int open = -1;
  if (IsHeading(tag)) {  // "<h1>...</h2>" ends the heading
    for (int i = static_cast<int>(m_open.size()) - 1; i > 0 && open < 0; --i) {
      if (IsHeading(m_document.At(m_open[i]).tag)) open = i;
    }
  } else {
    // Without stoppers the match may lie at any depth, and all that was opened inside it is closed
    // too.
    open = FindOpen(tag, {});
  }
  if (open < 0) return;  // an end tag of nothing open is ignored
  // Formatting closed only because they were misnested open again after it: "<b>1<i>2</b>3</i>"
  // keeps "3" italic.
  std::vector<std::pair<Tag, int>> reopen;
  // Runs from the outermost element to the innermost, so that reopening restores the same nesting.
  for (size_t i = open + 1; i < m_open.size(); ++i) {
    const Tag inner = m_document.At(m_open[i]).tag;
    if (HtmlDocument::IsFormatting(inner) && inner != HtmlDocument::kA &&
        reopen.size() < kMaxReopened) {
      reopen.push_back({inner, m_open[i]});
    }
  }
  // Must precede the reopening, or the new elements would land inside the one being closed. The
  // saved node indexes remain usable, because popping changes the stack and not the document.
  PopTo(open);
  for (const auto& [innerTag, original] : reopen) {
    std::vector<HtmlDocument::Attribute> attributes;
    // Only the look is carried over. An id or name is not repeated, so it still marks a single
    // place.
    for (const wchar_t* name : {L"color", L"size", L"face"}) {
      if (const std::wstring* value = m_document.Attr(original, name)) {
        // The value is copied here because StartElement adds to the attribute store and may
        // invalidate the pointer.
        attributes.push_back({name, *value});
      }
    }
    StartElement(innerTag, HtmlDocument::NameOf(innerTag), std::move(attributes));
  }
}

// Returns a position in m_open, not a node index, or -1 when a stopper or the root is reached
// first. The tag is compared before the stoppers, so the innermost match wins.
int HtmlParser::FindOpen(Tag tag, std::initializer_list<Tag> stoppers) const {
  for (int i = static_cast<int>(m_open.size()) - 1; i > 0; --i) {
    const Tag open = m_document.At(m_open[i]).tag;
    if (open == tag) return i;
    for (Tag stopper : stoppers) {
      if (open == stopper) return -1;
    }
  }
  return -1;
}

void HtmlParser::PopTo(int stackIndex) {
  // Removes the element at stackIndex and all above it. Callers pass 1 or more, which leaves the
  // root in place.
  m_open.resize(stackIndex);
}

void HtmlParser::AddText(const std::wstring& text) {
  m_document.AppendText(Current(), text.data(), text.size());
}

// Each kind of warning has its own flag, so a page with thousands of excess elements reports them
// once.
void HtmlParser::Warn(bool& once, const wchar_t* text) {
  if (once) return;
  once = true;
  if (m_warnings) m_warnings->push_back(text);
}
