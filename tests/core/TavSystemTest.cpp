/*
 * Runs TavSystem through start, use and release, and checks both the results and the order of
 * events. The step observer, the test handlers and the factory release functions all append to
 * g_trace, so one comparison shows how the system's steps and its objects' events interleave. The
 * system is a process-wide singleton, so the fixture releases it around each test that uses the
 * fixture. Tests clear the trace just before the phase they compare. The last two tests check only
 * the folder lookup and run without the fixture.
 */
#include "core/TavSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/CTavHandler.h"
#include "core/CTavObject.h"
#include "tests/support/TempFolder.h"

namespace {

// What happened, in order: the system's steps and the test's own objects' events.
std::vector<std::wstring> g_trace;

void RecordStep(LPCWSTR step) {
  g_trace.push_back(step);
}

class TracingHandler : public CTavHandler {
 public:
  explicit TracingHandler(std::wstring name) : m_name(std::move(name)) {}
  // Leaves a line when the object dies, which lets a test place each deletion between two release
  // steps.
  ~TracingHandler() override { g_trace.push_back(L"delete " + m_name); }
  // The last freed handler's memory is given to the next one of its size, as heaps often do,
  // so that a handler made while others are called lies where a removed one lay.
  static void* operator new(size_t size) {
    // The size check matters because ReshufflingHandler inherits this operator and is larger. The
    // exchange empties the slot, so a kept block is handed out only once.
    if (s_freed && s_freedSize == size) return std::exchange(s_freed, nullptr);
    return ::operator new(size);
  }
  // Keeps the newest freed block and really frees the one kept before it. The virtual destructor
  // makes the size that of the object's real type.
  static void operator delete(void* memory, size_t size) {
    if (s_freed) ::operator delete(s_freed);
    s_freed = memory;
    s_freedSize = size;
  }
  void OnInit() override { g_trace.push_back(L"init " + m_name); }
  LRESULT OnTavMessage(UINT id, CString name, UINT msg, WPARAM, LPARAM) override {
    g_trace.push_back(m_name + L" got " + std::to_wstring(id) + L" " + name.GetString() + L" " +
                      std::to_wstring(msg));
    return 1;
  }

 private:
  std::wstring m_name;
  static inline void* s_freed = nullptr;
  static inline size_t s_freedSize = 0;
};

void ReleaseFactoryA() {
  g_trace.push_back(L"release A");
}
void ReleaseFactoryB() {
  g_trace.push_back(L"release B");
}
LPCWSTR NameA() {
  return L"a";
}
LPCWSTR NoName() {
  return nullptr;
}

// Every record made here is named "a", so tests can list several records under one name and tell
// them apart by their release function.
ControlFactory* MakeFactory(void (*release)()) {
  auto* factory = new ControlFactory;  // handed to the system, which deletes it
  factory->GetTypeName = &NameA;
  factory->Release = release;
  return factory;
}

class TavSystemTest : public testing::Test {
 protected:
  // The trace is cleared after the release, because handlers left by an earlier test record their
  // deletion. The observer comes last, so the first line a test sees is its own.
  void SetUp() override {
    TavSystem::Release();
    g_trace.clear();
    TavSystem::SetLifecycleObserver(&RecordStep);
  }
  // The observer goes first, so this release records no steps. The empty path drops an override
  // that may point into a test's temporary folder, which is gone by now.
  void TearDown() override {
    TavSystem::SetLifecycleObserver(nullptr);
    TavSystem::Release();
    TavSystem::SetExePath(L"");
  }
};

// GDI+ is first up here and last down in the list below, since GDI+ objects must be gone before it
// shuts down. The log closes just before it.
const std::vector<std::wstring> kStartSteps = {L"gdiplus-start", L"resources", L"log",     L"dpi",
                                               L"task-start",    L"com-init",  L"controls"};
const std::vector<std::wstring> kReleaseSteps = {
    L"handlers",   L"dialogs",   L"tables",    L"zip-cache", L"package",         L"tray",
    L"com-uninit", L"factories", L"task-stop", L"log-done",  L"gdiplus-shutdown"};

}  // namespace

