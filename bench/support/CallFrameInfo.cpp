/*
 * Reads a module's .eh_frame records once into a sorted table of address ranges, then recovers a
 * caller's registers from a frame's own. Parse finds the ranges and keeps pointers into the
 * section; the rules themselves are decoded anew at each Unwind. There Find picks the entry,
 * ReadCie decodes its common part, and RuleRunner replays first the common and then the entry's
 * own instructions up to the address. The resulting RuleSet gives the CFA, the value the caller's
 * esp takes, and from it the other registers. Cursor does the reading of bytes throughout, and
 * Evaluate works out the rules written as expressions.
 */
#include "bench/support/CallFrameInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the section's encodings without ever passing its end; a read past it fails the cursor
// for good, so one bad entry cannot send the parse through foreign memory.
class Cursor {
 public:
  // Covers the bytes from at up to, but not including, end.
  Cursor(const BYTE* at, const BYTE* end) : m_at(at), m_end(end) {}

  bool Ok() const { return m_ok; }
  // A failed cursor counts as ended, so loops on this stop after a bad read; they must ask Ok()
  // afterwards to tell the two apart.
  bool AtEnd() const { return !m_ok || m_at >= m_end; }
  const BYTE* Position() const { return m_at; }

  // Like the other reads, gives 0 on failure, which is also a valid value: only Ok() tells them
  // apart.
  BYTE Byte() {
    if (!Need(1)) return 0;
    return *m_at++;
  }
  DWORD Fixed(int bytes) {
    if (!Need(bytes)) return 0;
    DWORD value = 0;
    // Copied because the fields need not be aligned. With fewer than four bytes the upper ones
    // stay zero, so the value is zero-extended.
    std::memcpy(&value, m_at, bytes);
    m_at += bytes;
    return value;
  }
  // LEB128: seven bits a byte, lowest first, the top bit set while more follow. 0x90 0x01 gives
  // 0x10 + (1 << 7) = 144.
  DWORD Unsigned() {
    DWORD value = 0;
    for (int shift = 0;; shift += 7) {
      const BYTE b = Byte();
      if (!m_ok) return 0;
      // Bits past the 32nd are dropped, yet their bytes are still consumed so that the next field
      // is read from the right place.
      if (shift < 32) value |= static_cast<DWORD>(b & 0x7F) << shift;
      if (!(b & 0x80)) return value;
    }
  }
  LONG Signed() {
    DWORD value = 0;
    int shift = 0;
    BYTE b = 0;
    do {
      b = Byte();
      if (!m_ok) return 0;
      if (shift < 32) value |= static_cast<DWORD>(b & 0x7F) << shift;
      shift += 7;
    } while (b & 0x80);
    // Bit 0x40 of the last byte is the sign, spread over the bits not yet filled: the single byte
    // 0x7C becomes 0xFFFFFFFC, which is -4.
    if (shift < 32 && (b & 0x40)) value |= ~0u << shift;
    return static_cast<LONG>(value);
  }
  // A pointer in one of the encodings the entries use (DW_EH_PE_*); relative to its own place
  // when the encoding says so. 0xFF (omitted) reads nothing.
  DWORD Pointer(BYTE encoding) {
    if (encoding == 0xFF) return 0;
    // Taken before the read moves the cursor, since a relative pointer counts from its own first
    // byte.
    const DWORD place = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(m_at));
    DWORD value = 0;
    switch (encoding & 0x0F) {
      case 0x00:  // absolute
      case 0x03:
      case 0x0B:
        value = Fixed(4);
        break;
      case 0x01:
        value = Unsigned();
        break;
      case 0x09:
        value = static_cast<DWORD>(Signed());
        break;
      case 0x02:
        value = Fixed(2);
        break;
      case 0x0A:
        value = static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(Fixed(2))));
        break;
      case 0x04:
      case 0x0C:
        value = Fixed(4);
        Fixed(4);  // the high half of an address that fits in 32 bits
        break;
      default:
        m_ok = false;
        return 0;
    }
    // Encoding 0x1B, for one, reads four bytes (0x0B) and adds the place they were read from
    // (0x10).
    if ((encoding & 0x70) == 0x10) value += place;
    // Indirect pointers would need a read of the module's data; entries do not use them for
    // the addresses this reads.
    if (encoding & 0x80) m_ok = false;
    return value;
  }
  void Skip(DWORD bytes) {
    if (Need(bytes)) m_at += bytes;
  }

 private:
  // Compares with the bytes left instead of forming m_at + bytes, which could wrap for a huge
  // length. Once it fails, m_ok never returns to true in this cursor.
  bool Need(DWORD bytes) {
    if (!m_ok || static_cast<DWORD>(m_end - m_at) < bytes) {
      m_ok = false;
      return false;
    }
    return true;
  }

  const BYTE* m_at;
  const BYTE* m_end;
  bool m_ok = true;
};

