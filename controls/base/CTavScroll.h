#pragma once
#include <windows.h>

#include "controls/base/CControlBaseFont.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CImageButton;

// A scroll bar: a range, a position in it and a page, shown as a thumb on a track between two
// arrow buttons. The thumb is dragged, the track pages, the arrows step one row; each change the
// user makes is sent to the parent as NOTIFY_POSITION with the new position. Owners that change
// range or position by code get no notification and repaint themselves. The arithmetic runs
// along one axis, which the vertical and horizontal bars choose; this class answers to "scroll"
// but no element creates it.
class CTavScroll : public CControlBaseFont {
  TAV_DECLARE_ELEMENT(CControlBaseFont, L"scroll")

 public:
  enum ThumbState { kThumbNormal = 0, kThumbHover = 1, kThumbPressed = 2 };
  static constexpr int kDefaultRange = 400;
  static constexpr int kDefaultRow = 10;
  // The arrows' length along the axis once they have an image.
  static constexpr int kArrowSize = 20;
  // A computed thumb shorter than this is lengthened (to the track less 50 on short tracks).
  static constexpr int kShortThumb = 100;
  // No thumb is shorter than this, or than the track when the track is shorter.
  static constexpr int kMinThumbLength = 8;
  // The arrow buttons' ids among the bar's children.
  static constexpr UINT kFirstArrowId = 1;
  static constexpr UINT kSecondArrowId = 2;

  ~CTavScroll() override;

  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
  // Stores the rectangle, places the thumb, shows the arrows with the thumb and places them.
  void SetControlRect(CRect rect) override;
  // Arrow clicks step the bar by one row.
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  // The background under the bar, and while the thumb shows, the track (only while the mouse is
  // over the bar) and the thumb in its state's look.
  void DrawControl(CDC& dc, CRect rcUpdate) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  LRESULT OnControlMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  // The bar's image; on success its cell size is computed from the image grid.
  BOOL SetImageFile(const CString& name) override;
  BOOL SetImageResource(UINT resourceId, LPCWSTR type) override;

  // Moves the thumb by that many pixels along the axis, within the track, derives the position
  // from it and notifies; the offset actually applied.
  virtual int MoveThumb(int offset);
  // Page (when automatic), thumb length and place, and whether the thumb shows; the position.
  virtual int CalcThumb();

  int GetScrollMaxRange() const { return m_range; }
  int GetScrollCurrentPos() const { return m_position; }
  // Each stores its values and places the thumb again; none notifies and none repaints.
  BOOL SetScrollMaxRange(int range);
  // Unchecked: a position beyond the range puts the thumb beyond the track's end.
  BOOL SetScrollCurrentPos(int position);
  // Position + rows × row, kept within 0 … range; TRUE when the position changed.
  BOOL ScrollRow(int rows);
  // A page or row of 0 keeps the current one.
  BOOL SetScrollValues(int range, int position, int page, int row);
  BOOL SetScrollPageRow(int page, int row);

  BOOL IsVertical() const { return m_vertical; }
  int GetPage() const { return m_page; }
  int GetRow() const { return m_row; }
  BOOL IsPageAutomatic() const { return m_pageAutomatic; }
  int GetThumbState() const { return m_thumbState; }
  BOOL IsOverBar() const { return m_overBar; }
  BOOL IsThumbShown() const { return m_thumbShown; }
  CRect GetThumbRect() const { return m_thumbRect; }
  int GetArrowSize() const { return m_arrowSize; }
  int GetDragAnchor() const { return m_dragAnchor; }
  CSize GetCellSize() const { return m_frameSize; }
  CImageButton* GetFirstArrow() const { return m_firstArrow; }
  CImageButton* GetSecondArrow() const { return m_secondArrow; }

 protected:
  // The factory's constructor and the one for bars that other controls build; vertical chooses
  // the axis.
  CTavScroll(HWND hWnd, CTavObject* parent, BOOL vertical);
  CTavScroll(HWND hWnd, CTavObject* parent, UINT id, CRect rect, BOOL visible, BOOL vertical);

  // An arrow's image attribute: "skin:" names, resource ids and files as for every image.
  HRESULT OnAttributeArrowImage(CImageButton* arrow, const CString& value, BOOL loading);

 private:
  // The axis as numbers: the bar's near and far edges and the point's coordinate along it.
  int Near() const { return m_vertical ? m_rect.top : m_rect.left; }
  int Far() const { return m_vertical ? m_rect.bottom : m_rect.right; }
  int Along(CPoint point) const { return m_vertical ? point.y : point.x; }
  int ThumbNear() const { return m_vertical ? m_thumbRect.top : m_thumbRect.left; }
  int ThumbFar() const { return m_vertical ? m_thumbRect.bottom : m_thumbRect.right; }
  int TrackLength() const;
  // Step 2 of placing the thumb, from the current page, range and track.
  int ComputeThumbLength() const;
  void SetThumb(int start, int length);
  void CreateArrows();
  void LayoutArrows();
  // Takes a loaded image and cuts it into the grid's cells; FALSE, keeping the old one, for null.
  BOOL TakeCellImage(std::shared_ptr<Gdiplus::Image> image);
  // A state change repaints with a fresh cache: the states are drawn into it.
  BOOL ChangeThumb(int state, BOOL overBar);
  // The new position to the parent.
  void NotifyPosition();
  void NoteShiftChange();
  void DrawPart(Gdiplus::Graphics& graphics, const CRect& dest, int cell);

  const BOOL m_vertical;
  int m_thumbState = kThumbNormal;
  BOOL m_overBar = FALSE;
  BOOL m_thumbShown = FALSE;
  int m_arrowSize = 0;
  int m_range = kDefaultRange;
  int m_position = 0;
  int m_page = 0;  // 0: computed from the bar's length and the range
  int m_row = kDefaultRow;
  CRect m_thumbRect;  // in the window's client coordinates
  BOOL m_pageAutomatic = FALSE;
  CImageButton* m_firstArrow = nullptr;   // owned through the control list
  CImageButton* m_secondArrow = nullptr;  // owned through the control list
  int m_dragAnchor = -1;
  int m_notedPosition = 0;  // position and range as the layout epoch last heard of them
  int m_notedRange = kDefaultRange;
};
