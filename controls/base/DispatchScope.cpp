#include "controls/base/DispatchScope.h"

#include <utility>
#include <vector>

#include "controls/base/CControlBase.h"

namespace {
thread_local int s_depth = 0;
thread_local std::vector<CControlBase*> s_held;  // owned: released while a scope is open
}  // namespace

DispatchScope::DispatchScope() {
  ++s_depth;
}

BOOL DispatchScope::IsOpen() {
  return s_depth > 0;
}

DispatchScope::~DispatchScope() {
  if (--s_depth > 0) return;
  // A destructor may release more controls; outside every scope those go at once.
  std::vector<CControlBase*> held;
  held.swap(s_held);
  for (CControlBase* control : held) Delete(control);
}

void DispatchScope::Release(CControlBase* control) {
  if (!control) return;
  if (s_depth > 0) {
    s_held.push_back(control);
    return;
  }
  Delete(control);
}

void DispatchScope::Delete(CControlBase* control) {
  if (s_deleter) {
    s_deleter(control);
    return;
  }
  delete control;
}
