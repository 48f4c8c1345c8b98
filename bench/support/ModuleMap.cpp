/*
 * Keeps the loaded modules sorted by base address, so that an address is resolved by binary
 * search. Refresh lists the module handles and passes those not yet known to Describe, which takes
 * a load count, reads code ranges and unwinding rules from the mapped headers, and opens the file
 * for section names that do not fit there. Find and IsCode then work on this list alone. Addresses
 * are held as 32-bit values.
 */
#include "bench/support/ModuleMap.h"

#include <psapi.h>

#include <algorithm>
#include <cstring>

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// The OVERLAPPED offset gives an absolute position without a seek; a short read counts as a
// failure.
bool ReadAt(HANDLE file, DWORD offset, void* buffer, DWORD size) {
  OVERLAPPED at = {};
  at.Offset = offset;
  DWORD read = 0;
  return ReadFile(file, buffer, size, &read, &at) && read == size;
}

// The name field has no terminator when all eight bytes are used, hence strnlen. A name such as
// "/4" means decimal offset 4 in the string table; an offset beyond the table leaves the short
// name as it is.
std::string SectionName(const IMAGE_SECTION_HEADER& section, const std::string& strings) {
  const char* name = reinterpret_cast<const char*>(section.Name);
  const std::string shortName(name, strnlen(name, IMAGE_SIZEOF_SHORT_NAME));
  if (shortName.size() < 2 || shortName[0] != '/') return shortName;
  const size_t offset = static_cast<size_t>(std::strtoul(shortName.c_str() + 1, nullptr, 10));
  if (offset >= strings.size()) return shortName;
  return std::string(strings.c_str() + offset);
}

}  // namespace

ModuleMap::~ModuleMap() {
  for (const auto& module : m_modules) {
    if (module->reference) FreeLibrary(module->reference);
  }
}

void ModuleMap::Refresh() {
  std::vector<HMODULE> handles(512);
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), handles.data(),
                          static_cast<DWORD>(handles.size() * sizeof(HMODULE)), &needed)) {
    return;
  }
  // The count needed can exceed the room given, so the smaller one holds: 160 bytes of 4-byte
  // handles leave 40 entries.
  handles.resize((std::min)(handles.size(), static_cast<size_t>(needed / sizeof(HMODULE))));
  for (HMODULE handle : handles) {
    const DWORD base = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle));
    // A module handle is its base address, so a module already in the list is not described or
    // referenced twice.
    if (Find(base)) continue;
    std::unique_ptr<Module> module = Describe(handle);
    if (!module) continue;
    auto place = std::upper_bound(
        m_modules.begin(), m_modules.end(), module->base,
        [](DWORD at, const std::unique_ptr<Module>& known) { return at < known->base; });
    m_modules.insert(place, std::move(module));
  }
}

std::unique_ptr<ModuleMap::Module> ModuleMap::Describe(HMODULE handle) {
  HMODULE reference = nullptr;
  // This call raises the module's load count. A failure after it must free the reference here; on
  // success the map's destructor does.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(handle),
                          &reference)) {
    return nullptr;
  }
  auto module = std::make_unique<Module>();
  module->reference = reference;
  const auto* image = reinterpret_cast<const BYTE*>(handle);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image + dos->e_lfanew);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || nt->Signature != IMAGE_NT_SIGNATURE) {
    FreeLibrary(reference);
    return nullptr;
  }
  module->base = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(image));
  module->end = module->base + nt->OptionalHeader.SizeOfImage;
  wchar_t path[MAX_PATH] = {};
  if (GetModuleFileNameW(handle, path, MAX_PATH)) module->path = path;
  const std::string strings = StringTable(module->path);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD begin = module->base + section->VirtualAddress;
    const DWORD size = section->Misc.VirtualSize;
    if (section->Characteristics & IMAGE_SCN_MEM_EXECUTE)
      module->code.emplace_back(begin, begin + size);
    if (!module->frames && SectionName(*section, strings) == ".eh_frame") {
      module->frames = std::make_unique<CallFrameInfo>(reinterpret_cast<const BYTE*>(begin), size);
    }
  }
  return module;
}

std::string ModuleMap::StringTable(const std::wstring& path) {
  if (path.empty()) return std::string();
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    // The failure value is not null, so without the release the deleter would call CloseHandle on
    // it.
    file.release();
    return std::string();
  }
  IMAGE_DOS_HEADER dos = {};
  IMAGE_FILE_HEADER header = {};
  if (!ReadAt(file.get(), 0, &dos, sizeof(dos)) ||
      !ReadAt(file.get(), static_cast<DWORD>(dos.e_lfanew) + 4, &header, sizeof(header)) ||
      header.PointerToSymbolTable == 0) {
    return std::string();
  }
  // The string table follows the symbols directly, at 18 bytes each: 10 symbols at 0x1000 put it
  // at 0x10B4.
  const DWORD offset = header.PointerToSymbolTable + header.NumberOfSymbols * 18;
  DWORD size = 0;
  const DWORD kMaxSize = 64 * 1024 * 1024;
  if (!ReadAt(file.get(), offset, &size, sizeof(size)) || size < 4 || size > kMaxSize) {
    return std::string();
  }
  // The table's offsets count its own four-byte size.
  std::string strings(size, '\0');
  if (!ReadAt(file.get(), offset, &strings[0], size)) return std::string();
  strings.push_back('\0');
  return strings;
}

const ModuleMap::Module* ModuleMap::Find(DWORD address) const {
  auto after = std::upper_bound(
      m_modules.begin(), m_modules.end(), address,
      [](DWORD at, const std::unique_ptr<Module>& module) { return at < module->base; });
  // The module before the first higher base is the only candidate, and its end rules out gaps:
  // with modules at 0x10000-0x18000 and 0x40000, address 0x20000 picks the first and is rejected.
  if (after == m_modules.begin()) return nullptr;
  const Module* module = (after - 1)->get();
  return address < module->end ? module : nullptr;
}

bool ModuleMap::IsCode(DWORD address, DWORD before) const {
  const Module* module = Find(address);
  if (!module) return false;
  for (const auto& range : module->code) {
    // With a section starting at 0x1000 and before = 7, the lowest address accepted is 0x1007, so
    // a caller may read the seven bytes in front of it.
    if (address >= range.first + before && address < range.second) return true;
  }
  return false;
}
