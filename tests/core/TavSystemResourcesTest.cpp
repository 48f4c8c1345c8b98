// The UI package in its three forms, the resource index's filters and the look-ups over it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CLogger.h"
#include "core/CTavObject.h"
#include "core/CXmlDocument.h"
#include "core/TavSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestZipWriter.h"

namespace {

std::wstring TestFolder() {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path(module);
  return path.substr(0, path.rfind(L'\\') + 1);
}

// A file that cannot be opened and an empty file both give an empty string, so callers check the
// size of the result before they compare with it or cut it up.
std::string ReadWholeFile(const std::wstring& path) {
  TempFolder unused;
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  // Trims the buffer to what was really read, so a short or failed read leaves no padding zeros at
  // the end.
  bytes.resize(read);
  return bytes;
}

// Starts a system over a package and sends its log lines, level 1 and up, into a folder.
class PackageTest : public testing::Test {
 protected:
  // The system and the exe path are static state that outlives the fixture, so both are reset
  // here; otherwise the next test would inherit this one's folder.
  void TearDown() override {
    TavSystem::Release();
    TavSystem::SetExePath(L"");
  }
  // May be called several times in one test. Each call releases the system before it, so a pointer
  // from an earlier call must not be used afterwards. The caller does not delete the result; the
  // next Start or TearDown releases it.
  TavSystem* Start(LPCWSTR exeFolder, LPCWSTR resourceFile, DWORD language = 1033,
                   LPCWSTR style = L"") {
    TavSystem::Release();
    // Set before the constructor runs, because the constructor is not given the folder and has to
    // find it already in place.
    TavSystem::SetExePath(exeFolder);
    auto* system = new TavSystem(nullptr, language, resourceFile, 0, 0, style);  // see Instance
    CLogger* logger = CLogger::Instance();
    logger->SetLogFile((m_logFolder.Path() + L"test.log").c_str());
    logger->SetLevel(0);
    return system;
  }
  std::string Log() const { return m_logFolder.Read(L"test.log"); }

  // gtest makes a new fixture object for each test, so the folder is new too and a line logged by
  // one test cannot satisfy a search in another. Within a test it stays the same across calls to
  // Start.
  TempFolder m_logFolder;
};

// The same expectations run against each form, so a difference between reading loose files, a zip
// file and an embedded resource shows up as a failure of one form only.
enum class Form { kFolder, kZipBeside, kResource };

class PackageForms : public PackageTest, public testing::WithParamInterface<Form> {
 protected:
  // The folder form gives the exe folder and no package name; the other two give a package name
  // and leave the exe folder empty. A new Form needs a case here, or m_system stays null and the
  // tests crash on it.
  void SetUp() override {
    switch (GetParam()) {
      case Form::kFolder:
        m_system = Start((TestFolder() + L"fixture-package\\").c_str(), L"");
        break;
      case Form::kZipBeside:
        m_system = Start(L"", L"fixture.ui");
        break;
      case Form::kResource:
        m_system = Start(L"", L"res:101");
        break;
    }
  }
  // Not owned here: the inherited TearDown releases the system after each test.
  TavSystem* m_system = nullptr;
};

std::wstring Attribute(CXmlDocument& document, LPCWSTR element, LPCWSTR name) {
  return document.GetChild(element).GetAttribute(name).GetValue();
}

}  // namespace

