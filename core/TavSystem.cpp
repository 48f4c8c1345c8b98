#include "core/TavSystem.h"

#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdarg>

#include <unzip.h>

#include "core/CLogger.h"
#include "core/CTavHandler.h"
#include "core/CTavObject.h"

TavSystem::TavSystem(HINSTANCE instance, DWORD languageId, LPCWSTR resourceFile, DWORD appId,
                     UINT defaultTemplateId, LPCWSTR style)
    : m_instance(instance), m_appId(appId) {
  // Init's steps reach the object through Instance(), so it must already be found there.
  s_instance = this;
  m_languageId = languageId;
  if (s_defaultTemplateId == 0 && defaultTemplateId != 0) s_defaultTemplateId = defaultTemplateId;
  m_currentStyle = style;
  m_resourceFile = (resourceFile && *resourceFile) ? resourceFile : L"xml\\resource.xml";
  Init();
  Step(L"com-init");
  if (FAILED(CoInitialize(nullptr))) LogEvent(4, L"CoInitialize failed");
  Step(L"controls");
  RegisterBuiltinControls();
}

TavSystem::~TavSystem() {
  Step(L"handlers");
  DeleteHandlers();
  Step(L"tables");
  ClearTables();
  Step(L"zip-cache");
  ClearZipCache();
  Step(L"package");
  ClosePackage();
  Step(L"com-uninit");
  CoUninitialize();
  Step(L"factories");
  FreeControlFactories();
  Uninit();
}

TavSystem* TavSystem::Instance() {
  if (!s_instance) new TavSystem(nullptr);  // owned through s_instance until Release
  return s_instance;
}

void TavSystem::Release() {
  if (!s_instance) return;
  delete s_instance;
  s_instance = nullptr;
}

void TavSystem::Init() {
  Step(L"gdiplus-start");
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&s_gdiplusToken, &input, nullptr);
  Step(L"resources");
  LoadResources();
  Step(L"log");
  InitLog();
  Step(L"dpi");
  ApplyDpiAware();
  Step(L"task-start");
  m_taskManager.Start(THREAD_PRIORITY_NORMAL);
}

void TavSystem::Uninit() {
  Step(L"task-stop");
  m_taskManager.Stop(INFINITE);
  Step(L"log-done");
  DoneLog();
  Step(L"gdiplus-shutdown");
  if (s_gdiplusToken) Gdiplus::GdiplusShutdown(s_gdiplusToken);
  s_gdiplusToken = 0;
}

BOOL TavSystem::IsDpiAwareValue(LPCWSTR value) {
  return value && _wtoi(value) == 1;
}

