#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A sampling profiler for the thread that makes it: about every millisecond the thread is
// stopped for a moment and its instruction address is taken, with every word on its stack that
// points into the program's own code right after a call instruction (the likely return
// addresses, innermost first: the optimised code keeps no frame chain to walk). When the object
// goes the samples are written to the file, one a line: the module of the instruction, the
// instruction address, then the stack addresses. bench/profile_report.py turns them into self and
// inclusive times.
class SamplingProfiler {
 public:
  explicit SamplingProfiler(const std::wstring& file);
  ~SamplingProfiler();
  SamplingProfiler(const SamplingProfiler&) = delete;
  SamplingProfiler& operator=(const SamplingProfiler&) = delete;

 private:
  struct Sample {
    DWORD instruction = 0;
    std::vector<DWORD> stack;
  };

  void Run();
  void TakeSample();
  void Write() const;
  bool IsReturnAddress(DWORD address) const;
  static std::string ModuleOf(DWORD address);

  std::wstring m_file;
  HANDLE m_target = nullptr;  // owned: a handle of the sampled thread
  DWORD m_codeStart = 0;      // the program's code
  DWORD m_codeEnd = 0;
  DWORD m_stackBase = 0;  // the sampled thread's, where its stack starts (highest address)
  std::vector<Sample> m_samples;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
