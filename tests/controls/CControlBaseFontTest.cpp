/*
 * Checks what controls with a title, a font and an image strip have in common, through a small
 * label class that only draws its title. Some tests set attributes on a label without a window;
 * others load labels from layout strings into a host that records repaint requests and can be read
 * pixel by pixel. TestSystem makes the label known to the layout loader and decides whether a
 * package is present, on which font, string and skin names depend. Without one those lookups fail
 * and titles stay as written. Labels need a live TestSystem, so each test creates it first.
 */
#include "controls/base/CControlBaseFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CLogger.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"

using testing::HasSubstr;

namespace {

// A control that writes its title in black, as controls write their titles.
class TestLabel : public CControlBaseFont {
  // Create compares names with ElementName(), so layouts in these tests have to use exactly this
  // tag.
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"testlabel")

 public:
  using CControlBaseFont::CControlBaseFont;

  // Returns null for a missing name or one that is not its own; the comparison is case-sensitive.
  static CControlBase* Create(LPCWSTR name, HWND hWnd, CTavObject* parent) {
    if (!name || std::wcscmp(name, ElementName()) != 0) return nullptr;
    return new TestLabel(hWnd, parent);  // owned by the caller
  }

  // Draws into the control's own rectangle and ignores the one passed in. The text is opaque
  // black, which lets a test find it by looking for pixels that are not white.
  void DrawControl(CDC& dc, CRect) override {
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    DrawTitleText(graphics, m_title, m_rect, Gdiplus::Color(255, 0, 0, 0));
  }
};

// Registers the label's name and creator with the system, without which LoadControls would not
// know the tag. The default empty folder means that there is no package.
class TestSystem : public FreshSystem {
 public:
  explicit TestSystem(LPCWSTR exeFolder = L"")
      : FreshSystem(exeFolder, {{&TestLabel::ElementName, &TestLabel::Create, nullptr}}) {}
};

// Keeps the last backslash, so "C:\t\a.exe" gives "C:\t\" and a subfolder can be added directly. A
// path without a backslash gives an empty string, because npos + 1 wraps to 0.
std::wstring TestFolder() {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module);
  return path.substr(0, path.rfind(L'\\') + 1);
}

// Saves a blank PNG of that size into the folder and returns its path, or "" on failure.
std::wstring WritePng(const TempFolder& folder, LPCWSTR name, int width, int height) {
  // The encoder list needs more room than count structures, since the strings they point to are
  // stored behind them. That is why the buffer is sized in bytes and then viewed as an array. A
  // size of 0, as when GDI+ is not running, ends in the empty path.
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return L"";
  // Saving needs the encoder's class id, which is found by its MIME type. If the save fails, the
  // loop runs on and the function ends with the empty path.
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
    std::wstring path = folder.File(name);
    if (bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok) return path;
  }
  return L"";
}

// Null when there is no such control or it is not a label.
TestLabel* Label(ControlTestHost& host, LPCWSTR name) {
  return dynamic_cast<TestLabel*>(host.FindControl(name));
}

}  // namespace

// A constructor without a face and one with an empty face both end up with the default face, while
// a named face is kept. The fontname attribute does not follow this rule and stores an empty face
// as it is.
TEST(CControlBaseFont, ConstructorsPassTheFaceThroughTheDefaultRule) {
  TestSystem system;
  const CString defaultFace = TavSystem::GetDefaultFont(L"");
  ASSERT_FALSE(defaultFace.IsEmpty());
  TestLabel made(nullptr, nullptr);
  EXPECT_EQ(defaultFace, made.GetFontFace());
  EXPECT_EQ(12, made.GetFontSize());
  EXPECT_EQ(0, made.GetFontStyle());
  EXPECT_EQ(0u, made.GetHAlign());
  EXPECT_EQ(0u, made.GetVAlign());
  EXPECT_EQ(nullptr, made.GetImage());
  EXPECT_EQ(4u, made.GetFrameCount());

  // An empty face passed explicitly must give the same result as leaving it out.
  TestLabel empty(nullptr, nullptr, 5, CRect(0, 0, 10, 10), L"title", TRUE, FALSE, TRUE, L"");
  EXPECT_EQ(defaultFace, empty.GetFontFace());
  EXPECT_EQ(L"title", empty.GetTitle());
  TestLabel named(nullptr, nullptr, 6, CRect(), L"", TRUE, FALSE, TRUE, L"Arial", 20, 3);
  EXPECT_EQ(L"Arial", named.GetFontFace());
  EXPECT_EQ(20, named.GetFontSize());
  EXPECT_EQ(3, named.GetFontStyle());
}

