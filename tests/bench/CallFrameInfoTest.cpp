// The unwinding rules the sampling profiler follows: a hand-made rule section read rule by
// rule, cut short at every length without harm, and the program's own rules unwinding a chain
// of live calls to the return addresses the calls themselves see.
#include "bench/support/CallFrameInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bench/support/ModuleMap.h"

namespace {

using Registers = CallFrameInfo::Registers;

// A stack of words at a made-up address, as the stopped thread's stack would be read.
class FakeStack : public CallFrameInfo::StackReader {
 public:
  FakeStack(DWORD base, std::vector<DWORD> words) : m_base(base), m_words(std::move(words)) {}
  bool Read(DWORD address, DWORD& value) const override {
    if (address < m_base || (address - m_base) % 4 || (address - m_base) / 4 >= m_words.size()) {
      return false;
    }
    value = m_words[(address - m_base) / 4];
    return true;
  }

 private:
  DWORD m_base;
  std::vector<DWORD> m_words;
};

void Append(std::vector<BYTE>& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<BYTE>(b));
}

void AppendWord(std::vector<BYTE>& out, DWORD word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(word >> (8 * i)));
}

// One common entry (the call's return address at the stack pointer) and one function at
// 0x1000..0x1100 with absolute addresses:
//   0x1000  push ebp                  CFA = esp + 4
//   0x1001  mov ebp, esp              CFA = esp + 8, ebp saved at CFA - 8
//   0x1003  ... (the body)            CFA = ebp + 8
//   0x1010  and esp, -16 (realigned)  CFA = [ebp - 4], the rows before remembered
//   0x1020  ...                       the remembered row again
std::vector<BYTE> HandMadeSection() {
  std::vector<BYTE> cie;
  AppendWord(cie, 0);                        // the common entry's id
  Append(cie, {1, 'z', 'R', 0, 1, 0x7C, 8});  // version, "zR", code 1, data -4, return reg 8
  Append(cie, {1, 0x00});                    // augmentation: absolute addresses
  Append(cie, {0x0C, 4, 4, 0x88, 1});        // def_cfa esp+4; eip at CFA-4
  while ((cie.size() + 4) % 4) cie.push_back(0);  // nops
  std::vector<BYTE> section;
  AppendWord(section, static_cast<DWORD>(cie.size()));
  section.insert(section.end(), cie.begin(), cie.end());

  std::vector<BYTE> fde;
  AppendWord(fde, static_cast<DWORD>(section.size() + 4));  // back to the common entry
  AppendWord(fde, 0x1000);
  AppendWord(fde, 0x100);
  Append(fde, {0});                              // no augmentation data
  Append(fde, {0x41, 0x0E, 8, 0x85, 2});          // +1: CFA offset 8, ebp at CFA-8
  Append(fde, {0x42, 0x0D, 5});                   // +2: CFA register ebp
  Append(fde, {0x4D, 0x0A, 0x0F, 3, 0x75, 0x7C, 0x06});  // +13: remember; CFA = [ebp-4]
  Append(fde, {0x50, 0x0B});                       // +16: restore
  while ((fde.size() + 4) % 4) fde.push_back(0);
  AppendWord(section, static_cast<DWORD>(fde.size()));
  section.insert(section.end(), fde.begin(), fde.end());
  AppendWord(section, 0);  // the terminator
  return section;
}

const DWORD kStack = 0x5000;

// Words at 0x5000 ...: a return address, a saved ebp, another return address, a third, and at
// 0x5014 the slot in which the realigned frame keeps its CFA.
FakeStack MadeStack() {
  return FakeStack(kStack, {0xAAAA, 0x6000, 0xBBBB, 0xCCCC, 0, kStack + 16});
}

Registers At(DWORD eip, DWORD esp, DWORD ebp) {
  Registers registers;
  registers.value[CallFrameInfo::kEip] = eip;
  registers.value[CallFrameInfo::kEsp] = esp;
  registers.value[CallFrameInfo::kEbp] = ebp;
  return registers;
}

// The thread's own stack from a stack pointer taken in it up to its base.
class ThreadStack : public CallFrameInfo::StackReader {
 public:
  explicit ThreadStack(DWORD low) : m_low(low) {
    // The committed region that holds a local runs up to the stack's base.
    MEMORY_BASIC_INFORMATION region = {};
    VirtualQuery(&region, &region, sizeof(region));
    m_high = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(region.BaseAddress)) +
             static_cast<DWORD>(region.RegionSize);
  }
  bool Read(DWORD address, DWORD& value) const override {
    if (address < m_low || address > m_high - 4) return false;
    std::memcpy(&value, reinterpret_cast<const void*>(static_cast<UINT_PTR>(address)), 4);
    return true;
  }

 private:
  DWORD m_low;
  DWORD m_high = 0;
};

struct Chain {
  DWORD intoMiddle = 0;  // the innermost call's return address, as it sees it itself
  DWORD intoOuter = 0;   // the middle call's
  std::vector<DWORD> unwound;
};

DWORD ReturnAddress(void* address) {
  return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(address));
}

// Unwinds two frames from the captured registers while the frames they name are still live
// (every read lies above the captured stack pointer, beneath which this function runs).
__attribute__((noinline)) void UnwindFrom(Registers registers, Chain& chain) {
  ModuleMap modules;
  modules.Refresh();
  const ThreadStack stack(registers.value[CallFrameInfo::kEsp]);
  for (bool innermost = true; chain.unwound.size() < 2; innermost = false) {
    const ModuleMap::Module* module = modules.Find(registers.value[CallFrameInfo::kEip]);
    if (!module || !module->frames || !module->frames->Unwind(registers, innermost, stack)) return;
    chain.unwound.push_back(registers.value[CallFrameInfo::kEip]);
  }
}

