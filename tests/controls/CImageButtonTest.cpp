#include "controls/standard/CImageButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "core/CLogger.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/NearColour.h"
#include "tests/support/TempFolder.h"

using testing::ElementsAre;

namespace {

const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00FF00;
const DWORD kBlue = 0x0000FF;
const DWORD kYellow = 0xFFFF00;
const CPoint kInside(20, 10);
const CPoint kOutside(60, 10);

using TestSystem = FreshSystem;

// Saves a strip of four opaque 12-pixel frames: normal red, hover green, pressed blue,
// disabled yellow. Returns its path, "" on failure.
std::wstring WriteStrip(const TempFolder& folder) {
  const Gdiplus::ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  Gdiplus::Bitmap bitmap(48, 12, PixelFormat32bppARGB);
  for (int x = 0; x < 48; ++x) {
    for (int y = 0; y < 12; ++y) bitmap.SetPixel(x, y, Gdiplus::Color(colours[x / 12]));
  }
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return L"";
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    std::wstring path = folder.File(L"fade.png");
    if (bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok) return path;
  }
  return L"";
}

// The colour of a fade frame over white: the red normal face at 1 - share, then the green
// hover face at share over it.
DWORD FadeColour(double share) {
  auto channel = [](double value) { return static_cast<DWORD>(std::lround(value)); };
  const double red = 255.0 * (1.0 - share);
  const double green = 255.0 * share + 255.0 * share * (1.0 - share);
  const double blue = 255.0 * share * (1.0 - share);
  return (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

bool Near(DWORD expected, DWORD actual) {
  return NearColour::Within(actual, expected, 4);
}

// A host with one image button of 40 x 20 at the origin, drawn from the strip.
class FadeFixture {
 public:
  explicit FadeFixture(const std::wstring& attributes = L"") {
    m_strip = WriteStrip(m_system.Folder());
    std::wstring xml =
        L"<imgbtn name='b' pos='0,0,40,20' image='" + m_strip + L"' " + attributes + L"/>";
    m_host.LoadControls(xml.c_str());
    m_button = dynamic_cast<CTavButton*>(m_host.FindControl(L"b"));
    m_host.Repaint();  // the cache, which ticks must keep
  }
  CTavButton* Button() const { return m_button; }
  ControlTestHost& Host() { return m_host; }
  // What the button shows now.
  DWORD Shown() {
    EXPECT_TRUE(m_host.Repaint());
    return m_host.PixelRgb(kInside.x, kInside.y);
  }
  // The width of the button's drawing cache.
  int CacheWidth() {
    BITMAP info = {};
    HGDIOBJ bitmap = GetCurrentObject(m_button->GetMemDC(), OBJ_BITMAP);
    return GetObjectW(bitmap, sizeof(info), &info) ? info.bmWidth : 0;
  }
  // One tick; every repaint that a tick asks for copies a frame and keeps the cache.
  BOOL Tick() {
    m_host.ClearRecords();
    BOOL changed = m_button->OnTimer();
    for (const ControlTestHost::Update& update : m_host.Updates()) EXPECT_FALSE(update.update);
    EXPECT_TRUE(m_button->IsUpdateValid());
    return changed;
  }

 private:
  TestSystem m_system;
  std::wstring m_strip;
  ControlTestHost m_host;
  CTavButton* m_button = nullptr;  // owned by the host
};

}  // namespace

TEST(CImageButton, EnteringFadesInFromHalfAndLeavingFadesOut) {
  FadeFixture fixture;
  CTavButton* button = fixture.Button();
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(kRed, fixture.Shown());
  EXPECT_EQ(14 * 40, fixture.CacheWidth());  // four states and ten fade steps
  EXPECT_FALSE(fixture.Tick());              // no fade runs yet

  ASSERT_TRUE(button->OnMouseMove(0, kInside));
  EXPECT_TRUE(button->IsFadeRunning());
  EXPECT_EQ(5, button->GetFadeStep());
  EXPECT_PRED2(Near, FadeColour(0.5), fixture.Shown());
  for (int step = 6; step <= 9; ++step) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(fixture.Tick());
    EXPECT_TRUE(button->IsFadeRunning());
    EXPECT_PRED2(Near, FadeColour(step / 10.0), fixture.Shown());
  }
  // The tick that reaches the last step ends the fade: the plain hover frame.
  EXPECT_TRUE(fixture.Tick());
  EXPECT_FALSE(button->IsFadeRunning());
  EXPECT_EQ(kGreen, fixture.Shown());
  EXPECT_FALSE(fixture.Tick());

  ASSERT_TRUE(button->OnMouseMove(0, kOutside));
  EXPECT_TRUE(button->IsFadeRunning());
  EXPECT_PRED2(Near, kGreen, fixture.Shown());
  for (int step = 9; step >= 1; --step) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(fixture.Tick());
    EXPECT_PRED2(Near, FadeColour(step / 10.0), fixture.Shown());
  }
  EXPECT_TRUE(fixture.Tick());
  EXPECT_FALSE(button->IsFadeRunning());
  EXPECT_EQ(kRed, fixture.Shown());
}