// Each axis has its own words: "middle" is refused for align and "center" for valign. The stored
// flag and the drawing flag are different numbers, so "center" is kept as 0x4000 but handed out as
// 1.
TEST(CControlBaseFont, AlignmentWordsAreExact) {
  TestSystem system;
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    HRESULT result;
    UINT expected;  // of that axis; a rejected word keeps the one set before (right, bottom)
    UINT drawFlag;  // GetDrawTextAlign or GetDrawTextVAlign
  } cases[] = {
      {L"align", L"left", 0, 0, 0},
      {L"align", L"center", 0, 0x4000, 1},
      {L"align", L"right", 0, 0x8000, 2},
      {L"align", L"Center", E_FAIL, 0x8000, 2},
      {L"align", L"middle", E_FAIL, 0x8000, 2},
      {L"align", L"", E_FAIL, 0x8000, 2},
      {L"valign", L"top", 0, 0, 0},
      {L"valign", L"middle", 0, 0x1000, 4},
      {L"valign", L"bottom", 0, 0x2000, 8},
      {L"valign", L"Middle", E_FAIL, 0x2000, 8},
      {L"valign", L"center", E_FAIL, 0x2000, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L"=" + c.value));
    TestLabel label(nullptr, nullptr);
    // Both axes start away from their default of 0, so a refused word that reset the alignment
    // would be noticed.
    label.SetAttribute(L"align", L"right", TRUE);
    label.SetAttribute(L"valign", L"bottom", TRUE);
    EXPECT_EQ(c.result, label.SetAttribute(c.name, c.value, TRUE));
    const bool horizontal = std::wstring(c.name) == L"align";
    EXPECT_EQ(c.expected, horizontal ? label.GetHAlign() : label.GetVAlign());
    EXPECT_EQ(c.drawFlag, horizontal ? label.GetDrawTextAlign() : label.GetDrawTextVAlign());
  }
  // A word of the base class's table is no alignment of its own.
  TestLabel label(nullptr, nullptr);
  EXPECT_EQ(E_FAIL, label.SetAttribute(L"align", L"1", TRUE));
  EXPECT_EQ(0u, label.GetHAlign());
}

// Covers the plain attributes and the lookups that fail without a package. The steps share one
// label, so the face and size set early on are the ones that the failed font lookups must leave
// alone.
TEST(CControlBaseFont, FontAttributesStoreTheirValuesAsWritten) {
  TestSystem system;  // no package: no font table, no string table
  TestLabel label(nullptr, nullptr);
  EXPECT_EQ(1, label.SetAttribute(L"fontname", L"", FALSE));
  EXPECT_EQ(L"", label.GetFontFace());  // not replaced by the default face
  EXPECT_EQ(1, label.SetAttribute(L"fontname", L"Courier New", FALSE));
  EXPECT_EQ(L"Courier New", label.GetFontFace());
  EXPECT_EQ(1, label.SetAttribute(L"fontwidth", L"20", FALSE));
  EXPECT_EQ(20, label.GetFontSize());
  // There is no string table to look the key up in, so the brackets stay in the title.
  EXPECT_EQ(1, label.SetAttribute(L"title", L"[APP_NAME] title", FALSE));
  EXPECT_EQ(L"[APP_NAME] title", label.GetTitle());
  EXPECT_EQ(1, label.SetAttribute(L"img-count", L"3", FALSE));
  EXPECT_EQ(3u, label.GetFrameCount());

  // Neither an unknown font name nor an empty one may touch the face or the size, and the unknown
  // name has to appear in the log.
  EXPECT_EQ(E_FAIL, label.SetAttribute(L"font", L"font.default", TRUE));
  EXPECT_EQ(E_FAIL, label.SetAttribute(L"font", L"", TRUE));
  EXPECT_EQ(L"Courier New", label.GetFontFace());
  EXPECT_EQ(20, label.GetFontSize());
  EXPECT_THAT(system.Log(), HasSubstr("font.default"));
  // The base class's attributes come first.
  EXPECT_EQ(0, label.SetAttribute(L"show", L"0", TRUE));
  EXPECT_FALSE(label.GetVisible());
  // Attribute names are case-sensitive too.
  EXPECT_EQ(E_FAIL, label.SetAttribute(L"Title", L"x", TRUE));
}