TEST_P(PackageForms, TablesHoldTheEntriesThatPassTheFilters) {
  TavSystem* s = m_system;
  // HasPackage returns a BOOL; the double negation makes it a plain bool, so a nonzero value other
  // than 1 would still compare equal to true.
  EXPECT_EQ(GetParam() != Form::kFolder, !!s->HasPackage());
  EXPECT_STREQ(L"Fixture & Co", s->GetConfig(L"title"));
  EXPECT_STREQ(L"third", s->GetConfig(L"twice"));  // later entries win, nested ones too
  EXPECT_STREQ(L"from more.xml", s->GetConfig(L"nested"));
  EXPECT_STREQ(L"", s->GetConfig(L"zh_nested"));  // a nested index of another language
  EXPECT_STREQ(L"", s->GetConfig(L"ignored"));

  // "defaultStyle" takes effect from where it stands in the index, and reaches nested files.
  EXPECT_STREQ(L"blue", s->GetCurrentStyle());
  // An entry bound to a style is judged by the style in force when it is reached. The early ones
  // are met before blue is set and are dropped; the late ones pass. Dropped entries read back as
  // an empty string.
  EXPECT_STREQ(L"", s->GetXmlFile(L"styled_early"));
  EXPECT_STREQ(L"late.xml", s->GetXmlFile(L"styled_late"));
  // Bound to red, so it stays out while the style is blue. StyleGivenAtConstructionIsKept shows
  // the same entry passing under red.
  EXPECT_STREQ(L"", s->GetXmlFile(L"styled_red"));
  EXPECT_STREQ(L"", s->GetImageFile(L"IDB_EARLY"));
  EXPECT_STREQ(L"skins\\late.png", s->GetImageFile(L"IDB_LATE"));
  EXPECT_STREQ(L"", s->GetString(L"early"));
  EXPECT_STREQ(L"late", s->GetString(L"late"));
  EXPECT_STREQ(L"styled", s->GetString(L"nested_styled"));

  // Start uses language 1033 unless told otherwise, which LanguageName turns into en-us, so
  // entries for Chinese are left out. ChineseSystemTakesChineseEntriesAndFace checks the reverse.
  EXPECT_STREQ(L"", s->GetString(L"zh_only"));
  EXPECT_STREQ(L"en", s->GetString(L"en_only"));
  EXPECT_STREQ(L"Hello Fixture", s->GetString(L"greeting"));
  // The escapes keep the expected text independent of the encoding this source is saved in.
  EXPECT_STREQ(L"Gr\u00fc\u00dfe \u4f60\u597d", s->GetString(L"unicode"));
}

TEST_P(PackageForms, FontsTakeTheirFaceStyleBitsAndSystemFilter) {
  TavFontInfo font;
  ASSERT_TRUE(m_system->GetFont(L"font.default", font));
  EXPECT_STREQ(L"Segoe UI", font.face);  // the default face from version 6 on, in English
  EXPECT_EQ(12, font.size);
  EXPECT_EQ(TavFontInfo::kBold | TavFontInfo::kItalic, font.style);

  ASSERT_TRUE(m_system->GetFont(L"font.capital", font));
  // The same font object still held bold, italic and size 12 from the look-up above, so the zeros
  // also show that GetFont overwrites what was there.
  EXPECT_EQ(0, font.style);  // only "true" sets a bit
  EXPECT_EQ(0, font.size);

  // Skipping returns from the test at once. The checks above have already run on every system; the
  // ones below need a known name to match the fonts' lists against.
  if (TavSystem::GetOSName() != L"win7") GTEST_SKIP() << "the filters below assume Windows 7";
  ASSERT_TRUE(m_system->GetFont(L"font.xp7", font));
  EXPECT_EQ(TavFontInfo::kUnderline | TavFontInfo::kStrikeout, font.style);
  EXPECT_FALSE(m_system->GetFont(L"font.vista", font));
  EXPECT_FALSE(m_system->GetFont(L"font.blank", font));  // " win7" keeps its blank
}

TEST_P(PackageForms, XmlFilesResolveByEveryNameFormAndParseAlike) {
  // With or without the xml: prefix and the .xml ending, dlg_test reaches the same root element.
  // styled_late is a table name whose file is called late.xml.
  struct Case {
    LPCWSTR name;
    LPCWSTR element;
  } cases[] = {{L"dlg_test", L"dlg"},         {L"xml:dlg_test", L"dlg"}, {L"dlg_test.xml", L"dlg"},
               {L"xml:dlg_test.xml", L"dlg"}, {L"styled_late", L"dlg"},  {L"plain.xml", L"dlg"}};
  for (const Case& c : cases) {
    // A fresh document for each name, so an element parsed for one case cannot make the next one
    // pass.
    CXmlDocument document;
    ASSERT_TRUE(m_system->LoadXmlFile(document, c.name)) << c.name;
    EXPECT_TRUE(document.GetChild(c.element).IsValid()) << c.name;
  }
  CXmlDocument document;
  ASSERT_TRUE(m_system->LoadXmlFile(document, L"dlg_test"));
  // Entities expanded and line ends kept, whichever form the package has.
  EXPECT_EQ(L"a\nb & c<d", Attribute(document, L"dlg", L"title"));
  EXPECT_EQ(L"line one\nline two", Attribute(document, L"dlg", L"note"));

  // The XML table's files live in the package's xml folder: finding them there is no failure.
  EXPECT_EQ(std::string::npos, Log().find("failed")) << Log();

  CXmlDocument missing;
  EXPECT_FALSE(m_system->LoadXmlFile(missing, L"no_such_dialog"));
  EXPECT_FALSE(missing.GetChild(L"dlg").IsValid());
  EXPECT_NE(std::string::npos, Log().find("no_such_dialog failed, not found xml"));
}

