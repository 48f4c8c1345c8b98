/*
 * Reads and writes the window background as registry values under one key: a kind, and a separate
 * value for each of the three kinds. OnSkinSetting chooses the operation by message number. What
 * the two parameters mean depends on that operation: an output pointer when reading, the value
 * itself or a pointer to a string when storing. Choosing another kind therefore leaves the values
 * of the others in place.
 */
#include "app/BackgroundSettings.h"

#include "app/RegistryHelper.h"
#include "core/TavSystem.h"

const wchar_t BackgroundSettings::kControlName[] = L"skin.wnd";
const wchar_t BackgroundSettings::kConfigKey[] = L"Software\\TavrinSurf\\Tavrin\\Config";

namespace {

const wchar_t kKind[] = L"BkType";
const wchar_t kPictureResource[] = L"BkPicRes";
const wchar_t kColor[] = L"BkColor";
const wchar_t kPictureFile[] = L"BkPicFile";

// These numbers are both the wParam of the messages and what is stored under BkType, so
// renumbering them would change the meaning of settings already saved.
enum Kind : WPARAM { kResourcePicture = 0, kColorKind = 1, kFilePicture = 2 };

}  // namespace

BOOL BackgroundSettings::IsBackgroundMessage(UINT controlId, const CString& controlName) {
  return controlId == kControlId && controlName == kControlName;
}

LRESULT BackgroundSettings::OnSkinSetting(UINT msg, WPARAM wParam, LPARAM lParam) const {
  switch (msg) {
    case 1:
      return ReadKind(wParam);
    case 2:
      return ReadValue(wParam, lParam);
    case 3:
      return Store(wParam, lParam);
    default:
      return 0;
  }
}

LRESULT BackgroundSettings::ReadKind(WPARAM output) const {
  int* kind = reinterpret_cast<int*>(output);
  if (!kind) return 0;
  RegistryHelper registry(m_root);
  *kind = static_cast<int>(registry.GetDWORDValue(kConfigKey, kKind, 0));
  return 1;
}

LRESULT BackgroundSettings::ReadValue(WPARAM kind, LPARAM output) const {
  if (!output) return 0;
  RegistryHelper registry(m_root);
  switch (kind) {
    case kResourcePicture:
      *reinterpret_cast<int*>(output) =
          static_cast<int>(registry.GetDWORDValue(kConfigKey, kPictureResource, 0));
      return 1;
    case kColorKind:
      *reinterpret_cast<COLORREF*>(output) = registry.GetDWORDValue(kConfigKey, kColor, 0);
      return 1;
    case kFilePicture:
      *reinterpret_cast<CString*>(output) = registry.GetStringValue(kConfigKey, kPictureFile, L"");
      return 1;
    default:
      return 0;
  }
}

LRESULT BackgroundSettings::Store(WPARAM kind, LPARAM value) const {
  // Tested before anything is written, so the old kind stays. For the other kinds lParam is the
  // value itself, and 0 is valid there: colour 0 is black.
  if (kind == kFilePicture && !value) {
    TavSystem::LogEvent(4, L"BackgroundSettings: a picture file choice without its name");
    return 0;
  }
  RegistryHelper registry(m_root);
  // The kind goes first; if it cannot be stored, the value is not touched.
  if (!registry.SetDWORDValue(m_root, kConfigKey, kKind, static_cast<DWORD>(kind))) return 0;
  switch (kind) {
    case kResourcePicture:
      return registry.SetDWORDValue(m_root, kConfigKey, kPictureResource,
                                    static_cast<DWORD>(value));
    case kColorKind:
      return registry.SetDWORDValue(m_root, kConfigKey, kColor, static_cast<DWORD>(value));
    case kFilePicture:
      return registry.SetStringValue(m_root, kConfigKey, kPictureFile,
                                     *reinterpret_cast<const CString*>(value));
    default:
      return 1;
  }
}
