/*
 * Loads small XML documents as files, wide text and byte buffers, and checks what the node and
 * attribute handles then answer. The fixture writes its sources to a temporary folder and checks
 * that they can be deleted afterwards; the plain tests need no files. Two rules run through the
 * tests: a load, good or bad, leaves nothing of the earlier tree, and a look-up that finds nothing
 * gives an empty handle whose strings are empty, not null. Handles are used only while their
 * document, or the one that took over its tree, is alive.
 */
#include "core/CXmlDocument.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

// The mix makes a wrong encoding visible: in UTF-8 the plain letters take one byte, the two German
// ones two and the Chinese ones three, so these 8 characters become 14 bytes. Escapes keep the
// value independent of the encoding of the source file.
const std::wstring kGreeting = L"Gr\u00FC\u00DFe \u4F60\u597D";

// Converts in two passes, the first only to measure. The explicit size keeps the terminator out of
// the result, and empty text returns early because WideCharToMultiByte fails on a length of 0.
std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
  return bytes;
}

// Writes the low byte of each 16-bit unit first, so U+4F60 becomes 60 4F after the FF FE mark.
std::string ToUtf16LeWithBom(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

// Every check that an empty node must survive without crashing or answering null.
void ExpectEmptyNode(const CXmlNode& node) {
  // EXPECT rather than ASSERT lets every check run and report. EXPECT_STREQ tells a null pointer
  // from an empty string, so a null answer fails here.
  EXPECT_FALSE(node.IsValid());
  EXPECT_STREQ(L"", node.GetName());
  EXPECT_STREQ(L"", node.GetValue());
  EXPECT_FALSE(node.GetChild(L"child").IsValid());
  EXPECT_FALSE(node.GetFirstChild().IsValid());
  EXPECT_FALSE(node.GetLastChild().IsValid());
  EXPECT_FALSE(node.GetNextSibling().IsValid());
  EXPECT_FALSE(node.GetNextSiblingByName(L"root").IsValid());
  const CXmlAttribute attribute = node.GetAttribute(L"a");
  EXPECT_FALSE(attribute.IsValid());
  EXPECT_STREQ(L"", attribute.GetName());
  EXPECT_STREQ(L"", attribute.GetValue());
  EXPECT_FALSE(node.GetFirstAttribute().IsValid());
  // The step from an empty attribute to the next must work as well, since loops over attributes
  // chain the two calls.
  EXPECT_FALSE(node.GetFirstAttribute().GetNextAttribute().IsValid());
}

// A folder of its own under the temp path for the files the loads read.
class CXmlDocumentFiles : public ::testing::Test {
 protected:
  enum class Source { Utf8File, Utf8BomFile, Utf16LeFile, WideText, Utf8Buffer };

  // A file the document kept open without delete sharing could not be removed here.
  void TearDown() override { EXPECT_TRUE(m_folder.Clear()) << "left behind"; }

  // Reads the file back before handing out its path, so that a failed write is not taken for a
  // parser fault. The checks are EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::wstring Write(const wchar_t* name, const std::string& bytes) {
    const std::wstring path = m_folder.Write(name, bytes);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str())) << "not created";
    EXPECT_EQ(bytes, m_folder.Read(name)) << "not written";
    return path;
  }

  // Brings the same text in by the chosen way, encoding it first where the source is bytes. The
  // result goes back unchecked, so the caller decides whether a failure ends the test.
  pugi::xml_parse_result Load(CXmlDocument& document, Source source, const std::wstring& xml) {
    switch (source) {
      case Source::Utf8File:
        return document.LoadFile(Write(L"utf8.xml", ToUtf8(xml)).c_str());
      case Source::Utf8BomFile:
        return document.LoadFile(Write(L"utf8bom.xml", "\xEF\xBB\xBF" + ToUtf8(xml)).c_str());
      case Source::Utf16LeFile:
        return document.LoadFile(Write(L"utf16.xml", ToUtf16LeWithBom(xml)).c_str());
      case Source::WideText:
        return document.LoadText(xml.c_str());
      case Source::Utf8Buffer: {
        // These bytes are gone when Load returns, while the tests read the tree later, so the
        // document must not depend on the caller's buffer.
        const std::string bytes = ToUtf8(xml);
        return document.LoadBuffer(bytes.data(), bytes.size(), pugi::parse_default,
                                   pugi::encoding_utf8);
      }
    }
    // Reached only for a value outside the enum. A default pugixml result counts as a failure, so
    // the caller's ASSERT would stop the test.
    return pugi::xml_parse_result();
  }

  static const std::vector<std::pair<Source, const char*>>& AllSources() {
    static const std::vector<std::pair<Source, const char*>> sources = {
        {Source::Utf8File, "UTF-8 file"},
        {Source::Utf8BomFile, "UTF-8 file with BOM"},
        {Source::Utf16LeFile, "UTF-16 LE file with BOM"},
        {Source::WideText, "wide text"},
        {Source::Utf8Buffer, "UTF-8 buffer"},
    };
    return sources;
  }

  TempFolder m_folder;
};