// The constructor itself runs the start steps, so the trace is complete as soon as it returns.
TEST_F(TavSystemTest, StartsAndReleasesInOrderAndASecondReleaseDoesNothing) {
  new TavSystem(nullptr, 0, L"TavrinSurf.ui", 11161, 102, L"");  // owned through Instance()
  EXPECT_EQ(kStartSteps, g_trace);
  EXPECT_TRUE(TavSystem::HasInstance());

  g_trace.clear();
  TavSystem::Release();
  EXPECT_EQ(kReleaseSteps, g_trace);
  EXPECT_FALSE(TavSystem::HasInstance());

  g_trace.clear();
  TavSystem::Release();
  EXPECT_TRUE(g_trace.empty());
}

TEST_F(TavSystemTest, ReleaseDeletesHandlersFirstAndCallsEachFactoryReleaseOnce) {
  TavSystem* system = TavSystem::Instance();
  system->AddHandler(new TracingHandler(L"first"));
  system->AddHandler(new TracingHandler(L"second"));
  ControlFactory* a = MakeFactory(&ReleaseFactoryA);
  system->RegisterControlFactory(a);
  system->RegisterControlFactory(a);  // the same record again: still listed once
  system->RegisterControlFactory(MakeFactory(&ReleaseFactoryB));
  // Despite its name, this record stays. The list is then A, B, B, all named "a", and
  // unregistering takes the first match, A. The release therefore shows "release B" twice and
  // "release A" never.
  ControlFactory* removed = MakeFactory(&ReleaseFactoryB);
  system->RegisterControlFactory(removed);
  // The first record of that name goes, without its release function.
  EXPECT_TRUE(system->UnregisterControlFactory(L"a"));
  EXPECT_FALSE(system->UnregisterControlFactory(L"nothing"));

  g_trace.clear();
  TavSystem::Release();
  const std::vector<std::wstring> expected = {
      L"handlers",  L"delete first", L"delete second", L"dialogs",    L"tables",
      L"zip-cache", L"package",      L"tray",          L"com-uninit", L"factories",
      L"release B", L"release B",    L"task-stop",     L"log-done",   L"gdiplus-shutdown"};
  EXPECT_EQ(expected, g_trace);
}

// The first Instance() call builds the system with default arguments. The trace holds the start
// steps once, so the later call started nothing again.
TEST_F(TavSystemTest, InstanceWithoutConstructionUsesDefaults) {
  TavSystem* system = TavSystem::Instance();
  ASSERT_NE(nullptr, system);
  EXPECT_EQ(system, TavSystem::Instance());
  EXPECT_EQ(nullptr, system->GetInstanceHandle());
  EXPECT_EQ(0u, system->GetAppID());
  EXPECT_EQ(0u, system->GetLanguageID());
  EXPECT_STREQ(L"xml\\resource.xml", system->GetResourceFile());
  EXPECT_EQ(kStartSteps, g_trace);
}

TEST_F(TavSystemTest, SecondSystemReplacesTheInstanceAndKeepsTheFirstTemplateId) {
  // The default template id outlives a release, so an earlier test in the same process may have
  // set it already. If it is still 0, the first system sets it to 102; in neither case may the
  // second system's 205 replace it.
  UINT before = TavSystem::GetDefaultTemplateId();
  auto* first = new TavSystem(nullptr, 0, L"", 1, 102, L"");
  UINT expected = before ? before : 102;
  EXPECT_EQ(expected, TavSystem::GetDefaultTemplateId());
  auto* second = new TavSystem(nullptr, 2052, L"other.xml", 2, 205, L"blue");
  EXPECT_EQ(second, TavSystem::Instance());
  EXPECT_EQ(expected, TavSystem::GetDefaultTemplateId());
  EXPECT_EQ(2052u, second->GetLanguageID());
  EXPECT_STREQ(L"other.xml", second->GetResourceFile());
  EXPECT_STREQ(L"blue", second->GetCurrentStyle());
  TavSystem::Release();  // the second
  // Release() took only the current instance. The replaced one is no longer reachable through
  // Instance(), so the test deletes it itself.
  delete first;
}

