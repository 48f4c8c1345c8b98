#pragma once
#include <windows.h>
// Before our declarations: it renames PathCanonicalize, which the system has too.
#include <shlwapi.h>

#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/CTaskManager.h"
#include "core/DecodedImageCache.h"
#include "core/NineGridFaceCache.h"
#include "core/TitleFontCache.h"
#include "core/CXmlDocument.h"
#include "core/CZipPackage.h"
#include "core/ControlFactory.h"
#include "core/MemFileInfo.h"
#include "core/SkinImageMemo.h"
#include "core/Singleton.h"
#include "core/TavFontInfo.h"
#include "core/TrayIcon.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

class CDlgBase;
class CTavHandler;
class CTavObject;
namespace Tavrin {
class IBaseTask;
}

// The framework's process-wide singleton: the UI package and its tables, the file cache, the
// control factories, the registered handlers, the log and the task thread. Created, used and
// released on the UI thread.
class TavSystem : public Singleton<TavSystem> {
 public:
  TavSystem(HINSTANCE instance, DWORD languageId = 0, LPCWSTR resourceFile = L"", DWORD appId = 0,
            UINT defaultTemplateId = 0, LPCWSTR style = L"");
  virtual ~TavSystem();

  // The instance; makes one with default arguments when there is none.
  static TavSystem* Instance();
  // Destroys the instance in the shutdown order; nothing when there is none.
  static void Release();
  static BOOL HasInstance() { return s_instance != nullptr; }

  HINSTANCE GetInstanceHandle() const { return m_instance; }
  DWORD GetAppID() const { return m_appId; }
  DWORD GetLanguageID() const { return m_languageId; }
  void SetLanguageID(DWORD languageId) { m_languageId = languageId; }
  static UINT GetDefaultTemplateId() { return s_defaultTemplateId; }
  CString GetResourceFile() const { return m_resourceFile; }
  CString GetCurrentStyle() const { return m_currentStyle; }

  // Start-up and shutdown steps; called by the constructor and the destructor only.
  void Init();
  void Uninit();
  void ApplyDpiAware();
  // The rule of the "dpiAware" value: its leading decimal number is exactly 1.
  static BOOL IsDpiAwareValue(LPCWSTR value);

  // The UI package: a zip file beside the program, a "UI" resource, or the folder tree.
  BOOL LoadResources();
  // Loads one resource index file and applies its entries; FALSE when not found or parsed, and
  // for a file already being loaded (an index that includes itself) or nested too deep.
  BOOL LoadResourceXml(const CString& file, CString style);
  static const int kMaxIndexDepth = 16;
  static CString GetLanguage();
  static CString GetOSName();
  static int GetOSMajorVersion();
  static BOOL MatchOSName(LPCWSTR list);
  static CString GetDefaultFont(LPCWSTR face);
  BOOL GetFont(LPCWSTR name, TavFontInfo& font) const;
  // The rules behind the four above, for a given language id, version or system name.
  static CString LanguageName(DWORD languageId);
  static CString OSName(DWORD platformId, DWORD major, DWORD minor);
  static BOOL MatchOSNameList(LPCWSTR list, const CString& osName);
  static CString DefaultFontFace(const CString& face, int osMajor, const CString& language);

  // Table look-ups; "" when the table has no entry of that exact name.
  CString GetConfig(LPCWSTR name) const;
  void SetConfig(LPCWSTR name, LPCWSTR value);
  CString GetXmlFile(LPCWSTR name) const;
  CString GetImageFile(LPCWSTR name) const;  // "skin:" before the name is dropped
  CString GetString(LPCWSTR name) const;     // with the string table's keys substituted
  void ReplaceStringKeys(CString& text) const;

  // Folders: the program's folder (or the override), ending in a backslash.
  static CString GetExePath();
  // The folder part, with its backslash, of the module path that read gives (read works as
  // GetModuleFileNameW: the characters written, the buffer's size when the path was cut); the
  // buffer grows until the whole path fits. Empty when there is none.
  static CString ModuleFolder(const std::function<DWORD(wchar_t* buffer, DWORD size)>& read);
  static void SetExePath(LPCWSTR folder);
  static CString GetXmlPath();
  static CString GetSkinPath();
  static BOOL PathCanonicalize(CString& path);