// What an entry's rules need from its common part. The encoding stays 0, an absolute address, when
// the augmentation names none.
struct CieInfo {
  DWORD codeAlign = 1;
  LONG dataAlign = -4;
  DWORD returnRegister = CallFrameInfo::kEip;
  BYTE pointerEncoding = 0;  // of the addresses in the entries that use this one
  bool hasAugmentationData = false;
  const BYTE* instructions = nullptr;
  const BYTE* instructionsEnd = nullptr;
};

// Decodes a common part whose contents begin at the version byte, past the length and id. Used by
// Parse for the pointer encoding and again by Unwind for the alignments and instructions.
bool ReadCie(const BYTE* contents, const BYTE* end, CieInfo& cie) {
  Cursor in(contents, end);
  const BYTE version = in.Byte();
  if (version != 1 && version != 3) return false;
  const char* augmentation = reinterpret_cast<const char*>(in.Position());
  const size_t room = static_cast<size_t>(end - in.Position());
  const size_t length = strnlen(augmentation, room);
  // No terminator before the end: the string functions below rely on there being one.
  if (length == room) return false;
  in.Skip(static_cast<DWORD>(length + 1));
  if (std::strstr(augmentation, "eh")) in.Fixed(4);  // an old form's data pointer
  cie.codeAlign = in.Unsigned();
  cie.dataAlign = in.Signed();
  // Version 1 stores the register in one byte, version 3 as a LEB128 number.
  cie.returnRegister = version == 1 ? in.Byte() : in.Unsigned();
  if (augmentation[0] == 'z') {
    cie.hasAugmentationData = true;
    const DWORD dataLength = in.Unsigned();
    // The stated length, not the letters understood, decides where the instructions start, so an
    // unknown letter does no harm.
    const BYTE* dataEnd = in.Position() + dataLength;
    for (const char* letter = augmentation + 1; *letter && in.Ok(); ++letter) {
      if (*letter == 'R') {
        cie.pointerEncoding = in.Byte();
      } else if (*letter == 'P') {
        // Only the pointer's size matters here. The indirect bit is masked off because Pointer
        // would fail the cursor on it.
        in.Pointer(static_cast<BYTE>(in.Byte() & 0x7F));  // the personality: not needed
      } else if (*letter == 'L') {
        // The encoding of the language-specific data pointer, read only to reach the next letter's
        // data.
        in.Byte();
      } else if (*letter != 'S') {
        break;  // an unknown letter: its data is skipped as a whole below
      }
    }
    if (!in.Ok() || dataEnd > end) return false;
    cie.instructions = dataEnd;
  } else {
    if (!in.Ok()) return false;
    cie.instructions = in.Position();
  }
  cie.instructionsEnd = end;
  return cie.instructions <= end;
}

// Where one register of the caller is to be found.
struct Rule {
  // kAtOffset reads the stack at CFA + offset, while kValueOffset takes CFA + offset itself as the
  // value. kAtExpression computes the address to read, and kInRegister copies another register of
  // the same frame.
  enum Kind : BYTE { kSame, kUndefined, kAtOffset, kValueOffset, kInRegister, kAtExpression };
  Kind kind = kSame;
  LONG offset = 0;
  DWORD reg = 0;
  const BYTE* expression = nullptr;
  const BYTE* expressionEnd = nullptr;
};

// The rules in force at one address. A non-null cfaExpression takes precedence; otherwise the CFA
// is cfaRegister's value plus cfaOffset.
struct RuleSet {
  DWORD cfaRegister = CallFrameInfo::kEsp;
  LONG cfaOffset = 0;
  const BYTE* cfaExpression = nullptr;
  const BYTE* cfaExpressionEnd = nullptr;
  // Registers no instruction mentions stay kSame and keep their value in the caller.
  Rule rules[CallFrameInfo::kRegisterCount];
};

// A fixed depth keeps the saved states inside the runner, with no heap use while a thread is
// stopped.
const int kMaxRememberedStates = 8;