TEST_P(PackageForms, SkinFilesAndKeysResolveTheSame) {
  std::vector<BYTE> bytes;
  ASSERT_TRUE(m_system->ReadSkinFile(L"strip.png", bytes));
  // The expected bytes come from the loose file whatever the form, so the zip and the resource are
  // compared byte for byte with the copy on disk.
  std::string expected = ReadWholeFile(TestFolder() + L"fixture-package\\strip.png");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, std::string(bytes.begin(), bytes.end()));
  EXPECT_FALSE(m_system->ReadSkinFile(L"missing.png", bytes));
  // The vector still held strip.png before this call, so being empty means that a failed read
  // clears it instead of leaving old bytes behind.
  EXPECT_TRUE(bytes.empty());

  // The skin: prefix is optional for a table name, but it has to be in lower case: SKIN: is not
  // taken as the prefix and finds nothing.
  EXPECT_STREQ(m_system->GetImageFile(L"IDB_STRIP"), m_system->GetImageFile(L"skin:IDB_STRIP"));
  EXPECT_STREQ(L"strip.png", m_system->GetImageFile(L"skin:IDB_STRIP"));
  EXPECT_STREQ(L"", m_system->GetImageFile(L"SKIN:IDB_STRIP"));
}

TEST_P(PackageForms, ImagesLoadByFileNameSkinNameAndResourceNumber) {
  // A reference may be a file name, a skin: table name or a number. plain.xml is the case of a
  // file that is present, as the XML test shows, but does not decode as an image.
  struct Case {
    LPCWSTR reference;
    BOOL loads;
  } cases[] = {
      {L"strip.png", TRUE}, {L"skin:IDB_STRIP", TRUE}, {L"201", TRUE},  {L"202", TRUE},
      {L"", FALSE},         {L"skin:IDB_NONE", FALSE}, {L"999", FALSE}, {L"missing.png", FALSE},
      {L"plain.xml", FALSE}};
  for (const Case& c : cases) {
    Gdiplus::Image* image = nullptr;
    // Compares with TRUE itself, so LoadImageReference has to return exactly 1 on success and not
    // just some nonzero value.
    EXPECT_EQ(c.loads, m_system->LoadImageReference(c.reference, FALSE, image)) << c.reference;
    // The caller owns the image it gets back; wrapping it before the first early continue frees it
    // on each path through the loop.
    std::unique_ptr<Gdiplus::Image> owned(image);
    EXPECT_EQ(c.loads, image != nullptr) << c.reference;
    if (!image) continue;
    EXPECT_EQ(32u, image->GetWidth()) << c.reference;
    EXPECT_EQ(8u, image->GetHeight()) << c.reference;
  }

  CBitmap bitmap;
  CSize size;
  ASSERT_TRUE(m_system->LoadBitmapFile(L"strip.png", bitmap, size));
  EXPECT_EQ(CSize(32, 8), size);
  EXPECT_FALSE(m_system->LoadBitmapFile(L"plain.xml", bitmap, size));  // text is no image

  if (GetParam() == Form::kFolder) return;  // on disk an icon comes from the shell
  HICON icon = nullptr;
  ASSERT_TRUE(m_system->LoadIconFile(L"strip.png", icon));
  EXPECT_NE(nullptr, icon);
  // LoadIconFile hands the icon over, so it has to be destroyed here.
  DestroyIcon(icon);
}

// Runs each TEST_P once per form. A new Form has to be added to this list, to SetUp and to the
// naming function below.
INSTANTIATE_TEST_SUITE_P(Package, PackageForms,
                         testing::Values(Form::kFolder, Form::kZipBeside, Form::kResource),
                         [](const testing::TestParamInfo<Form>& info) {
                           // gtest needs a distinct name for each parameter, made of letters,
                           // digits and underscores. The default covers kResource, so a further
                           // form without its own case would get the same name, which gtest
                           // rejects.
                           switch (info.param) {
                             case Form::kFolder:
                               return "Folder";
                             case Form::kZipBeside:
                               return "ZipBeside";
                             default:
                               return "Resource";
                           }
                         });

