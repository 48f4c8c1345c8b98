/*
 * Loads the fake module's DLL, looks up five exports by name and wraps them in C++ calls. A failed
 * load or lookup leaves a null pointer, which each wrapper checks before calling, so the object
 * can still be built and then asked IsLoaded. Register only writes registry entries naming m_path
 * as the server and does not use the loaded module.
 */
#include "tests/support/FakeObjectModule.h"

#include <objbase.h>

namespace {

template <typename Function>
Function ExportOf(HMODULE module, LPCSTR name) {
  if (!module) return nullptr;
  // The cast goes through void (*)(), which GCC accepts without its warning about casts between
  // function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

bool SetValue(HKEY root, const std::wstring& key, LPCWSTR name, const std::wstring& value) {
  HKEY opened = nullptr;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes and includes the terminating null: a value of 3 characters gives (3 + 1)
  // * 2 = 8.
  const LONG result =
      ::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(opened);
  return result == ERROR_SUCCESS;
}

std::wstring ClassText(const CLSID& clsid) {
  // A GUID in braces takes 38 characters plus the null, so 40 is enough.
  wchar_t text[40] = {};
  ::StringFromGUID2(clsid, text, 40);
  return text;
}

}  // namespace

std::wstring FakeObjectModule::BuiltPath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // Keeps the last backslash, so the file name can be appended directly. Without a backslash, npos
  // + 1 wraps to 0 and the whole text is erased.
  folder.erase(folder.find_last_of(L'\\') + 1);
  return folder + L"fake_ole_objects.dll";
}

FakeObjectModule::FakeObjectModule(DWORD options, const std::wstring& path) : m_path(path) {
  // With this flag the search for the DLL's own dependencies starts in its folder instead of the
  // program's; the path must be absolute for that.
  m_module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  m_reset = ExportOf<FakeResetFn>(m_module, "FakeReset");
  m_journal = ExportOf<FakeJournalFn>(m_module, "FakeJournalText");
  m_objects = ExportOf<FakeCountFn>(m_module, "FakeLiveObjects");
  m_windows = ExportOf<FakeCountFn>(m_module, "FakeLiveWindows");
  m_fire = ExportOf<FakeFireEventFn>(m_module, "FakeFireEvent");
  Reset(options);
}

FakeObjectModule::~FakeObjectModule() {
  if (m_module) ::FreeLibrary(m_module);
}

void FakeObjectModule::Reset(DWORD options) const {
  if (m_reset) m_reset(options);
}

std::vector<std::wstring> FakeObjectModule::Journal() const {
  std::vector<std::wstring> lines;
  if (!m_journal) return lines;
  // The first call, without a buffer, gives the length; the extra character is room for the null,
  // which is cut off again before the split.
  std::wstring text(static_cast<size_t>(m_journal(nullptr, 0)) + 1, L'\0');
  m_journal(&text[0], static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  size_t start = 0;
  // A line is taken only when its newline is found, so text after the last newline is left out.
  for (size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::wstring> FakeObjectModule::JournalOf(
    const std::vector<std::wstring>& prefixes) const {
  std::vector<std::wstring> lines;
  for (const std::wstring& line : Journal()) {
    for (const std::wstring& prefix : prefixes) {
      if (line.compare(0, prefix.size(), prefix) == 0) {
        lines.push_back(line);
        // A line that fits two prefixes is listed once.
        break;
      }
    }
  }
  return lines;
}

LONG FakeObjectModule::LiveObjects() const {
  // -1 tells a missing export from a real count of zero.
  return m_objects ? m_objects() : -1;
}

LONG FakeObjectModule::LiveWindows() const {
  return m_windows ? m_windows() : -1;
}

HRESULT FakeObjectModule::Fire(DISPID id, LPCWSTR text) const {
  return m_fire ? m_fire(id, text) : E_UNEXPECTED;
}

bool FakeObjectModule::Register() const {
  const struct {
    const CLSID* clsid;
    LPCWSTR progId;
  } kClasses[] = {{&CLSID_FakeWindowed, L"TavFake.Windowed"},
                  {&CLSID_FakeWindowless, L"TavFake.Windowless"}};
  const std::wstring classes = L"Software\\Classes\\";
  bool ok = true;
  // Wine 8's class root shows only the machine's classes, not the user's merged over them:
  // the prefix's machine gets the same entries.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const auto& entry : kClasses) {
      const std::wstring clsid = ClassText(*entry.clsid);
      const std::wstring server = classes + L"CLSID\\" + clsid + L"\\InprocServer32";
      // A null name sets the key's default value. After a first failure the && skips all further
      // writes, while entries already written stay.
      ok = ok && SetValue(root, server, nullptr, m_path);
      ok = ok && SetValue(root, server, L"ThreadingModel", L"Apartment");
      ok = ok && SetValue(root, classes + entry.progId + L"\\CLSID", nullptr, clsid);
    }
  }
  return ok;
}