TEST(CControlBaseFont, ATitleKeepsAPageOfText) {
  TestSystem system;
  // Laying out a title takes time that grows faster than its length: a million characters
  // held a text control's repaints for minutes.
  const int kept = CControlBaseFont::kMaxTitleLength;
  // The text to keep is all "x" and the surplus all "y", so a cut one character too late would
  // leave a "y" and fail the comparison. The attribute and SetTitle are tried separately, because
  // both have to keep the limit.
  const CString page(L'x', kept);
  const CString longer = page + CString(L'y', 1000000);
  TestLabel fromXml(nullptr, nullptr);
  EXPECT_EQ(1, fromXml.SetAttribute(L"title", longer, TRUE));
  EXPECT_EQ(page, fromXml.GetTitle());
  TestLabel fromCode(nullptr, nullptr);
  fromCode.SetTitle(longer);
  EXPECT_EQ(page, fromCode.GetTitle());
  fromCode.SetTitle(page);
  EXPECT_EQ(page, fromCode.GetTitle()) << "a title of the largest length is kept whole";
  EXPECT_THAT(system.Log(), HasSubstr("is cut to"));
}

// Uses the fixture package, whose tables resolve both font names and bracketed keys. A font entry
// replaces face, size and style together.
TEST(CControlBaseFont, FontComesFromThePackagesFontTable) {
  TestSystem system((TestFolder() + L"fixture-package\\").c_str());
  TestLabel label(nullptr, nullptr);
  EXPECT_EQ(1, label.SetAttribute(L"font", L"font.capital", TRUE));
  EXPECT_EQ(L"Arial", label.GetFontFace());
  EXPECT_EQ(0, label.GetFontSize());  // its size is "x"
  EXPECT_EQ(0, label.GetFontStyle());
  EXPECT_EQ(0, label.SetAttribute(L"font", L"font.default", FALSE));
  EXPECT_EQ(TavSystem::GetDefaultFont(L""), label.GetFontFace());
  EXPECT_EQ(12, label.GetFontSize());
  // Style values are bits and may be combined.
  EXPECT_EQ(TavFontInfo::kBold | TavFontInfo::kItalic, label.GetFontStyle());
  // Font names are case-sensitive, and a failed lookup leaves the font from the step before, here
  // with size 12.
  EXPECT_EQ(E_FAIL, label.SetAttribute(L"font", L"FONT.DEFAULT", TRUE));
  EXPECT_EQ(12, label.GetFontSize());
  // A key found in the string table is replaced, while an unknown one stays in the title with its
  // brackets.
  EXPECT_EQ(1, label.SetAttribute(L"title", L"[APP_NAME] [nokey]", TRUE));
  EXPECT_EQ(L"Fixture [nokey]", label.GetTitle());
}