TEST(CImageButton, AFadeThatStartsAsksItsWindowForTicks) {
  // Each input, in order, on one button; whether a fade starts with it.
  struct Input {
    const char* what;
    bool press;  // else a move; a release when `release`
    bool release;
    CPoint point;
    bool startsFade;
  };
  const Input inputs[] = {
      {"enter from rest", false, false, kInside, true},
      {"move inside", false, false, CPoint(21, 10), false},
      {"press", true, false, kInside, false},
      {"move out while pressed", false, false, kOutside, false},
      {"release outside", false, true, kOutside, true},
  };
  FadeFixture fixture;
  CTavButton* button = fixture.Button();
  ASSERT_NE(nullptr, button);
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    fixture.Host().ClearRecords();
    if (input.press) {
      button->OnLButtonDown(0, input.point);
    } else if (input.release) {
      button->OnLButtonUp(0, input.point);
    } else {
      button->OnMouseMove(0, input.point);
    }
    EXPECT_EQ(input.startsFade, fixture.Host().WakeRequests() > 0);
    if (input.startsFade) {
      EXPECT_TRUE(button->IsFadeRunning());
    }
    // Steps of a running fade ask for nothing: the window ticks already.
    fixture.Host().ClearRecords();
    fixture.Tick();
    EXPECT_EQ(0, fixture.Host().WakeRequests());
  }

  FadeFixture still(L"animate='0'");
  ASSERT_NE(nullptr, still.Button());
  still.Button()->OnMouseMove(0, kInside);
  EXPECT_EQ(0, still.Host().WakeRequests()) << "without the fade a hover needs no ticks";
}

TEST(CImageButton, ReversingMidFadeContinuesFromTheCurrentStep) {
  FadeFixture fixture;
  CTavButton* button = fixture.Button();
  ASSERT_NE(nullptr, button);
  ASSERT_TRUE(button->OnMouseMove(0, kInside));
  fixture.Tick();
  ASSERT_EQ(6, button->GetFadeStep());
  ASSERT_TRUE(button->OnMouseMove(0, kOutside));
  EXPECT_EQ(6, button->GetFadeStep());
  fixture.Tick();
  EXPECT_EQ(5, button->GetFadeStep());
  ASSERT_TRUE(button->OnMouseMove(0, kInside));
  EXPECT_EQ(5, button->GetFadeStep());  // not at rest: no jump to the half
  fixture.Tick();
  EXPECT_EQ(6, button->GetFadeStep());
  EXPECT_PRED2(Near, FadeColour(0.6), fixture.Shown());
}

