#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "controls/base/CControlBase.h"
#include "platform/mfc/CSize.h"

class FrameStrip;

// Base of the controls that show a title, use a font or draw an image strip: the frames of the
// strip lie side by side, frame i at (i * frame width, 0).
class CControlBaseFont : public CControlBase {
 public:
  enum Align : UINT {
    kAlignLeft = 0,
    kAlignCenter = 0x4000,
    kAlignRight = 0x8000,
    kAlignTop = 0,
    kAlignMiddle = 0x1000,
    kAlignBottom = 0x2000
  };

  // The most characters of a title a control keeps: a page of text. Laying a title out takes
  // time that grows faster than its length (under Wine a wrapped title of 4096 characters
  // takes about a second to measure and draw, one of 32768 characters forty), and every
  // repaint of the control's cache lays it out again.
  static const int kMaxTitleLength = 4096;

  CControlBaseFont(HWND hWnd, CTavObject* parent);
  CControlBaseFont(HWND hWnd, CTavObject* parent, UINT id, CRect rect, const CString& title,
                   BOOL visible = TRUE, BOOL disabled = FALSE, BOOL responds = TRUE,
                   const CString& fontFace = CString(), int fontSize = 12, int fontStyle = 0);
  ~CControlBaseFont() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

  virtual void SetTitle(const CString& title);
  virtual CString GetTitle();
  virtual void SetAlign(UINT horizontal, UINT vertical);
  virtual void SetHAlign(UINT horizontal);
  virtual void SetVAlign(UINT vertical);
  virtual void SetFont(const CString& face, int size, int style);
  virtual BOOL SetImageFile(const CString& name);
  virtual BOOL SetImageResource(UINT resourceId, LPCWSTR type);

  void SetControlTitle(const CString& title);
  void SetBitmapCount(UINT count) { m_frameCount = count; }
  // The alignment in the flags CalcAlignOffset takes: 1 centre, 2 right; 4 middle, 8 bottom.
  UINT GetDrawTextAlign() const;
  UINT GetDrawTextVAlign() const;
  // Gives a string format the control's alignment, near, centre or far both ways.
  void AlignFormat(Gdiplus::StringFormat& format) const;
  // A resource number (no '.') tried as "PNG", then "BMP"; else a file name.
  BOOL LoadImage(const CString& reference);
  HRESULT OnAttributeImage(const CString& value, BOOL loading);

  CString GetFontFace() const { return m_fontFace; }
  int GetFontSize() const { return m_fontSize; }
  int GetFontStyle() const { return m_fontStyle; }
  UINT GetHAlign() const { return m_hAlign; }
  UINT GetVAlign() const { return m_vAlign; }
  Gdiplus::Image* GetImage() const { return m_image.get(); }
  CSize GetFrameSize() const { return m_frameSize; }
  UINT GetFrameCount() const { return m_frameCount; }

 protected:
  void StoreTitle(const CString& title);
  // Text a control measures and draws, cut to kMaxTitleLength characters with a log line
  // naming what it is: laying out more costs seconds a paint and memory that stays.
  CString BoundedText(const CString& text, LPCWSTR what) const;
  // A copy of the control's font, for the caller to keep; a face that the system does not have
  // falls back to the default face. Copied from the system's one font of that face, size and
  // style, which spares finding the face again.
  std::unique_ptr<Gdiplus::Font> CreateTitleFont() const;
  // Makes the memory surface a row of count frames of width x height, each starting from what
  // the parent drew under the control, with text drawn on it keeping that background. FALSE
  // (the strip laid out nothing) when the row is too wide for one surface, said in the log, or
  // the surface could not be made.
  BOOL LayStripCache(CDC& dc, FrameStrip& strip, int count, int width, int height);
  // Writes text in the control's font and alignment, as every control writes its titles.
  void DrawTitleText(Gdiplus::Graphics& graphics, const CString& text, const CRect& box,
                     Gdiplus::Color color) const;
  // Tells the base of the focus change and keeps the control's focus flag, repainting it.
  // A visible, enabled control takes the flag and answers TRUE; any other control only drops
  // a flag it holds: one kept through the loss would let Space act on it later, while another
  // control has the focus.
  BOOL TrackControlFocus(BOOL focus, BOOL& focused);

  CString m_title;  // at most kMaxTitleLength characters
  CString m_fontFace;
  int m_fontSize = 12;
  int m_fontStyle = 0;
  UINT m_hAlign = kAlignLeft;
  UINT m_vAlign = kAlignTop;
  // Shared with every control that loaded the same skin content, and with the system's image
  // cache: only drawn, never changed (see DecodedImageCache). A control that must change its
  // picture takes a copy of its own.
  std::shared_ptr<Gdiplus::Image> m_image;
  CSize m_frameSize;
  UINT m_frameCount = 4;

 private:
  BOOL TakeImage(std::shared_ptr<Gdiplus::Image> image);
  // The system's font of the control's face, size and style; says once per control when the
  // face is missing.
  Gdiplus::Font* TitleFont() const;

  mutable bool m_missingFaceLogged = false;  // say once per control, not at every paint
};