// Replays one instruction sequence, tracking the code address its rules have reached. Location and
// saved states belong to one sequence, so Unwind makes a new runner for each.
class RuleRunner {
 public:
  RuleRunner(const CieInfo& cie, DWORD begin, DWORD target)
      : m_cie(cie), m_location(begin), m_target(target) {}

  // Runs the instructions up to the target address; false when they cannot be followed.
  bool Run(const BYTE* at, const BYTE* end, RuleSet& set, const RuleSet* initial) {
    Cursor in(at, end);
    while (!in.AtEnd()) {
      const BYTE op = in.Byte();
      // The top two bits select three compact instructions with an operand in the low six; when
      // they are zero the whole byte is an extended opcode.
      const BYTE high = op & 0xC0;
      const BYTE low = op & 0x3F;
      if (high == 0x40) {
        if (!Advance(low * m_cie.codeAlign)) return true;
        continue;
      }
      if (high == 0x80) {
        // Offsets are stored divided by the data alignment: 0x85 0x02 with an alignment of -4 puts
        // register 5 (ebp) at CFA - 8.
        SetRule(set, low, Rule::kAtOffset, static_cast<LONG>(in.Unsigned()) * m_cie.dataAlign);
        continue;
      }
      if (high == 0xC0) {
        Restore(set, initial, low);
        continue;
      }
      if (!RunExtended(op, in, set, initial)) return false;
      // RunExtended also returns true when the target was passed, so the flag must be checked
      // before another instruction changes the rules.
      if (m_reachedTarget) return true;
    }
    // Running out of instructions is normal: the last rules hold to the end of the function.
    return in.Ok();
  }

 private:
  // False once the next rows start after the target: the rules in force are the ones to use.
  bool Advance(DWORD delta) {
    // Strictly greater, as rules starting exactly at the target apply to it. From 0x1000 with
    // target 0x1004, an advance of 4 is taken and a further 1 stops the run.
    if (m_location + delta > m_target) {
      m_reachedTarget = true;
      return false;
    }
    m_location += delta;
    return true;
  }

  // Starts from a fresh Rule so that no register or expression of an earlier rule is left behind.
  static void SetRule(RuleSet& set, DWORD reg, Rule::Kind kind, LONG offset) {
    if (reg >= CallFrameInfo::kRegisterCount) return;  // registers the unwinding never needs
    set.rules[reg] = Rule();
    set.rules[reg].kind = kind;
    set.rules[reg].offset = offset;
  }

  // Goes back to the rule the common part set up. While the common part itself runs, initial is
  // null and the default rule is used.
  static void Restore(RuleSet& set, const RuleSet* initial, DWORD reg) {
    if (reg >= CallFrameInfo::kRegisterCount) return;
    set.rules[reg] = initial ? initial->rules[reg] : Rule();
  }

