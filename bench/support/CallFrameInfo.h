#pragma once
#include <windows.h>

#include <vector>

// The unwinding rules one loaded module carries in its .eh_frame section (the compilers of the
// program and of Wine's own DLLs write them for every function): for an instruction address,
// where the caller's return address and saved registers lie. The optimised code keeps no frame
// chain, and a scan of the stack for code addresses finds stale ones that earlier calls left,
// so only these rules tell the true callers. Nothing here allocates once made: unwinding runs
// while the sampled thread is stopped, perhaps holding the heap's lock.
class CallFrameInfo {
 public:
  // Registers in the rules' numbering: eax ecx edx ebx esp ebp esi edi, and eip.
  enum Register { kEsp = 4, kEbp = 5, kEip = 8, kRegisterCount = 9 };
  struct Registers {
    DWORD value[kRegisterCount] = {};
  };
  // Reads a 32-bit word of the stopped thread's stack; false outside it.
  class StackReader {
   public:
    virtual ~StackReader() = default;
    virtual bool Read(DWORD address, DWORD& value) const = 0;
  };

  // The section as the module is mapped: its bytes stay where they are and must outlive this.
  // Entries that do not parse end the section there; what came before is kept.
  CallFrameInfo(const BYTE* section, DWORD size);

  bool Covers(DWORD address) const { return Find(address) != nullptr; }
  size_t GetEntryCount() const { return m_entries.size(); }
  // Turns the registers of a frame into its caller's (eip is the return address). The address
  // is looked up as it is for the stopped instruction (innermost) and one byte back for a
  // return address, whose call may be a function's last instruction. False when the address
  // has no rules or the rules cannot be followed; the registers are unchanged then.
  bool Unwind(Registers& registers, bool innermost, const StackReader& stack) const;

 private:
  struct Entry {
    DWORD begin = 0;
    DWORD end = 0;
    const BYTE* cie = nullptr;  // the common information entry's contents
    const BYTE* cieEnd = nullptr;
    const BYTE* instructions = nullptr;  // the entry's own rules
    const BYTE* instructionsEnd = nullptr;
  };

  void Parse(const BYTE* section, DWORD size);
  const Entry* Find(DWORD address) const;

  std::vector<Entry> m_entries;  // by begin address, none overlapping
};