__attribute__((noinline)) void Innermost(Chain& chain) {
  chain.intoMiddle = ReturnAddress(__builtin_return_address(0));
  // The registers here, as a sampled thread stopped at the pop would show them. (The
  // system's RtlCaptureContext cannot stand in: under Wine it reads them from the frame
  // pointer, which optimised code does not keep.)
  DWORD eip = 0;
  DWORD esp = 0;
  DWORD ebp = 0;
  asm volatile(
      "call 1f\n\t"
      "1: popl %0\n\t"
      "movl %%esp, %1\n\t"
      "movl %%ebp, %2"
      : "=r"(eip), "=r"(esp), "=r"(ebp)
      :
      : "memory");
  UnwindFrom(At(eip, esp, ebp), chain);
  asm volatile("" ::: "memory");  // no tail call: the frame must stay
}

__attribute__((noinline)) void Middle(Chain& chain) {
  chain.intoOuter = ReturnAddress(__builtin_return_address(0));
  Innermost(chain);
  asm volatile("" ::: "memory");
}

}  // namespace

TEST(CallFrameInfo, FollowsEachRuleOfAHandMadeSection) {
  const std::vector<BYTE> section = HandMadeSection();
  const CallFrameInfo rules(section.data(), static_cast<DWORD>(section.size()));
  ASSERT_EQ(1u, rules.GetEntryCount());
  const FakeStack stack = MadeStack();
  const struct {
    const char* where;
    Registers from;
    bool innermost;
    DWORD eip, esp, ebp;  // the caller's
  } cases[] = {
      {"at the entry", At(0x1000, kStack, 0x7777), true, 0xAAAA, kStack + 4, 0x7777},
      {"after the push", At(0x1001, kStack + 4, 0x7777), true, 0xBBBB, kStack + 12, 0x6000},
      {"in the body", At(0x1008, kStack - 40, kStack + 4), true, 0xBBBB, kStack + 12, 0x6000},
      {"a return address at the body's start",  // looked up one byte back: still the push row
       At(0x1002, kStack + 4, 0x7777), false, 0xBBBB, kStack + 12, 0x6000},
      {"realigned", At(0x1015, kStack - 64, kStack + 24), true, 0xCCCC, kStack + 16, 0xBBBB},
      {"the remembered row again", At(0x1030, kStack - 8, kStack + 4), true, 0xBBBB, kStack + 12,
       0x6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Registers registers = c.from;
    ASSERT_TRUE(rules.Unwind(registers, c.innermost, stack));
    EXPECT_EQ(c.eip, registers.value[CallFrameInfo::kEip]);
    EXPECT_EQ(c.esp, registers.value[CallFrameInfo::kEsp]);
    EXPECT_EQ(c.ebp, registers.value[CallFrameInfo::kEbp]);
  }
  // Outside the function, and where the stack cannot be read, nothing changes.
  for (const Registers& from : {At(0x1100, kStack, 0), At(0x0FFF, kStack, 0),
                                At(0x1000, kStack + 400, 0), At(0x1008, kStack, 0x9000)}) {
    Registers registers = from;
    EXPECT_FALSE(rules.Unwind(registers, true, stack));
    EXPECT_EQ(0, std::memcmp(&from, &registers, sizeof(registers)));
  }
}

TEST(CallFrameInfo, ASectionCutShortAtAnyLengthGivesNoWrongRules) {
  const std::vector<BYTE> section = HandMadeSection();
  const FakeStack stack = MadeStack();
  for (size_t length = 0; length <= section.size(); ++length) {
    SCOPED_TRACE(length);
    // A buffer of exactly that length: nothing past it may be read.
    std::vector<BYTE> cut(section.begin(), section.begin() + static_cast<long>(length));
    const CallFrameInfo rules(cut.empty() ? nullptr : cut.data(), static_cast<DWORD>(length));
    Registers registers = At(0x1001, kStack + 4, 0x7777);
    if (rules.Unwind(registers, true, stack)) {
      EXPECT_EQ(0xBBBBu, registers.value[CallFrameInfo::kEip]);
      EXPECT_EQ(kStack + 12, registers.value[CallFrameInfo::kEsp]);
    }
    EXPECT_LE(rules.GetEntryCount(), 1u);
  }
  std::vector<BYTE> noise(512);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<BYTE>(i * 37 + 11);
  const CallFrameInfo rules(noise.data(), static_cast<DWORD>(noise.size()));
  Registers registers = At(0x1001, kStack + 4, 0);
  rules.Unwind(registers, true, stack);  // whatever it finds, it must not crash
}

TEST(CallFrameInfo, TheProgramsRulesUnwindLiveCallsToTheirReturnAddresses) {
  Chain chain;
  Middle(chain);
  ASSERT_NE(0u, chain.intoMiddle);
  ASSERT_NE(0u, chain.intoOuter);
  ASSERT_EQ(2u, chain.unwound.size()) << "the program's rules were not found or not followed";
  EXPECT_EQ(chain.intoMiddle, chain.unwound[0]);
  EXPECT_EQ(chain.intoOuter, chain.unwound[1]);
}
