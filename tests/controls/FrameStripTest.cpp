// State-strip caches drawn a frame at a time: laying a strip out copies the background into
// every frame, and a strip whose frames were drawn at later paints, over another background,
// holds the same bytes as one whose frames were all drawn at once when the cache was made
// (buttons, image buttons with their fade, the tab strip).
#include "controls/base/FrameStrip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls/base/CTavTabCtrl.h"
#include "controls/standard/CTavButton.h"
#include "core/ImageHelpers.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestImageFile.h"

namespace {

// The background of the first paint, and the one every later paint clears to: a frame that
// starts from the paint surface at a later paint would show the second.
const COLORREF kFirstBackground = RGB(30, 140, 200);
const COLORREF kLaterBackground = RGB(250, 20, 120);

// A 32-bit DIB section with its own memory DC, filled with one colour.
class Dib {
 public:
  Dib(int width, int height, COLORREF colour) : m_width(width), m_height(height) {
    m_bitmap = CreateDib32(CRect(0, 0, width, height));
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    const RECT all = {0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
  }
  ~Dib() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  HDC Dc() const { return m_dc; }
  // 0xRRGGBB.
  DWORD Pixel(int x, int y) const { return GetPixelRgb(m_dc, x, y); }
  // Every pixel, rows top to bottom, 0x00RRGGBB.
  std::vector<DWORD> Pixels() const {
    std::vector<DWORD> pixels;
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  }
  static DWORD GetPixelRgb(HDC dc, int x, int y) { return Rgb(GetPixel(dc, x, y)); }
  static DWORD Rgb(COLORREF colour) {
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  }

 private:
  int m_width;
  int m_height;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
};

// The whole cache of a control, every frame, as bytes.
std::vector<DWORD> CacheBytes(CControlBase& control) {
  BITMAP info = {};
  HGDIOBJ bitmap = GetCurrentObject(control.GetMemDC(), OBJ_BITMAP);
  if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return {};
  Dib copy(info.bmWidth, info.bmHeight, RGB(0, 0, 0));
  BitBlt(copy.Dc(), 0, 0, info.bmWidth, info.bmHeight, control.GetMemDC(), 0, 0, SRCCOPY);
  return copy.Pixels();
}

// Where two caches first differ, for the failure message.
std::string FirstDifference(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  if (a.size() != b.size()) {
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      char text[96];
      snprintf(text, sizeof(text), "first at pixel %u: %06lx, then %06lx", static_cast<unsigned>(i),
               a[i], b[i]);
      return text;
    }
  }
  return "none";
}

// Saves the test's pictures: a button strip of four frames whose centres let the background
// through (and whose normal and hover faces are half transparent), an icon, the tab images.
class Pictures {
 public:
  explicit Pictures(const TempFolder& folder) {
    strip = TestImageFile::WritePng(folder, L"strip.png", 4 * 20, 20, [](int x, int y) {
      const int frame = x / 20;
      const int inner = x % 20;
      const bool border = inner < 4 || y < 4 || inner >= 16 || y >= 16;
      const Gdiplus::ARGB colours[] = {0x80FF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFF00};
      return border ? colours[frame] : Gdiplus::ARGB(0x00000000);
    });
    icon = TestImageFile::WritePng(folder, L"icon.png", 8, 8, [](int x, int y) {
      return Gdiplus::ARGB(0xFF000000 | (x * 30) << 16 | (y * 30) << 8 | 0x40);
    });
    tab = TestImageFile::WritePng(folder, L"tab.png", 3 * 60, 24, [](int x, int y) {
      const Gdiplus::ARGB colours[] = {0x60FF0000, 0x9000FF00, 0xC00000FF};
      return (y < 3 || y > 20) ? colours[x / 60] : Gdiplus::ARGB(0x20FFFFFF);
    });
    hover = TestImageFile::WritePng(folder, L"hover.png", 2 * 30, 10, [](int x, int) {
      return x < 30 ? Gdiplus::ARGB(0x80FFFF00) : Gdiplus::ARGB(0x8000FFFF);
    });
    closeButton = TestImageFile::WritePng(folder, L"close.png", 4 * 8, 8, [](int x, int y) {
      return Gdiplus::ARGB(0xFF000000 | ((x / 8) * 60) << 16 | (y * 20));
    });
    separator = TestImageFile::WritePng(folder, L"sep.png", 2, 24,
                                        [](int, int y) { return Gdiplus::ARGB(0xFF101010 * y); });
  }
  std::wstring strip;
  std::wstring icon;
  std::wstring tab;
  std::wstring hover;
  std::wstring closeButton;
  std::wstring separator;
};

// One control loaded from XML in a windowless host; its first paint has made its cache.
class Painted {
 public:
  explicit Painted(const std::wstring& xml, const std::function<void(CControlBase&)>& before = {})
      : m_host(CRect(0, 0, 220, 120)) {
    m_host.LoadControls(xml.c_str());
    m_control = m_host.GetControlCount() ? m_host.GetControl(0) : nullptr;
    if (m_control && before) before(*m_control);
    m_host.Draw(kFirstBackground);
  }
  CControlBase* Control() const { return m_control; }
  // A later paint, over the other background.
  void Paint() { EXPECT_TRUE(m_host.Draw(kLaterBackground)); }