void TavSystem::ApplyDpiAware() {
  if (!IsDpiAwareValue(GetConfig(L"dpiAware"))) return;
  using SetProcessDpiAwareFn = BOOL(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto setAware = user32 ? reinterpret_cast<SetProcessDpiAwareFn>(reinterpret_cast<void*>(
                               GetProcAddress(user32, "SetProcessDPIAware")))
                         : nullptr;
  if (setAware) setAware();
}

BOOL TavSystem::LoadResources() {
  ClearTables();
  ClearZipCache();
  return FALSE;
}

void TavSystem::ClearTables() {
  m_config.RemoveAll();
  m_styles.RemoveAll();
  m_xmlFiles.RemoveAll();
  m_imageFiles.RemoveAll();
  m_strings.RemoveAll();
  m_fonts.RemoveAll();
}

CString TavSystem::GetConfig(LPCWSTR name) const {
  CString value;
  m_config.Lookup(name, value);
  return value;
}

void TavSystem::SetConfig(LPCWSTR name, LPCWSTR value) {
  m_config.SetAt(name, value);
}

CString TavSystem::GetXmlFile(LPCWSTR name) const {
  CString value;
  m_xmlFiles.Lookup(name, value);
  return value;
}

CString TavSystem::GetString(LPCWSTR name) const {
  CString value;
  m_strings.Lookup(name, value);
  ReplaceStringKeys(value);
  return value;
}

void TavSystem::ReplaceStringKeys(CString& text) const {
  CString work = text;
  for (int open = work.Find(L'['); open >= 0; open = work.Find(L'[', open + 1)) {
    int close = work.Find(L']', open);
    if (close <= open + 1) continue;
    CString key = work.Mid(open + 1, close - open - 1);
    CString value;
    if (m_strings.Lookup(key, value)) work.Replace(L"[" + key + L"]", value);
  }
  text = work;
}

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

CString TavSystem::GetExePath() {
  if (!s_exePathOverride.IsEmpty()) return s_exePathOverride;
  wchar_t module[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return CString();
  CString path(module, static_cast<int>(length));
  return path.Left(path.ReverseFind(L'\\') + 1);
}

void TavSystem::SetExePath(LPCWSTR folder) {
  s_exePathOverride = folder;
}

void TavSystem::LogEventList(int level, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  CLogger::LogV(level, format, args);
  va_end(args);
}

void TavSystem::InitLog() {
  CString logFile = GetConfig(L"logfile");
  if (logFile.IsEmpty()) return;
  CLogger* logger = CLogger::Instance();
  logger->SetLogFile(GetExePath() + logFile);
  logger->SetLevel(_wtoi(GetConfig(L"loglevel")));
  logger->SetMaxSize(_wtoi(GetConfig(L"logFileSize")) * 1024);
  logger->SetMaxNumber(_wtoi(GetConfig(L"logFileNumber")));
  LogEvent(1, L"------------------%s-%s Start-------------------", GetString(L"APP_NAME"),
           GetString(L"APP_VER"));
}

void TavSystem::DoneLog() {
  LogEvent(1, L"------------------End-------------------");
  CLogger::Release();
}

void TavSystem::RegisterBuiltinControls() {}

void TavSystem::RegisterControlFactory(ControlFactory* factory) {
  if (!factory) return;
  for (ControlFactory* listed : m_factories) {
    if (listed == factory) return;
  }
  m_factories.push_back(factory);
}

BOOL TavSystem::UnregisterControlFactory(LPCWSTR elementName) {
  if (!elementName) return FALSE;
  for (auto it = m_factories.begin(); it != m_factories.end(); ++it) {
    ControlFactory* factory = *it;
    if (factory->GetTypeName && wcscmp(factory->GetTypeName(), elementName) == 0) {
      m_factories.erase(it);
      delete factory;
      return TRUE;
    }
  }
  return FALSE;
}

CControlBase* TavSystem::CreateControlByName(LPCWSTR elementName, HWND window, CTavObject* parent) {
  for (ControlFactory* factory : Instance()->m_factories) {
    if (!factory->Create) continue;
    if (CControlBase* control = factory->Create(elementName, window, parent)) return control;
  }
  return nullptr;
}

void TavSystem::FreeControlFactories() {
  for (ControlFactory* factory : m_factories) {
    if (factory->Release) factory->Release();
    delete factory;
  }
  m_factories.clear();
}

// No dialog can be built until the skinned dialog window exists in the framework.
CDlgBase* TavSystem::CreateXmlDialog(LPCWSTR, CTavObject*, LPCWSTR, BOOL, UINT, BOOL) {
  return nullptr;
}

CTavObject* TavSystem::FindControl(CTavObject* object, LPCWSTR name) {
  if (!object || !name) return nullptr;
  return object->GetName() == name ? object : nullptr;
}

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

void TavSystem::AddHandler(CTavHandler* handler) {
  if (!handler) return;
  for (CTavHandler* listed : m_handlers) {
    if (listed == handler) return;
  }
  m_handlers.push_back(handler);
}

CTavHandler* TavSystem::GetHandler(int index) const {
  if (index < 0 || index >= static_cast<int>(m_handlers.size())) return nullptr;
  return m_handlers[index];
}

LRESULT TavSystem::CallHandlers(UINT controlId, const CString& controlName, UINT msg, WPARAM wParam,
                                LPARAM lParam) {
  for (CTavHandler* handler : m_handlers) {
    handler->OnTavMessage(controlId, controlName, msg, wParam, lParam);
  }
  return 0;
}

BOOL TavSystem::SendInstanceMessage(UINT, DWORD, UINT, LPCWSTR, LPCWSTR) {
  return FALSE;
}

void TavSystem::ClosePackage() {
  if (!m_package) return;
  unzClose(m_package);
  m_package = nullptr;
}

void TavSystem::DeleteHandlers() {
  // Emptied first, so that a handler's destructor that reaches the system finds no handler.
  std::vector<CTavHandler*> handlers;
  handlers.swap(m_handlers);
  for (CTavHandler* handler : handlers) delete handler;
}