// The expected values match reading a leading number and comparing it with 1: "01", "1x" and " 1"
// read as 1, "11" reads as 11, and "true" has no digits. Null counts as not aware.
TEST_F(TavSystemTest, DpiAwareTakesOnlyTheDecimalValueOne) {
  struct Case {
    LPCWSTR value;
    BOOL aware;
  } cases[] = {{L"1", TRUE}, {L"01", TRUE}, {L"1x", TRUE},  {L"true", FALSE}, {L"2", FALSE},
               {L"", FALSE}, {L"0", FALSE}, {L"-1", FALSE}, {L" 1", TRUE},    {L"11", FALSE}};
  for (const Case& c : cases) EXPECT_EQ(c.aware, TavSystem::IsDpiAwareValue(c.value)) << c.value;
  EXPECT_FALSE(TavSystem::IsDpiAwareValue(nullptr));
}

TEST_F(TavSystemTest, LogStartsFromTheConfigurationAndEndsAtRelease) {
  TempFolder folder;
  TavSystem::SetExePath(folder.Path().c_str());
  TavSystem* system = TavSystem::Instance();
  system->SetConfig(L"logfile", L"app.log");
  system->SetConfig(L"loglevel", L"1");
  system->SetConfig(L"logFileSize", L"64");
  system->SetConfig(L"logFileNumber", L"2");
  // The system already passed its log step while it had no settings, so the log has to be set up
  // again once they are in place.
  system->InitLog();
  TavSystem::LogEvent(4, L"opened %s with %d items", CString(L"main"), 3);
  // The release writes the End line, so it must come before the file is read.
  TavSystem::Release();

  std::string log = folder.Read(L"app.log");
  std::smatch lines;
  // The start line names the application and its version, both empty without a package.
  const std::string head = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\\[[0-9]+\\] : ";
  // The match must cover the whole file, so one extra or missing line fails it. The space before
  // "Start" remains although the name and version are empty.
  std::regex shape("DEBUG " + head + std::string(19, '-') + " Start" + std::string(19, '-') +
                   "\r\nERROR " + head + "opened main with 3 items\r\nDEBUG " + head +
                   std::string(18, '-') + "End" + std::string(19, '-') + "\r\n");
  EXPECT_TRUE(std::regex_match(log, lines, shape)) << log;
}

TEST_F(TavSystemTest, NoLogWithoutLogfileAndNoCrashForAMissingFolder) {
  TempFolder folder;
  TavSystem::SetExePath(folder.Path().c_str());
  TavSystem* system = TavSystem::Instance();
  system->InitLog();
  TavSystem::LogEvent(8, L"not written");

  system->SetConfig(L"logfile", L"missing\\app.log");
  system->InitLog();
  TavSystem::LogEvent(8, L"not written either");
  TavSystem::Release();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.File(L"missing").c_str()));
  WIN32_FIND_DATAW entry;
  // Searching for every .log name also catches a log written under some default name.
  HANDLE find = FindFirstFileW(folder.File(L"*.log").c_str(), &entry);
  EXPECT_EQ(INVALID_HANDLE_VALUE, find);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(TavSystemTest, HandlersAreListedOnceAttachedAndCalledInOrder) {
  TavSystem* system = TavSystem::Instance();
  CTavObject object;
  object.SetName(L"dlg_main");
  auto* first = new TracingHandler(L"first");
  auto* second = new TracingHandler(L"second");
  // A null object or a null handler is refused before anything is listed, so index 0 is still
  // empty afterwards.
  EXPECT_FALSE(TavSystem::RegisterHandler(nullptr, first, L"", FALSE));
  EXPECT_FALSE(TavSystem::RegisterHandler(&object, nullptr, L"", FALSE));
  EXPECT_EQ(nullptr, system->GetHandler(0));

  EXPECT_TRUE(TavSystem::RegisterHandler(&object, first, L"", FALSE));
  // Repeating a registration succeeds without a second entry, which is why the other handler is
  // found at index 1 below.
  EXPECT_TRUE(TavSystem::RegisterHandler(&object, first, L"", FALSE));
  EXPECT_EQ(&object, first->GetTavObject());
  // A control that cannot be found leaves the handler listed but unattached.
  EXPECT_FALSE(TavSystem::RegisterHandler(&object, second, L"button.none", TRUE));
  EXPECT_EQ(nullptr, second->GetTavObject());
  EXPECT_EQ(first, system->GetHandler(0));
  EXPECT_EQ(second, system->GetHandler(1));
  EXPECT_EQ(nullptr, system->GetHandler(2));
  EXPECT_EQ(nullptr, system->GetHandler(-1));

  g_trace.clear();
  // This time the name is the object's own, so the handler that was listed but unattached gets
  // attached, and OnInit runs. It keeps its single place in the list and so receives the message
  // once.
  EXPECT_TRUE(TavSystem::RegisterHandler(&object, second, L"dlg_main", TRUE));
  // Both handlers return 1, yet the call gives 0: their results are not passed on here.
  EXPECT_EQ(0, system->CallHandlers(910, L"button.ok", 2, 0, 0));
  const std::vector<std::wstring> expected = {L"init second", L"first got 910 button.ok 2",
                                              L"second got 910 button.ok 2"};
  EXPECT_EQ(expected, g_trace);
}