  // False means an instruction that cannot be followed or a failed read; passing the target is a
  // success, told by m_reachedTarget.
  bool RunExtended(BYTE op, Cursor& in, RuleSet& set, const RuleSet* initial) {
    switch (op) {
      case 0x00:  // nop
        return true;
      case 0x01: {  // set_loc
        // Gives the new address outright rather than as a distance, so Advance is not used.
        const DWORD location = in.Pointer(m_cie.pointerEncoding);
        if (location > m_target) {
          m_reachedTarget = true;
          return true;
        }
        m_location = location;
        return in.Ok();
      }
      case 0x02:
        if (!Advance(in.Byte() * m_cie.codeAlign)) return true;
        return in.Ok();
      case 0x03:
        if (!Advance(in.Fixed(2) * m_cie.codeAlign)) return true;
        return in.Ok();
      case 0x04:
        if (!Advance(in.Fixed(4) * m_cie.codeAlign)) return true;
        return in.Ok();
      case 0x05: {  // offset_extended
        const DWORD reg = in.Unsigned();
        SetRule(set, reg, Rule::kAtOffset, static_cast<LONG>(in.Unsigned()) * m_cie.dataAlign);
        return in.Ok();
      }
      case 0x06:  // restore_extended
        Restore(set, initial, in.Unsigned());
        return in.Ok();
      case 0x07:  // undefined
        SetRule(set, in.Unsigned(), Rule::kUndefined, 0);
        return in.Ok();
      case 0x08:  // same_value
        SetRule(set, in.Unsigned(), Rule::kSame, 0);
        return in.Ok();
      case 0x09: {  // register
        const DWORD reg = in.Unsigned();
        const DWORD from = in.Unsigned();
        SetRule(set, reg, Rule::kInRegister, 0);
        // Set after SetRule, which clears the field, and checked again because SetRule ignores a
        // register out of range without saying so.
        if (reg < CallFrameInfo::kRegisterCount) set.rules[reg].reg = from;
        return in.Ok();
      }
      case 0x0A:  // remember_state
        // Refused, since a state left unsaved would make a later restore bring back the wrong
        // rules.
        if (m_remembered >= kMaxRememberedStates) return false;
        m_stack[m_remembered++] = set;
        return true;
      case 0x0B: {  // restore_state: the CFA rule comes back with the others
        if (m_remembered == 0) return false;
        const RuleSet& saved = m_stack[--m_remembered];
        std::copy(std::begin(saved.rules), std::end(saved.rules), std::begin(set.rules));
        set.cfaRegister = saved.cfaRegister;
        set.cfaOffset = saved.cfaOffset;
        set.cfaExpression = saved.cfaExpression;
        set.cfaExpressionEnd = saved.cfaExpressionEnd;
        return true;
      }
      case 0x0C:  // def_cfa
        set.cfaRegister = in.Unsigned();
        set.cfaOffset = static_cast<LONG>(in.Unsigned());
        // Clearing the expression puts register plus offset back in force.
        set.cfaExpression = nullptr;
        return in.Ok();
      case 0x0D:  // def_cfa_register
        // The offset stays as it was: after "push ebp; mov ebp, esp" only the base changes, from
        // esp to ebp.
        set.cfaRegister = in.Unsigned();
        set.cfaExpression = nullptr;
        return in.Ok();
      case 0x0E:  // def_cfa_offset
        set.cfaOffset = static_cast<LONG>(in.Unsigned());
        return in.Ok();
      case 0x0F: {  // def_cfa_expression
        const DWORD length = in.Unsigned();
        // Only the bounds are kept; the expression needs the frame's registers, which Unwind has.
        set.cfaExpression = in.Position();
        in.Skip(length);
        set.cfaExpressionEnd = in.Position();
        return in.Ok();
      }
      case 0x10: {  // expression
        const DWORD reg = in.Unsigned();
        const DWORD length = in.Unsigned();
        const BYTE* start = in.Position();
        in.Skip(length);
        SetRule(set, reg, Rule::kAtExpression, 0);
        if (reg < CallFrameInfo::kRegisterCount) {
          set.rules[reg].expression = start;
          set.rules[reg].expressionEnd = in.Position();
        }
        return in.Ok();
      }
      case 0x11: {  // offset_extended_sf
        const DWORD reg = in.Unsigned();
        SetRule(set, reg, Rule::kAtOffset, in.Signed() * m_cie.dataAlign);
        return in.Ok();
      }
      case 0x12:  // def_cfa_sf
        set.cfaRegister = in.Unsigned();
        set.cfaOffset = in.Signed() * m_cie.dataAlign;
        set.cfaExpression = nullptr;
        return in.Ok();
      case 0x13:  // def_cfa_offset_sf
        set.cfaOffset = in.Signed() * m_cie.dataAlign;
        return in.Ok();
      case 0x14: {  // val_offset
        const DWORD reg = in.Unsigned();
        SetRule(set, reg, Rule::kValueOffset,
                static_cast<LONG>(in.Unsigned()) * m_cie.dataAlign);
        return in.Ok();
      }
      case 0x15: {  // val_offset_sf
        const DWORD reg = in.Unsigned();
        SetRule(set, reg, Rule::kValueOffset, in.Signed() * m_cie.dataAlign);
        return in.Ok();
      }
      case 0x2E:  // GNU_args_size
        // Has no bearing on the registers, but its operand must be consumed to stay in step.
        in.Unsigned();
        return in.Ok();
      case 0x2F: {  // GNU_negative_offset_extended
        const DWORD reg = in.Unsigned();
        // The stored number is negated before scaling: 2 with an alignment of -4 gives CFA + 8.
        SetRule(set, reg, Rule::kAtOffset, -static_cast<LONG>(in.Unsigned()) * m_cie.dataAlign);
        return in.Ok();
      }
      default:  // val_expression and the vendors' own: not followed
        return false;
    }
  }

  // Held by reference: the common part's info must outlive the runner.
  const CieInfo& m_cie;
  DWORD m_location;
  DWORD m_target;
  bool m_reachedTarget = false;
  RuleSet m_stack[kMaxRememberedStates];
  int m_remembered = 0;
};

