#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/CallFrameInfo.h"
#include "bench/support/ModuleMap.h"

// A sampling profiler for the thread that makes it: about every millisecond the thread is
// stopped for a moment and its call chain is taken, innermost first. Each frame's caller comes
// from the unwinding rules of the module the frame is in (the program's and Wine's DLLs carry
// them); where a frame has none (system call stubs, Wine's Unix side), its caller is looked
// for up the stack among the words a call instruction would have left, taking only one whose
// own frame unwinds, or the word on top of the stack.
// When the object goes the samples are written to the file with the modules they lie in;
// bench/profile_report.py names the functions and prints self and inclusive times.
class SamplingProfiler {
 public:
  explicit SamplingProfiler(const std::wstring& file);
  ~SamplingProfiler();
  SamplingProfiler(const SamplingProfiler&) = delete;
  SamplingProfiler& operator=(const SamplingProfiler&) = delete;

  // Labels the samples taken while it lives, so that the report can show the timed part of a
  // benchmark on its own. Its start and end are also written as debug strings, which Wine
  // traces with WINEDEBUG=+debugstr, to cut a trace of server calls (+server) the same way.
  // Phases do not nest: the inner one's end clears the label. Made on the sampled thread.
  class Phase {
   public:
    explicit Phase(const std::string& name);
    ~Phase();
    Phase(const Phase&) = delete;
    Phase& operator=(const Phase&) = delete;

   private:
    std::string m_name;
  };

 private:
  struct Sample {
    int phase = -1;
    std::vector<DWORD> frames;  // the instruction, then the return addresses
  };
  class StackWindow;

  void Run();
  void TakeSample();
  // Fills frames from the stopped thread's registers; the number taken. Allocates nothing.
  size_t Walk(const CONTEXT& context, DWORD* frames, size_t capacity) const;
  // The caller of a frame without unwinding rules, found by scanning up the stack.
  bool ScanForCaller(CallFrameInfo::Registers& registers, const StackWindow& stack) const;
  bool IsReturnAddress(DWORD address) const;
  bool IsSystemCallReturn(DWORD address) const;
  void Write() const;

  static std::vector<std::string>& PhaseNames();
  static std::atomic<int> s_phase;  // index into PhaseNames, -1 outside phases

  std::wstring m_file;
  HANDLE m_target = nullptr;  // owned: a handle of the sampled thread
  DWORD m_stackBase = 0;      // the sampled thread's, where its stack starts (highest address)
  DWORD m_stackLimit = 0;     // and the lowest address its stack can grow to
  ModuleMap m_modules;        // used by the sampling thread only, after the constructor
  bool m_unknownCodeSeen = false;
  std::vector<Sample> m_samples;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
