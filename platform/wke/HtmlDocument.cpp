/*
 * Stores a page as a flat array of nodes, with the text and the attributes in two shared stores
 * that nodes refer to by offset and length. A builder appends each node under a parent that
 * already exists, and Link threads it into the tree as the last child. Nodes are never removed or
 * moved to another parent, so indexes stay valid and the array keeps the order of appending, which
 * PlainText relies on. The static methods sort tags into groups that guide both the parser and
 * PlainText.
 */
#include "platform/wke/HtmlDocument.h"

#include <algorithm>
#include <cwchar>

namespace {

// Indexed by tag; the first three are not element names.
const wchar_t* const kNames[HtmlDocument::kTagCount] = {
    L"#text",     L"#root",    L"#unknown", L"a",          L"abbr",       L"address", L"article",
    L"aside",     L"b",        L"big",      L"blockquote", L"body",       L"br",      L"caption",
    L"center",    L"cite",     L"code",     L"dd",         L"del",        L"dfn",     L"div",
    L"dl",        L"dt",       L"em",       L"fieldset",   L"figcaption", L"figure",  L"font",
    L"footer",    L"form",     L"h1",       L"h2",         L"h3",         L"h4",      L"h5",
    L"h6",        L"head",     L"header",   L"hr",         L"html",       L"i",       L"iframe",
    L"img",       L"ins",      L"kbd",      L"li",         L"main",       L"mark",    L"nav",
    L"noscript",  L"object",   L"ol",       L"option",     L"p",          L"pre",     L"q",
    L"s",         L"samp",     L"script",   L"section",    L"select",     L"small",   L"span",
    L"strike",    L"strong",   L"style",    L"sub",        L"sup",        L"table",   L"tbody",
    L"td",        L"template", L"textarea", L"tfoot",      L"th",         L"thead",   L"title",
    L"tr",        L"tt",       L"u",        L"ul",         L"var",        L"xmp",     L"listing",
    L"plaintext", L"svg",      L"math",
};

}  // namespace

HtmlDocument::HtmlDocument() {
  // The root takes index 0 and is the one node that keeps parent -1.
  m_nodes.push_back(Node{kRoot});
}

HtmlDocument::Tag HtmlDocument::TagOf(const std::wstring& name) {
  // Starts at kA so that a page cannot name the internal entries such as "#text". The position in
  // kNames becomes the tag, so the table and the enum must keep the same order.
  for (int tag = kA; tag < kTagCount; ++tag) {
    if (name == kNames[tag]) return static_cast<Tag>(tag);
  }
  return kUnknown;
}

const wchar_t* HtmlDocument::NameOf(Tag tag) {
  return tag < kTagCount ? kNames[tag] : L"";
}

bool HtmlDocument::IsVoid(Tag tag) {
  // Covers just the void elements with a tag of their own; the parser recognises the others by
  // name.
  return tag == kBr || tag == kHr || tag == kImg;
}

// PlainText also uses this list to decide where lines break, so a tag added here changes both the
// parsing and the plain text.
bool HtmlDocument::ClosesParagraph(Tag tag) {
  switch (tag) {
    case kAddress:
    case kArticle:
    case kAside:
    case kBlockquote:
    case kCenter:
    case kDiv:
    case kDl:
    case kFieldset:
    case kFigcaption:
    case kFigure:
    case kFooter:
    case kForm:
    case kH1:
    case kH2:
    case kH3:
    case kH4:
    case kH5:
    case kH6:
    case kHeader:
    case kHr:
    case kMain:
    case kNav:
    case kOl:
    case kP:
    case kPre:
    case kSection:
    case kTable:
    case kUl:
    case kXmp:
    case kListing:
    case kPlaintext:
    case kLi:
    case kDd:
    case kDt:
      return true;
    default:
      return false;
  }
}

bool HtmlDocument::IsFormatting(Tag tag) {
  switch (tag) {
    // Counted as formatting here, but the parser's EndElement leaves links out when it opens
    // elements again.
    case kA:
    case kB:
    case kBig:
    case kCode:
    case kEm:
    case kFont:
    case kI:
    case kS:
    case kSmall:
    case kStrike:
    case kStrong:
    case kTt:
    case kU:
      return true;
    default:
      return false;
  }
}

std::wstring HtmlDocument::TextOf(int index) const {
  const Node& node = m_nodes[index];
  return m_text.substr(node.textBegin, node.textLength);
}

// The returned pointer leads into the attribute store, and a later AppendElement may move that
// store. Copy the value before adding elements.
const std::wstring* HtmlDocument::Attr(int index, const wchar_t* name) const {
  const Node& node = m_nodes[index];
  for (uint32_t i = 0; i < node.attrCount; ++i) {
    const Attribute& attribute = m_attributes[node.attrBegin + i];
    if (attribute.name == name) return &attribute.value;
  }
  return nullptr;
}

std::wstring HtmlDocument::PlainText() const {
  std::wstring text;
  for (const Node& node : m_nodes) {
    if (node.tag == kText) {
      text.append(m_text, node.textBegin, node.textLength);
    } else if (ClosesParagraph(node.tag) || node.tag == kBr) {
      // Neither a leading nor a doubled break is added: "<div><p>a" gives just "a", and
      // "a<br><br>b" has one break between its letters.
      if (!text.empty() && text.back() != L'\n') text += L'\n';
    }
  }
  return text;
}

int HtmlDocument::AppendElement(int parent, Tag tag, std::vector<Attribute>&& attributes) {
  Node node;
  node.tag = tag;
  // Taken before the attributes are added, so that begin and count describe one contiguous run in
  // the store.
  node.attrBegin = static_cast<uint32_t>(m_attributes.size());
  node.attrCount = static_cast<uint32_t>(attributes.size());
  for (Attribute& attribute : attributes) m_attributes.push_back(std::move(attribute));
  m_nodes.push_back(node);
  const int index = static_cast<int>(m_nodes.size()) - 1;
  Link(parent, index);
  return index;
}

void HtmlDocument::AppendText(int parent, const wchar_t* text, size_t length) {
  if (length == 0) return;
  const int last = m_nodes[parent].lastChild;
  // Text is stored in document order, so the last child's text ends the store when it is text.
  if (last >= 0 && m_nodes[last].tag == kText &&
      m_nodes[last].textBegin + m_nodes[last].textLength == m_text.size()) {
    // Extending the node in place keeps split input together: the parser delivers "a < b" in three
    // pieces, and they end up as one text node.
    m_text.append(text, length);
    m_nodes[last].textLength += static_cast<uint32_t>(length);
    return;
  }
  Node node;
  node.tag = kText;
  node.textBegin = static_cast<uint32_t>(m_text.size());
  node.textLength = static_cast<uint32_t>(length);
  m_text.append(text, length);
  m_nodes.push_back(node);
  Link(parent, static_cast<int>(m_nodes.size()) - 1);
}

// Makes the child the last one of its parent. Both nodes must be in the array already; nothing is
// appended here, so the reference to the owner stays valid.
void HtmlDocument::Link(int parent, int child) {
  Node& owner = m_nodes[parent];
  m_nodes[child].parent = parent;
  if (owner.lastChild >= 0) {
    m_nodes[owner.lastChild].nextSibling = child;
  } else {
    owner.firstChild = child;
  }
  owner.lastChild = child;
}