// The steps run on one label and each starts from what the last one left, so their order matters.
// An empty face is stored as the default face, which is why naming the default face next asks for
// no repaint. SetTitle stores the text silently, and SetControlTitle also asks for a repaint.
TEST(CControlBaseFont, SettersRepaintOnlyOnChange) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<testlabel name='l' pos='0,0,50,20' fontname='Arial'/>"));
  TestLabel* label = Label(host, L"l");
  ASSERT_NE(nullptr, label);
  const CString defaultFace = TavSystem::GetDefaultFont(L"");
  const struct {
    const char* step;
    std::function<void()> action;
    size_t requests;
  } steps[] = {
      {"font with the current values", [&] { label->SetFont(L"Arial", 12, 0); }, 0},
      {"empty face", [&] { label->SetFont(L"", 12, 0); }, 1},
      {"default face, same size and style", [&] { label->SetFont(defaultFace, 12, 0); }, 0},
      {"new size", [&] { label->SetFont(defaultFace, 14, 0); }, 1},
      {"new style", [&] { label->SetFont(defaultFace, 14, 1); }, 1},
      {"alignment with the current values", [&] { label->SetAlign(0, 0); }, 0},
      {"horizontal alignment", [&] { label->SetHAlign(CControlBaseFont::kAlignCenter); }, 1},
      {"same horizontal alignment", [&] { label->SetHAlign(CControlBaseFont::kAlignCenter); }, 0},
      {"vertical alignment", [&] { label->SetVAlign(CControlBaseFont::kAlignBottom); }, 1},
      {"title alone", [&] { label->SetTitle(L"a"); }, 0},
      {"title with repaint", [&] { label->SetControlTitle(L"b"); }, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    // Drops the requests of the step before, so that the count belongs to this step alone.
    host.ClearRecords();
    step.action();
    ASSERT_EQ(step.requests, host.Updates().size());
    // Only a step that asked for a repaint has an entry to look at; it must cover the label's
    // whole rectangle.
    if (step.requests) {
      EXPECT_TRUE(host.Updates()[0].update);
      EXPECT_EQ(CRect(0, 0, 50, 20), host.Updates()[0].rect);
    }
  }
  EXPECT_EQ(defaultFace, label->GetFontFace());
  EXPECT_EQ(14, label->GetFontSize());
  EXPECT_EQ(1, label->GetFontStyle());
  EXPECT_EQ(0x4000u, label->GetHAlign());
  EXPECT_EQ(0x2000u, label->GetVAlign());
  EXPECT_EQ(L"b", label->GetTitle());
}

// The frame width is worked out once, at loading, as image width / count with the remainder
// dropped: 12 / 3 = 4 and 12 / 5 = 2. With the image first, the default of 4 gives 12 / 4 = 3, and
// a later img-count changes the count but not the width. A count of -1 wraps to UINT_MAX, which
// makes the width 0.
TEST(CControlBaseFont, StripIsCutByTheFrameCountKnownWhenTheImageLoads) {
  TestSystem system;
  const std::wstring png = WritePng(system.Folder(), L"strip12x4.png", 12, 4);
  ASSERT_FALSE(png.empty());
  const struct {
    std::wstring attributes;
    CSize frame;
    UINT count;
  } cases[] = {
      {L"img-count='3' image='" + png + L"'", CSize(4, 4), 3},
      {L"image='" + png + L"' img-count='3'", CSize(3, 4), 3},
      {L"image='" + png + L"'", CSize(3, 4), 4},
      {L"img-count='5' image='" + png + L"'", CSize(2, 4), 5},
      // No frames: the whole strip is one frame rather than a division by zero.
      {L"img-count='0' image='" + png + L"'", CSize(12, 4), 0},
      {L"img-count='-1' image='" + png + L"'", CSize(0, 4), UINT_MAX},
      // A bare number is a resource: the "PNG" 201 (32 x 8), or else the "BMP" of that number.
      {L"image='201'", CSize(8, 8), 4},
      {L"img-count='2' image='202'", CSize(16, 8), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.attributes));
    ControlTestHost host;
    ASSERT_TRUE(host.LoadControls((L"<testlabel name='l' " + c.attributes + L"/>").c_str()));
    TestLabel* label = Label(host, L"l");
    ASSERT_NE(nullptr, label);
    ASSERT_NE(nullptr, label->GetImage());
    EXPECT_EQ(c.frame, label->GetFrameSize());
    EXPECT_EQ(c.count, label->GetFrameCount());
  }
}

