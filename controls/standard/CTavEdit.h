#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "controls/base/CControlBaseFont.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CSize.h"

// The text box. Idle, it is windowless: a four-state background strip, an optional picture at
// the left, an optional small picture at the right end (the inner button) and its text, or its
// tip while empty. While it holds the focus a native edit lies over its text area and takes the
// typing; what was typed comes back into the title whenever that edit is hidden or destroyed.
class CTavEdit : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"edit")

 public:
  enum State { kNormal = 0, kHover = 1, kActive = 2, kDisabled = 3 };
  // Where a press or release happened, the first argument of the inner-button notification.
  enum Part { kSmallImagePart = 1, kTextPart = 2 };
  // The second argument: the button went down or up.
  enum Press { kPressDown = 1, kPressUp = 2 };

  CTavEdit(HWND hWnd, CTavObject* parent);
  ~CTavEdit() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  BOOL CheckButtonHover(CPoint point) override;
  // A changed rectangle destroys the native edit; one that was up for typing is made again at
  // the new place, so typing goes on.
  void SetControlRect(CRect rect) override;
  // Hidden, the native edit is hidden too; shown, it comes back only for the focused edit.
  void SetControlVisible(BOOL visible) override;
  void SetControlWndVisible(BOOL visible) override;
  void SetControlDisable(BOOL disabled) override;
  BOOL SetControlFocus(BOOL focus) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  // Enter is typed into the native edit while it is up; it counts as handled with want-return.
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
  void SetTitle(const CString& title) override;

  // The text, taken from the native edit first while it exists.
  CString GetEditText();
  // Nothing for a read-only, disabled or hidden edit: such an edit never has a native edit.
  void ShowEdit();
  void HideEdit();
  void DestroyEdit();

  HRESULT OnAttributeLeftImage(const CString& value, BOOL loading);
  HRESULT OnAttributeSmallImage(const CString& value, BOOL loading);
  HRESULT OnAttributeBackColor(const CString& value);
  // Each replaces the picture; FALSE, with no picture left, when it cannot be loaded.
  BOOL SetLeftImageFile(const CString& name);
  BOOL SetLeftImageResource(UINT resourceId, LPCWSTR type);
  BOOL SetSmallImageFile(const CString& name);
  BOOL SetSmallImageResource(UINT resourceId, LPCWSTR type);

  // How a picture of that size is cut into frames: below three times as wide as high, squares
  // of its height (as many as fit); else four frames of a quarter of its width. FALSE for a
  // picture with no pixels, which has no frames.
  static BOOL SplitImage(int width, int height, CSize& frameSize, int& frameCount,
                         BOOL& fourFrames);

  CRect GetTextRect() const { return m_textRect; }
  CRect GetLeftImageRect() const;
  CRect GetSmallImageRect() const;
  // Where the native edit goes, in the host window's coordinates.
  CRect GetEditPlacement() const;
  // The height of the native edit's font for the control's font size.
  int GetEditFontHeight() const;
  // The native edit's styles.
  DWORD GetEditStyle() const;
  // A password edit is always one line: a multiline native edit would show the secret.
  BOOL IsMultiline() const { return m_multiline && !m_password; }
  BOOL IsPassword() const { return m_password; }
  BOOL IsReadOnly() const { return m_readOnly; }
  BOOL GetWantReturn() const { return m_wantReturn; }
  int GetMaxChar() const { return m_maxChar; }
  BOOL IsActive() const { return m_active; }
  int GetInnerState() const { return m_innerState; }
  int GetBackState() const { return m_backState; }
  BOOL IsBackColorSet() const { return m_backColorSet; }
  Gdiplus::ARGB GetBackColor() const { return m_backColor; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  Gdiplus::ARGB GetTipColor() const { return m_tipColor; }
  Gdiplus::Image* GetLeftImage() const { return m_left.image.get(); }
  Gdiplus::Image* GetSmallImage() const { return m_small.image.get(); }
  CSize GetLeftFrameSize() const { return m_left.frameSize; }
  CSize GetSmallFrameSize() const { return m_small.frameSize; }
  int GetLeftFrameCount() const { return m_left.frameCount; }
  int GetSmallFrameCount() const { return m_small.frameCount; }
  BOOL IsSmallButton() const { return m_smallIsButton; }
  // The native edit, or null before the first focus and after a destroy.
  CEdit* GetNativeEdit() const { return m_edit.get(); }

 protected:
  void SetReadOnly(BOOL readOnly) { m_readOnly = readOnly; }
  // The inner button is let go of, as after a press that opened something which is over now:
  // both states normal. TRUE when that changed the look.
  BOOL ReleaseInnerButton();

 private:
  // A picture of the edit: shared with the skin cache and only drawn.
  struct Picture {
    std::shared_ptr<Gdiplus::Image> image;
    CSize frameSize;
    int frameCount = 0;
  };

  HRESULT LoadPicture(Picture& picture, const CString& value, BOOL loading, LPCWSTR attribute);
  // Takes the loaded picture, or forgets the old one when the load failed.
  BOOL TakePicture(Picture& picture, std::shared_ptr<Gdiplus::Image> image);
  void LayOut();
  void DrawBackground(Gdiplus::Graphics& graphics) const;
  void DrawPicture(Gdiplus::Graphics& graphics, const Picture& picture, CRect place) const;
  void PaintText(Gdiplus::Graphics& graphics) const;
  BOOL CreateEdit();
  // Reads the text back when its window goes, however it goes.
  std::unique_ptr<CEdit> MakeEditObject();
  long long WantedEditFontHeight() const;
  void CreateEditFont();
  BOOL HasEditWindow() const;
  // The native edit is up for typing.
  BOOL IsEditShowing() const;
  void ReadBackText();
  // Sets both states; TRUE when either changed.
  BOOL ChangeStates(int inner, int back);
  BOOL IsOverSmallButton(CPoint point) const;

  Picture m_left;   // "left-image"
  Picture m_small;  // "small-image", the inner button
  BOOL m_smallIsButton = FALSE;
  BOOL m_password = FALSE;
  BOOL m_multiline = FALSE;
  BOOL m_wantReturn = TRUE;
  BOOL m_autoHScroll = FALSE;
  BOOL m_autoVScroll = FALSE;
  BOOL m_hScroll = FALSE;
  BOOL m_vScroll = FALSE;
  BOOL m_number = FALSE;
  BOOL m_readOnly = FALSE;
  int m_maxChar = -1;  // at most this many characters are typed; 0 or less: no limit
  BOOL m_active = FALSE;
  int m_innerState = kNormal;  // the frame of the pictures
  int m_backState = kNormal;   // the frame of the background strip
  CRect m_textRect;
  BOOL m_backColorSet = FALSE;
  Gdiplus::ARGB m_backColor = Gdiplus::Color::MakeARGB(255, 255, 255, 255);
  Gdiplus::ARGB m_textColor = Gdiplus::Color::MakeARGB(255, 0, 0, 0);
  Gdiplus::ARGB m_tipColor = Gdiplus::Color::MakeARGB(255, 0, 0, 0);
  CFont m_editFont;               // made once; declared before the edit, which uses it
  std::unique_ptr<CEdit> m_edit;  // the native edit, from the first focus to the next destroy
};
