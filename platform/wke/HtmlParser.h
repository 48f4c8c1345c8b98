#pragma once
#include <string>
#include <vector>

#include "platform/wke/HtmlDocument.h"

// Reads HTML as pages are written, not as they should be: unclosed and misnested tags,
// unquoted attributes, stray '<' and '&', comments and markup cut off at the end. Nesting deeper
// than kMaxDepth is flattened and elements beyond kMaxNodes are dropped (their text is kept), so
// neither the depth nor the size of a page can exhaust the stack or the memory of the engine.
class HtmlParser {
 public:
  static constexpr int kMaxDepth = 256;
  static constexpr int kMaxNodes = 500000;
  static constexpr size_t kMaxTitle = 1024;

  // Problems worth a log line are appended to warnings.
  static HtmlDocument Parse(const std::wstring& html,
                            std::vector<std::wstring>* warnings = nullptr);

 private:
  HtmlParser(const std::wstring& html, HtmlDocument& document);

  void Run();
  void ReadText();
  void ReadMarkup();
  // Lower case, up to a space, '/' or '>'.
  std::wstring ReadTagName();
  void ReadStartTag();
  void ReadEndTag();
  void ReadAttributes(std::vector<HtmlDocument::Attribute>& attributes, bool& selfClosing);
  // The content of script, style, title, textarea and xmp, up to their end tag.
  void ReadRawText(HtmlDocument::Tag tag);
  void SkipTo(const wchar_t* terminator);

  void StartElement(HtmlDocument::Tag tag, const std::wstring& name,
                    std::vector<HtmlDocument::Attribute>&& attributes);
  void EndElement(HtmlDocument::Tag tag);
  void CloseImpliedBy(HtmlDocument::Tag tag);
  // Index in the open stack of the nearest element with the tag, before any of the stoppers;
  // -1 when none is open.
  int FindOpen(HtmlDocument::Tag tag, std::initializer_list<HtmlDocument::Tag> stoppers) const;
  void PopTo(int stackIndex);
  int Current() const { return m_open.back(); }
  HtmlDocument::Tag CurrentTag() const { return m_document.At(Current()).tag; }
  void AddText(const std::wstring& text);
  void Warn(bool& once, const wchar_t* text);

  const std::wstring& m_html;
  HtmlDocument& m_document;
  size_t m_pos = 0;
  std::vector<int> m_open;  // node indices of the open elements, the root first
  bool m_haveTitle = false;
  bool m_warnedDepth = false;
  bool m_warnedNodes = false;
  bool m_warnedTitle = false;
  bool m_warnedCutOff = false;
  std::vector<std::wstring>* m_warnings = nullptr;
};