// A repaint is asked for only when a load succeeds. An attempt that fails drops the old image,
// while a value refused before any attempt keeps it.
TEST(CControlBaseFont, FailedImageLoadLeavesNoImage) {
  TestSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<testlabel name='l' image='201'/>"));
  TestLabel* label = Label(host, L"l");
  ASSERT_NE(nullptr, label->GetImage());
  // A load that is tried and fails leaves no image; a value that names no image at all (empty,
  // or a skin name without a table entry) is rejected before anything is replaced.
  const struct {
    const wchar_t* reference;
    bool keepsImage;
  } cases[] = {{L"203", false},
               {L"abc", false},
               {L"missing.png", false},
               {L"", true},
               {L"skin:IDB_STRIP", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.reference)));
    // Puts an image back before each case, since the case before may have removed it. Its repaint
    // request is then cleared, so that the empty list below speaks for the failed load alone.
    ASSERT_TRUE(label->SetImageResource(201, L"PNG"));
    host.ClearRecords();
    EXPECT_EQ(E_FAIL, label->SetAttribute(L"image", c.reference, TRUE));
    EXPECT_EQ(c.keepsImage, label->GetImage() != nullptr);
    EXPECT_TRUE(host.Updates().empty());
  }
  EXPECT_THAT(system.Log(), HasSubstr("\"203\""));
  EXPECT_EQ(E_FAIL, label->SetAttribute(L"skin", L"IDB_STRIP", TRUE));  // no package
  EXPECT_FALSE(label->SetImageFile(L"missing.png"));
  // The direct calls report failure as well, not only the attribute.
  EXPECT_FALSE(label->LoadImage(L"0"));

  // A successful load asks for a repaint.
  host.ClearRecords();
  // The label may have no image at this point, and a good load must still work after the failed
  // ones.
  EXPECT_TRUE(label->LoadImage(L"202"));
  ASSERT_EQ(1u, host.Updates().size());
  EXPECT_TRUE(host.Updates()[0].update);
}

// "skin" takes a table name with or without the "skin:" prefix. "image" needs the prefix for a
// table name and takes anything else as a file or resource. Names missing from the table and empty
// ones fail.
TEST(CControlBaseFont, SkinNamesResolveThroughThePackagesImageTable) {
  TestSystem system((TestFolder() + L"fixture-package\\").c_str());
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    bool loads;
  } cases[] = {
      {L"skin", L"IDB_STRIP", true},       {L"image", L"skin:IDB_STRIP", true},
      {L"image", L"strip.png", true},      {L"skin", L"IDB_NONE", false},
      {L"image", L"skin:IDB_NONE", false}, {L"skin", L"", false},
      {L"skin", L"skin:IDB_STRIP", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L"=" + c.value));
    // A new label for each case, so that an image from an earlier case can't pass for a successful
    // load.
    TestLabel label(nullptr, nullptr);
    EXPECT_EQ(c.loads ? 1 : E_FAIL, label.SetAttribute(c.name, c.value, TRUE));
    EXPECT_EQ(c.loads, label.GetImage() != nullptr);
    if (c.loads) {
      // The strip is cut by the default count of four frames, each 8 pixels wide.
      EXPECT_EQ(CSize(8, 8), label.GetFrameSize());
    }
  }
}

// A face that does not exist, a size of 0 and a negative size must all get through a repaint. Only
// the missing face is also checked for visible text, since the test expects nothing particular of
// the two bad sizes.
TEST(CControlBaseFont, MissingFontFaceOrBadSizeDrawsWithoutFailing) {
  TestSystem system;
  ControlTestHost host(CRect(0, 0, 200, 90));
  ASSERT_TRUE(host.LoadControls(
      L"<testlabel name='missing' pos='0,0,200,30' fontname='No Such Face 4711' fontwidth='20'"
      L" title='Hello'/>"
      L"<testlabel name='zero' pos='0,30,200,60' fontwidth='0' title='Hello'/>"
      L"<testlabel name='negative' pos='0,60,200,90' fontwidth='-5' title='Hello'/>"));
  // A label lost while loading would leave fewer cases to draw, and the repaints would then prove
  // less than they seem to.
  ASSERT_EQ(3u, host.GetControlCount());
  ASSERT_TRUE(host.Repaint());
  // Draws a second time, so that painting again with the same unusable font is covered as well.
  ASSERT_TRUE(host.Repaint());
  EXPECT_THAT(system.Log(), HasSubstr("No Such Face 4711"));
  // The title is written all the same, in the default face.
  int written = 0;
  // Stays within the 30 rows of the label with the missing face, so that the labels below it don't
  // add to the count. Every pixel that is not the white background counts as written.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (host.PixelRgb(x, y) != 0xFFFFFF) ++written;
    }
  }
  EXPECT_LT(0, written);
}
