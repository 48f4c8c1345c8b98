/*
 * Takes a snapshot of the system's process list, walks its variable-length records to the one with
 * the wanted id and adds up the times of the thread records behind it. ReadList grows its buffer
 * until the list fits, and Read then works on that copy alone.
 */
#include "bench/support/ProcessCpuTime.h"

#include <winternl.h>

#include <algorithm>
#include <vector>

namespace {

// The list's records as the system lays them out: a process record, then one record per
// thread. The SDK headers leave the thread records out.
struct ThreadRecord {
  LARGE_INTEGER kernelTime;
  LARGE_INTEGER userTime;
  LARGE_INTEGER createTime;
  ULONG waitTime;
  PVOID startAddress;
  CLIENT_ID clientId;
  LONG priority;
  LONG basePriority;
  ULONG contextSwitches;
  ULONG state;
  ULONG waitReason;
};

#ifndef _WIN64
// The walk finds the threads by these sizes, so a different layout would read other fields as
// times. The fields take 60 bytes, and the 8-byte alignment of the times rounds them up to 64.
static_assert(sizeof(ThreadRecord) == 64, "the system's 32-bit thread record");
static_assert(sizeof(SYSTEM_PROCESS_INFORMATION) == 184, "the system's 32-bit process record");
#endif

using QueryFunction = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
const ULONG kProcessList = 5;  // SystemProcessInformation
const NTSTATUS kTooSmall = static_cast<NTSTATUS>(0xC0000004L);

QueryFunction Query() {
  static const QueryFunction query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  return query;
}

// The whole list; empty when it cannot be read.
std::vector<BYTE> ReadList() {
  QueryFunction query = Query();
  if (!query) return {};
  std::vector<BYTE> list(256 * 1024);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status =
        query(kProcessList, list.data(), static_cast<ULONG>(list.size()), &needed);
    if (status >= 0) return list;
    if (status != kTooSmall) return {};
    // The list can grow between two calls, hence the slack and the repeated attempts. If 300 KB
    // are needed after the first 256 KB, the larger of 364 and 512 KB is taken.
    list.resize((std::max)(static_cast<size_t>(needed) + 64 * 1024, list.size() * 2));
  }
  return {};
}

}  // namespace

BOOL ProcessCpuTime::Read(DWORD processId, double& seconds, std::string& error) {
  const std::vector<BYTE> list = ReadList();
  if (list.empty()) {
    error = "the system's process list cannot be read";
    return FALSE;
  }
  for (size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= list.size();) {
    const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(&list[offset]);
    // Checked against the buffer before any thread record is read, since the thread count comes
    // from the list itself.
    const size_t threadsEnd = offset + sizeof(SYSTEM_PROCESS_INFORMATION) +
                              process->NumberOfThreads * sizeof(ThreadRecord);
    if (reinterpret_cast<ULONG_PTR>(process->UniqueProcessId) == processId &&
        threadsEnd <= list.size()) {
      const auto* threads = reinterpret_cast<const ThreadRecord*>(process + 1);
      LONGLONG total = 0;  // 100 ns units
      for (ULONG i = 0; i < process->NumberOfThreads; ++i) {
        total += threads[i].kernelTime.QuadPart + threads[i].userTime.QuadPart;
      }
      // 25,000,000 units make 2.5 seconds.
      seconds = static_cast<double>(total) / 1e7;
      return TRUE;
    }
    // The offset counts from the current record, and 0 marks the last one.
    if (process->NextEntryOffset == 0) break;
    offset += process->NextEntryOffset;
  }
  error = "the process is not in the system's process list";
  return FALSE;
}