 private:
  ControlTestHost m_host;
  CControlBase* m_control = nullptr;  // owned by the host
};

void DrawAllFrames(CControlBase& control) {
  if (auto* button = dynamic_cast<CTavButton*>(&control)) button->DrawAllFrames();
  if (auto* tabs = dynamic_cast<CTavTabCtrl*>(&control)) tabs->DrawAllFrames();
}

int DrawnCount(CControlBase& control) {
  if (auto* button = dynamic_cast<CTavButton*>(&control)) return button->GetDrawnFrameCount();
  if (auto* tabs = dynamic_cast<CTavTabCtrl*>(&control)) return tabs->GetDrawnLookCount();
  return -1;
}

void Focus(CControlBase& control) {
  control.SetFocus(TRUE);
}

// No tab is hovered when the cache is made, so the hover look waits for a later paint.
void NoHover(CControlBase& control) {
  control.OnMouseMove(0, CPoint(control.GetRect().right + 50, control.GetRect().bottom + 50));
}

// The button's life through paints: hover (the fade in, step by step), leave (the fade out),
// press, release outside, disable.
void UseButton(CControlBase& control, Painted& painted) {
  const CRect rect = control.GetRect();
  const CPoint inside(rect.left + 5, rect.top + 5);
  const CPoint outside(rect.right + 20, rect.bottom + 20);
  auto paintAfter = [&painted](BOOL) { painted.Paint(); };
  paintAfter(control.OnMouseMove(0, inside));
  for (int i = 0; i < 12; ++i) paintAfter(control.OnTimer());
  paintAfter(control.OnMouseMove(0, outside));
  for (int i = 0; i < 12; ++i) paintAfter(control.OnTimer());
  paintAfter(control.OnLButtonDown(MK_LBUTTON, inside));
  paintAfter(control.OnLButtonUp(0, outside));
  for (int i = 0; i < 12; ++i) paintAfter(control.OnTimer());
  control.SetControlDisable(TRUE);
  painted.Paint();
}

// The strip's life through paints: each tab hovered in turn, its close button too, then the
// mouse goes below the strip, so that the close buttons end in the state they started in.
void UseTabs(CControlBase& control, Painted& painted) {
  auto* tabs = dynamic_cast<CTavTabCtrl*>(&control);
  ASSERT_NE(nullptr, tabs);
  for (int i = 0; i < tabs->GetItemCount(); ++i) {
    const CRect tab = tabs->GetItemInfo(i)->rect;
    tabs->OnMouseMove(0, tab.CenterPoint());
    painted.Paint();
    const CRect button = tabs->GetItemInfo(i)->buttonRect;
    tabs->OnMouseMove(0, CPoint(control.GetRect().left + button.CenterPoint().x,
                                control.GetRect().top + button.CenterPoint().y));
    painted.Paint();
  }
  tabs->OnMouseMove(0, CPoint(control.GetRect().left + 5, control.GetRect().bottom - 5));
  painted.Paint();
}

struct StripCase {
  const char* name;
  std::function<std::wstring(const Pictures&)> xml;
  std::function<void(CControlBase&)> before;  // before the first paint
  int drawnByFirstPaint;
  std::function<void(CControlBase&, Painted&)> use;
  CPoint open;  // in every frame of a button, a point where the background shows through
};

std::wstring Quote(const std::wstring& value) {
  return L"'" + value + L"'";
}

const StripCase kStripCases[] = {
    {"button with a title",
     [](const Pictures& p) {
       return L"<button name='b' pos='10,10,90,40' title='Ok' fontwidth='11' image=" +
              Quote(p.strip) + L"/>";
     },
     {},
     1,
     UseButton,
     CPoint(8, 8)},
    {"button with an icon, a title and the focus rectangle",
     [](const Pictures& p) {
       return L"<button name='b' pos='10,10,90,50' title='Go' crtext='255,20,90,10' image=" +
              Quote(p.strip) + L" img-btn=" + Quote(p.icon) + L"/>";
     },
     Focus, 1, UseButton, CPoint(8, 8)},
    {"image button fading, with an icon, a title and the focus rectangle",
     [](const Pictures& p) {
       return L"<imgbtn name='b' pos='10,10,100,50' title='Fade' maxindex='6' image=" +
              Quote(p.strip) + L" img-btn=" + Quote(p.icon) + L"/>";
     },
     Focus, 1, UseButton, CPoint(22, 10)},
    {"image button disabled from the start",
     [](const Pictures& p) {
       return L"<imgbtn name='b' pos='10,10,70,40' title='Off' disable='1' image=" +
              Quote(p.strip) + L"/>";
     },
     {},
     1,
     [](CControlBase& control, Painted& painted) {
       control.SetControlDisable(FALSE);
       painted.Paint();
       UseButton(control, painted);
     },
     CPoint(44, 22)},
    {"horizontal tab strip with texts, a hover image, close buttons and separators",
     [](const Pictures& p) {
       std::wstring xml =
           L"<tabctrl name='tabs' pos='5,5,215,115' tab-height='30' tab-top-pading='2' "
           L"crhover='255,200,40,40' crpush='255,10,10,90' img-hover=" +
           Quote(p.hover) + L" img-tabbtn=" + Quote(p.closeButton) + L" img-sep=" +
           Quote(p.separator) + L">";
       for (LPCWSTR title : {L"One", L"Two", L"Three"}) {
         xml += L"<tab name='" + std::wstring(title) + L"' title='" + title + L"' image=" +
                Quote(p.tab) + L"/>";
       }
       return xml + L"</tabctrl>";
     },
     NoHover, 2, UseTabs, CPoint()},
    {"vertical tab strip",
     [](const Pictures& p) {
       std::wstring xml =
           L"<tabctrl name='tabs' pos='5,5,215,115' tab-type='vertical' tab-width='70' "
           L"img-hover=" +
           Quote(p.hover) + L" img-tabbtn=" + Quote(p.closeButton) + L">";
       for (LPCWSTR title : {L"A", L"B"}) {
         xml += L"<tab name='" + std::wstring(title) + L"' title='" + title + L"' image=" +
                Quote(p.tab) + L"/>";
       }
       return xml + L"</tabctrl>";
     },
     NoHover, 2, UseTabs, CPoint()},
    {"tab strip whose images and padding are larger than the strip",
     [](const Pictures& p) {
       std::wstring xml =
           L"<tabctrl name='tabs' pos='5,5,215,115' tab-height='12' "
           L"tab-top-pading='4' img-tabbtn=" +
           Quote(p.closeButton) + L">";
       for (LPCWSTR title : {L"Tall", L"Taller"}) {
         xml += L"<tab name='" + std::wstring(title) + L"' title='" + title + L"' image=" +
                Quote(p.tab) + L"/>";
       }
       return xml + L"</tabctrl>";
     },
     NoHover, 2, UseTabs, CPoint()},
};

}  // namespace