TEST_F(CXmlDocumentFiles, ReadsNonAsciiTextFromEverySource) {
  const std::wstring xml = L"<root name=\"" + kGreeting + L"\">" + kGreeting + L"</root>";
  for (const auto& [source, label] : AllSources()) {
    SCOPED_TRACE(label);
    CXmlDocument document;
    // The second Load runs only when the first has failed, to put the parser's description into
    // the message.
    ASSERT_TRUE(Load(document, source, xml)) << Load(document, source, xml).description();
    const CXmlNode root = document.GetChild(L"root");
    EXPECT_EQ(kGreeting, root.GetAttribute(L"name").GetValue());
    // Text is a node of its own below the element, so the value is read from the first child, not
    // from root.
    EXPECT_EQ(kGreeting, root.GetFirstChild().GetValue());
  }
}

// pugixml's default options would turn these into spaces; every way in must keep them.
TEST_F(CXmlDocumentFiles, AttributeValuesKeepLineBreaksAndTabsFromEverySource) {
  const std::wstring xml =
      L"<root lines=\"one\ntwo\" tab=\"a\tb\" ref=\"x&#10;y\" crlf=\"p\r\nq\"/>";
  // The buffer source passes pugi::parse_default explicitly, which includes the conversion to
  // spaces; it passes only if the document takes that option out of the caller's flags too.
  for (const auto& [source, label] : AllSources()) {
    SCOPED_TRACE(label);
    CXmlDocument document;
    ASSERT_TRUE(Load(document, source, xml));
    const CXmlNode root = document.GetChild(L"root");
    EXPECT_STREQ(L"one\ntwo", root.GetAttribute(L"lines").GetValue());
    EXPECT_STREQ(L"a\tb", root.GetAttribute(L"tab").GetValue());
    EXPECT_STREQ(L"x\ny", root.GetAttribute(L"ref").GetValue());
    // End-of-line normalisation is still the caller's default and stays on.
    EXPECT_STREQ(L"p\nq", root.GetAttribute(L"crlf").GetValue());
  }
}

TEST_F(CXmlDocumentFiles, SecondLoadReplacesTheFirstTree) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadFile(Write(L"first.xml", "<first a=\"1\"/>").c_str()));
  ASSERT_TRUE(document.LoadFile(Write(L"second.xml", "<second b=\"2\"/>").c_str()));
  EXPECT_FALSE(document.GetChild(L"first").IsValid());
  EXPECT_STREQ(L"2", document.GetChild(L"second").GetAttribute(L"b").GetValue());

  // Text after a file: the replacement must not depend on both loads using the same way in.
  ASSERT_TRUE(document.LoadText(L"<third/>"));
  EXPECT_FALSE(document.GetChild(L"second").IsValid());
  EXPECT_TRUE(document.GetChild(L"third").IsValid());
}

