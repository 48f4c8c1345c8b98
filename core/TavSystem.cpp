/*
 * Holds the UI's process-wide state: GDI+, COM, the log, the resource tables, the package, the
 * image caches, and the lists of dialogs, handlers and control factories. Construction starts
 * GDI+, reads the resource index into the tables, sets up the log from them, starts the task
 * manager and registers the built-in controls. A name is mapped through the tables to a file,
 * which is looked for on disk first and in the package after that. Listed dialogs and handlers
 * belong to the system, so they leave through its remove methods or at teardown.
 */
#include "core/TavSystem.h"

#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdarg>
#include <cwchar>

#include <shlwapi.h>

#include <algorithm>
#include <memory>

#include "controls/base/CControlBase.h"
#include "controls/base/CControlBaseFont.h"
#include "core/BuiltinControls.h"
#include "core/CDpiApi.h"
#include "core/CLogger.h"
#include "core/ImageHelpers.h"
#include "core/CTavActionTask.h"
#include "core/CTavHandler.h"
#include "core/CTavNotifyMsgTask.h"
#include "core/CTavObject.h"
#include "core/FileBytes.h"
#include "core/InstanceHandOver.h"
#include "core/PluginLoader.h"
#include "core/ProcessLauncher.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

TavSystem::TavSystem(HINSTANCE instance, DWORD languageId, LPCWSTR resourceFile, DWORD appId,
                     UINT defaultTemplateId, LPCWSTR style)
    : m_instance(instance), m_appId(appId) {
  // Init's steps reach the object through Instance(), so it must already be found there.
  s_instance = this;
  m_languageId = languageId;
  // The default template id is kept once it is set: a later system given another id leaves it
  // alone.
  if (s_defaultTemplateId == 0 && defaultTemplateId != 0) s_defaultTemplateId = defaultTemplateId;
  m_currentStyle = style;
  // A null or empty name stands for the index of the folder tree.
  m_resourceFile = (resourceFile && *resourceFile) ? resourceFile : L"xml\\resource.xml";
  // Registered before any window exists, so every window of the process knows it.
  InstanceHandOver::Message();
  Init();
  Step(L"com-init");
  if (FAILED(CoInitialize(nullptr))) LogEvent(4, L"CoInitialize failed");
  Step(L"controls");
  RegisterBuiltinControls();
}

// Teardown goes from the users to what they use. Handlers and dialogs go before the tables, images
// and factories they may still reach, and the image caches are emptied while GDI+ runs, as Uninit
// shuts it down at the very end.
TavSystem::~TavSystem() {
  Step(L"handlers");
  DeleteHandlers();
  Step(L"dialogs");
  DeleteDialogs();
  Step(L"tables");
  ClearTables();
  Step(L"zip-cache");
  ClearZipCache();
  m_nineGridFaces.Clear();
  m_decodedImages.Clear();
  m_titleFonts.Clear();
  Step(L"package");
  ClosePackage();
  Step(L"tray");
  RemoveTrayIcon();
  Step(L"com-uninit");
  CoUninitialize();
  Step(L"factories");
  FreeControlFactories();
  Uninit();
}

TavSystem* TavSystem::Instance() {
  // The constructor stores itself in s_instance, so the result of new can be dropped. A call may
  // therefore build a whole system; methods that must not do that test s_instance instead.
  if (!s_instance) new TavSystem(nullptr);  // owned through s_instance until Release
  return s_instance;
}

void TavSystem::Release() {
  if (!s_instance) return;
  delete s_instance;
  // Cleared only after the destructor has returned. Code that calls Instance() during teardown
  // still finds this system; with a null pointer it would build a second one.
  s_instance = nullptr;
}

void TavSystem::Init() {
  Step(L"gdiplus-start");
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&s_gdiplusToken, &input, nullptr);
  Step(L"resources");
  // The log is set up from the package, so what goes wrong while the package loads is told
  // once the log is there.
  s_holdingLogThread = GetCurrentThreadId();
  LoadResources();
  s_holdingLogThread = 0;
  Step(L"log");
  InitLog();
  WriteHeldLogLines();
  Step(L"dpi");
  // Comes after LoadResources because the dpiAware setting is read from the index's cfg entries.
  ApplyDpiAware();
  Step(L"task-start");
  // Started last, when the tables are filled and the log is set up, since tasks may need both.
  m_taskManager.Start(THREAD_PRIORITY_NORMAL);
}

void TavSystem::Uninit() {
  Step(L"task-stop");
  // The tasks end before the log and GDI+ go, as a task still running could use either.
  m_taskManager.Stop(INFINITE);
  Step(L"log-done");
  DoneLog();
  Step(L"gdiplus-shutdown");
  if (s_gdiplusToken) Gdiplus::GdiplusShutdown(s_gdiplusToken);
  s_gdiplusToken = 0;
}

BOOL TavSystem::IsDpiAwareValue(LPCWSTR value) {
  // Only a number counts: "1" gives TRUE, while "true" reads as 0 and gives FALSE.
  return value && _wtoi(value) == 1;
}

void TavSystem::ApplyDpiAware() {
  if (!IsDpiAwareValue(GetConfig(L"dpiAware"))) return;
  CDpiApi::SetProcessDPIAware();
}

// Empties what came from the earlier resources, then tells the forms of m_resourceFile apart: a
// path holding ".ui" is a package file, a "res:" prefix names a resource in the module, and
// anything else is an index file. When a package opens, the index is its entry xml\resource.xml.
// The decoded pictures and faces go as well, since they may show images of the old package.
BOOL TavSystem::LoadResources() {
  ClearTables();
  ClearZipCache();
  m_nineGridFaces.Clear();
  m_decodedImages.Clear();
  CString index = m_resourceFile;
  const CString path = GetExePath() + m_resourceFile;
  if (path.Find(L".ui") >= 0) {
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
      // Without the package file the folder tree is read, and m_resourceFile is changed to say so.
      m_resourceFile = index = L"xml\\resource.xml";
    } else {
      // A file that exists but does not open as a package is handed on by its own path and read as
      // a plain XML index.
      index = OpenPackageFile(path) ? CString(L"xml\\resource.xml") : path;
    }
  } else if (m_resourceFile.Find(L"res:") == 0) {
    // "res:101" gives 101. Text that is no number gives 0, which goes to the folders without a log
    // line.
    const int resourceId = _wtoi(m_resourceFile.Mid(4));
    // Without a resource of that id (none can be above 0xFFFF) the folder tree is read.
    const bool opened = resourceId > 0 && resourceId <= 0xFFFF &&
                        OpenPackageResource(static_cast<UINT>(resourceId));
    if (!opened) {
      if (resourceId != 0) {
        LogEvent(4, L"TavSystem: no UI package resource %s, the folders are read", m_resourceFile);
      }
      m_resourceFile = L"xml\\resource.xml";
    }
    index = L"xml\\resource.xml";
  }
  return LoadResourceXml(index, m_currentStyle);
}

BOOL TavSystem::OpenPackageFile(const CString& path) {
  // The old package is closed before the new file is read, so a failed read leaves none open. The
  // bytes move into the package, which keeps them from then on.
  m_package.Close();
  std::vector<BYTE> bytes;
  return ReadFileBytes(path, bytes) && m_package.OpenOwned(std::move(bytes));
}

BOOL TavSystem::OpenPackageResource(UINT resourceId) {
  // A system made by Instance() has no module handle, so the program's own module is searched.
  HMODULE module = m_instance ? m_instance : GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"UI");
  if (!resource) return FALSE;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return FALSE;
  // The old package is closed only now that the new data is in hand; a missing resource returns
  // above and leaves it open.
  m_package.Close();
  // Resource data stays mapped for the life of the module, so the archive can read it in place.
  return m_package.OpenMemory(static_cast<const BYTE*>(data), SizeofResource(module, resource));
}

namespace {

// Marks an index file as being loaded for as long as the object lives.
class IndexFileInProgress {
 public:
  IndexFileInProgress(std::vector<CString>& files, const CString& key) : m_files(files) {
    m_files.push_back(key);
  }
  // Guards nest like the calls that make them, so the last key in the list is the one this object
  // pushed, and it goes on an early return too.
  ~IndexFileInProgress() { m_files.pop_back(); }
  IndexFileInProgress(const IndexFileInProgress&) = delete;
  IndexFileInProgress& operator=(const IndexFileInProgress&) = delete;

 private:
  std::vector<CString>& m_files;
};

}  // namespace

// Gives an index file one spelling, so that the check for inclusion can compare plain text:
// separators are made alike and case is dropped. The prefix keeps a package entry apart from a
// disk file of the same name. The entry "XML\A.xml" becomes "package:xml/a.xml".
CString TavSystem::IndexFileKey(const CString& name, BOOL inPackage) {
  CString key = name;
  if (inPackage) {
    key.Replace(L'\\', L'/');
    key = L"package:" + key;
  } else {
    key.Replace(L'/', L'\\');
    PathCanonicalize(key);  // "xml\..\xml\a.xml" is "xml\a.xml"; a path too long stays
  }
  key.MakeLower();
  return key;
}