// Every frame starts from the background the strip kept when laid out, whatever order the
// frames are first drawn in and whatever was drawn into the others before.
TEST(FrameStrip, EveryFrameStartsFromTheBackgroundOfTheLayout) {
  struct Case {
    FrameStrip::Axis axis;
    std::vector<int> order;  // the frames in the order they are first drawn
  };
  const Case cases[] = {
      {FrameStrip::Axis::kHorizontal, {0}},
      {FrameStrip::Axis::kHorizontal, {0, 1, 2, 3}},
      {FrameStrip::Axis::kHorizontal, {3, 2, 1, 0}},
      {FrameStrip::Axis::kHorizontal, {13, 0, 12, 5, 6, 1, 2, 3, 4, 7, 8, 9, 10, 11}},
      {FrameStrip::Axis::kVertical, {0, 2, 1}},
      {FrameStrip::Axis::kVertical, {2, 0, 1, 5, 4, 3}},
  };
  const CSize frame(6, 4);
  // The target: a gradient, so that a copy from the wrong place shows.
  Dib target(40, 30, RGB(0, 0, 0));
  for (int x = 0; x < 40; ++x) {
    for (int y = 0; y < 30; ++y) SetPixel(target.Dc(), x, y, RGB(x * 6, y * 8, 77));
  }
  const CPoint under(9, 13);
  for (const Case& c : cases) {
    const int count = static_cast<int>(c.order.size());
    SCOPED_TRACE(count);
    const bool horizontal = c.axis == FrameStrip::Axis::kHorizontal;
    const int width = horizontal ? frame.cx * (count + 1) : frame.cx;
    const int height = horizontal ? frame.cy : frame.cy * (count + 1);
    Dib cache(width, height, RGB(1, 2, 3));
    FrameStrip strip;
    strip.Lay(cache.Dc(), target.Dc(), under, frame, count, c.axis);
    EXPECT_EQ(count, strip.GetCount());
    EXPECT_EQ(0, strip.GetDrawnCount());
    for (int k : c.order) {
      ASSERT_TRUE(strip.BeginFrame(cache.Dc(), k)) << "frame " << k;
      EXPECT_FALSE(strip.BeginFrame(cache.Dc(), k)) << "frame " << k << " is drawn already";
      const CRect rect = strip.FrameRect(k);
      EXPECT_EQ(frame, rect.Size());
      EXPECT_EQ(strip.Origin(k), rect.TopLeft());
      for (int x = 0; x < frame.cx; ++x) {
        for (int y = 0; y < frame.cy; ++y) {
          ASSERT_EQ(target.Pixel(under.x + x, under.y + y),
                    cache.Pixel(rect.left + x, rect.top + y))
              << "frame " << k << " at " << x << "," << y;
        }
      }
      // What the control draws over the frame must not reach the frames drawn later.
      const RECT drawn = rect;
      HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
      FillRect(cache.Dc(), &drawn, brush);
      DeleteObject(brush);
    }
    EXPECT_EQ(count, strip.GetDrawnCount());
    // Nothing past the last frame is touched.
    const CPoint past = strip.Origin(count);
    EXPECT_EQ(0x010203u, cache.Pixel(past.x, past.y));
  }
}

