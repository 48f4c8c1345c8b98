#include "bench/support/SamplingProfiler.h"

#include <algorithm>
#include <cstdio>

namespace {
const size_t kMaxFrames = 256;
const size_t kMaxSamples = 2000000;  // about half an hour of samples
// How far up the stack a frame without rules is looked for: Wine's Unix side may run on the
// thread's own stack for a while before the first frame of a DLL.
const DWORD kMaxScanBytes = 64 * 1024;
const size_t kRefreshEvery = 500;  // samples; a new module is also taken in when first met
}  // namespace

std::atomic<int> SamplingProfiler::s_phase{-1};

// The stopped thread's stack from its stack pointer to its base: committed all the way, since
// the thread has been there. Every read the unwinding makes stays inside it.
class SamplingProfiler::StackWindow : public CallFrameInfo::StackReader {
 public:
  StackWindow(DWORD low, DWORD high) : m_low(low), m_high(high) {}
  bool Read(DWORD address, DWORD& value) const override {
    if (address < m_low || address > m_high - 4) return false;
    value = *reinterpret_cast<const DWORD*>(address);
    return true;
  }
  DWORD High() const { return m_high; }

 private:
  DWORD m_low;
  DWORD m_high;
};

SamplingProfiler::Phase::Phase(const std::string& name) : m_name(name) {
  std::vector<std::string>& names = PhaseNames();
  auto found = std::find(names.begin(), names.end(), name);
  const int index = static_cast<int>(found - names.begin());
  if (found == names.end()) names.push_back(name);
  OutputDebugStringA(("tav-phase begin " + m_name + "\n").c_str());
  s_phase = index;
}

SamplingProfiler::Phase::~Phase() {
  s_phase = -1;
  OutputDebugStringA(("tav-phase end " + m_name + "\n").c_str());
}

std::vector<std::string>& SamplingProfiler::PhaseNames() {
  static std::vector<std::string> names;
  return names;
}

SamplingProfiler::SamplingProfiler(const std::wstring& file) : m_file(file) {
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_target,
                       THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0)) {
    m_target = nullptr;
    return;
  }
  // This thread's stack: the committed region that holds a local runs up to the stack's base.
  MEMORY_BASIC_INFORMATION region = {};
  if (!VirtualQuery(&region, &region, sizeof(region))) return;
  m_stackBase = reinterpret_cast<DWORD>(region.BaseAddress) + region.RegionSize;
  m_stackLimit = reinterpret_cast<DWORD>(region.AllocationBase);
  m_modules.Refresh();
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
    if (m_unknownCodeSeen || m_samples.size() % kRefreshEvery == 0) {
      m_modules.Refresh();
      m_unknownCodeSeen = false;
    }
  }
}

void SamplingProfiler::TakeSample() {
  // Nothing may allocate while the thread is stopped: it may be holding the heap's lock.
  DWORD frames[kMaxFrames];
  size_t count = 0;
  const int phase = s_phase;
  if (SuspendThread(m_target) == static_cast<DWORD>(-1)) return;
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  const BOOL taken = GetThreadContext(m_target, &context);
  if (taken) count = Walk(context, frames, kMaxFrames);
  ResumeThread(m_target);
  if (!taken || count == 0) return;
  if (!m_modules.Find(frames[0])) m_unknownCodeSeen = true;
  m_samples.push_back(Sample{phase, std::vector<DWORD>(frames, frames + count)});
}

size_t SamplingProfiler::Walk(const CONTEXT& context, DWORD* frames, size_t capacity) const {
  CallFrameInfo::Registers registers;
  const DWORD values[] = {context.Eax, context.Ecx, context.Edx, context.Ebx, context.Esp,
                          context.Ebp, context.Esi, context.Edi, context.Eip};
  std::copy(std::begin(values), std::end(values), registers.value);
  size_t count = 0;
  frames[count++] = context.Eip;
  // Wine's Unix side may be stopped on a stack of its own: only the thread's own is walked.
  if (context.Esp < m_stackLimit || context.Esp >= m_stackBase) return count;
  const StackWindow stack(context.Esp, m_stackBase);
  for (bool innermost = true; count < capacity; innermost = false) {
    const DWORD eip = registers.value[CallFrameInfo::kEip];
    const ModuleMap::Module* module = m_modules.Find(eip);
    const DWORD lookup = innermost ? eip : eip - 1;
    if (module && module->frames && module->frames->Covers(lookup)) {
      // The rules are trusted: where they end (the thread's first frame) the chain ends.
      if (!module->frames->Unwind(registers, innermost, stack)) break;
      if (!IsReturnAddress(registers.value[CallFrameInfo::kEip])) break;
    } else if (!ScanForCaller(registers, stack)) {
      break;
    }
    frames[count++] = registers.value[CallFrameInfo::kEip];
  }
  return count;
}

