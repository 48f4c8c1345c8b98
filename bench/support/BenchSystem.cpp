/*
 * Swaps any existing TavSystem singleton for one on bench.ui and tries out whether it can make a
 * div, which decides between nested and flat dialog names. Two of these objects must not overlap,
 * as both constructor and destructor release the one global system.
 */
#include "bench/support/BenchSystem.h"

#include "controls/base/CControlBase.h"
#include "core/TavSystem.h"

BenchSystem::BenchSystem() {
  TavSystem::Release();
  // Owned through the singleton until Release.
  new TavSystem(GetModuleHandleW(nullptr), 0, L"bench.ui", 0, kTemplateId, L"");
  // The control factories are asked through the new system, so this must follow its creation.
  CControlBase* probe = TavSystem::CreateControlByName(L"div", nullptr, nullptr);
  m_hasPanels = probe != nullptr;
  delete probe;
}

BenchSystem::~BenchSystem() {
  TavSystem::Release();
}

BOOL BenchSystem::IsReady() const {
  return TavSystem::HasInstance() && TavSystem::Instance()->HasPackage();
}

CString BenchSystem::DialogName(int count) const {
  CString name;
  // A count of 100 gives bench_nested_100 with panels and bench_flat_100 without.
  name.Format(L"bench_%s_%d", m_hasPanels ? L"nested" : L"flat", count);
  return name;
}

CString BenchSystem::SmallDialogName() const {
  return m_hasPanels ? L"bench_nested_small" : L"bench_flat_small";
}

const char* BenchSystem::DialogForm() const {
  return m_hasPanels ? "buttons in three levels of div panels"
                     : "flat: this build has no div panel yet, so the buttons sit in the body";
}