// The few expression operations the compilers write into the rules (a register plus an
// offset, a read of the stack); anything else is refused.
bool Evaluate(const BYTE* at, const BYTE* end, const CallFrameInfo::Registers& registers,
              const CallFrameInfo::StackReader& stack, bool pushFirst, DWORD first,
              DWORD& result) {
  DWORD values[8];
  int count = 0;
  // A register's expression starts with the CFA on the stack; the expression for the CFA itself
  // starts empty.
  if (pushFirst) values[count++] = first;
  Cursor in(at, end);
  auto push = [&](DWORD value) {
    if (count == 8) return false;
    values[count++] = value;
    return true;
  };
  while (!in.AtEnd()) {
    const BYTE op = in.Byte();
    bool ok = true;
    if (op >= 0x70 && op <= 0x78) {  // breg0 .. breg8
      // 0x75 0x7C pushes ebp - 4.
      ok = push(registers.value[op - 0x70] + static_cast<DWORD>(in.Signed()));
    } else if (op >= 0x50 && op <= 0x58) {  // reg0 .. reg8
      ok = push(registers.value[op - 0x50]);
    } else if (op >= 0x30 && op <= 0x4F) {  // lit0 .. lit31
      ok = push(op - 0x30);
    } else if (op == 0x06) {  // deref
      // Replaces the address on top with the word it points to; an address outside the stopped
      // thread's stack refuses the whole expression.
      ok = count > 0 && stack.Read(values[count - 1], values[count - 1]);
    } else if (op == 0x08) {
      ok = push(in.Byte());
    } else if (op == 0x10) {
      ok = push(in.Unsigned());
    } else if (op == 0x11) {
      ok = push(static_cast<DWORD>(in.Signed()));
    } else if (op == 0x12) {  // dup
      ok = count > 0 && push(values[count - 1]);
    } else if (op == 0x1C || op == 0x22) {  // minus, plus
      ok = count > 1;
      if (ok) {
        --count;
        // The top is taken from the value below it: 10 pushed, then 3, then minus leaves 7.
        values[count - 1] = op == 0x22 ? values[count - 1] + values[count]
                                       : values[count - 1] - values[count];
      }
    } else if (op == 0x23) {  // plus_uconst
      ok = count > 0;
      if (ok) values[count - 1] += in.Unsigned();
    } else {
      ok = false;
    }
    if (!ok || !in.Ok()) return false;
  }
  if (count == 0) return false;
  // The result is the top of the stack; values below it are ignored.
  result = values[count - 1];
  return true;
}

}  // namespace

CallFrameInfo::CallFrameInfo(const BYTE* section, DWORD size) {
  // Without a section the table stays empty, so Covers and Unwind answer false for every address.
  if (section && size) Parse(section, size);
}

// Walks the length-prefixed records. Those with a zero second field are common parts, passed over
// here and read through the entries that point back to them.
void CallFrameInfo::Parse(const BYTE* section, DWORD size) {
  const BYTE* end = section + size;
  Cursor in(section, end);
  while (!in.AtEnd()) {
    const DWORD length = in.Fixed(4);
    if (!in.Ok() || length == 0 || length == 0xFFFFFFFF) break;  // the terminator, or 64-bit
    if (length > static_cast<DWORD>(end - in.Position())) break;
    const BYTE* contents = in.Position();
    const BYTE* next = contents + length;
    const DWORD cieOffset = in.Fixed(4);
    if (cieOffset != 0) {
      // The entry names its common part by the distance back from this field.
      const BYTE* cie = contents - cieOffset;
      CieInfo info;
      if (cie >= section && cie + 8 <= end) {
        DWORD cieLength = 0;
        std::memcpy(&cieLength, cie, 4);
        const BYTE* cieContents = cie + 8;  // past the length and the zero id
        const BYTE* cieEnd = cie + 4 + cieLength;
        // Decoded here to check it and to learn the pointer encoding; only its bounds are stored,
        // for Unwind to decode again.
        if (cieEnd <= end && ReadCie(cieContents, cieEnd, info)) {
          Cursor entry(in.Position(), next);
          const DWORD begin = entry.Pointer(info.pointerEncoding);
          // The range is a size, not an address, so only the format bits are kept: 0x1B becomes
          // 0x0B, with no place added.
          const DWORD range = entry.Pointer(static_cast<BYTE>(info.pointerEncoding & 0x0F));
          // The entry's augmentation data lies before its instructions and must be stepped over.
          if (info.hasAugmentationData) entry.Skip(entry.Unsigned());
          if (entry.Ok() && range > 0) {
            Entry made;
            made.begin = begin;
            made.end = begin + range;
            made.cie = cieContents;
            made.cieEnd = cieEnd;
            made.instructions = entry.Position();
            made.instructionsEnd = next;
            m_entries.push_back(made);
          }
        }
      }
    }
    in = Cursor(next, end);
  }
  // Find's binary search needs this order.
  std::sort(m_entries.begin(), m_entries.end(),
            [](const Entry& a, const Entry& b) { return a.begin < b.begin; });
}

