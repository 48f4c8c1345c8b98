#pragma once
#include <windows.h>

#include <vector>

#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"

// Which frames of a control's state-strip cache hold their drawing. When the cache is made,
// the strip keeps a copy of what lies under the control then, in a frame not drawn yet; a frame
// starts from that copy the first time a paint needs it, so a frame that is never shown costs
// no drawing. The copy is taken at once because later the paint surface under the control no
// longer holds those pixels: it holds stale ones, or the control itself.
class FrameStrip {
 public:
  enum class Axis { kHorizontal, kVertical };  // how the frames follow one another in the cache

  // Keeps the target's pixels at under (one frame's size) for every frame of the cache and
  // forgets which frames were drawn. A count below 1 lays out nothing.
  void Lay(HDC cache, HDC target, CPoint under, CSize frame, int count, Axis axis);
  // No frame is laid out any more: the next paint must lay the strip out again.
  void Forget();
  // Puts the kept pixels into the frame and counts it as drawn, for the caller to draw over;
  // FALSE (nothing done) when the frame is drawn already or the strip does not hold it.
  BOOL BeginFrame(HDC cache, int frame);

  int GetCount() const { return static_cast<int>(m_drawn.size()); }
  CSize GetFrameSize() const { return m_frame; }
  // FALSE for a frame the strip does not hold.
  BOOL IsDrawn(int frame) const;
  int GetDrawnCount() const;
  // Where the frame starts in the cache, and its rectangle there.
  CPoint Origin(int frame) const;
  CRect FrameRect(int frame) const;

 private:
  void CopyFrame(HDC cache, int from, int to) const;

  std::vector<bool> m_drawn;
  CSize m_frame;
  Axis m_axis = Axis::kHorizontal;
  int m_kept = -1;  // the frame not drawn yet that holds the background; -1 once all are drawn
};