TEST_F(PackageTest, KeySubstitutionFollowsTheStringTable) {
  TavSystem* s = Start((TestFolder() + L"fixture-package\\").c_str(), L"");
  // key_a is x and key_b is y. An unknown key such as [z] stays as written and the scan goes on
  // behind it. In [[key_a]] the inner pair is the key, which leaves [x], and as x is no key that
  // result stands.
  struct Case {
    LPCWSTR text;
    LPCWSTR expected;
  } cases[] = {{L"[key_a]-[key_b]", L"x-y"},
               {L"[z]-[key_b]", L"[z]-y"},
               {L"[]", L"[]"},
               {L"[", L"["},
               {L"]x[key_a]", L"]xx"},
               {L"[key_a][key_a]", L"xx"},
               {L"[KEY_A]", L"[KEY_A]"},
               {L"[[key_a]]", L"[x]"}};
  for (const Case& c : cases) {
    CString text = c.text;
    s->ReplaceStringKeys(text);
    EXPECT_STREQ(c.expected, text) << c.text;
  }
  // A value that holds its own key stops instead of growing without end.
  CString loop = L"[loop]";
  s->ReplaceStringKeys(loop);
  // The text comes back as it went in, and the log line names the key that caused the stop.
  EXPECT_STREQ(L"[loop]", loop);
  EXPECT_NE(std::string::npos, Log().find("ReplaceStringKeys stopped at key loop"));
  // One that holds its key twice doubles at every round: it stops at a bounded length, long
  // before the count of replacements would stop it.
  CString doubling = L"a [twice] b";
  // Doubling soon gets out of hand: 20 rounds would give over a million copies of the key. A limit
  // on length ends it while the text is still small.
  s->ReplaceStringKeys(doubling);
  // The result is the original text, not a partly expanded one.
  EXPECT_STREQ(L"a [twice] b", doubling);
  EXPECT_NE(std::string::npos, Log().find("ReplaceStringKeys stopped at key twice"));

  // An object's name is taken as written; its text attributes are the ones that substitute.
  CTavObject object;
  object.SetAttribute(L"name", L"[APP_NAME]", TRUE);
  EXPECT_STREQ(L"[APP_NAME]", object.GetName());
  CString title = L"[APP_NAME] [APP_VER]";
  // The static form takes no system and works on the running one, so a system must have been
  // started first; here it finds Fixture and 1.0 in the fixture's strings.
  CTavObject::ReplaceStringKeys(title);
  EXPECT_STREQ(L"Fixture 1.0", title);
}

// Language 2052 is zh-cn in LanguageName, so the entries that the English run drops are kept here
// and en_only is dropped instead.
TEST_F(PackageTest, ChineseSystemTakesChineseEntriesAndFace) {
  TavSystem* s = Start((TestFolder() + L"fixture-package\\").c_str(), L"", 2052);
  EXPECT_STREQ(L"zh", s->GetString(L"zh_only"));
  EXPECT_STREQ(L"", s->GetString(L"en_only"));
  EXPECT_STREQ(L"zh", s->GetConfig(L"zh_nested"));
  TavFontInfo font;
  ASSERT_TRUE(s->GetFont(L"font.default", font));
  // Below version 6 the default face is Tahoma in any language, as DefaultFontFaces shows, so the
  // Chinese face is expected only from 6 on.
  if (TavSystem::GetOSMajorVersion() >= 6) {
    EXPECT_STREQ(L"\u5fae\u8f6f\u96c5\u9ed1", font.face);
  }
}

TEST_F(PackageTest, StyleGivenAtConstructionIsKept) {
  TavSystem* s = Start((TestFolder() + L"fixture-package\\").c_str(), L"", 1033, L"red");
  EXPECT_STREQ(L"red", s->GetCurrentStyle());
  // The index's defaultStyle is still stored as a plain config value; it just does not replace a
  // style that was passed in.
  EXPECT_STREQ(L"blue", s->GetConfig(L"defaultStyle"));
  // The style filter follows the style in force, red, and so turns round what the blue run finds:
  // styled_red passes and styled_late does not.
  EXPECT_STREQ(L"red.xml", s->GetXmlFile(L"styled_red"));
  EXPECT_STREQ(L"", s->GetXmlFile(L"styled_late"));
}