  // Files, looked up in the program's folder and then in the package.
  BOOL LoadXmlFile(CXmlDocument& document, LPCWSTR name);
  BOOL ReadSkinFile(LPCWSTR name, std::vector<BYTE>& bytes);
  BOOL LoadIconFile(LPCWSTR name, HICON& icon);
  BOOL LoadBitmapFile(LPCWSTR name, CBitmap& bitmap, CSize& size);
  BOOL LoadImageFile(LPCWSTR name, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image);
  // The same picture shared read-only with every other holder of that skin content (see
  // DecodedImageCache); null when it cannot be loaded. While a build runs (BuildScope) each
  // name is looked up once.
  std::shared_ptr<Gdiplus::Image> LoadSharedImageFile(LPCWSTR name,
                                                      BOOL useEmbeddedColorManagement);
  // An image attribute's value: "skin:" names through the image table, a value without '.' as
  // a resource id of type "PNG" and then "BMP", any other value as a file. FALSE for an empty
  // value or an empty table entry; the caller owns the image.
  BOOL LoadImageReference(LPCWSTR reference, BOOL useEmbeddedColorManagement,
                          Gdiplus::Image*& image);
  // The two steps every image attribute shares: a "skin:" name becomes the image table's file
  // (unchanged otherwise), and a reference without '.' is a resource id tried as "PNG", then
  // "BMP", any other one a file.
  CString ResolveSkinReference(const CString& value) const;
  static BOOL LoadByReferenceKind(const CString& reference,
                                  const std::function<BOOL(const CString& file)>& loadFile,
                                  const std::function<BOOL(UINT id, LPCWSTR type)>& loadResource);
  // A package entry, inflated once and cached for the life of the package; null when it cannot
  // be read. The cache owns the bytes.
  const BYTE* ReadZipFile(LPCWSTR name, DWORD& size);
  BOOL FindZipCache(LPCWSTR name, MemFileInfo& file) const;
  void AddZipCache(LPCWSTR name, const MemFileInfo& file);  // the cache takes the buffer
  void ClearZipCache();
  BOOL HasPackage() const { return m_package.IsOpen(); }

  // Largest package entry that is read.
  static const DWORD kMaxEntrySize = 4194304;

  // The log: one line per call, written when the level reaches the configured threshold.
  template <typename... Args>
  static void LogEvent(int level, LPCWSTR format, const Args&... args) {
    static_assert(((std::is_same_v<std::decay_t<Args>, CString> ||
                    std::is_trivially_copyable_v<std::decay_t<Args>>)&&...),
                  "only CString and trivially copyable values can be logged");
    LogEventList(level, format, LogArg(args)...);
  }
  void InitLog();
  void DoneLog();

  // Control factories.
  void RegisterBuiltinControls();
  void RegisterControlFactory(ControlFactory* factory);  // takes ownership
  BOOL UnregisterControlFactory(LPCWSTR elementName);
  static CControlBase* CreateControlByName(LPCWSTR elementName, HWND window, CTavObject* parent);
  // The element names of the registered types, in registration order (types without a name
  // left out); a name may belong to a type whose class makes nothing yet.
  std::vector<CString> GetControlTypeNames() const;
  void FreeControlFactories();

