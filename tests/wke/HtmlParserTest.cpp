// The parser turns what pages really contain into the tree a browser would build from it.
#include <gtest/gtest.h>

#include <string>

#include "platform/wke/HtmlParser.h"

namespace {

// The tree as compact markup: elements with their kept attributes, text as is.
std::wstring Dump(const HtmlDocument& document, int node = 0) {
  std::wstring out;
  for (int child = document.At(node).firstChild; child >= 0;
       child = document.At(child).nextSibling) {
    const HtmlDocument::Node& item = document.At(child);
    if (item.tag == HtmlDocument::kText) {
      out += document.TextOf(child);
      continue;
    }
    const std::wstring name = HtmlDocument::NameOf(item.tag);
    out += L"<" + name;
    for (const wchar_t* attribute : {L"href", L"src", L"alt", L"color"}) {
      if (const std::wstring* value = document.Attr(child, attribute)) {
        out += std::wstring(L" ") + attribute + L"=" + *value;
      }
    }
    out += L">" + Dump(document, child) + L"</" + name + L">";
  }
  return out;
}

int MaxDepth(const HtmlDocument& document) {
  int deepest = 0;
  for (int i = 0; i < document.NodeCount(); ++i) {
    int depth = 0;
    for (int node = i; node > 0; node = document.At(node).parent) ++depth;
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

struct TreeCase {
  const wchar_t* html;
  const wchar_t* tree;
};

class ParsedTree : public testing::TestWithParam<TreeCase> {};

TEST_P(ParsedTree, IsWhatABrowserBuilds) {
  EXPECT_EQ(Dump(HtmlParser::Parse(GetParam().html)), GetParam().tree) << GetParam().html;
}

const TreeCase kTrees[] = {
    // Unclosed paragraphs and list items end where the next one starts.
    {L"<p>one<p>two", L"<p>one</p><p>two</p>"},
    {L"<ul><li>a<li>b</ul>after", L"<ul><li>a</li><li>b</li></ul>after"},
    {L"<p>text<h1>head</h1>", L"<p>text</p><h1>head</h1>"},
    {L"<dl><dt>t<dd>d<dt>u</dl>", L"<dl><dt>t</dt><dd>d</dd><dt>u</dt></dl>"},
    {L"<h1>one</h2>two", L"<h1>one</h1>two"},
    // Misnested formatting: the inner one continues after the outer one's end.
    {L"<b>1<i>2</b>3</i>4", L"<b>1<i>2</i></b><i>3</i>4"},
    {L"<a href=x>1<a href=y>2</a>", L"<a href=x>1</a><a href=y>2</a>"},
    // Stray end tags are ignored; "</p>" alone still breaks; "</br>" is a break.
    {L"a</div>b</p>c</br>d", L"ab<p></p>c<br></br>d"},
    // Entities, also without ';' and with numbers beyond Unicode.
    {L"&lt;&amp;&gt; &copy &#233;&#xE9; &#x110000; &bogus; &#128;",
     L"<&> \u00A9 \u00E9\u00E9 \uFFFD &bogus; \u20AC"},
    {L"<a href=\"?a=1&copy=2&amp;b\">l</a>", L"<a href=?a=1&copy=2&b>l</a>"},
    // Attributes: unquoted, single quoted, valueless, repeated (first wins), odd case.
    {L"<IMG SRC=pic.png ALT='a b' alt=c ismap>", L"<img src=pic.png alt=a b></img>"},
    // Comments, doctypes and processing instructions leave nothing.
    {L"<!DOCTYPE html><!-- <p>no --><?xml x?>yes", L"yes"},
    // Scripts and styles are skipped whole, even with markup inside.
    {L"<script>if (a<b) document.write('<p>')</script>after", L"<script></script>after"},
    {L"<style>p{}</style><p>x", L"<style></style><p>x</p>"},
    // A lone '<' is text.
    {L"a < b <3", L"a < b <3"},
    // Cut off: an unterminated comment or tag ends the page; open elements just stay open.
    {L"<p>kept<!-- never closed", L"<p>kept</p>"},
    {L"<p>kept<a href=\"never", L"<p>kept</p>"},
    {L"<p><b>bold text", L"<p><b>bold text</b></p>"},
    // Tables: cells and rows end each other.
    {L"<table><tr><td>1<td>2<tr><td>3</table>",
     L"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>"},
    // html, head and body tags add nothing; text after </body> still belongs to the page.
    {L"<html><head></head><body>in</body>out</html>", L"<body>inout</body>"},
};

INSTANTIATE_TEST_SUITE_P(Pages, ParsedTree, testing::ValuesIn(kTrees));

TEST(HtmlParser, TitleIsCollapsedDecodedAndBounded) {
  EXPECT_EQ(HtmlParser::Parse(L"<title>\n  A &amp;\tB  </title>").Title(), L"A & B");
  EXPECT_EQ(HtmlParser::Parse(L"<title>first</title><title>second</title>").Title(), L"first");
  EXPECT_EQ(HtmlParser::Parse(L"<title>a <b>not bold</b>").Title(), L"a <b>not bold</b>");

  std::vector<std::wstring> warnings;
  const std::wstring huge = L"<title>" + std::wstring(100000, L'x') + L"</title><p>body";
  const HtmlDocument document = HtmlParser::Parse(huge, &warnings);
  EXPECT_EQ(document.Title().size(), HtmlParser::kMaxTitle);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(Dump(document), L"<title></title><p>body</p>");
}

TEST(HtmlParser, DeepNestingIsFlattenedNotRecursed) {
  std::wstring html;
  for (int i = 0; i < 100000; ++i) html += L"<div><span>";
  html += L"deep";
  std::vector<std::wstring> warnings;
  const HtmlDocument document = HtmlParser::Parse(html, &warnings);
  EXPECT_LE(MaxDepth(document), HtmlParser::kMaxDepth + 1);
  EXPECT_NE(document.PlainText().find(L"deep"), std::wstring::npos);
  EXPECT_FALSE(warnings.empty());
}

TEST(HtmlParser, ElementCountIsBoundedAndTextKept) {
  std::wstring html;
  for (int i = 0; i < HtmlParser::kMaxNodes + 1000; ++i) html += L"<br>";
  html += L"tail";
  std::vector<std::wstring> warnings;
  const HtmlDocument document = HtmlParser::Parse(html, &warnings);
  EXPECT_LE(document.NodeCount(), HtmlParser::kMaxNodes + 1);
  EXPECT_NE(document.PlainText().find(L"tail"), std::wstring::npos);
  EXPECT_FALSE(warnings.empty());
}

TEST(HtmlParser, PageCutOffInsideATagOrCommentKeepsWhatCameBeforeAndSaysSo) {
  struct Case {
    const wchar_t* html;
    const wchar_t* tree;
    size_t warnings;
  } cases[] = {
      {L"<p>before <a href=\"never closed", L"<p>before </p>", 1},
      {L"<p>before <img src=x", L"<p>before </p>", 1},
      {L"<p>text <!-- comment that never ends", L"<p>text </p>", 1},
      {L"<p>text <!doctype", L"<p>text </p>", 1},
      {L"<p>text</p", L"<p>text</p>", 1},
      // Cut off twice: one warning is enough.
      {L"<p>a <b x=\"1 <!-- two", L"<p>a </p>", 1},
      {L"<p>whole <!-- comment --> page</p>", L"<p>whole  page</p>", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> warnings;
    const HtmlDocument document = HtmlParser::Parse(c.html, &warnings);
    EXPECT_EQ(Dump(document), c.tree) << c.html;
    EXPECT_EQ(warnings.size(), c.warnings) << c.html;
  }
}

}  // namespace