TEST_F(PackageTest, PackageEntriesAreLimitedAndCached) {
  TavSystem* s = Start(L"", L"fixture-limits.ui");
  ASSERT_TRUE(s->HasPackage());
  DWORD size = 0;
  EXPECT_NE(nullptr, s->ReadZipFile(L"exact.bin", size));
  // The limit is inclusive: 4194304 is 4 x 1024 x 1024 bytes, so a file of exactly 4 MiB is read
  // and the larger over.bin is refused.
  EXPECT_EQ(4194304u, size);
  EXPECT_EQ(nullptr, s->ReadZipFile(L"over.bin", size));
  // Size held 4194304 from the call before, so zero shows that a failed read resets it.
  EXPECT_EQ(0u, size);
  EXPECT_EQ(nullptr, s->ReadZipFile(L"empty.bin", size));
  EXPECT_EQ(nullptr, s->ReadZipFile(L"sub\\missing.bin", size));
  std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("Load zip file over.bin failed, file too large"));
  EXPECT_NE(std::string::npos, log.find("Load zip file empty.bin failed, file is empty"));
  // The name was asked for with a backslash; the log shows the form used for the search, with a
  // forward slash.
  EXPECT_NE(std::string::npos, log.find("Load zip file sub/missing.bin failed, not found file"));

  // Any letter case and either separator reach the one cached copy.
  const BYTE* first = s->ReadZipFile(L"XML\\Resource.XML", size);
  // Asserted first because two failed reads would both give null and the comparison of pointers
  // below would pass for the wrong reason.
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, s->ReadZipFile(L"xml/resource.xml", size));
  MemFileInfo cached;
  EXPECT_TRUE(s->FindZipCache(L"xml/RESOURCE.xml", cached));
  EXPECT_EQ(first, cached.buffer);
}

// The damage is confined to one entry: the package still opens and its index still loads, and only
// reading damaged.txt fails.
TEST_F(PackageTest, CorruptEntryFailsWithItsLogLine) {
  TavSystem* s = Start(L"", L"fixture-corrupt.ui");
  ASSERT_TRUE(s->HasPackage());
  EXPECT_STREQ(L"Fixture & Co", s->GetConfig(L"title"));
  DWORD size = 0;
  EXPECT_EQ(nullptr, s->ReadZipFile(L"damaged.txt", size));
  EXPECT_NE(std::string::npos,
            Log().find("Load zip file damaged.txt failed, could not unzip file"));
}

TEST_F(PackageTest, BrokenPackagesLeaveTheTablesEmpty) {
  TempFolder folder;
  std::string zip = ReadWholeFile(TestFolder() + L"fixture.ui");
  // Guards the cuts below. With an empty string, size minus 10 would wrap to a huge number and
  // substr would return the whole of it, so the case would test nothing.
  ASSERT_GT(zip.size(), 100u);
  // A zip archive is opened through the record at its end, so losing the last 10 bytes spoils it
  // just as losing half of it does.
  struct Case {
    LPCWSTR file;
    std::string bytes;
  } cases[] = {{L"truncated.ui", zip.substr(0, zip.size() / 2)},
               {L"tail-cut.ui", zip.substr(0, zip.size() - 10)},
               {L"text.ui", "this is not a zip archive"},
               {L"empty.ui", ""}};
  for (const Case& c : cases) {
    folder.Write(c.file, c.bytes);
    // The temporary folder holds no xml folder, so falling back to loose files cannot fill the
    // tables either and an empty title is the right answer.
    TavSystem* s = Start(folder.Path().c_str(), c.file);
    EXPECT_FALSE(s->HasPackage()) << c.file;
    EXPECT_STREQ(L"", s->GetConfig(L"title")) << c.file;
  }
}

TEST_F(PackageTest, MissingOrMalformedIndexLeavesTheTablesEmpty) {
  TempFolder empty;
  TavSystem* s = Start(empty.Path().c_str(), L"");
  EXPECT_FALSE(s->LoadResources());
  // The default index name is reported even though no such file exists, which lets the checks
  // below tell a fallback to folders from a package.
  EXPECT_STREQ(L"xml\\resource.xml", s->GetResourceFile());

  TempFolder malformed;
  // The text breaks off in the middle of an attribute. The title entry had already begun, but
  // nothing of it may reach the table.
  malformed.Write(L"xml\\resource.xml", "<root><res type=\"cfg\" name=\"title\" value=");
  s = Start(malformed.Path().c_str(), L"");
  EXPECT_FALSE(s->LoadResources());
  EXPECT_STREQ(L"", s->GetConfig(L"title"));
  EXPECT_NE(std::string::npos, Log().find("resource.xml failed,"));

  // A missing package file and "res:" without a number both fall back to plain folders.
  s = Start(empty.Path().c_str(), L"absent.ui");
  EXPECT_STREQ(L"xml\\resource.xml", s->GetResourceFile());
  // None of these gives a usable number: nothing after the colon, letters, and zero.
  for (LPCWSTR name : {L"res:", L"res:abc", L"res:0"}) {
    s = Start(empty.Path().c_str(), name);
    EXPECT_STREQ(L"xml\\resource.xml", s->GetResourceFile()) << name;
  }
  s = Start(empty.Path().c_str(), L"res:999");  // no such resource
  EXPECT_FALSE(s->HasPackage());
  // A resource that does not exist, or an id no resource can have, reads the folder tree.
  TempFolder plain;
  // This folder has a real index, so reading back the value plain proves that the fallback
  // happened and did more than report the default name.
  plain.Write(L"xml\\resource.xml",
              "<root><res type=\"cfg\" name=\"title\" value=\"plain\"/></root>");
  // Resource ids are 16 bits wide, at most 65535. Cut to 16 bits, 70000 would become 4464 and
  // could hit an unrelated resource, so it has to be refused instead.
  for (LPCWSTR name : {L"res:999", L"res:70000"}) {
    s = Start(plain.Path().c_str(), name);
    EXPECT_STREQ(L"xml\\resource.xml", s->GetResourceFile()) << name;
    EXPECT_TRUE(s->LoadResources()) << name;
    EXPECT_STREQ(L"plain", s->GetConfig(L"title")) << name;
  }
}