// Reads one index file and applies its entries. An entry of type "res" comes back here through
// ApplyIndexEntry, so the calls nest, and m_indexFilesInProgress holds the chain of files being
// read. The style is a copy that a defaultStyle entry updates for the entries after it.
BOOL TavSystem::LoadResourceXml(const CString& file, CString style) {
  m_currentStyle = style;
  const CString path = FindOnDisk(file, TRUE);
  // An empty path means that the file is not on disk; with a package open it may still be an entry
  // there.
  if (path.IsEmpty() && !HasPackage()) return FALSE;
  // An index that includes itself, directly or through others, would recurse until the stack
  // ends.
  const CString key = IndexFileKey(path.IsEmpty() ? file : path, path.IsEmpty());
  if (std::find(m_indexFilesInProgress.begin(), m_indexFilesInProgress.end(), key) !=
      m_indexFilesInProgress.end()) {
    LogEvent(4, L"TavSystem::LoadResourceXml %s skipped, the index includes itself", file);
    return FALSE;
  }
  // The list holds the files still being read above this one, not those already finished, so many
  // includes side by side do not reach the limit.
  if (static_cast<int>(m_indexFilesInProgress.size()) >= kMaxIndexDepth) {
    LogEvent(4, L"TavSystem::LoadResourceXml %s skipped, more than %d index files nested", file,
             kMaxIndexDepth);
    return FALSE;
  }
  const IndexFileInProgress guard(m_indexFilesInProgress, key);
  CXmlDocument document;
  BOOL parsed = !path.IsEmpty() ? ParseXmlFile(document, path) : ParseXmlEntry(document, file);
  if (!parsed) return FALSE;
  CXmlNode root = document.GetChild(L"root");
  // Entries are applied in document order and SetAt replaces, so of two entries with the same name
  // the later one stands.
  for (CXmlNode entry = root.GetChild(L"res"); entry.IsValid();
       entry = entry.GetNextSiblingByName(L"res")) {
    ApplyIndexEntry(entry, style);
  }
  return TRUE;
}

// Puts one entry into the table its type names; an unknown type is ignored. The filters differ:
// "cfg" and "style" entries are taken as they are, "xml" and "img" must match the style, "str" the
// language and the style, "res" the language, and "font" the operating system.
void TavSystem::ApplyIndexEntry(CXmlNode entry, CString& style) {
  auto value = [&entry](LPCWSTR name) { return CString(entry.GetAttribute(name).GetValue()); };
  // An entry without a style suits any style. The current style is read at the moment of the
  // check, so a defaultStyle entry affects only what comes after it.
  auto styleMatches = [&]() {
    CString own = value(L"style");
    return own.IsEmpty() || own == m_currentStyle;
  };
  auto languageMatches = [&]() {
    CString language = value(L"lang");
    return language.IsEmpty() || language == GetLanguage();
  };
  const CString type = value(L"type");
  if (type == L"res") {
    if (!languageMatches()) return;
    CString file = value(L"file");
    // With a package the bare name is passed on, because it may be an entry name; FindOnDisk still
    // tries it beside the program first. Without one the full path is given.
    LoadResourceXml(HasPackage() ? file : GetExePath() + file, style);
  } else if (type == L"cfg") {
    CString name = value(L"name");
    m_config.SetAt(name, value(L"value"));
    // defaultStyle counts only while no style is chosen. Until then entries that name a style do
    // not match and are dropped, so it has to stand before them in the index.
    if (m_currentStyle.IsEmpty() && name == L"defaultStyle")
      m_currentStyle = style = value(L"value");
  } else if (type == L"style") {
    m_styles.SetAt(value(L"name"), value(L"value"));
  } else if (type == L"xml") {
    if (styleMatches()) m_xmlFiles.SetAt(value(L"name"), value(L"file"));
  } else if (type == L"img") {
    if (styleMatches()) m_imageFiles.SetAt(value(L"name"), value(L"file"));
  } else if (type == L"str") {
    if (languageMatches() && styleMatches()) m_strings.SetAt(value(L"name"), value(L"value"));
  } else if (type == L"font") {
    TavFontInfo font;
    font.name = value(L"name");
    // The face is settled while loading, so the table holds the one to use on this system and
    // look-ups need no further choice.
    font.face = GetDefaultFont(value(L"font"));
    font.size = _wtoi(value(L"size"));
    if (value(L"bold") == L"true") font.style |= TavFontInfo::kBold;
    if (value(L"italic") == L"true") font.style |= TavFontInfo::kItalic;
    if (value(L"underline") == L"true") font.style |= TavFontInfo::kUnderline;
    if (value(L"strikeout") == L"true") font.style |= TavFontInfo::kStrikeout;
    font.os = value(L"os");
    // An index can list one font name several times for different systems; entries for other
    // systems are passed over here, and the last match stays.
    if (font.os.IsEmpty() || MatchOSName(font.os)) m_fonts.SetAt(font.name, font);
  }
}

CString TavSystem::GetLanguage() {
  // The system's default stays what it was at start-up for the program's life, as the tables
  // filtered by it do; and every font control asks when it is made.
  static const DWORD systemLanguage = GetSystemDefaultLangID();
  // s_instance is read directly, so asking for the language does not build a system. An id of 0
  // means that none was given, and the system's language is used.
  DWORD language = HasInstance() ? s_instance->m_languageId : 0;
  return LanguageName(language ? language : systemLanguage);
}

// Folds language ids into the three names that the index uses. ApplyIndexEntry compares them
// exactly, so an entry has to spell its lang as "zh-cn", not "zh-CN".
CString TavSystem::LanguageName(DWORD languageId) {
  switch (languageId) {
    case 1028:
    case 3076:
    case 4100:
      return L"zh-tw";
    case 2052:
      return L"zh-cn";
    default:
      return L"en-us";
  }
}

namespace {
// The system's version cannot change while the program runs, and every font control asks for
// it when it is made: it is read once.
struct SystemVersion {
  BOOL read = FALSE;
  OSVERSIONINFOEXW info = {};
};

// The lambda runs once, at the first call. From Windows 8.1 on, GetVersionExW reports no more than
// the version the program's manifest declares support for, so a newer system may appear here as
// 6.2.
const SystemVersion& Version() {
  static const SystemVersion version = [] {
    SystemVersion result;
    result.info.dwOSVersionInfoSize = sizeof(result.info);
    result.read = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&result.info));
    // GetVersionExW tells its two structures apart by the size field. If the extended one is
    // refused, the structure is cleared and the call repeated with the size of the shorter one,
    // which has the version numbers at the same place.
    if (!result.read) {
      result.info = {};
      result.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
      result.read = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&result.info));
    }
    return result;
  }();
  return version;
}
}  // namespace

CString TavSystem::GetOSName() {
  const SystemVersion& version = Version();
  if (!version.read) return CString();
  return OSName(version.info.dwPlatformId, version.info.dwMajorVersion,
                version.info.dwMinorVersion);
}

int TavSystem::GetOSMajorVersion() {
  const SystemVersion& version = Version();
  return version.read ? static_cast<int>(version.info.dwMajorVersion) : 0;
}

// Gives the short name that an entry's os attribute is compared with. Platform 1 is the Windows 9x
// line and 2 the NT line: 2, 6, 1 gives "win7". A version that is not listed, such as 10.0, gives
// "".
CString TavSystem::OSName(DWORD platformId, DWORD major, DWORD minor) {
  if (platformId == 1 && major == 4) {
    if (minor == 0) return L"win95";
    if (minor == 10) return L"win98";
    if (minor == 90) return L"winme";
    return CString();
  }
  if (platformId != 2) return CString();
  if (major <= 4) return L"winnt";
  static const struct {
    DWORD major, minor;
    LPCWSTR name;
  } kNames[] = {{5, 0, L"win2000"}, {5, 1, L"winxp"}, {5, 2, L"win2003"},
                {6, 0, L"vista"},   {6, 1, L"win7"},  {6, 2, L"win8"}};
  for (const auto& known : kNames) {
    if (known.major == major && known.minor == minor) return known.name;
  }
  return CString();
}

BOOL TavSystem::MatchOSName(LPCWSTR list) {
  return MatchOSNameList(list, GetOSName());
}

// Cuts the list at its commas and compares each piece without regard to case. For "winxp,win7" and
// win7 the loop rejects "winxp", and the rest, "win7", matches after it. Spaces are not trimmed,
// so "winxp, win7" would offer " win7", which does not match.
BOOL TavSystem::MatchOSNameList(LPCWSTR list, const CString& osName) {
  CString rest = list;
  for (int comma = rest.Find(L','); comma >= 0; comma = rest.Find(L',')) {
    if (rest.Left(comma).CompareNoCase(osName) == 0) return TRUE;
    rest = rest.Mid(comma + 1);
  }
  // The last name has no comma behind it and is compared here. An empty rest, from an empty list
  // or a final comma, must not match an osName that is itself empty.
  return !rest.IsEmpty() && rest.CompareNoCase(osName) == 0;
}

