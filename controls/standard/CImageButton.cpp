/*
 * Sets up the fade of a CTavButton and adds nothing else: on for the factory's constructor, as
 * animate says for the other, both with kDefaultFadeSteps.
 */
#include "controls/standard/CImageButton.h"

CImageButton::CImageButton(HWND hWnd, CTavObject* parent) : CTavButton(hWnd, parent) {
  SetFade(TRUE, kDefaultFadeSteps);
}

CImageButton::CImageButton(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL animate,
                           const CString& title, BOOL visible, BOOL disabled)
    : CTavButton(hWnd, parent, id, rect, title, visible, disabled) {
  SetFade(animate, kDefaultFadeSteps);
}

CImageButton::~CImageButton() = default;
