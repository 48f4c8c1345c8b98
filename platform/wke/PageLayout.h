#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wke/DisplayList.h"
#include "platform/wke/FontSet.h"
#include "platform/wke/HtmlDocument.h"
#include "platform/wke/PageImage.h"

// Lays a page out in blocks and lines for a width: headings, paragraphs, lists, preformatted
// text, quotes, rules and inline text, links and pictures, wrapped at word boundaries (and
// between CJK characters). Walks the document without recursion, so the nesting of a page
// costs heap, not stack.
class PageLayout {
 public:
  static constexpr int kMargin = 8;  // around the page, as browsers leave it

  // The picture of a resolved address: its index among the page's pictures and its natural
  // size, or -1 when there is none that could be decoded.
  using ImageLookup = std::function<int(const std::wstring& address, int* width, int* height)>;

  // zoomPercent scales the text and the pictures, not the page's margins.
  static DisplayList Lay(const HtmlDocument& document, const std::wstring& baseUrl,
                         const ImageLookup& images, int width, FontSet& fonts,
                         int zoomPercent = 100);

  // The lookup over a page's decoded pictures.
  static int FindImage(const std::vector<std::unique_ptr<PageImage>>& images,
                       const std::map<std::wstring, int>& index, const std::wstring& address,
                       int* width, int* height);

  // "#rrggbb", "#rgb", "rrggbb" and the sixteen colour names; false for anything else.
  static bool ParseColor(const std::wstring& text, COLORREF* color);

 private:
  struct Style {
    FontSet::Style font;
    COLORREF color = RGB(0, 0, 0);
    int link = -1;
    bool pre = false;
    bool center = false;
    int left = 0;   // indent from the page's left margin
    int right = 0;  // indent from the right margin
  };
  struct ListState {
    bool ordered = false;
    int next = 1;
  };

  PageLayout(const HtmlDocument& document, const std::wstring& baseUrl, const ImageLookup& images,
             int width, FontSet& fonts, int zoomPercent);

  void Run();
  // False when the element's content is not shown.
  bool Enter(int node);
  void Leave(int node);
  void EnterElement(int node, Style& style);
  void AddText(const wchar_t* text, size_t length);
  void AddPreText(const wchar_t* text, size_t length);
  void AddWord(const wchar_t* word, size_t length, bool spaceBefore);
  void AddRun(const wchar_t* text, size_t length, int width);
  void AddSpace();
  void Indent(Style& style, int left, int right) const;
  void AddPicture(int node);
  void AddMarker();
  void AddRule();
  void FlushLine(bool forced);
  void AddMargin(int margin);
  void PlacePendingMargin();
  int Available() const;
  int LineLeft() const { return kMargin + m_styles.back().left; }
  int CurrentFont();
  static bool IsBlock(HtmlDocument::Tag tag);
  static bool IsHidden(HtmlDocument::Tag tag);

  const HtmlDocument& m_document;
  const std::wstring& m_baseUrl;
  const ImageLookup& m_images;
  const int m_width;
  FontSet& m_fonts;
  const int m_zoom;
  DisplayList m_list;
  COLORREF m_linkColor = RGB(0, 0, 238);

  std::vector<Style> m_styles;
  std::vector<ListState> m_lists;
  int m_y = kMargin;
  int m_pendingMargin = 0;
  bool m_pendingSpace = false;
  bool m_skipNewline = false;  // the line break right after <pre> is not content
  bool m_pendingMarker = false;
  // The current line: items from these indices on, x from the line's left, its tallest parts.
  size_t m_lineTexts = 0;
  size_t m_linePictures = 0;
  size_t m_lineFills = 0;
  int m_lineX = 0;
  int m_lineAscent = 0;
  int m_lineDescent = 0;
  bool m_lineCenter = false;
  int m_cellCount = 0;  // cells started in the current table row
};
