// The paint DC of a real window: the update rectangle, the drawing and the validation.
#include "platform/mfc/CPaintDC.h"

#include <gtest/gtest.h>

#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CWnd.h"

namespace {

// Fills what it is asked to paint with red and keeps the update rectangle.
class PaintingWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    CPaintDC dc(this);
    painted = dc.m_ps.rcPaint;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &dc.m_ps.rcPaint, red);
    DeleteObject(red);
    return 0;
  }
  RECT painted = {};
};

TEST(CPaintDC, PaintsTheUpdateRectangleAndValidatesIt) {
  PaintingWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 60,
                                                 nullptr, nullptr, nullptr, nullptr)));
  wnd.ShowWindow(SW_SHOWNOACTIVATE);
  wnd.UpdateWindow();
  {
    CClientDC dc(&wnd);
    ASSERT_NE(dc.GetSafeHdc(), nullptr);
    EXPECT_EQ(WindowFromDC(dc), wnd.m_hWnd);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all = {0, 0, 100, 60};
    FillRect(dc, &all, white);
  }
  const RECT part = {10, 20, 30, 40};
  wnd.InvalidateRect(&part, FALSE);
  wnd.UpdateWindow();
  EXPECT_TRUE(EqualRect(&wnd.painted, &part));
  EXPECT_FALSE(GetUpdateRect(wnd.m_hWnd, nullptr, FALSE));

  CClientDC dc(&wnd);
  EXPECT_EQ(GetPixel(dc, 15, 25), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
}

}  // namespace
