/*
 * Remembers image look-ups from the outermost BeginBuild to its matching EndBuild, with a depth
 * counter deciding whether Find and Keep take effect.
 */
#include "core/SkinImageMemo.h"

void SkinImageMemo::BeginBuild() {
  ++m_depth;
}

void SkinImageMemo::EndBuild() {
  // An EndBuild without its BeginBuild is ignored, which keeps the depth from going below zero.
  if (m_depth == 0) return;
  if (--m_depth > 0) return;
  for (Images& images : m_images) images.clear();
}

BOOL SkinImageMemo::Find(LPCWSTR name, BOOL colorManaged,
                         std::shared_ptr<Gdiplus::Image>& image) const {
  image.reset();
  if (m_depth == 0 || !name) return FALSE;
  const Images& images = m_images[colorManaged ? 1 : 0];
  auto found = images.find(std::wstring_view(name));
  if (found == images.end()) return FALSE;
  image = found->second;
  return TRUE;
}

void SkinImageMemo::Keep(LPCWSTR name, BOOL colorManaged,
                         const std::shared_ptr<Gdiplus::Image>& image) {
  if (m_depth == 0 || !name) return;
  m_images[colorManaged ? 1 : 0][name] = image;
}