  // Dialogs and handlers. Dialog 0 is the main dialog.
  // Null for a name the XML table lacks, and for a modeless dialog whose window cannot be made
  // (its XML cannot be read, for one); a modal dialog's window is made by whoever runs it.
  static CDlgBase* CreateXmlDialog(LPCWSTR xml, CTavObject* parent, LPCWSTR name, BOOL modal,
                                   UINT templateId, BOOL addToList);
  // Modal: the dialog's result, -1 when its window cannot be made. Modeless: 0.
  static INT_PTR ShowXmlDialog(LPCWSTR xml, CTavObject* parent, LPCWSTR name, BOOL modal);
  // Resolves the name and the template id as CreateXmlDialog does (recording the default
  // template id) and makes nothing; 0.
  static int ResolveDialogXml(LPCWSTR xml, CTavObject* parent, UINT templateId);
  void AddDialog(CDlgBase* dialog);  // takes ownership
  // Removes the dialog's entries and deletes it, listed or not; a dialog in the middle of a
  // message or of its modal run is deleted once that is over.
  void RemoveDialog(CDlgBase* dialog);
  // A dialog being deleted, whoever deletes it: no list keeps a pointer to it.
  void ForgetDialog(CDlgBase* dialog);
  CDlgBase* GetDialog(int index) const;
  CDlgBase* FindDialog(LPCWSTR name) const;
  int GetDialogCount() const { return static_cast<int>(m_dialogs.size()); }
  // The object itself when its name (id) matches, else a control below it, depth first.
  static CTavObject* FindControl(CTavObject* object, LPCWSTR name);
  static CTavObject* FindControlById(CTavObject* object, UINT id);
  static CControlBase* FindControlInDialogs(UINT id);
  // The named control of the named dialog: its body layer first, then its base layer.
  static CControlBase* FindDialogControl(LPCWSTR dialogName, LPCWSTR controlName);
  // Every listed dialog loads its background again; the number of dialogs.
  int RefreshDialogBackgrounds();
  // The application's stored window background, through handler 0 (control 905 "skin.wnd"):
  // type 0 a picture resource id, 1 a colour, 2 an image file. FALSE, with the outputs left as
  // they were, when no handler answers. File names pass as CString pointers.
  BOOL GetWindowBkInfo(int& type, int& resourceId, COLORREF& color, CString& file);
  BOOL SetWindowBkInfo(int type, int resourceId, COLORREF color, const CString& file);
  static BOOL RegisterHandler(CTavObject* object, CTavHandler* handler, LPCWSTR controlName,
                              BOOL initialise);
  void AddHandler(CTavHandler* handler);  // takes ownership
  CTavHandler* GetHandler(int index) const;
  // Takes the handler out of the list and deletes it; FALSE (nothing deleted) when not listed.
  BOOL RemoveHandler(CTavHandler* handler);
  LRESULT CallHandlers(UINT controlId, const CString& controlName, UINT msg, WPARAM wParam,
                       LPARAM lParam);
  void CallHandlersTimer(UINT timerId, const CString& timerName);
  // Timers of the application on the main dialog, on the process's one tick clock: an
  // application timer's ticks reach every handler's OnTimer (id, name) on the UI thread. 0, and
  // nothing started, without a main dialog. The removals leave the dialog's own timers alone.
  static UINT AddAppTimer(UINT elapseMs, const CString& name, BOOL appTimer);
  static void RemoveAppTimer(const CString& name);
  // The number of the main dialog's timers left; 0 without a main dialog.
  static int RemoveAppTimerById(UINT timerId);

  // Marks a dialog, popup or sub-file being built, for as long as it lives: the skin names
  // its controls load are looked up once (SkinImageMemo). Scopes nest. UI thread.
  class BuildScope {
   public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    TavSystem* m_system;  // not owned: the system the build began in, if any
  };

  // The controls' title fonts, one per face, size and style.
  TitleFontCache& GetTitleFonts() { return m_titleFonts; }

  // Tasks: queued for the task thread, which hands UI tasks to the main dialog.
  CTaskManager* GetTaskManager() { return &m_taskManager; }
  DecodedImageCache& GetDecodedImages() { return m_decodedImages; }
  NineGridFaceCache& GetNineGridFaces() { return m_nineGridFaces; }
  // A control's notification, handled later on the UI thread; the task's id. UI thread.
  static UINT AddActionTask(UINT controlId, UINT code, WPARAM wParam, LPARAM lParam,
                            const CString& controlName, const CString& action, CTavObject* parent);
  // A notify-box message; from any thread, once the system exists (0 before).
  static UINT AddNotifyMsgTask(const CString& text, UINT type, const CString& caption, int delay,
                               int width, int height);
  // Runs the task in the main dialog (dialog 0) with a sent message; 0 without one. Called
  // on the UI thread, where the task manager receives its worker's hand-overs.
  static LRESULT SendTaskToMainDialog(Tavrin::IBaseTask* task, CTaskManager* manager);

