#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A parsed page: elements and text in one flat array linked by indices, so that walking a tree
// as deep as a page makes it needs no recursion. Node 0 is the root.
class HtmlDocument {
 public:
  enum Tag : uint8_t {
    kText,
    kRoot,
    kUnknown,
    kA,
    kAbbr,
    kAddress,
    kArticle,
    kAside,
    kB,
    kBig,
    kBlockquote,
    kBody,
    kBr,
    kCaption,
    kCenter,
    kCite,
    kCode,
    kDd,
    kDel,
    kDfn,
    kDiv,
    kDl,
    kDt,
    kEm,
    kFieldset,
    kFigcaption,
    kFigure,
    kFont,
    kFooter,
    kForm,
    kH1,
    kH2,
    kH3,
    kH4,
    kH5,
    kH6,
    kHead,
    kHeader,
    kHr,
    kHtml,
    kI,
    kIframe,
    kImg,
    kIns,
    kKbd,
    kLi,
    kMain,
    kMark,
    kNav,
    kNoscript,
    kObject,
    kOl,
    kOption,
    kP,
    kPre,
    kQ,
    kS,
    kSamp,
    kScript,
    kSection,
    kSelect,
    kSmall,
    kSpan,
    kStrike,
    kStrong,
    kStyle,
    kSub,
    kSup,
    kTable,
    kTbody,
    kTd,
    kTemplate,
    kTextarea,
    kTfoot,
    kTh,
    kThead,
    kTitle,
    kTr,
    kTt,
    kU,
    kUl,
    kVar,
    kXmp,
    kListing,
    kPlaintext,
    kSvg,
    kMath,
    kTagCount
  };

  struct Attribute {
    std::wstring name;
    std::wstring value;
  };

  struct Node {
    Tag tag = kText;
    int parent = -1;
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;
    uint32_t textBegin = 0;  // kText: the node's characters in the text store
    uint32_t textLength = 0;
    uint32_t attrBegin = 0;  // elements: their kept attributes in the attribute store
    uint32_t attrCount = 0;
  };

  HtmlDocument();

  // The tag for a lower-case element name; kUnknown for a name the engine does not know.
  static Tag TagOf(const std::wstring& name);
  static const wchar_t* NameOf(Tag tag);
  // Elements that never have content.
  static bool IsVoid(Tag tag);
  // Elements whose start ends an open paragraph.
  static bool ClosesParagraph(Tag tag);
  // Inline elements that a misnested end tag closes and that open again after it.
  static bool IsFormatting(Tag tag);

  int NodeCount() const { return static_cast<int>(m_nodes.size()); }
  const Node& At(int index) const { return m_nodes[index]; }
  std::wstring TextOf(int index) const;
  const wchar_t* TextData(int index) const { return m_text.data() + m_nodes[index].textBegin; }
  // The value of an element's attribute, or null when it has none of that name.
  const std::wstring* Attr(int index, const wchar_t* name) const;
  const std::wstring& Title() const { return m_title; }
  // All text of the page, blocks separated by line breaks.
  std::wstring PlainText() const;

  // Building, used by the parser.
  int AppendElement(int parent, Tag tag, std::vector<Attribute>&& attributes);
  // Appends to the parent's last child when that is text already.
  void AppendText(int parent, const wchar_t* text, size_t length);
  void SetTitle(std::wstring title) { m_title = std::move(title); }

 private:
  void Link(int parent, int child);

  std::vector<Node> m_nodes;
  std::vector<Attribute> m_attributes;
  std::wstring m_text;
  std::wstring m_title;
};
