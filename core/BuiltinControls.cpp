/*
 * Builds the table of built-in control types that creation by element name searches. A name's
 * position in kBuiltinNames is its record number, and that number selects both the function that
 * reports the name and the one that creates the control. Names without a class keep a placeholder
 * creator that returns null, while the specialisations of kCreator put a real one in place for the
 * others. All of this is settled at compile time; CreateBuiltinControlFactories only turns the
 * numbers into heap records, in table order.
 */
#include "core/BuiltinControls.h"

#include <cwchar>
#include <utility>

#include "controls/base/CTavPanel.h"
#include "controls/base/CTavScrollHorizontal.h"
#include "controls/base/CTavScrollVertical.h"
#include "controls/base/CTavTabCtrl.h"
#include "controls/hosted/CTavActiveX.h"
#include "controls/hosted/CTavWebBrowserCtrl.h"
#include "controls/standard/CArea.h"
#include "controls/standard/CCheckButton.h"
#include "controls/standard/CHideButton.h"
#include "controls/standard/CImageButton.h"
#include "controls/standard/CImageString.h"
#include "controls/standard/CLinkButton.h"
#include "controls/standard/CRectangle.h"
#include "controls/standard/CSelectBox.h"
#include "controls/standard/CTavButton.h"
#include "controls/standard/CTavComboBox.h"
#include "controls/standard/CTavEdit.h"
#include "controls/standard/CTavPicture.h"
#include "controls/standard/CTavProgress.h"
#include "controls/standard/CTavRadioButton.h"
#include "controls/standard/CTavText.h"
#include "controls/standard/CTextButton.h"
#include "windows/CMenuItem.h"

