/*
 * Builds a DISPPARAMS over a vector of VARIANTs whose size is fixed at construction, so the
 * pointer in m_params stays good while the setters rewrite entries in place. Each setter clears
 * the entry before writing its new type and value, so setting one twice leaks nothing. Indexes are
 * not checked and must be below the count.
 */
#include "tests/support/EventBlock.h"

EventBlock::EventBlock(UINT count) : m_args(count) {
  for (VARIANT& arg : m_args) ::VariantInit(&arg);
  m_params.cArgs = count;
  m_params.rgvarg = m_args.empty() ? nullptr : m_args.data();
}

EventBlock::~EventBlock() {
  // A by-reference entry frees nothing it points to, so the owned targets are cleared too.
  for (VARIANT& arg : m_args) ::VariantClear(&arg);
  for (auto& target : m_referenced) ::VariantClear(target.get());
}

void EventBlock::SetString(UINT index, const std::wstring& text) {
  ::VariantClear(&m_args[index]);
  m_args[index].vt = VT_BSTR;
  m_args[index].bstrVal = ::SysAllocString(text.c_str());
}

void EventBlock::SetInteger(UINT index, LONG value) {
  ::VariantClear(&m_args[index]);
  m_args[index].vt = VT_I4;
  m_args[index].lVal = value;
}

void EventBlock::SetFlagReference(UINT index, VARIANT_BOOL* flag) {
  ::VariantClear(&m_args[index]);
  m_args[index].vt = VT_BYREF | VT_BOOL;
  m_args[index].pboolVal = flag;
}

void EventBlock::SetTextReference(UINT index, const std::wstring& text) {
  auto target = std::make_unique<VARIANT>();
  ::VariantInit(target.get());
  target->vt = VT_BSTR;
  target->bstrVal = ::SysAllocString(text.c_str());
  ::VariantClear(&m_args[index]);
  m_args[index].vt = VT_BYREF | VT_VARIANT;
  m_args[index].pvarVal = target.get();
  // Moving the unique_ptr leaves the VARIANT at its heap address, so pvarVal stays valid even when
  // m_referenced grows.
  m_referenced.push_back(std::move(target));
}