bool SamplingProfiler::ScanForCaller(CallFrameInfo::Registers& registers,
                                     const StackWindow& stack) const {
  const DWORD from = registers.value[CallFrameInfo::kEsp];
  const DWORD to = (std::min)(stack.High(), from + kMaxScanBytes);
  const bool outsideModules = !m_modules.Find(registers.value[CallFrameInfo::kEip]);
  for (DWORD slot = from; slot + 4 <= to; slot += 4) {
    DWORD word = 0;
    if (!stack.Read(slot, word) || !IsReturnAddress(word)) continue;
    CallFrameInfo::Registers caller = registers;
    caller.value[CallFrameInfo::kEip] = word;
    caller.value[CallFrameInfo::kEsp] = slot + 4;
    const ModuleMap::Module* module = m_modules.Find(word);
    if (module && module->frames && module->frames->Covers(word - 1)) {
      // A word a call left long ago usually leads nowhere: it is taken only when its own
      // frame unwinds to another return address.
      CallFrameInfo::Registers next = caller;
      if (!module->frames->Unwind(next, false, stack) ||
          !IsReturnAddress(next.value[CallFrameInfo::kEip])) {
        continue;
      }
    } else if (slot != from && !(outsideModules && IsSystemCallReturn(word))) {
      // Code without rules is a caller only where nothing else can be: on top of the stack
      // (a stub or thunk keeps nothing there but its return address), or as the system call
      // stub that Wine's Unix side returns to.
      continue;
    }
    registers = caller;
    return true;
  }
  return false;
}

bool SamplingProfiler::IsSystemCallReturn(DWORD address) const {
  // Wine's stubs enter the Unix side with call *%edx.
  const auto* code = reinterpret_cast<const BYTE*>(address);
  return m_modules.IsCode(address, 2) && code[-2] == 0xFF && code[-1] == 0xD2;
}

bool SamplingProfiler::IsReturnAddress(DWORD address) const {
  if (!m_modules.IsCode(address, 7)) return false;
  const auto* code = reinterpret_cast<const BYTE*>(address);
  // A return address follows a call instruction: call rel32, or an indirect call (FF /2) of
  // 2, 3, 6 or 7 bytes.
  if (code[-5] == 0xE8) return true;
  for (int length : {2, 3, 6, 7}) {
    if (code[-length] == 0xFF && ((code[-length + 1] >> 3) & 7) == 2) return true;
  }
  return false;
}

void SamplingProfiler::Write() const {
  FILE* out = _wfopen(m_file.c_str(), L"w");
  if (!out) {
    std::fprintf(stderr, "bench: the profile could not be written\n");
    return;
  }
  // Modules: base, size and path; phases: index and name; samples: phase, then the frames.
  for (const auto& module : m_modules.Modules()) {
    char path[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, module->path.c_str(), -1, path, sizeof(path), nullptr,
                        nullptr);
    std::fprintf(out, "module %08lx %08lx %s\n", static_cast<unsigned long>(module->base),
                 static_cast<unsigned long>(module->end - module->base), path);
  }
  const std::vector<std::string>& names = PhaseNames();
  for (size_t i = 0; i < names.size(); ++i) {
    std::fprintf(out, "phase %u %s\n", static_cast<unsigned>(i), names[i].c_str());
  }
  for (const Sample& sample : m_samples) {
    std::fprintf(out, "sample %d", sample.phase);
    for (DWORD address : sample.frames) {
      std::fprintf(out, " %08lx", static_cast<unsigned long>(address));
    }
    std::fprintf(out, "\n");
  }
  std::fclose(out);
  std::fprintf(stderr, "bench: %u samples written to the profile\n",
               static_cast<unsigned>(m_samples.size()));
}