// The last entry beginning at or before the address is the only candidate. With ranges
// 0x1000-0x1040 and 0x1080-0x10C0, 0x1050 picks the first, lies past its end and gives null.
const CallFrameInfo::Entry* CallFrameInfo::Find(DWORD address) const {
  auto after = std::upper_bound(m_entries.begin(), m_entries.end(), address,
                                [](DWORD at, const Entry& entry) { return at < entry.begin; });
  if (after == m_entries.begin()) return nullptr;
  const Entry& entry = *(after - 1);
  return address < entry.end ? &entry : nullptr;
}

bool CallFrameInfo::Unwind(Registers& registers, bool innermost, const StackReader& stack) const {
  const DWORD address = innermost ? registers.value[kEip] : registers.value[kEip] - 1;
  const Entry* entry = Find(address);
  if (!entry) return false;
  CieInfo cie;
  if (!ReadCie(entry->cie, entry->cieEnd, cie)) return false;
  // Checked as it indexes the register array below.
  if (cie.returnRegister >= kRegisterCount) return false;

  RuleSet initial;
  RuleRunner common(cie, entry->begin, address);
  if (!common.Run(cie.instructions, cie.instructionsEnd, initial, nullptr)) return false;
  // Starts from a copy, as initial must stay intact for the restore instructions.
  RuleSet rules = initial;
  RuleRunner own(cie, entry->begin, address);
  if (!own.Run(entry->instructions, entry->instructionsEnd, rules, &initial)) return false;

  DWORD cfa = 0;
  if (rules.cfaExpression) {
    if (!Evaluate(rules.cfaExpression, rules.cfaExpressionEnd, registers, stack, false, 0, cfa)) {
      return false;
    }
  } else {
    if (rules.cfaRegister >= kRegisterCount) return false;
    cfa = registers.value[rules.cfaRegister] + static_cast<DWORD>(rules.cfaOffset);
  }
  // Rules read from registers and write to this copy, so none sees a value already changed for the
  // caller, and a failure leaves the argument as it was.
  Registers caller = registers;
  // Set before the loop so that an explicit rule for esp can override it. With esp at 0x100, CFA =
  // esp + 4 and eip at CFA - 4, the return address is read at 0x100 and the caller's esp is 0x104.
  caller.value[kEsp] = cfa;
  for (DWORD reg = 0; reg < kRegisterCount; ++reg) {
    const Rule& rule = rules.rules[reg];
    switch (rule.kind) {
      case Rule::kSame:
        break;
      case Rule::kUndefined:
        if (reg == cie.returnRegister) return false;  // the outermost frame
        break;
      case Rule::kAtOffset:
        if (!stack.Read(cfa + static_cast<DWORD>(rule.offset), caller.value[reg])) return false;
        break;
      case Rule::kValueOffset:
        caller.value[reg] = cfa + static_cast<DWORD>(rule.offset);
        break;
      case Rule::kInRegister:
        if (rule.reg >= kRegisterCount) return false;
        caller.value[reg] = registers.value[rule.reg];
        break;
      case Rule::kAtExpression: {
        DWORD at = 0;
        if (!Evaluate(rule.expression, rule.expressionEnd, registers, stack, true, cfa, at) ||
            !stack.Read(at, caller.value[reg])) {
          return false;
        }
        break;
      }
    }
  }
  // The return address may be kept under another register's number, so it is copied to eip, where
  // the next Unwind looks.
  caller.value[kEip] = caller.value[cie.returnRegister];
  // The caller's frame lies above this one's: anything else is a rule misread.
  if (caller.value[kEsp] <= registers.value[kEsp]) return false;
  registers = caller;
  return true;
}
