#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "controls/base/CControlBaseFont.h"
#include "platform/mfc/CSize.h"

// A horizontal progress bar: a track and a fill as wide as the value's share of the maximum,
// from a pair of track and fill images or from the two frames of the control's own strip, with
// an optional centred value text. Running, it steps by itself on the animation tick and wraps
// to 0 at the maximum, so a running bar is never full. A maximum of 0 or less draws the track
// only and does not run: it has no share to show.
class CTavProgress : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"progress")

 public:
  static const int kDefaultMaxValue = 100;
  static const int kDefaultTicksPerStep = 3;

  // The factory's constructor.
  CTavProgress(HWND hWnd, CTavObject* parent);
  ~CTavProgress() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  // A value that XML left outside 0 to the maximum is brought into it, with a log line.
  BOOL OnInit() override;
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  // A running bar shown again needs the ticks it gave up while hidden.
  void SetControlVisible(BOOL visible) override;
  // One tick of the running mode; TRUE while the bar runs and is shown.
  BOOL OnControlTimer() override;

  // Refused while disabled (the current value comes back). Above the maximum is the maximum;
  // negative is ignored.
  int SetProgress(int value);
  int GetProgress() const { return m_value; }
  // The value is brought under a new positive maximum, and the bar is drawn again.
  void SetMaxValue(int maximum);
  int GetMaxValue() const { return m_maxValue; }
  // Refused while disabled (the running flag comes back). A value from 0 to the maximum also
  // becomes the value; -1 leaves it.
  BOOL SetRun(BOOL run, int value = -1);
  BOOL GetRun() const { return m_animating; }
  int GetTicksPerStep() const { return m_ticksPerStep; }
  int GetHeadLength() const { return m_headLength; }
  Gdiplus::ARGB GetTextColor() const { return m_textColor; }
  BOOL GetShowText() const { return m_showText; }
  Gdiplus::Image* GetBackImage() const { return m_backImage.get(); }
  Gdiplus::Image* GetForeImage() const { return m_foreImage.get(); }
  // The text a shown value reads: title, value, and "%" when the maximum is exactly 100.
  CString GetValueText() const;

  // The fill's width for a bar of that width: 0 for a maximum of 0 or less, the value taken
  // within 0 to the maximum, worked out in 64 bits so that large values do not overflow.
  static int CalcFillWidth(int width, int value, int maximum);

  HRESULT OnAttributeRun(const CString& value, BOOL loading);
  HRESULT OnAttributeBackImage(const CString& value, BOOL loading);
  HRESULT OnAttributeForeImage(const CString& value, BOOL loading);

 private:
  // Loads "img-back" or "img-fore" into the slot; the slot is emptied first, so a failed load
  // leaves no image.
  HRESULT LoadBarImage(std::shared_ptr<Gdiplus::Image>& slot, CSize& size, const CString& value,
                       LPCWSTR attribute, BOOL loading);
  void Build(CDC& cache, int width, int height);
  void DrawImages(Gdiplus::Graphics& graphics, int width, int height, int fill);
  void DrawStrip(Gdiplus::Graphics& graphics, int width, int height, int fill);
  void DrawValueText(Gdiplus::Graphics& graphics, int width, int height);
  // Redraws when shown.
  void Refresh();

  int m_value = 0;
  int m_maxValue = kDefaultMaxValue;
  int m_tickCount = 0;                        // ticks since the last step
  int m_ticksPerStep = kDefaultTicksPerStep;  // 1 or more
  int m_headLength = 0;                       // 0 or more
  Gdiplus::ARGB m_textColor = Gdiplus::Color::MakeARGB(254, 128, 128, 128);
  BOOL m_showText = FALSE;
  // Shared and only drawn, as the control's strip is.
  std::shared_ptr<Gdiplus::Image> m_backImage;
  CSize m_backSize;
  std::shared_ptr<Gdiplus::Image> m_foreImage;
  CSize m_foreSize;
};