// A handler that, on its first message, removes one handler and adds new ones, as handlers may.
class ReshufflingHandler : public TracingHandler {
 public:
  ReshufflingHandler(std::wstring name, CTavHandler* victim, int added)
      : TracingHandler(std::move(name)), m_victim(victim), m_added(added) {}
  LRESULT OnTavMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
    TracingHandler::OnTavMessage(id, name, msg, wParam, lParam);
    // Later messages change nothing. By then the victim is deleted, and removing it again would
    // use a dead pointer.
    if (m_done) return 1;
    m_done = true;
    TavSystem* system = TavSystem::Instance();
    // Removal deletes the handler at once. Its block then goes to the first handler added below,
    // which has the same type and size, so a call loop that recognises handlers by address alone
    // would take the new one for the old.
    if (m_victim) system->RemoveHandler(m_victim);
    for (int i = 0; i < m_added; ++i) {
      system->AddHandler(new TracingHandler(L"new" + std::to_wstring(i)));  // owned by the system
    }
    return 1;
  }

 private:
  CTavHandler* m_victim;
  int m_added;
  bool m_done = false;
};

TEST_F(TavSystemTest, HandlersThatRemoveAndAddHandlersWhileCalledLeaveNoneSkippedOrDeadCalled) {
  TavSystem* system = TavSystem::Instance();
  // With a, b, c listed, removing a while b runs moves c from index 2 to 1, where a plain index
  // loop would step over it. Removing c must keep it from being called. The 64 additions can make
  // the list move its storage during the loop, and none of the new handlers may get the current
  // message.
  const struct {
    const char* what;
    int victim;  // which of a, b, c the middle one removes; -1 none
    std::vector<std::wstring> expected;
  } cases[] = {
      {"the one before it", 0, {L"b got 1 x 2", L"delete a", L"c got 1 x 2"}},
      {"the one after it", 2, {L"b got 1 x 2", L"delete c"}},
      {"none, adding many", -1, {L"b got 1 x 2", L"c got 1 x 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* a = new TracingHandler(L"a");
    auto* cc = new TracingHandler(L"c");
    CTavHandler* victims[] = {a, nullptr, cc};
    auto* b = new ReshufflingHandler(L"b", c.victim >= 0 ? victims[c.victim] : nullptr, 64);
    for (CTavHandler* handler : {static_cast<CTavHandler*>(a), static_cast<CTavHandler*>(b),
                                 static_cast<CTavHandler*>(cc)}) {
      system->AddHandler(handler);
    }
    g_trace.clear();
    system->CallHandlers(1, L"x", 2, 0, 0);
    // a is called first in every case; what follows shows how b's changes were taken.
    std::vector<std::wstring> seen;
    for (const std::wstring& line : g_trace) {
      // Searching backwards from position 0 can match only at the start, so "a got 1 x 2" is
      // dropped while "delete a" is kept.
      if (line.rfind(L"a got", 0) != 0) seen.push_back(line);
    }
    EXPECT_EQ(c.expected, seen);
    while (system->GetHandler(0)) system->RemoveHandler(system->GetHandler(0));
  }
}

// The nameless record is listed first, so the search meets its null name before it reaches "a".
// The second attempt finds only that record left and fails.
TEST_F(TavSystemTest, UnregisteringPassesOverRecordsThatNameNoType) {
  TavSystem* system = TavSystem::Instance();
  auto* nameless = new ControlFactory;  // handed to the system, which deletes it
  nameless->GetTypeName = &NoName;
  system->RegisterControlFactory(nameless);
  system->RegisterControlFactory(MakeFactory(&ReleaseFactoryA));
  EXPECT_TRUE(system->UnregisterControlFactory(L"a"));
  EXPECT_FALSE(system->UnregisterControlFactory(L"a"));
}

TEST_F(TavSystemTest, LookupsOfAnEmptyPackageGiveEmptyText) {
  TavSystem* system = TavSystem::Instance();
  EXPECT_STREQ(L"", system->GetConfig(L"appMutex"));
  EXPECT_STREQ(L"", system->GetXmlFile(L"dlg_main"));
  EXPECT_STREQ(L"", system->GetString(L"APP_NAME"));
  EXPECT_EQ(nullptr, TavSystem::CreateXmlDialog(L"dlg_main", nullptr, L"", TRUE, 0, TRUE));
  EXPECT_EQ(nullptr, TavSystem::CreateControlByName(L"nosuchtype", nullptr, nullptr));
  system->SetConfig(L"appMutex", L"x");
  EXPECT_STREQ(L"x", system->GetConfig(L"appMutex"));
  // Configuration names are matched with their case, so this spelling misses the value just set.
  EXPECT_STREQ(L"", system->GetConfig(L"APPMUTEX"));
}

TEST(TavSystemPath, AProgramDeeperThanMaxPathStillHasItsFolder) {
  // The depths cover a path that fits in MAX_PATH, one slightly beyond it and one far beyond it,
  // so a single enlargement by a small amount may not be enough.
  for (size_t depth : {size_t(20), size_t(MAX_PATH + 40), size_t(2000)}) {
    const std::wstring folder = L"C:\\" + std::wstring(depth, L'd') + L"\\";
    const std::wstring module = folder + L"TavrinSurf.exe";
    // As GetModuleFileNameW: the path cut to the buffer, and the buffer's size when it was cut.
    auto read = [&module](wchar_t* buffer, DWORD size) -> DWORD {
      // One place is kept for the terminator, so size must be at least 1. The parentheses around
      // std::min keep the Windows min macro from expanding.
      const size_t copied = (std::min)(module.size(), static_cast<size_t>(size - 1));
      std::wmemcpy(buffer, module.c_str(), copied);
      buffer[copied] = L'\0';
      return copied < module.size() ? size : static_cast<DWORD>(copied);
    };
    EXPECT_STREQ(folder.c_str(), TavSystem::ModuleFolder(read)) << depth;
  }
  // A count of 0 is how the Windows call reports failure, and it must give an empty folder.
  EXPECT_STREQ(L"", TavSystem::ModuleFolder([](wchar_t*, DWORD) -> DWORD { return 0; }));
}

TEST(TavSystemPath, ExePathIsTheProgramFolderUnlessOverridden) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder(module);
  // Keeps the trailing backslash, which the folder returned by TavSystem has too.
  folder.resize(folder.rfind(L'\\') + 1);
  EXPECT_STREQ(folder.c_str(), TavSystem::GetExePath());
  TavSystem::SetExePath(L"C:\\elsewhere\\");
  EXPECT_STREQ(L"C:\\elsewhere\\", TavSystem::GetExePath());
  // An empty path removes the override, which also leaves later tests with the real folder.
  TavSystem::SetExePath(L"");
  EXPECT_STREQ(folder.c_str(), TavSystem::GetExePath());
}