CString TavSystem::GetDefaultFont(LPCWSTR face) {
  return DefaultFontFace(face, GetOSMajorVersion(), GetLanguage());
}

// Chooses the face to use for the one asked for. Below major version 6 neither kYaHei nor Segoe UI
// is relied on, and both become Tahoma; an unreadable version arrives as 0 and is treated the
// same. Any other named face passes through, so "Arial" stays "Arial" everywhere.
CString TavSystem::DefaultFontFace(const CString& face, int osMajor, const CString& language) {
  static const wchar_t kYaHei[] = L"\u5fae\u8f6f\u96c5\u9ed1";
  if (face.IsEmpty()) {
    if (osMajor < 6) return L"Tahoma";
    return language == L"zh-cn" ? CString(kYaHei) : CString(L"Segoe UI");
  }
  if (osMajor < 6 && (face == kYaHei || face == L"Segoe UI")) return L"Tahoma";
  return face;
}

BOOL TavSystem::GetFont(LPCWSTR name, TavFontInfo& font) const {
  return m_fonts.Lookup(name, font);
}

void TavSystem::ClearTables() {
  m_config.RemoveAll();
  m_styles.RemoveAll();
  m_xmlFiles.RemoveAll();
  m_imageFiles.RemoveAll();
  m_strings.RemoveAll();
  m_fonts.RemoveAll();
}

// An unknown name gives "", just like an entry with an empty value. Callers that turn it into a
// number get 0 for both.
CString TavSystem::GetConfig(LPCWSTR name) const {
  CString value;
  m_config.Lookup(name, value);
  return value;
}

// Lasts until LoadResources clears the tables and fills them from the index again.
void TavSystem::SetConfig(LPCWSTR name, LPCWSTR value) {
  m_config.SetAt(name, value);
}

CString TavSystem::GetXmlFile(LPCWSTR name) const {
  CString value;
  m_xmlFiles.Lookup(name, value);
  return value;
}

// The prefix is optional: "skin:IDB_TRAY_ICON" and "IDB_TRAY_ICON" read the same entry. A null or
// unknown name gives "".
CString TavSystem::GetImageFile(LPCWSTR name) const {
  if (!name) return CString();
  // Looked up in place: every image attribute of every control comes here.
  LPCWSTR key = std::wcsncmp(name, L"skin:", 5) == 0 ? name + 5 : name;
  CString value;
  m_imageFiles.Lookup(key, value);
  return value;
}

// Bracketed keys are replaced at each look-up and not while loading, so a string may refer to one
// that comes later in the index.
CString TavSystem::GetString(LPCWSTR name) const {
  CString value;
  m_strings.Lookup(name, value);
  ReplaceStringKeys(value);
  return value;
}

// Replaces each [KEY] that the string table knows: with APP_NAME set to Demo, "About [APP_NAME]"
// becomes "About Demo". The work is done on a copy, so when a limit stops it the caller's text is
// exactly what it was.
void TavSystem::ReplaceStringKeys(CString& text) const {
  // Values are scanned again after substitution, so a value holding its own key (directly or
  // through others) would grow without end; past this many replacements the text is kept.
  // A value that holds its key twice doubles at each round, so the length is bounded too: the
  // text may grow to this, or stay as long as it came.
  const int kMaxReplacements = 256;
  const long long maxLength = (std::max)(text.GetLength(), 65536);
  int replacements = 0;
  CString work = text;
  for (int open = work.Find(L'['); open >= 0; open = work.Find(L'[', open + 1)) {
    int close = work.Find(L']', open);
    // No ']' after this '[' is none after any later one: the rest holds no key.
    if (close < 0) break;
    // An empty pair "[]" names no key and stays as text.
    if (close <= open + 1) continue;
    CString key = work.Mid(open + 1, close - open - 1);
    CString value;
    // A name the table does not know keeps its brackets, so ordinary bracketed text survives.
    if (!m_strings.Lookup(key, value)) continue;
    const CString marker = L"[" + key + L"]";
    long long count = 0;
    for (int at = work.Find(marker); at >= 0; at = work.Find(marker, at + marker.GetLength())) {
      ++count;
    }
    // The new length is worked out before anything is replaced, so a string over the limit is not
    // built at all. A marker of 3 characters found 4 times with a value of 10 adds 4 x (10 - 3) =
    // 28.
    const long long grown =
        work.GetLength() + count * (static_cast<long long>(value.GetLength()) - marker.GetLength());
    if (++replacements > kMaxReplacements || grown > maxLength) {
      LogEvent(4, L"TavSystem::ReplaceStringKeys stopped at key %s: keys refer to themselves", key);
      return;
    }
    work.Replace(marker, value);
  }
  text = work;
}

// Frees the buffers that the cache owns. A pointer that ReadZipEntry handed out earlier is dead
// after this call, so nobody may hold one across a reload.
void TavSystem::ClearZipCache() {
  POSITION pos = m_fileCache.GetStartPosition();
  while (pos) {
    CString name;
    MemFileInfo file;
    m_fileCache.GetNextAssoc(pos, name, file);
    delete[] file.buffer;
  }
  m_fileCache.RemoveAll();
}

// Keys are lower-cased here and in AddZipCache alike, which makes cached names match whatever
// their case.
BOOL TavSystem::FindZipCache(LPCWSTR name, MemFileInfo& file) const {
  CString key = name;
  return m_fileCache.Lookup(key.MakeLower(), file);
}

// Takes over file.buffer, which has to come from new[] because it is freed with delete[].
void TavSystem::AddZipCache(LPCWSTR name, const MemFileInfo& file) {
  CString key = name;
  key.MakeLower();
  MemFileInfo old;
  // A replaced entry's buffer is freed, unless the same buffer is being put in again: freeing it
  // then would leave the table with a dead pointer.
  if (m_fileCache.Lookup(key, old) && old.buffer != file.buffer) delete[] old.buffer;
  m_fileCache.SetAt(key, file);
}

const BYTE* TavSystem::ReadZipFile(LPCWSTR name, DWORD& size) {
  return ReadZipEntry(name, size, TRUE);
}

// Gives the bytes of a package entry, unpacked once and then served from the cache. The cache owns
// them: the caller must not free them, and they last until the entry is replaced or the cache
// cleared. On failure the result is null and size is 0. A miss is not remembered, so the package
// is asked again next time.
const BYTE* TavSystem::ReadZipEntry(LPCWSTR name, DWORD& size, BOOL logMissing) {
  size = 0;
  if (!HasPackage()) return nullptr;
  CString entry = name;
  // Entry names use forward slashes, so "xml\a.xml" and "xml/a.xml" become one name for the cache
  // and the package.
  entry.Replace(L'\\', L'/');
  MemFileInfo cached;
  if (FindZipCache(entry, cached)) {
    size = cached.size;
    return cached.buffer;
  }
  std::unique_ptr<BYTE[]> bytes;
  DWORD length = 0;
  switch (m_package.ReadEntry(entry, kMaxEntrySize, bytes, length)) {
    case CZipPackage::ReadResult::kOk:
      break;
    // Only a missing entry can go unlogged, for callers that have another name to try. An empty,
    // oversized or damaged one is logged in any case.
    case CZipPackage::ReadResult::kNotFound:
      if (logMissing) LogEvent(4, L"Load zip file %s failed, not found file", entry);
      return nullptr;
    case CZipPackage::ReadResult::kEmpty:
      LogEvent(4, L"Load zip file %s failed, file is empty", entry);
      return nullptr;
    case CZipPackage::ReadResult::kTooLarge:
      LogEvent(4, L"Load zip file %s failed, file too large", entry);
      return nullptr;
    case CZipPackage::ReadResult::kCorrupt:
      LogEvent(4, L"Load zip file %s failed, could not unzip file", entry);
      return nullptr;
  }
  MemFileInfo file;
  file.buffer = bytes.release();  // owned by the cache from here on
  file.size = length;
  AddZipCache(entry, file);
  size = length;
  return file.buffer;
}

// Unlike ReadZipFile this gives the caller its own copy, which stays valid when the cache is
// cleared.
BOOL TavSystem::ReadSkinFile(LPCWSTR name, std::vector<BYTE>& bytes) {
  bytes.clear();
  return LoadSkinFile(
      name, [&](const CString& path) { return ReadFileBytes(path, bytes); },
      [&](const BYTE* entry, DWORD size) {
        bytes.assign(entry, entry + size);
        return TRUE;
      });
}

// For "a.png" this tries the entry a.png and then skins/a.png; only a miss on the second is
// logged.
const BYTE* TavSystem::ReadSkinEntry(LPCWSTR name, DWORD& size) {
  size = 0;
  if (!HasPackage()) return nullptr;
  // The name is first tried as it is: not finding it there is no failure yet.
  const BYTE* entry = ReadZipEntry(name, size, FALSE);
  return entry ? entry : ReadZipFile(CString(L"skins\\") + name, size);
}

