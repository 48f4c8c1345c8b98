#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

// The shared skin images already looked up by name while a dialog, a popup or a sub-file is
// being built. A skin file is looked for in the program's folder before the package (under
// Wine a probe for a file that is not there costs tens of microseconds, more than all the
// rest of a control's build), and a dialog names the same strip for many controls: within one
// build each name is looked up once, a name that found nothing included. Outside builds the
// memo holds nothing, so a skin file put beside the program, or changed, between two builds is
// found by the next one. UI thread only.
class SkinImageMemo {
 public:
  // Builds nest (a panel's sub-file inside a dialog); the memo empties when the outermost ends.
  void BeginBuild();
  void EndBuild();
  bool IsBuilding() const { return m_depth > 0; }
  // FALSE when the name (with this colour-management choice) was not looked up in this build;
  // else TRUE, the image being what that look-up found (null for nothing).
  BOOL Find(LPCWSTR name, BOOL colorManaged, std::shared_ptr<Gdiplus::Image>& image) const;
  // Nothing outside a build.
  void Keep(LPCWSTR name, BOOL colorManaged, const std::shared_ptr<Gdiplus::Image>& image);

 private:
  // By name, with the colour-managed loads apart; found without copying the name.
  using Images = std::map<std::wstring, std::shared_ptr<Gdiplus::Image>, std::less<>>;

  int m_depth = 0;
  Images m_images[2];  // shares the pictures with the controls
};