namespace {

// Puts one entry before the include and one after it. before_ in the table shows that the file was
// started, after_ that reading went on once the include had returned. Name and file go in
// unescaped, so they must hold no XML special characters.
std::string IndexIncluding(const std::string& name, const std::string& file) {
  const std::string before = "<res type=\"cfg\" name=\"before_" + name + "\" value=\"1\"/>";
  const std::string include = "<res type=\"res\" file=\"" + file + "\"/>";
  const std::string after = "<res type=\"cfg\" name=\"after_" + name + "\" value=\"1\"/>";
  return "<root>" + before + include + after + "</root>";
}

}  // namespace

TEST_F(PackageTest, AnIndexThatIncludesItselfIsReadOnce) {
  // Each case lists the index first and then the files it passes through. The loops differ in how
  // the name is spelled, so comparing names as written would miss the ones in other letters or
  // with dot parts.
  const struct {
    const char* what;
    bool zipped;
    std::vector<std::pair<std::wstring, std::string>> files;
  } kCases[] = {
      {"directly", false, {{L"xml\\resource.xml", IndexIncluding("root", "xml\\resource.xml")}}},
      {"in other letters",
       false,
       {{L"xml\\resource.xml", IndexIncluding("root", "XML\\Resource.XML")}}},
      {"by another path",
       false,
       {{L"xml\\resource.xml", IndexIncluding("root", "xml\\..\\xml/resource.xml")}}},
      {"through two others",
       false,
       {{L"xml\\resource.xml", IndexIncluding("root", "xml\\a.xml")},
        {L"xml\\a.xml", IndexIncluding("a", "xml\\b.xml")},
        {L"xml\\b.xml", IndexIncluding("b", "xml\\resource.xml")}}},
      {"in a package", true, {{L"xml/resource.xml", IndexIncluding("root", "XML\\resource.xml")}}},
      {"in a package through another",
       true,
       {{L"xml/resource.xml", IndexIncluding("root", "xml/a.xml")},
        {L"xml/a.xml", IndexIncluding("a", "xml/resource.xml")}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    TestZipWriter zip;
    for (const auto& file : c.files) {
      if (c.zipped) {
        // Narrows the name character by character, which is right only for plain ASCII names like
        // the ones above.
        zip.Add(std::string(file.first.begin(), file.first.end()), file.second);
      } else {
        folder.Write(file.first, file.second);
      }
    }
    // In the zipped cases the folder holds nothing but the package, so the entries found below can
    // only have come out of it.
    if (c.zipped) folder.Write(L"pkg.ui", zip.Bytes());
    TavSystem* s = Start(folder.Path().c_str(), c.zipped ? L"pkg.ui" : L"");
    // Skipping a repeated include does not count as a failure: the load succeeds and the entries
    // behind the include are still read.
    EXPECT_TRUE(s->LoadResources());
    EXPECT_STREQ(L"1", s->GetConfig(L"before_root"));
    EXPECT_STREQ(L"1", s->GetConfig(L"after_root"));
    // In the longer loops file a must also carry on after its include, so a loop found further
    // down does not cut short the files above it.
    if (c.files.size() > 1) {
      EXPECT_STREQ(L"1", s->GetConfig(L"after_a"));
    }
    EXPECT_NE(std::string::npos, Log().find("skipped, the index includes itself"));
  }
}

TEST_F(PackageTest, IndexFilesNestDeepestToTheCap) {
  TempFolder folder;
  // A few files more than the cap, so the chain is still going when it is cut off. With the 16
  // named in the log line, files 0 to 19 are written, 0 to 15 are read and the include of
  // index16.xml is skipped.
  const int kFiles = TavSystem::kMaxIndexDepth + 4;
  for (int i = 0; i < kFiles; ++i) {
    // File 0 has to be called resource, since that is the index the system opens by itself; the
    // others are reached only through includes.
    const std::string name = i == 0 ? "resource" : "index" + std::to_string(i);
    folder.Write(L"xml\\" + std::wstring(name.begin(), name.end()) + L".xml",
                 IndexIncluding(std::to_string(i), "xml\\index" + std::to_string(i + 1) + ".xml"));
  }
  TavSystem* s = Start(folder.Path().c_str(), L"");
  s->LoadResources();
  EXPECT_STREQ(L"1", s->GetConfig(L"after_0"));
  const CString deepest =
      L"after_" + CString(std::to_wstring(TavSystem::kMaxIndexDepth - 1).c_str());
  const CString tooDeep = L"after_" + CString(std::to_wstring(TavSystem::kMaxIndexDepth).c_str());
  // Depth counts from the index itself at 0, so the last file read is number cap minus 1, here
  // after_15, and after_16 is missing.
  EXPECT_STREQ(L"1", s->GetConfig(deepest));
  EXPECT_STREQ(L"", s->GetConfig(tooDeep));
  EXPECT_NE(std::string::npos, Log().find("skipped, more than 16 index files nested"));
}

TEST_F(PackageTest, WhatGoesWrongWhileThePackageLoadsReachesTheLogItSetsUp) {
  TempFolder folder;
  // The index names its own log file and level, and then goes wrong twice: it includes itself and
  // a file that does not exist.
  folder.Write(L"xml\\resource.xml",
               "<root><res type=\"cfg\" name=\"logfile\" value=\"start.log\"/>"
               "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
               "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>"
               "<res type=\"res\" file=\"xml\\resource.xml\"/>"
               "<res type=\"res\" file=\"xml\\absent.xml\"/></root>");
  TavSystem::Release();
  TavSystem::SetExePath(folder.Path().c_str());
  // Built directly and not through Start, which would point the logger at test.log after
  // construction and so hide whether the package's own settings took effect.
  new TavSystem(nullptr, 1033, L"", 0, 0, L"");  // owned through Instance until Release
  TavSystem::Release();
  const std::string log = folder.Read(L"start.log");
  const size_t start = log.find("Start---");
  ASSERT_NE(std::string::npos, start) << log;
  // The search begins at the start marker, so the message has to stand after it in the file and
  // not before.
  EXPECT_NE(std::string::npos, log.find("resource.xml skipped, the index includes itself", start))
      << log;
}

TEST_F(PackageTest, FilesInTheCurrentDirectoryDoNotReplaceTheUi) {
  TempFolder planted;
  planted.Write(L"xml\\resource.xml",
                "<root><res type=\"cfg\" name=\"title\" value=\"planted\"/></root>");
  planted.Write(L"planted.xml", "<dlg name=\"planted\"/>");
  planted.Write(L"planted.png", "not even an image");
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(planted.Path().c_str()));

  // The exe folder is empty, so anything found below could only have come from the current
  // directory.
  TempFolder empty;
  TavSystem* s = Start(empty.Path().c_str(), L"");
  EXPECT_STREQ(L"", s->GetConfig(L"title"));
  CXmlDocument document;
  EXPECT_FALSE(s->LoadXmlFile(document, L"planted.xml"));
  std::vector<BYTE> bytes;
  EXPECT_FALSE(s->ReadSkinFile(L"planted.png", bytes));
  // Restored before the folders go out of scope, because Windows does not delete a directory that
  // is a process's current one. The checks above are EXPECTs, which do not leave the function, so
  // this line is reached even when they fail.
  SetCurrentDirectoryW(previous);
}

// Several Chinese ids share zh-tw and 2052 alone here gives zh-cn. An id with no name of its own,
// such as 1031 or 0, falls back to en-us, so language filters have a value to compare with.
TEST(TavSystemRules, LanguageNames) {
  struct Case {
    DWORD id;
    LPCWSTR name;
  } cases[] = {{1028, L"zh-tw"}, {3076, L"zh-tw"}, {4100, L"zh-tw"}, {2052, L"zh-cn"},
               {1033, L"en-us"}, {1031, L"en-us"}, {0, L"en-us"}};
  for (const Case& c : cases) EXPECT_STREQ(c.name, TavSystem::LanguageName(c.id)) << c.id;
}

// Platform and version numbers must match a known combination; 4.5 on platform 1 or 6.3 on
// platform 2 gives an empty name instead of the nearest one. On such a system a list like winxp
// matches nothing, as the next test shows.
TEST(TavSystemRules, OperatingSystemNames) {
  struct Case {
    DWORD platform, major, minor;
    LPCWSTR name;
  } cases[] = {{1, 4, 0, L"win95"},   {1, 4, 10, L"win98"}, {1, 4, 90, L"winme"},
               {1, 4, 5, L""},        {2, 3, 51, L"winnt"}, {2, 4, 0, L"winnt"},
               {2, 5, 0, L"win2000"}, {2, 5, 1, L"winxp"},  {2, 5, 2, L"win2003"},
               {2, 6, 0, L"vista"},   {2, 6, 1, L"win7"},   {2, 6, 2, L"win8"},
               {2, 6, 3, L""},        {2, 10, 0, L""},      {0, 6, 1, L""}};
  for (const Case& c : cases) {
    EXPECT_STREQ(c.name, TavSystem::OSName(c.platform, c.major, c.minor))
        << c.platform << " " << c.major << "." << c.minor;
  }
}

// The list is split at commas and its parts are compared without regard to case but with blanks
// kept, so " win7" is not win7. A lone comma yields an empty part that equals an empty name, while
// an empty list has no parts and matches nothing.
TEST(TavSystemRules, OperatingSystemLists) {
  struct Case {
    LPCWSTR list;
    LPCWSTR os;
    BOOL match;
  } cases[] = {{L"winxp,win7", L"win7", TRUE},
               {L"winxp,win7", L"winxp", TRUE},
               {L"winxp,win7", L"vista", FALSE},
               {L"winxp, win7", L"win7", FALSE},
               {L"WIN7", L"win7", TRUE},
               {L"", L"win7", FALSE},
               {L"win7,", L"win7", TRUE},
               {L",", L"", TRUE},
               {L"", L"", FALSE},
               {L"winxp", L"", FALSE}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, TavSystem::MatchOSNameList(c.list, c.os)) << c.list << " / " << c.os;
  }
}

