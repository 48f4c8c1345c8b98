#include "core/AttributeReadObserver.h"

#include "platform/mfc/CString.h"

void AttributeReadObserver::Install(AttributeReadObserver* observer) {
  s_current = observer;
  // Comparisons are seen by the string class, which knows nothing of attributes.
  CString::SetLiteralComparisonHook(observer ? &AttributeReadObserver::ForwardComparison
                                             : nullptr);
}

void AttributeReadObserver::ForwardComparison(const CString& name, LPCWSTR known) {
  AttributeReadObserver* observer = s_current;
  if (observer) observer->OnNameCompared(name, known);
}