namespace {

// Element names of the built-in types, in registration order.
constexpr LPCWSTR kBuiltinNames[] = {
    L"div",      L"layout",  L"nativewnd",  L"button",   L"imgbtn",     L"chkbtn",    L"radiobtn",
    L"hidebtn",  L"linkbtn", L"textbtn",    L"listctrl", L"gridctrl",   L"treectrl",  L"area",
    L"imgstr",   L"rect",    L"animateimg", L"scrollv",  L"scrollh",    L"selectbox", L"img",
    L"progress", L"slider",  L"tabctrl",    L"text",     L"menuitem",   L"edit",      L"richedit",
    L"combobox", L"activex", L"webbrowser", L"flash",    L"mediaplayer"};
constexpr size_t kBuiltinCount = sizeof(kBuiltinNames) / sizeof(kBuiltinNames[0]);
// Adding or removing a name stops the build here until the number is changed too.
static_assert(kBuiltinCount == 33, "the framework has 33 control types");

// One function is generated per record because the record stores a plain function pointer, which
// cannot carry an index of its own.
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

// A type whose class exists: a new control when the name is exactly its element name.
template <typename Control>
CControlBase* CreateBuilt(LPCWSTR name, HWND window, CTavObject* parent) {
  // The test is against the class's own ElementName(), not the table, so the two spellings must
  // agree, case included; otherwise the record reports a name that it then declines to create.
  if (!name || std::wcscmp(name, Control::ElementName()) != 0) return nullptr;
  return new Control(window, parent);  // owned by the caller
}

using Creator = CControlBase* (*)(LPCWSTR, HWND, CTavObject*);

// The record of an element name; a name that is not in the table fails to compile.
constexpr size_t RecordOf(LPCWSTR name) {
  for (size_t i = 0; i < kBuiltinCount; ++i) {
    LPCWSTR a = kBuiltinNames[i];
    LPCWSTR b = name;
    while (*a && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of a, so the characters are equal here
    // only when both strings ended together. "img" therefore passes "imgbtn" (record 4) and
    // "imgstr" (record 14) and gives 20.
    if (*a == *b) return i;
  }
  // Reaching a throw is not allowed in a constant expression, and a template argument must be one,
  // so a misspelt name below is a compile error.
  throw "not a built-in element name";
}

// The creator of record N; each class that exists replaces its record's placeholder.
template <size_t N>
constexpr Creator kCreator = &CreateNotBuiltYet<N>;
// These specialisations must stay above MakeRecords, which instantiates kCreator for every record.
// Their order among themselves is free, since RecordOf takes the position from the table.
template <>
constexpr Creator kCreator<RecordOf(L"button")> = &CreateBuilt<CTavButton>;
template <>
constexpr Creator kCreator<RecordOf(L"imgbtn")> = &CreateBuilt<CImageButton>;
template <>
constexpr Creator kCreator<RecordOf(L"chkbtn")> = &CreateBuilt<CCheckButton>;
template <>
constexpr Creator kCreator<RecordOf(L"radiobtn")> = &CreateBuilt<CTavRadioButton>;
template <>
constexpr Creator kCreator<RecordOf(L"hidebtn")> = &CreateBuilt<CHideButton>;
template <>
constexpr Creator kCreator<RecordOf(L"linkbtn")> = &CreateBuilt<CLinkButton>;
template <>
constexpr Creator kCreator<RecordOf(L"textbtn")> = &CreateBuilt<CTextButton>;
template <>
constexpr Creator kCreator<RecordOf(L"progress")> = &CreateBuilt<CTavProgress>;
template <>
constexpr Creator kCreator<RecordOf(L"img")> = &CreateBuilt<CTavPicture>;
template <>
constexpr Creator kCreator<RecordOf(L"imgstr")> = &CreateBuilt<CImageString>;
template <>
constexpr Creator kCreator<RecordOf(L"rect")> = &CreateBuilt<CRectangle>;
template <>
constexpr Creator kCreator<RecordOf(L"area")> = &CreateBuilt<CArea>;
template <>
constexpr Creator kCreator<RecordOf(L"div")> = &CreateBuilt<CTavPanel>;
template <>
constexpr Creator kCreator<RecordOf(L"scrollv")> = &CreateBuilt<CTavScrollVertical>;
template <>
constexpr Creator kCreator<RecordOf(L"scrollh")> = &CreateBuilt<CTavScrollHorizontal>;
template <>
constexpr Creator kCreator<RecordOf(L"tabctrl")> = &CreateBuilt<CTavTabCtrl>;
template <>
constexpr Creator kCreator<RecordOf(L"text")> = &CreateBuilt<CTavText>;
template <>
constexpr Creator kCreator<RecordOf(L"selectbox")> = &CreateBuilt<CSelectBox>;
template <>
constexpr Creator kCreator<RecordOf(L"edit")> = &CreateBuilt<CTavEdit>;
template <>
constexpr Creator kCreator<RecordOf(L"menuitem")> = &CreateBuilt<CMenuItem>;
template <>
constexpr Creator kCreator<RecordOf(L"combobox")> = &CreateBuilt<CTavComboBox>;
template <>
constexpr Creator kCreator<RecordOf(L"activex")> = &CreateBuilt<CTavActiveX>;
// Names with no specialisation, such as "slider" (record 22), keep CreateNotBuiltYet but still
// report their name through TypeName.
template <>
constexpr Creator kCreator<RecordOf(L"webbrowser")> = &CreateBuilt<CTavWebBrowserCtrl>;

// N expands to 0, 1, 2 and so on up to 32. The fold over the comma operator runs its push_backs
// from left to right, which keeps the records in table order.
template <size_t... N>
std::vector<std::unique_ptr<ControlFactory>> MakeRecords(std::index_sequence<N...>) {
  std::vector<std::unique_ptr<ControlFactory>> records;
  records.reserve(sizeof...(N));
  (records.push_back(
       std::make_unique<ControlFactory>(ControlFactory{&TypeName<N>, kCreator<N>, nullptr})),
   ...);
  return records;
}

}  // namespace

std::vector<std::unique_ptr<ControlFactory>> CreateBuiltinControlFactories() {
  return MakeRecords(std::make_index_sequence<kBuiltinCount>());
}
