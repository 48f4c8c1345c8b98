#include "controls/base/FrameStrip.h"

#include <algorithm>

void FrameStrip::Lay(HDC cache, HDC target, CPoint under, CSize frame, int count, Axis axis) {
  m_drawn.assign(count > 0 ? count : 0, false);
  m_frame = frame;
  m_axis = axis;
  m_kept = -1;
  if (count <= 0 || frame.cx <= 0 || frame.cy <= 0) return;
  // In the last frame, which is the last to be needed as a rule: the first paint then draws
  // frame 0 with one more copy, and every frame first shown later costs one copy as well.
  m_kept = count - 1;
  const CPoint kept = Origin(m_kept);
  BitBlt(cache, kept.x, kept.y, frame.cx, frame.cy, target, under.x, under.y, SRCCOPY);
}

void FrameStrip::Forget() {
  m_drawn.clear();
  m_kept = -1;
}

BOOL FrameStrip::BeginFrame(HDC cache, int frame) {
  if (frame < 0 || frame >= GetCount() || m_drawn[frame] || m_kept < 0) return FALSE;
  if (frame == m_kept) {
    // The frame to draw holds the background: it moves on to a frame still to be drawn.
    m_kept = -1;
    for (int other = GetCount() - 1; other >= 0; --other) {
      if (other == frame || m_drawn[other]) continue;
      CopyFrame(cache, frame, other);
      m_kept = other;
      break;
    }
  } else {
    CopyFrame(cache, m_kept, frame);
  }
  m_drawn[frame] = true;
  return TRUE;
}

void FrameStrip::CopyFrame(HDC cache, int from, int to) const {
  const CPoint source = Origin(from);
  const CPoint target = Origin(to);
  BitBlt(cache, target.x, target.y, m_frame.cx, m_frame.cy, cache, source.x, source.y, SRCCOPY);
}

BOOL FrameStrip::IsDrawn(int frame) const {
  return frame >= 0 && frame < GetCount() && m_drawn[frame];
}

int FrameStrip::GetDrawnCount() const {
  return static_cast<int>(std::count(m_drawn.begin(), m_drawn.end(), true));
}

CPoint FrameStrip::Origin(int frame) const {
  return m_axis == Axis::kHorizontal ? CPoint(frame * m_frame.cx, 0)
                                     : CPoint(0, frame * m_frame.cy);
}

CRect FrameStrip::FrameRect(int frame) const {
  const CPoint origin = Origin(frame);
  return CRect(origin.x, origin.y, origin.x + m_frame.cx, origin.y + m_frame.cy);
}