// The common route of the skin loaders, which differ only in what they do with a path or with
// bytes. At most one of the two callbacks runs. A file found on disk decides alone: if fromFile
// fails on it, the package is not tried.
BOOL TavSystem::LoadSkinFile(LPCWSTR name, const std::function<BOOL(const CString& path)>& fromFile,
                             const std::function<BOOL(const BYTE* bytes, DWORD size)>& fromBytes) {
  CString path = FindOnDisk(name, FALSE);
  if (!path.IsEmpty()) return fromFile(path);
  DWORD size = 0;
  const BYTE* entry = ReadSkinEntry(name, size);
  return entry && fromBytes(entry, size);
}

BOOL TavSystem::LoadIconFile(LPCWSTR name, HICON& icon) {
  return LoadSkinFile(
      name, [&](const CString& path) { return ExtractFileIcon(path, icon); },
      [&](const BYTE* bytes, DWORD size) { return LoadIconFromMemory(bytes, size, icon); });
}

BOOL TavSystem::LoadBitmapFile(LPCWSTR name, CBitmap& bitmap, CSize& bitmapSize) {
  return LoadSkinFile(
      name, [&](const CString& path) { return LoadBitmapFromFile(path, bitmap, bitmapSize); },
      [&](const BYTE* bytes, DWORD size) {
        return LoadBitmapFromMemory(bytes, size, bitmap, bitmapSize);
      });
}

BOOL TavSystem::LoadImageFile(LPCWSTR name, BOOL useEmbeddedColorManagement,
                              Gdiplus::Image*& image) {
  image = nullptr;
  return LoadSkinFile(
      name,
      [&](const CString& path) {
        std::vector<BYTE> bytes;
        return ReadFileBytes(path, bytes) &&
               m_decodedImages.Decode(bytes.data(), static_cast<DWORD>(bytes.size()),
                                      useEmbeddedColorManagement, image);
      },
      [&](const BYTE* bytes, DWORD size) {
        return m_decodedImages.Decode(bytes, size, useEmbeddedColorManagement, image);
      });
}

// Asks the build's memo first, then the skin files, and hands the outcome to the memo, a null
// result included. Outside a build Find answers FALSE and Keep does nothing, so the same steps
// then read the file afresh.
std::shared_ptr<Gdiplus::Image> TavSystem::LoadSharedImageFile(LPCWSTR name,
                                                               BOOL useEmbeddedColorManagement) {
  std::shared_ptr<Gdiplus::Image> image;
  if (m_skinMemo.Find(name, useEmbeddedColorManagement, image)) return image;
  // The returned BOOL is not needed: image is null at this point and is set only by Share, so it
  // tells by itself whether the load worked.
  LoadSkinFile(
      name,
      [&](const CString& path) {
        std::vector<BYTE> bytes;
        if (!ReadFileBytes(path, bytes)) return FALSE;
        image = m_decodedImages.Share(bytes.data(), static_cast<DWORD>(bytes.size()),
                                      useEmbeddedColorManagement);
        return image ? TRUE : FALSE;
      },
      [&](const BYTE* bytes, DWORD size) {
        image = m_decodedImages.Share(bytes, size, useEmbeddedColorManagement);
        return image ? TRUE : FALSE;
      });
  // An animated picture is its holder's alone (its frame is chosen on it): never handed on.
  if (!image || !DecodedImageCache::IsAnimated(*image)) {
    m_skinMemo.Keep(name, useEmbeddedColorManagement, image);
  }
  return image;
}

// Marks a build for as long as the scope lives. HasInstance is asked first, so a scope does not
// create a system; if there is none, both of its ends do nothing.
TavSystem::BuildScope::BuildScope()
    : m_system(TavSystem::HasInstance() ? TavSystem::Instance() : nullptr) {
  if (m_system) m_system->m_skinMemo.BeginBuild();
}

TavSystem::BuildScope::~BuildScope() {
  // A system released and made again during the build is not the one to tell.
  if (m_system && m_system == s_instance) m_system->m_skinMemo.EndBuild();
}

BOOL TavSystem::LoadImageReference(LPCWSTR reference, BOOL useEmbeddedColorManagement,
                                   Gdiplus::Image*& image) {
  image = nullptr;
  const CString value = ResolveSkinReference(reference);
  // A skin name missing from the image table resolves to "" and fails here. Passed on, it would be
  // read as resource number 0.
  if (value.IsEmpty()) return FALSE;
  return LoadByReferenceKind(
      value,
      [&](const CString& file) { return LoadImageFile(file, useEmbeddedColorManagement, image); },
      [&](UINT id, LPCWSTR type) {
        return LoadImageFromResource(id, type, useEmbeddedColorManagement, image);
      });
}

CString TavSystem::ResolveSkinReference(const CString& value) const {
  return value.Find(L"skin:") == 0 ? GetImageFile(value) : value;
}

// A dot decides the kind: "button.png" is a file, while "101" is a resource id, tried first as a
// PNG and then as a BMP resource. The loaders come as callbacks, so one rule serves different
// kinds of result.
BOOL TavSystem::LoadByReferenceKind(
    const CString& reference, const std::function<BOOL(const CString& file)>& loadFile,
    const std::function<BOOL(UINT id, LPCWSTR type)>& loadResource) {
  if (reference.Find(L'.') >= 0) return loadFile(reference);
  const UINT resourceId = static_cast<UINT>(_wtoi(reference));
  return loadResource(resourceId, L"PNG") || loadResource(resourceId, L"BMP");
}

// Takes a file name, with or without "xml:" in front, or a name from the XML table. A name without
// ".xml" is looked up in the table and kept as it is when the table does not know it. The file is
// then searched for on disk, at the top of the package, and in the package's xml folder.
BOOL TavSystem::LoadXmlFile(CXmlDocument& document, LPCWSTR name) {
  CString file = name;
  if (file.Find(L"xml:") == 0) file = file.Mid(4);
  if (file.Find(L".xml") < 0) {
    CString mapped = GetXmlFile(file);
    if (!mapped.IsEmpty()) file = mapped;
  }
  CString path = FindOnDisk(file, TRUE);
  if (!path.IsEmpty()) return ParseXmlFile(document, path);
  if (!HasPackage()) {
    LogEvent(4, L"TavSystem::LoadXmlFile %s failed, not found xml file", file);
    return FALSE;
  }
  CString entry = file;
  DWORD size = 0;
  // Files named in the XML table usually live in the package's xml folder: a miss at the top
  // of the package is no failure yet.
  if (!ReadZipEntry(entry, size, FALSE)) {
    entry = L"xml\\" + file;
    if (!ReadZipFile(entry, size)) {
      LogEvent(4, L"TavSystem::LoadXmlFile %s failed, not found xml in zip file", file);
      return FALSE;
    }
  }
  // The entry is in the cache by now, so reading it by name once more does not unpack it again.
  return ParseXmlEntry(document, entry);
}

// Gives the full path of an existing file, or "". With the program in C:\app\, "a.xml" is tried as
// C:\app\a.xml and, if tryXmlFolder is set, as C:\app\xml\a.xml; a name that is itself absolute
// comes last. A folder of that name does not count.
CString TavSystem::FindOnDisk(const CString& name, BOOL tryXmlFolder) {
  if (name.IsEmpty()) return CString();
  // Only the program's folder and absolute paths: a file planted in the current directory must
  // not take the place of the UI.
  CString candidates[] = {GetExePath() + name, tryXmlFolder ? GetXmlPath() + name : CString(),
                          PathIsRelativeW(name) ? CString() : name};
  for (const CString& candidate : candidates) {
    if (candidate.IsEmpty()) continue;
    DWORD attributes = GetFileAttributesW(candidate);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return candidate;
    }
  }
  return CString();
}

namespace {
// Files on disk and package entries are parsed alike, so the same content gives the same text
// (entities expanded, line ends normalised) whichever form the package takes.
const unsigned int kXmlOptions = pugi::parse_default;

// In a wide format string %S takes narrow text, which is what pugixml's description() returns.
void LogParseFailure(const CString& name, const pugi::xml_parse_result& result) {
  TavSystem::LogEvent(4, L"TavSystem::LoadXmlFile %s failed, %S at offset %d", name,
                      result.description(), static_cast<int>(result.offset));
}
}  // namespace

BOOL TavSystem::ParseXmlFile(CXmlDocument& document, const CString& path) {
  pugi::xml_parse_result result = document.LoadFile(path, kXmlOptions);
  if (!result) LogParseFailure(path, result);
  return result ? TRUE : FALSE;
}