// pugixml keeps what it parsed before an error; the document must not offer that half tree,
// nor the tree of an earlier successful load.
TEST_F(CXmlDocumentFiles, FailedLoadLeavesAnEmptyDocument) {
  const struct {
    const char* label;
    const char* bytes;
  } cases[] = {
      {"unclosed tag", "<root a=\"1\"><child>"},
      {"unterminated attribute", "<root a=\"1><child/></root>"},
      {"mismatched end tag", "<root></other>"},
      {"garbage bytes", "\x01\x02\x03 no markup \x80\x81\xFE"},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CXmlDocument document;
    // The earlier tree has the same root name as most of the bad inputs, so a leftover of either
    // tree would be found by the look-up below.
    ASSERT_TRUE(document.LoadText(L"<root a=\"earlier\"><child/></root>"));
    EXPECT_FALSE(document.LoadFile(Write(L"bad.xml", c.bytes).c_str()));
    ExpectEmptyNode(document.GetChild(L"root"));
  }

  SCOPED_TRACE("missing file");
  CXmlDocument document;
  ASSERT_TRUE(document.LoadText(L"<root/>"));
  // Here the exact status counts, not just the failure: a caller can tell a missing file from a
  // malformed one.
  const pugi::xml_parse_result result = document.LoadFile(m_folder.File(L"missing.xml").c_str());
  EXPECT_EQ(pugi::status_file_not_found, result.status);
  ExpectEmptyNode(document.GetChild(L"root"));
}

TEST(CXmlDocument, FailedTextAndBufferLoadsLeaveAnEmptyDocument) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadText(L"<root/>"));
  EXPECT_FALSE(document.LoadText(L"<root><child></root>"));
  ExpectEmptyNode(document.GetChild(L"root"));

  ASSERT_TRUE(document.LoadText(L"<root/>"));
  // sizeof counts the terminator, so one is taken off and the parser gets just the 13 characters
  // of markup.
  const char unclosed[] = "<root><child>";
  EXPECT_FALSE(document.LoadBuffer(unclosed, sizeof(unclosed) - 1, pugi::parse_minimal,
                                   pugi::encoding_utf8));
  ExpectEmptyNode(document.GetChild(L"root"));

  // The document is already empty at this point; these calls check that null input is reported as
  // a failure, even with a size of 16, and that the document stays usable.
  EXPECT_FALSE(document.LoadBuffer(nullptr, 16));
  EXPECT_FALSE(document.LoadText(nullptr));
  EXPECT_FALSE(document.LoadFile(nullptr));
  ExpectEmptyNode(document.GetChild(L"root"));
}

TEST(CXmlDocument, NamesAreCaseSensitive) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadText(L"<root><Item Id=\"1\"/><Item Id=\"2\"/><item Id=\"3\"/></root>"));
  EXPECT_FALSE(document.GetChild(L"Root").IsValid());
  const CXmlNode root = document.GetChild(L"root");
  ASSERT_TRUE(root.IsValid());

  const CXmlNode first = root.GetChild(L"Item");
  EXPECT_STREQ(L"1", first.GetAttribute(L"Id").GetValue());
  EXPECT_FALSE(first.GetAttribute(L"id").IsValid());
  // The search passes over both "Item" elements and takes the third, which a comparison ignoring
  // case would not do.
  EXPECT_STREQ(L"3", root.GetChild(L"item").GetAttribute(L"Id").GetValue());
  EXPECT_STREQ(L"2", first.GetNextSiblingByName(L"Item").GetAttribute(L"Id").GetValue());
  EXPECT_FALSE(first.GetNextSiblingByName(L"ITEM").IsValid());
}