TEST(FrameStrip, KeepsWhichFramesAreDrawnUntilLaidOutAgain) {
  Dib target(10, 10, RGB(9, 9, 9));
  Dib cache(40, 10, RGB(0, 0, 0));
  FrameStrip strip;
  EXPECT_EQ(0, strip.GetCount());
  EXPECT_FALSE(strip.IsDrawn(0));
  EXPECT_FALSE(strip.BeginFrame(cache.Dc(), 0)) << "nothing is laid out";
  strip.Lay(cache.Dc(), target.Dc(), CPoint(0, 0), CSize(10, 10), 4, FrameStrip::Axis::kHorizontal);
  EXPECT_TRUE(strip.BeginFrame(cache.Dc(), 2));
  EXPECT_FALSE(strip.BeginFrame(cache.Dc(), 4)) << "not a frame of the strip";
  EXPECT_FALSE(strip.BeginFrame(cache.Dc(), -1));
  EXPECT_TRUE(strip.IsDrawn(2));
  EXPECT_FALSE(strip.IsDrawn(1));
  EXPECT_FALSE(strip.IsDrawn(4));
  EXPECT_EQ(1, strip.GetDrawnCount());
  strip.Lay(cache.Dc(), target.Dc(), CPoint(0, 0), CSize(10, 10), 4, FrameStrip::Axis::kHorizontal);
  EXPECT_FALSE(strip.IsDrawn(2)) << "a new layout forgets the drawn frames";
  EXPECT_TRUE(strip.BeginFrame(cache.Dc(), 0));
  strip.Forget();
  EXPECT_EQ(0, strip.GetCount());
  EXPECT_FALSE(strip.IsDrawn(0));
  EXPECT_FALSE(strip.BeginFrame(cache.Dc(), 1));
}