  // The message box "dlg_msgbox": the modal result (IDOK, IDCANCEL, IDYES, IDNO), 0 when it
  // cannot be made. The type's low four bits choose the buttons, its 0xF0 bits the icon.
  static INT_PTR ShowMessageBox(CTavObject* parent, const CString& text,
                                const CString& caption = CString(), UINT type = 0, int width = 0,
                                int height = 0);
  // The icon picture of a message or notify box type.
  static CString BoxIconImage(UINT type);

  // The notify box: a hidden modeless dialog that shows itself at the screen's bottom-right
  // corner and hides again after a delay. At most one; listed among the dialogs too. The
  // others do nothing without one.
  CDlgBase* GetNotifyBox() const { return m_notifyBox; }
  void CreateNotifyBox(LPCWSTR xml, LPCWSTR name);
  void RemoveNotifyBox();
  static void ShowNotifyBox(int delay);
  static void HideNotifyBox();
  static void SetNotifyBoxSize(int width, int height);
  static void SetNotifyControlVisible(LPCWSTR controlName, BOOL visible);
  static void SetNotifyControlImage(LPCWSTR controlName, LPCWSTR image);
  static void SetNotifyControlTitle(LPCWSTR controlName, LPCWSTR title);

  // Single-instance hand-over to the running instance.
  BOOL SendInstanceMessage(UINT msg, DWORD appId, UINT flag, LPCWSTR appName, LPCWSTR commandLine);

  // The main dialog's tray icon. The icon reference is the image table's "IDB_TRAY_ICON"
  // unless one is given: digits name an icon resource, a name with '.' an icon file.
  BOOL InitTray(CTavHandler* handler, LPCWSTR icon, LPCWSTR tip, LPCWSTR menuXml);
  // The new icon is loaded before the old one goes: a reference that does not load keeps it.
  BOOL SetTrayIcon(LPCWSTR icon);
  BOOL SetTrayTip(LPCWSTR tip);
  void RemoveTrayIcon();
  const TrayIcon& GetTrayIcon() const { return m_tray; }

  // Starts a program by its absolute path (see ProcessLauncher::Execute); TRUE when started.
  static BOOL ExecuteProcess(LPCWSTR file, LPCWSTR parameters, BOOL asAdministrator, BOOL wait);
  // A UI plug-in module's object for the interface: a name without ".dll" through the XML
  // table first; only from the program's folder (see PluginLoader).
  BOOL LoadPlugin(LPCWSTR name, LPCWSTR interfaceName, HMODULE& module, void*& object);

  // Test seam: told the name of each start-up and shutdown step as it begins.
  using LifecycleObserver = void (*)(LPCWSTR step);
  static void SetLifecycleObserver(LifecycleObserver observer) { s_observer = observer; }

 private:
  void ForEachHandler(const std::function<void(CTavHandler*)>& call);
  // The dialog's XML name or inline text; FALSE for a name the XML table lacks.
  static BOOL ResolveXmlName(LPCWSTR xml, CString& file, CString& content);
  // The caller's id, else the parent dialog's, else the recorded default; records the first
  // non-zero one.
  static UINT ResolveTemplateId(CTavObject* parent, UINT templateId);
  using StringTable = CMap<CString, LPCWSTR, CString, LPCWSTR>;

