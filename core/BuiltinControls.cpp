#include "core/BuiltinControls.h"

#include <utility>

namespace {

// Element names of the built-in types, in registration order.
constexpr LPCWSTR kBuiltinNames[] = {
    L"div",      L"layout",  L"nativewnd",  L"button",   L"imgbtn",     L"chkbtn",    L"radiobtn",
    L"hidebtn",  L"linkbtn", L"textbtn",    L"listctrl", L"gridctrl",   L"treectrl",  L"area",
    L"imgstr",   L"rect",    L"animateimg", L"scrollv",  L"scrollh",    L"selectbox", L"img",
    L"progress", L"slider",  L"tabctrl",    L"text",     L"menuitem",   L"edit",      L"richedit",
    L"combobox", L"activex", L"webbrowser", L"flash",    L"mediaplayer"};
constexpr size_t kBuiltinCount = sizeof(kBuiltinNames) / sizeof(kBuiltinNames[0]);
static_assert(kBuiltinCount == 33, "the framework has 33 control types");

template <size_t N>
LPCWSTR TypeName() {
  return kBuiltinNames[N];
}

// A type whose class is not part of the framework yet: its record holds its place in the
// order, and creation by its name makes nothing (the caller logs that).
template <size_t N>
CControlBase* CreateNotBuiltYet(LPCWSTR, HWND, CTavObject*) {
  return nullptr;
}

template <size_t... N>
std::vector<std::unique_ptr<ControlFactory>> MakeRecords(std::index_sequence<N...>) {
  std::vector<std::unique_ptr<ControlFactory>> records;
  records.reserve(sizeof...(N));
  (records.push_back(std::make_unique<ControlFactory>(
       ControlFactory{&TypeName<N>, &CreateNotBuiltYet<N>, nullptr})),
   ...);
  return records;
}

}  // namespace

std::vector<std::unique_ptr<ControlFactory>> CreateBuiltinControlFactories() {
  return MakeRecords(std::make_index_sequence<kBuiltinCount>());
}