TEST(CImageButton, WithoutFadeStepsTheHoverFaceShowsAtOnce) {
  const struct {
    const wchar_t* attributes;
    int cacheFrames;
    bool runs;  // the hover sets the flag, which the next tick clears
  } cases[] = {{L"maxindex='0'", 4, true}, {L"animate='0'", 14, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.attributes)));
    FadeFixture fixture(c.attributes);
    CTavButton* button = fixture.Button();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(kRed, fixture.Shown());
    EXPECT_EQ(c.cacheFrames * 40, fixture.CacheWidth());
    ASSERT_TRUE(button->OnMouseMove(0, kInside));
    EXPECT_EQ(c.runs, button->IsFadeRunning() != FALSE);
    EXPECT_EQ(kGreen, fixture.Shown());
    EXPECT_EQ(c.runs, fixture.Tick() != FALSE);
    EXPECT_FALSE(button->IsFadeRunning());
    EXPECT_EQ(kGreen, fixture.Shown());
  }
}

TEST(CImageButton, PressStopsTheFadeAndReleaseOutsideFadesTheHoverFaceOut) {
  FadeFixture fixture;
  CTavButton* button = fixture.Button();
  ASSERT_NE(nullptr, button);
  ASSERT_TRUE(button->OnMouseMove(0, kInside));
  ASSERT_TRUE(button->OnLButtonDown(0, kInside));
  EXPECT_FALSE(button->IsFadeRunning());
  EXPECT_EQ(kBlue, fixture.Shown());
  EXPECT_FALSE(fixture.Tick());
  // Moves while pressed change nothing.
  EXPECT_FALSE(button->OnMouseMove(0, kOutside));
  EXPECT_EQ(kBlue, fixture.Shown());

  fixture.Host().ClearRecords();
  ASSERT_TRUE(button->OnLButtonUp(0, kOutside));
  EXPECT_TRUE(fixture.Host().Messages().empty());  // no click
  EXPECT_TRUE(button->IsFadeRunning());
  EXPECT_PRED2(Near, kGreen, fixture.Shown());
  for (int step = 9; step >= 1; --step) fixture.Tick();
  EXPECT_PRED2(Near, FadeColour(0.1), fixture.Shown());
  fixture.Tick();
  EXPECT_EQ(kRed, fixture.Shown());
}

TEST(CImageButton, DisablingMidFadeShowsTheDisabledFace) {
  FadeFixture fixture;
  CTavButton* button = fixture.Button();
  ASSERT_NE(nullptr, button);
  ASSERT_TRUE(button->OnMouseMove(0, kInside));
  fixture.Tick();
  button->SetDisable(TRUE);
  EXPECT_FALSE(button->IsFadeRunning());
  EXPECT_EQ(kYellow, fixture.Shown());
  EXPECT_FALSE(fixture.Tick());
  EXPECT_EQ(kYellow, fixture.Shown());
  button->SetDisable(FALSE);
  EXPECT_EQ(kRed, fixture.Shown());
  // The fade starts over from rest.
  ASSERT_TRUE(button->OnMouseMove(0, kInside));
  EXPECT_EQ(5, button->GetFadeStep());
  EXPECT_PRED2(Near, FadeColour(0.5), fixture.Shown());
}

TEST(CImageButton, ClickAfterAFadeReportsDownAndUp) {
  FadeFixture fixture;
  CTavButton* button = fixture.Button();
  ASSERT_NE(nullptr, button);
  ASSERT_TRUE(button->OnMouseMove(0, kInside));
  fixture.Tick();
  fixture.Host().ClearRecords();
  ASSERT_TRUE(button->OnLButtonDown(0, kInside));
  ASSERT_TRUE(button->OnLButtonUp(0, kInside));
  std::vector<UINT> codes;
  for (const auto& message : fixture.Host().Messages()) codes.push_back(message.code);
  EXPECT_THAT(codes, ElementsAre(1u, 2u));
  // Released inside, the plain hover frame shows; no fade follows.
  EXPECT_FALSE(button->IsFadeRunning());
  EXPECT_EQ(kGreen, fixture.Shown());
}