// An empty face gets the default for the version and language. Below version 6 both newer default
// faces are swapped for Tahoma even when asked for by name, while another face such as Arial is
// left alone. Only zh-cn gets the Chinese face; zh-tw gets Segoe UI.
TEST(TavSystemRules, DefaultFontFaces) {
  const CString yaHei = L"\u5fae\u8f6f\u96c5\u9ed1";
  struct Case {
    CString face;
    int major;
    LPCWSTR language;
    CString expected;
  } cases[] = {{L"", 6, L"en-us", L"Segoe UI"},         {L"", 6, L"zh-cn", yaHei},
               {L"", 10, L"zh-tw", L"Segoe UI"},        {L"", 5, L"zh-cn", L"Tahoma"},
               {L"Segoe UI", 5, L"en-us", L"Tahoma"},   {yaHei, 5, L"zh-cn", L"Tahoma"},
               {L"Segoe UI", 6, L"en-us", L"Segoe UI"}, {L"Arial", 5, L"en-us", L"Arial"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(c.expected, TavSystem::DefaultFontFace(c.face, c.major, c.language))
        << c.major << " " << c.language;
  }
}

// A single dot is dropped and a double dot takes the part before it away: in the first path b goes
// together with the dots behind it, which leaves C:\a\c.xml.
TEST(TavSystemRules, PathCanonicalizeRemovesDotParts) {
  struct Case {
    LPCWSTR path;
    BOOL ok;
    LPCWSTR expected;
  } cases[] = {{L"C:\\a\\.\\b\\..\\c.xml", TRUE, L"C:\\a\\c.xml"},
               {L"C:\\a\\b\\..\\..\\c", TRUE, L"C:\\c"},
               {L"C:\\plain", TRUE, L"C:\\plain"}};
  for (const Case& c : cases) {
    CString path = c.path;
    EXPECT_EQ(c.ok, TavSystem::PathCanonicalize(path)) << c.path;
    EXPECT_STREQ(c.expected, path) << c.path;
  }
  // MAX_PATH is 260, so this is 270 characters, more than the function accepts. After the failure
  // the caller's text still has its full length and is not cut.
  CString tooLong(L'a', MAX_PATH + 10);
  EXPECT_FALSE(TavSystem::PathCanonicalize(tooLong));
  EXPECT_EQ(MAX_PATH + 10, tooLong.GetLength());
}