// ReadZipFile has already logged why a package entry cannot be read, so only a parse error is
// logged here. The encoding is given outright as UTF-8 and not left to detection.
BOOL TavSystem::ParseXmlEntry(CXmlDocument& document, const CString& entry) {
  DWORD size = 0;
  const BYTE* bytes = ReadZipFile(entry, size);
  if (!bytes) return FALSE;
  pugi::xml_parse_result result =
      document.LoadBuffer(bytes, size, kXmlOptions, pugi::encoding_utf8);
  if (!result) LogParseFailure(entry, result);
  return result ? TRUE : FALSE;
}

// The folder ends in a backslash, as callers put file names straight after it. The override from
// SetExePath is returned as it was given, so it has to end in one too.
CString TavSystem::GetExePath() {
  if (!s_exePathOverride.IsEmpty()) return s_exePathOverride;
  return ModuleFolder(
      [](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

// Calls read with a buffer of 260, 520, 1040 characters and so on until the path fits.
// GetModuleFileNameW returns the buffer's size when it had to cut the path, so a length equal to
// the size means another try. "C:\app\a.exe" then gives "C:\app\": the + 1 keeps the backslash.
CString TavSystem::ModuleFolder(const std::function<DWORD(wchar_t* buffer, DWORD size)>& read) {
  // A program deeper than MAX_PATH still has a folder: an empty one would make every look-up
  // relative to the current directory.
  const DWORD kLongestPath = 32768;
  for (DWORD size = MAX_PATH; size <= kLongestPath; size *= 2) {
    std::vector<wchar_t> module(size);
    const DWORD length = read(module.data(), size);
    if (length == 0) return CString();
    if (length >= size) continue;  // cut: a larger buffer
    CString path(module.data(), static_cast<int>(length));
    return path.Left(path.ReverseFind(L'\\') + 1);
  }
  LogEvent(4, L"TavSystem: the program's path is longer than %u characters", kLongestPath);
  return CString();
}

// An empty folder takes the override away, as GetExePath tests for that.
void TavSystem::SetExePath(LPCWSTR folder) {
  s_exePathOverride = folder;
}

CString TavSystem::GetXmlPath() {
  return GetExePath() + L"xml\\";
}

CString TavSystem::GetSkinPath() {
  return GetExePath();
}

// The system call writes into a buffer of MAX_PATH characters, so a longer path is turned away
// before it. On failure the caller's path is unchanged.
BOOL TavSystem::PathCanonicalize(CString& path) {
  wchar_t canonical[MAX_PATH] = {};
  if (path.GetLength() >= MAX_PATH || !::PathCanonicalizeW(canonical, path)) return FALSE;
  path = canonical;
  return TRUE;
}

// During LoadResources in Init the loading thread's lines are held back, and other threads' lines
// go straight to the logger, so only one thread adds to m_heldLogLines. The text is formatted at
// once, because the arguments do not outlive the call.
void TavSystem::LogEventList(int level, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  if (s_instance && s_holdingLogThread != 0 && s_holdingLogThread == GetCurrentThreadId()) {
    CString line;
    line.FormatV(format, args);
    s_instance->m_heldLogLines.push_back({level, line});
  } else {
    CLogger::LogV(level, format, args);
  }
  va_end(args);
}

void TavSystem::WriteHeldLogLines() {
  std::vector<HeldLogLine> lines;
  lines.swap(m_heldLogLines);
  // The finished text goes through "%s", since a percent sign inside it must not be read as a
  // format again.
  for (const HeldLogLine& line : lines) LogEvent(line.level, L"%s", line.text);
}

// The settings come from the index's cfg entries, so the tables have to be loaded by now. Without
// a logfile entry the logger is not configured at all; a missing number is read as 0.
void TavSystem::InitLog() {
  CString logFile = GetConfig(L"logfile");
  if (logFile.IsEmpty()) return;
  CLogger* logger = CLogger::Instance();
  logger->SetLogFile(GetExePath() + logFile);
  logger->SetLevel(_wtoi(GetConfig(L"loglevel")));
  const int kilobytes = _wtoi(GetConfig(L"logFileSize"));
  logger->SetMaxSize(CLogger::SizeLimitFromKilobytes(kilobytes));
  logger->SetMaxNumber(_wtoi(GetConfig(L"logFileNumber")));
  LogEvent(1, L"------------------%s-%s Start-------------------", GetString(L"APP_NAME"),
           GetString(L"APP_VER"));
}

// The end line has to be written before Release takes the logger away.
void TavSystem::DoneLog() {
  LogEvent(1, L"------------------End-------------------");
  CLogger::Release();
}

void TavSystem::RegisterBuiltinControls() {
  for (std::unique_ptr<ControlFactory>& record : CreateBuiltinControlFactories()) {
    RegisterControlFactory(record.release());
  }
}

// The list takes ownership of the factory. One that is already listed is ignored, as
// FreeControlFactories would otherwise delete it twice. Order counts, because CreateControlByName
// asks from the front and the earlier factory wins.
void TavSystem::RegisterControlFactory(ControlFactory* factory) {
  if (!factory) return;
  for (ControlFactory* listed : m_factories) {
    if (listed == factory) return;
  }
  m_factories.push_back(factory);
}

// Names are compared exactly, case included, and only the first match goes. The factory is
// deleted, so the caller's pointer to it is dead after TRUE.
BOOL TavSystem::UnregisterControlFactory(LPCWSTR elementName) {
  if (!elementName) return FALSE;
  for (auto it = m_factories.begin(); it != m_factories.end(); ++it) {
    ControlFactory* factory = *it;
    const LPCWSTR typeName = factory->GetTypeName ? factory->GetTypeName() : nullptr;
    if (typeName && wcscmp(typeName, elementName) == 0) {
      m_factories.erase(it);
      delete factory;
      return TRUE;
    }
  }
  return FALSE;
}

// Offers the name to the factories in turn until one returns a control; null means that the
// factory does not make it. GetTypeName plays no part here, so a factory may answer to more names
// than the one it reports.
CControlBase* TavSystem::CreateControlByName(LPCWSTR elementName, HWND window, CTavObject* parent) {
  for (ControlFactory* factory : Instance()->m_factories) {
    if (!factory->Create) continue;
    if (CControlBase* control = factory->Create(elementName, window, parent)) return control;
  }
  LogEvent(4, L"TavSystem::CreateControlByName: no control of type %s could be made",
           elementName ? elementName : L"");
  return nullptr;
}

// A factory without a type name is left out of this list, though CreateControlByName still asks
// it.
std::vector<CString> TavSystem::GetControlTypeNames() const {
  std::vector<CString> names;
  for (const ControlFactory* factory : m_factories) {
    const LPCWSTR typeName = factory->GetTypeName ? factory->GetTypeName() : nullptr;
    if (typeName) names.push_back(typeName);
  }
  return names;
}

void TavSystem::FreeControlFactories() {
  for (ControlFactory* factory : m_factories) {
    if (factory->Release) factory->Release();
    delete factory;
  }
  m_factories.clear();
}

// Sorts the argument into inline XML, which goes to content, or a name, which goes to file.
// "dlg_msgbox" is looked up in the XML table, "a.xml" becomes "xml:a.xml", and a name that already
// holds a colon stays as it is. FALSE means that the table has no file for the name.
BOOL TavSystem::ResolveXmlName(LPCWSTR xml, CString& file, CString& content) {
  const CString text = xml;
  file.Empty();
  content.Empty();
  if (text.Find(L"<?xml") == 0) {
    content = text;
    return TRUE;
  }
  file = text;
  if (file.Find(L".xml") < 0) {
    file = Instance()->GetXmlFile(file);
  } else if (file.Find(L':') < 0) {
    file = L"xml:" + file;
  }
  return !file.IsEmpty();
}

// Takes the id given, else the parent dialog's, else the default. If no default is set yet, the id
// found becomes it: after a first call with 120, a call with 0 and no parent dialog gives 120 as
// well.
UINT TavSystem::ResolveTemplateId(CTavObject* parent, UINT templateId) {
  CDlgBase* parentDialog =
      parent && parent->IsClass(L"dlg") ? static_cast<CDlgBase*>(parent) : nullptr;
  if (parentDialog && templateId == 0) templateId = parentDialog->GetTemplateId();
  if (templateId == 0) templateId = s_defaultTemplateId;
  if (s_defaultTemplateId == 0) s_defaultTemplateId = templateId;
  return templateId;
}

int TavSystem::ResolveDialogXml(LPCWSTR xml, CTavObject* parent, UINT templateId) {
  CString file, content;
  if (ResolveXmlName(xml, file, content)) ResolveTemplateId(parent, templateId);
  return 0;
}

// Makes a dialog from a file or inline XML. A modal one comes back without a window, which DoModal
// makes later; a modeless one has its window on return. With addToList the system owns the dialog
// and it has to go through RemoveDialog; without it the caller deletes the dialog.
CDlgBase* TavSystem::CreateXmlDialog(LPCWSTR xml, CTavObject* parent, LPCWSTR name, BOOL modal,
                                     UINT templateId, BOOL addToList) {
  CString file, content;
  if (!ResolveXmlName(xml, file, content)) {
    LogEvent(4, L"TavSystem::CreateXmlDialog: no dialog is named %s", CString(xml));
    return nullptr;
  }
  CDlgBase* parentDialog =
      parent && parent->IsClass(L"dlg") ? static_cast<CDlgBase*>(parent) : nullptr;
  templateId = ResolveTemplateId(parent, templateId);

  auto* dialog = new CDlgBase(templateId, parentDialog);  // owned by the list or the caller
  dialog->SetParentObject(parent);
  dialog->SetXmlFile(file);
  dialog->SetXmlContent(content);
  if (name && *name) dialog->SetName(name);
  // Listed before the window is made, so code that runs during Create can already find the dialog
  // by its name.
  if (addToList) Instance()->AddDialog(dialog);
  if (!modal && !dialog->Create(templateId, nullptr)) {
    LogEvent(4, L"TavSystem::CreateXmlDialog: the window of %s (template %u) could not be made",
             content.IsEmpty() ? file : CString(L"inline XML"), templateId);
    // A dialog without its window is of no use to anyone: the caller gets nothing to keep.
    if (addToList) {
      // A listed dialog must leave the list as it goes, and RemoveDialog also handles one that is
      // still busy, where a plain delete would not.
      Instance()->RemoveDialog(dialog);
    } else {
      delete dialog;
    }
    return nullptr;
  }
  return dialog;
}

// A modal dialog runs here to its end, is removed, and its DoModal result returned. A modeless one
// is shown, stays on the list and gives 0, which is also the answer when no dialog could be made.
INT_PTR TavSystem::ShowXmlDialog(LPCWSTR xml, CTavObject* parent, LPCWSTR name, BOOL modal) {
  CDlgBase* dialog = CreateXmlDialog(xml, parent, name, modal, 0, TRUE);
  if (!dialog) return 0;
  if (!modal) {
    dialog->ShowWindow(SW_SHOW);
    return 0;
  }
  INT_PTR result = dialog->DoModal();
  Instance()->RemoveDialog(dialog);
  return result;
}

// From here on the system deletes the dialog. The first one on the list serves as the main dialog
// for timers, tasks and the tray.
void TavSystem::AddDialog(CDlgBase* dialog) {
  if (dialog) m_dialogs.push_back(dialog);
}

void TavSystem::RemoveDialog(CDlgBase* dialog) {
  if (!dialog) return;
  // Every entry goes: a dialog listed twice is deleted once.
  ForgetDialog(dialog);
  // A busy dialog is not deleted on the spot. It moves to m_dyingDialogs, where FindDialog and
  // GetDialog no longer see it, and is told to delete itself when idle; the list lets
  // DeleteDialogs still reach it at teardown.
  if (dialog->IsBusy()) {
    m_dyingDialogs.push_back(dialog);
    dialog->DeleteWhenIdle();
    return;
  }
  delete dialog;
}

// Drops the system's pointers to a dialog and deletes nothing. Both lists and m_notifyBox have to
// let go, or DeleteDialogs and the notify methods would use a dialog that is gone.
void TavSystem::ForgetDialog(CDlgBase* dialog) {
  m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
  m_dyingDialogs.erase(std::remove(m_dyingDialogs.begin(), m_dyingDialogs.end(), dialog),
                       m_dyingDialogs.end());
  if (dialog == m_notifyBox) m_notifyBox = nullptr;
}

// Indexes follow the order of the list and shift when an earlier dialog leaves: once the first is
// removed, the second answers to 0 and so becomes the main dialog.
CDlgBase* TavSystem::GetDialog(int index) const {
  if (index < 0 || index >= static_cast<int>(m_dialogs.size())) return nullptr;
  return m_dialogs[index];
}

CDlgBase* TavSystem::FindDialog(LPCWSTR name) const {
  if (!name) return nullptr;
  for (CDlgBase* dialog : m_dialogs) {
    if (dialog->GetName() == name) return dialog;
  }
  return nullptr;
}

void TavSystem::DeleteDialogs() {
  // The list is emptied first: a task waiting for the main dialog then finds none and is
  // released unrun, and a dialog listed twice is deleted once.
  m_notifyBox = nullptr;
  std::vector<CDlgBase*> dialogs;
  dialogs.swap(m_dialogs);
  dialogs.insert(dialogs.end(), m_dyingDialogs.begin(), m_dyingDialogs.end());
  m_dyingDialogs.clear();
  // The first occurrence of each pointer is kept, so dialogs are deleted in the order they were
  // listed, the dying ones last.
  std::vector<CDlgBase*> unique;
  for (CDlgBase* dialog : dialogs) {
    if (std::find(unique.begin(), unique.end(), dialog) == unique.end()) unique.push_back(dialog);
  }
  for (CDlgBase* dialog : unique) delete dialog;
}

// The object itself counts as a match before its children are searched. A dialog is asked for its
// controls first and its base controls second. The class name is checked before each static_cast,
// as the cast itself checks nothing.
CTavObject* TavSystem::FindControl(CTavObject* object, LPCWSTR name) {
  if (!object || !name) return nullptr;
  if (object->GetName() == name) return object;
  if (object->IsClass(L"dlg")) {
    auto* dialog = static_cast<CDlgBase*>(object);
    CControlBase* found = dialog->FindControl(name);
    return found ? found : dialog->FindBaseControl(name);
  }
  if (object->IsClass(L"popup")) return static_cast<CDlgPopup*>(object)->FindControl(name);
  auto* control = dynamic_cast<CControlBase*>(object);
  return control ? control->FindControl(name) : nullptr;
}

// Searches like FindControl, but a miss below the object goes on to the listed dialogs, so the
// control returned may lie outside the object that was passed in.
CTavObject* TavSystem::FindControlById(CTavObject* object, UINT id) {
  if (!object) return nullptr;
  if (object->GetID() == id) return object;
  CControlBase* found = nullptr;
  if (object->IsClass(L"dlg")) {
    auto* dialog = static_cast<CDlgBase*>(object);
    found = dialog->FindControlByID(id);
    if (!found) found = dialog->FindBaseControlByID(id);
  } else if (object->IsClass(L"popup")) {
    found = static_cast<CDlgPopup*>(object)->FindControlByID(id);
  } else if (auto* control = dynamic_cast<CControlBase*>(object)) {
    found = control->FindControlByID(id);
  }
  return found ? found : FindControlInDialogs(id);
}

CControlBase* TavSystem::FindControlInDialogs(UINT id) {
  for (CDlgBase* dialog : Instance()->m_dialogs) {
    if (CControlBase* found = dialog->FindControlByID(id)) return found;
  }
  return nullptr;
}

CControlBase* TavSystem::FindDialogControl(LPCWSTR dialogName, LPCWSTR controlName) {
  CDlgBase* dialog = Instance()->FindDialog(dialogName);
  if (!dialog || !controlName) return nullptr;
  CControlBase* control = dialog->FindControl(controlName);
  return control ? control : dialog->FindBaseControl(controlName);
}

int TavSystem::RefreshDialogBackgrounds() {
  // A copy: a dialog's background change never changes the list, but a handler might.
  const std::vector<CDlgBase*> dialogs = m_dialogs;
  for (CDlgBase* dialog : dialogs) dialog->LoadBackground();
  return static_cast<int>(dialogs.size());
}

namespace {

const UINT kSkinWindowId = 905;
const wchar_t kSkinWindowName[] = L"skin.wnd";

LRESULT AskSkinHandler(CTavHandler* handler, UINT msg, WPARAM wParam, LPARAM lParam) {
  return handler->OnTavMessage(kSkinWindowId, kSkinWindowName, msg, wParam, lParam);
}

}  // namespace

// Asks the first handler, which is addressed as if a control named "skin.wnd" had sent the
// message. Message 1 fetches the stored type; message 2, with that type as wParam, fetches the
// value into the one output that belongs to it: the resource id for 0, the colour for 1, the file
// for 2. The handler writes through the pointers it is given, so it has to expect exactly these
// types.
BOOL TavSystem::GetWindowBkInfo(int& type, int& resourceId, COLORREF& color, CString& file) {
  CTavHandler* handler = GetHandler(0);
  if (!handler) return FALSE;
  int storedType = 0;
  if (!AskSkinHandler(handler, 1, reinterpret_cast<WPARAM>(&storedType), 0)) return FALSE;
  LRESULT result = 0;
  switch (storedType) {
    case 0:
      result = AskSkinHandler(handler, 2, 0, reinterpret_cast<LPARAM>(&resourceId));
      break;
    case 1:
      result = AskSkinHandler(handler, 2, 1, reinterpret_cast<LPARAM>(&color));
      break;
    case 2:
      result = AskSkinHandler(handler, 2, 2, reinterpret_cast<LPARAM>(&file));
      break;
    default:
      return FALSE;
  }
  // Reached only for a known type, and set even when the value's own message is then answered with
  // 0.
  type = storedType;
  return result != 0;
}

// The counterpart of GetWindowBkInfo, with message 3: the type travels in wParam and the value in
// lParam. The file goes as a pointer to the caller's string, so a handler that wants to keep it
// has to copy it. Another type sends nothing and gives TRUE.
BOOL TavSystem::SetWindowBkInfo(int type, int resourceId, COLORREF color, const CString& file) {
  CTavHandler* handler = GetHandler(0);
  if (!handler) return FALSE;
  switch (type) {
    case 0:
      return AskSkinHandler(handler, 3, 0, resourceId) != 0;
    case 1:
      return AskSkinHandler(handler, 3, 1, static_cast<LPARAM>(color)) != 0;
    case 2:
      return AskSkinHandler(handler, 3, 2, reinterpret_cast<LPARAM>(&file)) != 0;
    default:
      return TRUE;
  }
}

// The handler enters the system's list before the control is looked for. The system therefore owns
// it even when FALSE comes back for an unknown control name, and the caller must not delete it
// then. With null arguments nothing is taken over.
BOOL TavSystem::RegisterHandler(CTavObject* object, CTavHandler* handler, LPCWSTR controlName,
                                BOOL initialise) {
  if (!object || !handler) return FALSE;
  Instance()->AddHandler(handler);
  CTavObject* target = object;
  if (controlName && *controlName) {
    target = FindControl(object, controlName);
    if (!target) return FALSE;
  }
  target->RegisterHandler(handler);
  if (initialise) handler->OnInit();
  return TRUE;
}

// The same address is listed only once, as DeleteHandlers would otherwise delete it twice. Each
// listing gets a fresh number, by which ForEachHandler recognises it.
void TavSystem::AddHandler(CTavHandler* handler) {
  if (!handler) return;
  for (const ListedHandler& listed : m_handlers) {
    if (listed.handler == handler) return;
  }
  m_handlers.push_back({handler, ++m_handlerRegistrations});
}

// The entry is erased before the handler is deleted, so its destructor no longer finds it on the
// list. FALSE means that it was not listed and nothing was deleted.
BOOL TavSystem::RemoveHandler(CTavHandler* handler) {
  auto listed = std::find_if(m_handlers.begin(), m_handlers.end(),
                             [&](const ListedHandler& entry) { return entry.handler == handler; });
  if (!handler || listed == m_handlers.end()) return FALSE;
  m_handlers.erase(listed);
  delete handler;
  return TRUE;
}

CTavHandler* TavSystem::GetHandler(int index) const {
  if (index < 0 || index >= static_cast<int>(m_handlers.size())) return nullptr;
  return m_handlers[index].handler;
}

void TavSystem::ForEachHandler(const std::function<void(CTavHandler*)>& call) {
  // Handlers may add and remove handlers while they are called: the ones listed when the call
  // began are called in turn, each only while it is still listed (a removed one is deleted).
  // A listed handler is known by its registration, not its address, which a new one may reuse.
  const std::vector<ListedHandler> handlers = m_handlers;
  for (const ListedHandler& entry : handlers) {
    auto stillListed = [&](const ListedHandler& listed) {
      return listed.registration == entry.registration;
    };
    // If the first handler removes the second and a new one is added at the same address, the new
    // one carries another number: the old entry is passed over, and the new handler waits for the
    // next round.
    if (std::any_of(m_handlers.begin(), m_handlers.end(), stillListed)) call(entry.handler);
  }
}

// The handlers' own answers are dropped: the result is 0 in any case, and an answer does not keep
// the message from the handlers after it.
LRESULT TavSystem::CallHandlers(UINT controlId, const CString& controlName, UINT msg, WPARAM wParam,
                                LPARAM lParam) {
  ForEachHandler([&](CTavHandler* handler) {
    handler->OnTavMessage(controlId, controlName, msg, wParam, lParam);
  });
  return 0;
}

void TavSystem::CallHandlersTimer(UINT timerId, const CString& timerName) {
  ForEachHandler([&](CTavHandler* handler) { handler->OnTimer(timerId, timerName); });
}

// App timers live on the main dialog. Without a system or a main dialog no timer is made and the
// result is 0.
UINT TavSystem::AddAppTimer(UINT elapseMs, const CString& name, BOOL appTimer) {
  if (!s_instance) return 0;
  CDlgBase* mainDialog = s_instance->GetDialog(0);
  return mainDialog ? mainDialog->AddAppTimer(elapseMs, name, appTimer) : 0;
}

void TavSystem::RemoveAppTimer(const CString& name) {
  if (!s_instance) return;
  if (CDlgBase* mainDialog = s_instance->GetDialog(0)) mainDialog->RemoveAppTimer(name);
}

int TavSystem::RemoveAppTimerById(UINT timerId) {
  if (!s_instance) return 0;
  CDlgBase* mainDialog = s_instance->GetDialog(0);
  return mainDialog ? mainDialog->RemoveAppTimerById(timerId) : 0;
}

// The id comes from AddTask and not from the task, because once queued the task may already have
// been run and released by the worker.
UINT TavSystem::AddActionTask(UINT controlId, UINT code, WPARAM wParam, LPARAM lParam,
                              const CString& controlName, const CString& action,
                              CTavObject* parent) {
  CTaskManager* manager = Instance()->GetTaskManager();
  // Owned by its references from here on: the queue's, then the worker's.
  const UINT id = manager->AddTask(
      new CTavActionTask(controlId, code, wParam, lParam, controlName, action, parent));
  manager->Signal();
  return id;
}

UINT TavSystem::AddNotifyMsgTask(const CString& text, UINT type, const CString& caption, int delay,
                                 int width, int height) {
  // Never Instance(): from another thread that would build a second system there.
  TavSystem* system = s_instance;
  if (!system) {
    LogEvent(4, L"TavSystem::AddNotifyMsgTask: no system to show %s", text);
    return 0;
  }
  CTaskManager* manager = system->GetTaskManager();
  const UINT id =
      manager->AddTask(new CTavNotifyMsgTask(text, type, caption, delay, width, height));
  manager->Signal();
  return id;
}

// Has the thread that owns the main dialog's window run the task. SendMessageW returns only when
// the window has handled the message, so the bare pointers need to last no longer than this call.
// That thread must not be waiting for the caller meanwhile: the destructor deletes the dialogs
// before it stops the tasks, so a late task finds no window and gets 0.
LRESULT TavSystem::SendTaskToMainDialog(Tavrin::IBaseTask* task, CTaskManager* manager) {
  if (!task || !s_instance) return 0;
  CDlgBase* mainDialog = s_instance->GetDialog(0);
  HWND window = mainDialog ? mainDialog->GetSafeHwnd() : nullptr;
  if (!window) {
    LogEvent(2, L"TavSystem::SendTaskToMainDialog: no main dialog, task %u dropped",
             task->GetTaskId());
    return 0;
  }
  return ::SendMessageW(window, CDlgBase::kRunTaskMessage, reinterpret_cast<WPARAM>(task),
                        reinterpret_cast<LPARAM>(manager));
}

// The mask keeps only the icon bits of a MessageBox type: MB_YESNO | MB_ICONWARNING is 0x34, and
// 0x34 & 0xF0 is 0x30, the warning. A type without icon bits gets the check picture.
CString TavSystem::BoxIconImage(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONINFORMATION:
      return L"skin:IDB_ICON_INFO";
    case MB_ICONQUESTION:
      return L"skin:IDB_ICON_QUESTION";
    case MB_ICONWARNING:
      return L"skin:IDB_ICON_WARN";
    case MB_ICONERROR:
      return L"skin:IDB_ICON_ERROR";
    default:
      return L"skin:IDB_ICON_CHECK";
  }
}

// Fills the dlg_msgbox dialog by control name before DoModal runs it, and removes it afterwards.
// An empty caption, or a width or height of 0, leaves what the dialog's XML says. The result is
// DoModal's, or 0 when the box could not be made.
INT_PTR TavSystem::ShowMessageBox(CTavObject* parent, const CString& text, const CString& caption,
                                  UINT type, int width, int height) {
  CDlgBase* box = CreateXmlDialog(L"dlg_msgbox", parent, L"", TRUE, 0, TRUE);
  if (!box) return 0;
  box->SetControlValue(L"msgbox.text", L"title", text);
  if (!caption.IsEmpty()) box->SetControlValue(L"msgbox.title", L"title", caption);
  // One control stands for each kind of button set, numbered by the low four bits of the type.
  // MB_YESNO is 4, so msgbox.type.4 is shown and the other nine are hidden; a value of 10 or more
  // hides all ten.
  for (UINT i = 0; i < 10; ++i) {
    CString name;
    name.Format(L"msgbox.type.%u", i);
    box->SetControlValue(name, L"visible", i == (type & 0xF) ? L"1" : L"0");
  }
  box->SetControlValue(L"msgbox.icon", L"image", BoxIconImage(type));
  CString number;
  if (width != 0) {
    number.Format(L"%d", width);
    box->SetControlValue(L"", L"width", number);
  }
  if (height != 0) {
    number.Format(L"%d", height);
    box->SetControlValue(L"", L"height", number);
  }
  const INT_PTR result = box->DoModal();
  Instance()->RemoveDialog(box);
  return result;
}

// There is one notify box at a time, so an earlier one goes first. The new one gets its window at
// once but stays hidden until ShowNotifyBox. It is on the dialog list too, so ForgetDialog clears
// m_notifyBox if it is removed as an ordinary dialog.
void TavSystem::CreateNotifyBox(LPCWSTR xml, LPCWSTR name) {
  RemoveNotifyBox();
  m_notifyBox = CreateXmlDialog(xml, nullptr, name, FALSE, 0, TRUE);
  if (!m_notifyBox) {
    LogEvent(4, L"TavSystem::CreateNotifyBox: the notify box %s cannot be made", CString(xml));
    return;
  }
  m_notifyBox->ShowWindow(SW_HIDE);
}

void TavSystem::RemoveNotifyBox() {
  if (!m_notifyBox) return;
  CDlgBase* box = m_notifyBox;
  // Cleared before the removal, so notify calls made while the box is going find none.
  m_notifyBox = nullptr;
  RemoveDialog(box);
}

void TavSystem::ShowNotifyBox(int delay) {
  CDlgBase* box = s_instance ? s_instance->m_notifyBox : nullptr;
  if (!box || !box->GetSafeHwnd()) return;
  // The right and bottom edges of the primary display's full-screen client area.
  const int right = GetSystemMetrics(SM_CXFULLSCREEN);
  const int bottom = GetSystemMetrics(SM_CYFULLSCREEN);
  CRect window;
  box->GetWindowRect(&window);
  // Puts the box into the bottom right corner: with an area of 1920 x 1017 and a box of 300 x 200
  // its top left corner comes to (1620, 817).
  box->MoveWindow(right - window.Width(), bottom - window.Height(), window.Width(), window.Height(),
                  FALSE);
  box->SetForegroundWindow();
  box->ShowWindow(SW_SHOW);
  box->BringWindowToTop();
  ::SetWindowPos(box->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // A negative delay is passed on as 0; converted to UINT as it is, it would become an enormous
  // time.
  box->SetAutoClose(delay > 0 ? static_cast<UINT>(delay) : 0, TRUE);
}

void TavSystem::HideNotifyBox() {
  CDlgBase* box = s_instance ? s_instance->m_notifyBox : nullptr;
  if (box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
}

void TavSystem::SetNotifyBoxSize(int width, int height) {
  CDlgBase* box = s_instance ? s_instance->m_notifyBox : nullptr;
  if (!box) return;
  // The dialog's own minimum and rectangle are set even while it has no window, and the window is
  // touched only if there is one.
  box->SetMinSize(width, height);
  box->SetRect(CRect(0, 0, width, height));
  if (box->GetSafeHwnd()) {
    ::SetWindowPos(box->GetSafeHwnd(), nullptr, 0, 0, width, height,
                   SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Null stands for no system, no box or no such control, so the setters built on this do nothing in
// those cases.
CControlBase* TavSystem::FindNotifyControl(LPCWSTR controlName) {
  CDlgBase* box = s_instance ? s_instance->m_notifyBox : nullptr;
  if (!box || !controlName) return nullptr;
  CControlBase* control = box->FindControl(controlName);
  return control ? control : box->FindBaseControl(controlName);
}

void TavSystem::SetNotifyControlVisible(LPCWSTR controlName, BOOL visible) {
  if (CControlBase* control = FindNotifyControl(controlName)) control->SetVisible(visible);
}

void TavSystem::SetNotifyControlImage(LPCWSTR controlName, LPCWSTR image) {
  CDlgBase* box = s_instance ? s_instance->m_notifyBox : nullptr;
  CControlBase* control = box && controlName ? box->FindControl(controlName) : nullptr;
  if (control) control->SetAttribute(L"image", image ? image : L"", FALSE);
}

void TavSystem::SetNotifyControlTitle(LPCWSTR controlName, LPCWSTR title) {
  // The cast gives null both for a missing control and for one that is not a CControlBaseFont, so
  // either is left alone.
  auto* control = dynamic_cast<CControlBaseFont*>(FindNotifyControl(controlName));
  if (control) control->SetControlTitle(title ? title : L"");
}

BOOL TavSystem::SendInstanceMessage(UINT msg, DWORD appId, UINT flag, LPCWSTR appName,
                                    LPCWSTR commandLine) {
  return InstanceHandOver::Send(
      *InstanceHandOver::BuildRecord(msg, appId, flag, appName, commandLine));
}

// An icon given by the caller wins over the IDB_TRAY_ICON image. A dot in the reference means a
// skin file; otherwise it is read as the number of an icon resource. Null comes back after the
// cause has been logged, and a handle that comes back has to be passed to an owner.
HICON TavSystem::LoadTrayIcon(LPCWSTR icon) {
  CString reference = GetImageFile(L"IDB_TRAY_ICON");
  if (icon && *icon) reference = icon;
  if (reference.IsEmpty()) {
    LogEvent(4, L"Tray icon: no icon given and no IDB_TRAY_ICON image");
    return nullptr;
  }
  HICON loaded = nullptr;
  if (reference.Find(L'.') >= 0) {
    // Put back to null, so that the one test below covers a failed file and a failed resource
    // alike.
    if (!LoadIconFile(reference, loaded)) loaded = nullptr;
  } else {
    const UINT id = static_cast<UINT>(_wtoi(reference));
    HINSTANCE module = m_instance ? m_instance : GetModuleHandleW(nullptr);
    // Not shared: the tray record owns and destroys it.
    loaded = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  }
  if (!loaded) LogEvent(4, L"Tray icon %s could not be loaded", reference);
  return loaded;
}

// Needs a main dialog, whose window the tray icon is tied to. The handler and the menu are set on
// that dialog before the icon is loaded, so they stay set even when the icon fails and FALSE comes
// back.
BOOL TavSystem::InitTray(CTavHandler* handler, LPCWSTR icon, LPCWSTR tip, LPCWSTR menuXml) {
  CDlgBase* mainDialog = GetDialog(0);
  if (!mainDialog) return FALSE;
  mainDialog->SetTrayHandler(handler);
  mainDialog->SetTrayMenu(menuXml ? menuXml : L"");
  HICON loaded = LoadTrayIcon(icon);
  if (!loaded) return FALSE;
  const CString text = (tip && *tip) ? CString(tip) : GetString(L"APP_NAME");
  return m_tray.Add(mainDialog->GetSafeHwnd(), loaded, text);
}

BOOL TavSystem::SetTrayIcon(LPCWSTR icon) {
  // Checked before the load: an icon loaded without a tray entry would have no owner to destroy
  // it.
  if (!m_tray.IsPresent()) return FALSE;
  HICON loaded = LoadTrayIcon(icon);
  if (!loaded) return FALSE;
  return m_tray.SetIcon(loaded);
}

// The tip becomes a second line under the program's name: with APP_NAME set to Demo, "3 new" gives
// "Demo", a line break and "3 new". An empty tip leaves the name alone. In InitTray a given tip
// takes the name's place instead.
BOOL TavSystem::SetTrayTip(LPCWSTR tip) {
  if (!m_tray.IsPresent()) return FALSE;
  CString text = GetString(L"APP_NAME");
  if (tip && *tip) text += CString(L"\n") + tip;
  return m_tray.SetTip(text);
}

void TavSystem::RemoveTrayIcon() {
  m_tray.Remove();
}

// Null arguments become empty strings: Execute answers an empty file with FALSE and takes empty
// parameters as none.
BOOL TavSystem::ExecuteProcess(LPCWSTR file, LPCWSTR parameters, BOOL asAdministrator, BOOL wait) {
  return ProcessLauncher::Execute(CString(file ? file : L""),
                                  CString(parameters ? parameters : L""), asAdministrator, wait);
}

// A name without ".dll" is looked up in the XML table, so the index can give a module a short
// name; one the table does not know goes on unchanged. The look-up comes before PluginLoader
// checks the name, so a mapped file name has to pass the same test as one given directly.
BOOL TavSystem::LoadPlugin(LPCWSTR name, LPCWSTR interfaceName, HMODULE& module, void*& object) {
  module = nullptr;
  object = nullptr;
  CString file(name ? name : L"");
  if (file.Find(L".dll") < 0) {
    const CString mapped = GetXmlFile(file);
    if (!mapped.IsEmpty()) file = mapped;
  }
  return PluginLoader::Load(file, interfaceName, module, object);
}

void TavSystem::ClosePackage() {
  m_package.Close();
}

void TavSystem::DeleteHandlers() {
  // Emptied first, so that a handler's destructor that reaches the system finds no handler.
  std::vector<ListedHandler> handlers;
  handlers.swap(m_handlers);
  for (const ListedHandler& entry : handlers) delete entry.handler;
}