// The strip drawn frame by frame, at the paints that first show each frame and over another
// background than the first paint's, equals the strip drawn at once, byte for byte.
TEST(FrameStrip, AStripDrawnFrameByFrameEqualsOneDrawnAtOnce) {
  FreshSystem system;
  const Pictures pictures(system.Folder());
  ASSERT_FALSE(pictures.strip.empty());
  for (const StripCase& c : kStripCases) {
    SCOPED_TRACE(c.name);
    const std::wstring xml = c.xml(pictures);
    Painted atOnce(xml, c.before);
    ASSERT_NE(nullptr, atOnce.Control());
    DrawAllFrames(*atOnce.Control());
    const std::vector<DWORD> expected = CacheBytes(*atOnce.Control());
    ASSERT_FALSE(expected.empty());

    Painted byFrame(xml, c.before);
    CControlBase& control = *byFrame.Control();
    EXPECT_EQ(c.drawnByFirstPaint, DrawnCount(control)) << "the first paint draws what it shows";
    c.use(control, byFrame);
    EXPECT_TRUE(control.IsUpdateValid()) << "using the control must not rebuild its cache";
    DrawAllFrames(control);  // the frames no paint showed, drawn last
    const std::vector<DWORD> actual = CacheBytes(control);
    EXPECT_TRUE(expected == actual) << FirstDifference(expected, actual);
    // And every frame shows the first paint's background through a button face's open middle.
    auto* button = dynamic_cast<CTavButton*>(&control);
    const int frames = button ? 4 + button->GetFadeStepCount() : 0;
    for (int k = 0; k < frames; ++k) {
      const int x = k * control.GetRect().Width() + c.open.x;
      EXPECT_EQ(Dib::Rgb(kFirstBackground), Dib::GetPixelRgb(control.GetMemDC(), x, c.open.y))
          << "frame " << k;
    }
  }
}

TEST(FrameStrip, AButtonDrawsAFadeFrameWhenTheFadeFirstShowsIt) {
  FreshSystem system;
  const Pictures pictures(system.Folder());
  Painted painted(L"<imgbtn name='b' pos='10,10,60,40' image=" + Quote(pictures.strip) + L"/>");
  auto* button = dynamic_cast<CTavButton*>(painted.Control());
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(1, button->GetDrawnFrameCount()) << "the normal face only, of 14 frames";
  button->OnMouseMove(0, CPoint(20, 20));  // the fade starts at step 5
  EXPECT_EQ(1, button->GetDrawnFrameCount()) << "nothing is drawn before a paint";
  painted.Paint();
  EXPECT_EQ(2, button->GetDrawnFrameCount());
  painted.Paint();
  EXPECT_EQ(2, button->GetDrawnFrameCount()) << "a repaint of the same step draws nothing";
  while (button->IsFadeRunning()) {
    button->OnTimer();
    painted.Paint();
  }
  EXPECT_EQ(7, button->GetDrawnFrameCount()) << "normal, steps 5 to 9, then the hover face";
  // A rebuild forgets what was drawn: the next paint draws the frame it shows, alone.
  button->SetFocus(TRUE);
  ASSERT_FALSE(button->IsUpdateValid());
  painted.Paint();
  EXPECT_EQ(1, button->GetDrawnFrameCount());
}

TEST(FrameStrip, ATabStripDrawsTheHoverLookWhenATabIsFirstHovered) {
  FreshSystem system;
  const Pictures pictures(system.Folder());
  Painted painted(L"<tabctrl name='tabs' pos='5,5,215,115'><tab name='a' title='a' image=" +
                  Quote(pictures.tab) + L"/><tab name='b' title='b' image=" + Quote(pictures.tab) +
                  L"/></tabctrl>");
  auto* tabs = dynamic_cast<CTavTabCtrl*>(painted.Control());
  ASSERT_NE(nullptr, tabs);
  tabs->OnMouseMove(0, CPoint(300, 300));
  ASSERT_EQ(-1, tabs->GetHoverItem());
  tabs->SetUpdate(FALSE);
  painted.Paint();
  EXPECT_EQ(2, tabs->GetDrawnLookCount()) << "the normal and the selected look";
  tabs->OnMouseMove(0, tabs->GetItemInfo(1)->rect.CenterPoint());
  ASSERT_EQ(1, tabs->GetHoverItem());
  painted.Paint();
  EXPECT_EQ(3, tabs->GetDrawnLookCount());
}
