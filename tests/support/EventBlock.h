#pragma once
#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <string>
#include <vector>

// A browser event's argument block as the browser hands it to its sink: the event's last
// argument first. The block owns its texts and the variants its references point to; a flag
// given by reference stays the caller's.
class EventBlock {
 public:
  explicit EventBlock(UINT count);
  ~EventBlock();
  EventBlock(const EventBlock&) = delete;
  EventBlock& operator=(const EventBlock&) = delete;

  void SetString(UINT index, const std::wstring& text);
  void SetInteger(UINT index, LONG value);
  void SetFlagReference(UINT index, VARIANT_BOOL* flag);
  // A reference to a variant holding the text, as NavigateComplete2 passes its URL.
  void SetTextReference(UINT index, const std::wstring& text);

  VARIANT& At(UINT index) { return m_args[index]; }
  DISPPARAMS* Params() { return &m_params; }
  WPARAM Address() { return reinterpret_cast<WPARAM>(&m_params); }

 private:
  std::vector<VARIANT> m_args;
  std::vector<std::unique_ptr<VARIANT>> m_referenced;  // kept where the references point
  DISPPARAMS m_params = {};
};