TEST(CXmlNode, EmptyHandlesAnswerEmpty) {
  ExpectEmptyNode(CXmlNode());
  const CXmlAttribute attribute;
  EXPECT_FALSE(attribute.IsValid());
  EXPECT_STREQ(L"", attribute.GetName());
  EXPECT_STREQ(L"", attribute.GetValue());
  EXPECT_FALSE(attribute.GetNextAttribute().IsValid());

  // The temporary document lives until the end of the statement, so the handle is tested while its
  // never-loaded document still exists.
  ExpectEmptyNode(CXmlDocument().GetChild(L"root"));

  // A null name on a real element finds nothing instead of crashing in the comparison.
  CXmlDocument document;
  ASSERT_TRUE(document.LoadText(L"<root a=\"1\"><child/></root>"));
  const CXmlNode root = document.GetChild(L"root");
  EXPECT_FALSE(document.GetChild(nullptr).IsValid());
  EXPECT_FALSE(root.GetChild(nullptr).IsValid());
  EXPECT_FALSE(root.GetAttribute(nullptr).IsValid());
  EXPECT_FALSE(root.GetFirstChild().GetNextSiblingByName(nullptr).IsValid());
}

TEST(CXmlNode, WalksChildrenAndAttributesInDocumentOrder) {
  CXmlDocument document;
  ASSERT_TRUE(
      document.LoadText(L"<root>\n"
                        L"  <item id=\"1\"/>\n"
                        L"  <other/>\n"
                        L"  <item id=\"2\"/>some text\n"
                        L"  <item id=\"3\" b=\"x\" c=\"\"/>\n"
                        L"</root>"));
  const CXmlNode root = document.GetChild(L"root");

  std::vector<std::wstring> ids;
  // The start and the step both search by name, so "other" and the text between the items are
  // skipped.
  for (CXmlNode item = root.GetChild(L"item"); item.IsValid();
       item = item.GetNextSiblingByName(L"item"))
    ids.push_back(item.GetAttribute(L"id").GetValue());
  EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3"}), ids);

  std::vector<std::wstring> children;
  for (CXmlNode child = root.GetFirstChild(); child.IsValid(); child = child.GetNextSibling())
    children.push_back(std::wstring(child.GetName()) + L"=" + child.GetValue());
  // An element has a name and no value, a text node the reverse. The line breaks and indents
  // between elements give no nodes, but text with other characters keeps its trailing white space.
  EXPECT_EQ((std::vector<std::wstring>{L"item=", L"other=", L"item=", L"=some text\n  ", L"item="}),
            children);

  // The last child is the third item, although a line break follows it, because text of white
  // space alone is not kept.
  const CXmlNode last = root.GetLastChild();
  std::vector<std::wstring> attributes;
  for (CXmlAttribute a = last.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute())
    attributes.push_back(std::wstring(a.GetName()) + L"=" + a.GetValue());
  // The attribute c is present with an empty value; the loop tests IsValid, not the value, and so
  // does not lose it.
  EXPECT_EQ((std::vector<std::wstring>{L"id=3", L"b=x", L"c="}), attributes);
  EXPECT_FALSE(last.GetNextSibling().IsValid());
}

TEST(CXmlDocument, MoveTakesTheTreeAndItsHandles) {
  CXmlDocument source;
  ASSERT_TRUE(source.LoadText(L"<root><child a=\"1\"/></root>"));
  // Taken before the move on purpose: the handle must still work once target owns the tree.
  const CXmlNode child = source.GetChild(L"root").GetChild(L"child");

  CXmlDocument target(std::move(source));
  EXPECT_STREQ(L"1", child.GetAttribute(L"a").GetValue());
  EXPECT_TRUE(target.GetChild(L"root").GetChild(L"child").IsValid());
  EXPECT_FALSE(source.GetChild(L"root").IsValid());

  CXmlDocument assigned;
  // Gives the target of the assignment a tree of its own, so the test also shows that the old one
  // is dropped.
  ASSERT_TRUE(assigned.LoadText(L"<old/>"));
  assigned = std::move(target);
  EXPECT_FALSE(assigned.GetChild(L"old").IsValid());
  EXPECT_STREQ(L"1", assigned.GetChild(L"root").GetChild(L"child").GetAttribute(L"a").GetValue());
}

}  // namespace
