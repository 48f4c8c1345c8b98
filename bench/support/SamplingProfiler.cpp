#include "bench/support/SamplingProfiler.h"

#include <cstdio>
#include <map>

namespace {
const size_t kMaxStackAddresses = 256;
const size_t kMaxSamples = 2000000;  // about half an hour of samples
const DWORD kMaxStackBytes = 16 * 1024 * 1024;
}  // namespace

SamplingProfiler::SamplingProfiler(const std::wstring& file) : m_file(file) {
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_target,
                       THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0)) {
    m_target = nullptr;
    return;
  }
  auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (!(section->Characteristics & IMAGE_SCN_MEM_EXECUTE)) continue;
    m_codeStart = reinterpret_cast<DWORD>(image) + section->VirtualAddress;
    m_codeEnd = m_codeStart + section->Misc.VirtualSize;
    break;
  }
  // This thread's stack: the committed region that holds a local runs up to the stack's base.
  MEMORY_BASIC_INFORMATION region = {};
  if (!VirtualQuery(&region, &region, sizeof(region))) return;
  m_stackBase = reinterpret_cast<DWORD>(region.BaseAddress) + region.RegionSize;
  m_thread = std::thread(&SamplingProfiler::Run, this);
}

SamplingProfiler::~SamplingProfiler() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_target) CloseHandle(m_target);
  Write();
}

void SamplingProfiler::Run() {
  while (!m_stop && m_samples.size() < kMaxSamples) {
    Sleep(1);
    TakeSample();
  }
}

void SamplingProfiler::TakeSample() {
  // Nothing may allocate while the thread is stopped: it may be holding the heap's lock.
  DWORD stack[kMaxStackAddresses];
  size_t count = 0;
  if (SuspendThread(m_target) == static_cast<DWORD>(-1)) return;
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_CONTROL;
  const BOOL taken = GetThreadContext(m_target, &context);
  if (taken && context.Esp < m_stackBase && m_stackBase - context.Esp < kMaxStackBytes) {
    // From the stack pointer to the stack's base all is committed: the thread has been there.
    for (auto* at = reinterpret_cast<const DWORD*>(context.Esp & ~3u);
         at < reinterpret_cast<const DWORD*>(m_stackBase) && count < kMaxStackAddresses; ++at) {
      if (IsReturnAddress(*at)) stack[count++] = *at;
    }
  }
  ResumeThread(m_target);
  if (!taken) return;
  m_samples.push_back(Sample{context.Eip, std::vector<DWORD>(stack, stack + count)});
}

bool SamplingProfiler::IsReturnAddress(DWORD address) const {
  if (address < m_codeStart + 7 || address >= m_codeEnd) return false;
  const auto* code = reinterpret_cast<const BYTE*>(address);
  // A word on the stack is taken for a return address when a call instruction ends right
  // before it: call rel32, or an indirect call (FF /2) of 2, 3, 6 or 7 bytes.
  if (code[-5] == 0xE8) return true;
  for (int length : {2, 3, 6, 7}) {
    if (code[-length] == 0xFF && ((code[-length + 1] >> 3) & 7) == 2) return true;
  }
  return false;
}

std::string SamplingProfiler::ModuleOf(DWORD address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(address), &module)) {
    return "?";
  }
  char path[MAX_PATH] = {};
  if (!GetModuleFileNameA(module, path, MAX_PATH)) return "?";
  const char* name = path;
  for (const char* c = path; *c; ++c) {
    if (*c == '\\' || *c == '/') name = c + 1;
  }
  return name;
}

void SamplingProfiler::Write() const {
  FILE* out = _wfopen(m_file.c_str(), L"w");
  if (!out) {
    std::fprintf(stderr, "bench: the profile could not be written\n");
    return;
  }
  std::map<DWORD, std::string> modules;  // by 64 KB page of the address: modules are aligned
  for (const Sample& sample : m_samples) {
    const DWORD page = sample.instruction & ~0xFFFFu;
    auto found = modules.find(page);
    if (found == modules.end()) found = modules.emplace(page, ModuleOf(sample.instruction)).first;
    std::fprintf(out, "%s %08lx", found->second.c_str(),
                 static_cast<unsigned long>(sample.instruction));
    for (DWORD address : sample.stack)
      std::fprintf(out, " %08lx", static_cast<unsigned long>(address));
    std::fprintf(out, "\n");
  }
  std::fclose(out);
  std::fprintf(stderr, "bench: %u samples written to the profile\n",
               static_cast<unsigned>(m_samples.size()));
}