  static LPCWSTR LogArg(const CString& text) { return text.GetString(); }
  template <typename T>
  static const T& LogArg(const T& value) {
    return value;
  }
  static void LogEventList(int level, LPCWSTR format, ...);
  // Writes what was logged while the package loaded, before the log was set up.
  void WriteHeldLogLines();
  // What tells an index file from others: its canonical path, or its package entry, in small
  // letters.
  static CString IndexFileKey(const CString& name, BOOL inPackage);
  static void Step(LPCWSTR step) {
    if (s_observer) s_observer(step);
  }
  void ClearTables();
  BOOL OpenPackageFile(const CString& path);
  BOOL OpenPackageResource(UINT resourceId);
  // The first of the program's folder + name, its "xml\" folder + name (when asked for), or
  // the name itself when it is an absolute path, that exists; "" when none does.
  static CString FindOnDisk(const CString& name, BOOL tryXmlFolder);
  // A skin file: on disk (given to fromFile) or else a package entry (given to fromBytes).
  BOOL LoadSkinFile(LPCWSTR name, const std::function<BOOL(const CString& path)>& fromFile,
                    const std::function<BOOL(const BYTE* bytes, DWORD size)>& fromBytes);
  // ReadZipFile, saying nothing of an entry that is not there unless asked to.
  const BYTE* ReadZipEntry(LPCWSTR name, DWORD& size, BOOL logMissing);
  // A skin file's package entry: the name, then "skins\" + name.
  const BYTE* ReadSkinEntry(LPCWSTR name, DWORD& size);
  BOOL ParseXmlFile(CXmlDocument& document, const CString& path);
  BOOL ParseXmlEntry(CXmlDocument& document, const CString& entry);
  void ApplyIndexEntry(CXmlNode entry, CString& style);
  void DeleteHandlers();
  void DeleteDialogs();
  void ClosePackage();
  // The tray icon a reference stands for, owned by the caller; null when it does not load.
  HICON LoadTrayIcon(LPCWSTR icon);
  // The notify box's named control: its body layer, then its base layer.
  static CControlBase* FindNotifyControl(LPCWSTR controlName);

  CString m_resourceFile;
  CZipPackage m_package;  // closed when the UI is read from plain folders
  StringTable m_config{10};
  StringTable m_styles{10};
  StringTable m_xmlFiles{10};
  StringTable m_imageFiles{10};
  StringTable m_strings{10};
  CMap<CString, LPCWSTR, TavFontInfo, const TavFontInfo&> m_fonts{10};
  CMap<CString, LPCWSTR, MemFileInfo, const MemFileInfo&> m_fileCache{10};
  HINSTANCE m_instance = nullptr;
  DWORD m_appId = 0;
  DWORD m_languageId = 0;
  CString m_currentStyle;
  CTaskManager m_taskManager;
  DecodedImageCache m_decodedImages;         // emptied before GDI+ stops
  NineGridFaceCache m_nineGridFaces;         // emptied before GDI+ stops
  SkinImageMemo m_skinMemo;                  // empty outside builds
  TitleFontCache m_titleFonts;               // emptied before GDI+ stops
  std::vector<ControlFactory*> m_factories;  // owned, in registration order
  // A handler with the number of its registration: a handler made where a removed one lay has
  // the same address but not the same number.
  struct ListedHandler {
    CTavHandler* handler;  // owned
    unsigned registration;
  };
  std::vector<ListedHandler> m_handlers;  // in registration order
  unsigned m_handlerRegistrations = 0;
  std::vector<CDlgBase*> m_dialogs;       // owned, in creation order
  std::vector<CDlgBase*> m_dyingDialogs;  // owned: removed, deleted when they are idle
  CDlgBase* m_notifyBox = nullptr;  // owned through the dialog list
  TrayIcon m_tray;
  std::vector<CString> m_indexFilesInProgress;  // keys of the index files being loaded
  struct HeldLogLine {
    int level;
    CString text;
  };
  std::vector<HeldLogLine> m_heldLogLines;  // logged while the package loaded

  static inline TavSystem* s_instance = nullptr;
  static inline UINT s_defaultTemplateId = 0;
  static inline CString s_exePathOverride;
  static inline ULONG_PTR s_gdiplusToken = 0;
  static inline LifecycleObserver s_observer = nullptr;
  // The thread whose log lines are held while the package loads; 0 when none are.
  static inline DWORD s_holdingLogThread = 0;
};
