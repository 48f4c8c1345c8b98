// The check box, the radio buttons, the progress bar and the text-drawn buttons in a real
// dialog under the test display: driven by messages sent to the window, read back from the
// screen after the window's own repaint, and saved as pictures for a person to look at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/standard/CCheckButton.h"
#include "controls/standard/CHideButton.h"
#include "controls/standard/CLinkButton.h"
#include "controls/standard/CTavProgress.h"
#include "controls/standard/CTavRadioButton.h"
#include "controls/standard/CTextButton.h"
#include "core/TavSystem.h"
#include "tests/support/AsideDialog.h"
#include "tests/support/ClientPicture.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NearColour.h"
#include "tests/support/RecordedLaunches.h"
#include "tests/support/TestImageFile.h"
#include "windows/CDlgBase.h"

namespace {

const UINT kTemplate = 102;
const int kAsideX = 40;
const int kAsideY = 560;
// The same colour as crbk in the dialog's XML; the two must change together.
const DWORD kBackground = 0x336699;
// The box frames: normal, hover, checked, disabled, checked and hover, checked and disabled.
const DWORD kBoxColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
const DWORD kTrack = 0x202020;
const DWORD kFill = 0xE0E0E0;

using DialogPtr = std::unique_ptr<CDlgBase>;

// The tests send their input to fixed client points inside these rectangles, so moving a control
// here means changing the points there as well.
const wchar_t kDialog[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"300\" height=\"200\" "
    L"crbk=\"336699\"><body>"
    L"<chkbtn name=\"check\" pos=\"10,10,130,30\" image=\"box.png\" title=\"Check\"/>"
    L"<radiobtn name=\"r1\" group=\"g\" value=\"one\" pos=\"10,40,130,60\" image=\"box.png\" "
    L"title=\"One\" check=\"true\"/>"
    L"<radiobtn name=\"r2\" group=\"g\" value=\"two\" pos=\"10,70,130,90\" image=\"box.png\" "
    L"title=\"Two\"/>"
    L"<progress name=\"bar\" pos=\"150,10,250,30\" image=\"bar.png\"/>"
    L"<textbtn name=\"tb\" pos=\"150,40,290,60\" title=\"Text button\" fontwidth=\"16\" "
    L"crtext=\"255,0,0\" crhover=\"0,255,0\" crpush=\"255,255,0\" crdisable=\"255,0,255\"/>"
    L"<linkbtn name=\"lb\" pos=\"150,70,290,90\" title=\"A link\" fontwidth=\"16\" "
    L"href=\"https://example.org/\" crtext=\"255,0,0\" crhover=\"0,255,0\" crpush=\"255,255,0\"/>"
    L"<hidebtn name=\"hb\" pos=\"150,100,290,120\" text=\"Label\" title=\"Shown\" "
    L"fontwidth=\"16\" crtip=\"255,255,255\" crtext=\"255,0,0\" crhover=\"0,255,0\" "
    L"crpush=\"255,255,0\"/>"
    L"</body></dlg>";

class StandardButtonsWindow : public testing::Test {
 protected:
  // The real pointer is parked in the screen's corner, away from where the dialog is moved, so
  // that hover comes from the sent messages. The images are written before the dialog is created,
  // because its XML names them. A failed assertion here skips the test body.
  void SetUp() override {
    ::SetCursorPos(0, 0);
    // Six frames of 10 x 10 side by side: x / 10 picks the colour, so x = 25 falls in frame 2, the
    // checked one. The top byte makes each pixel opaque.
    ASSERT_FALSE(TestImageFile::WritePng(m_system.Folder(), L"box.png", 60, 10, [](int x, int) {
                   return 0xFF000000 | kBoxColours[x / 10];
                 }).empty());
    // The left half is the track and the right half the fill.
    ASSERT_FALSE(TestImageFile::WritePng(m_system.Folder(), L"bar.png", 20, 10, [](int x, int) {
                   return 0xFF000000 | (x < 10 ? kTrack : kFill);
                 }).empty());
    m_dialog.reset(TavSystem::CreateXmlDialog(kDialog, nullptr, L"", FALSE, kTemplate, FALSE));
    ASSERT_TRUE(m_dialog && m_dialog->GetSafeHwnd());
    AsideDialog::Move(m_dialog.get(), {kAsideX, kAsideY});
  }

  // Null when no control has the name or when it is of another class, so callers assert the result
  // before using it.
  template <typename Control>
  Control* Find(LPCWSTR name) {
    return dynamic_cast<Control*>(m_dialog->FindControl(name));
  }
  // A picture shows one moment; take a new one after each change of state.
  ClientPicture Screen() const {
    return ClientPicture(m_dialog->GetSafeHwnd(), ClientPicture::Source::kRepainted);
  }
  // SendMessageW returns after the window has handled the message, so the result can be checked at
  // once.
  void Send(UINT message, int x, int y, WPARAM flags = 0) {
    ::SendMessageW(m_dialog->GetSafeHwnd(), message, flags, MAKELPARAM(x, y));
  }
  // The move comes first, as with a real mouse, and the pointer stays over the control afterwards.
  // A clicked control is therefore expected in its hover frame.
  void Click(int x, int y) {
    Send(WM_MOUSEMOVE, x, y);
    Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Send(WM_LBUTTONUP, x, y);
  }
  // Posted rather than sent, so that the key passes through the message loop; Drain runs the queue
  // before the caller looks at the result.
  void Key(UINT key) {
    ::PostMessageW(m_dialog->GetSafeHwnd(), WM_KEYDOWN, key, 1);
    MessagePump::Drain();
  }
  void Save(const ClientPicture& picture, const std::wstring& name) {
    EXPECT_TRUE(picture.SavePng(ClientPicture::ScreenshotPath(name + L".png")));
  }

  // Declared before the dialog and so destroyed after it: the dialog never outlives the system it
  // was created in.
  DialogTestSystem m_system;
  DialogPtr m_dialog;
};

// Smoothed text may blend into its background, so text is counted by nearness to a colour, with 48
// as the leeway, and not compared exactly as the box frames are.
int Count(const ClientPicture& picture, CRect rect, DWORD colour) {
  return NearColour::CountIn([&picture](int x, int y) { return picture.Rgb(x, y); }, rect, colour,
                             48);
}

// The box of a check control whose rectangle starts at (10, top): 10 x 10, centred in 20.
DWORD BoxPixel(const ClientPicture& picture, int top) {
  // The box spans x 10 to 20 and starts 5 below the control's top, so this is its middle: for top
  // 40 the point is 15,50.
  return picture.Rgb(15, top + 10);
}

}  // namespace

TEST_F(StandardButtonsWindow, CheckBoxShowsEachStateInARealRepaint) {
  auto* box = Find<CCheckButton>(L"check");
  ASSERT_NE(nullptr, box);
  // The steps build on each other and must stay in this order. Each frame number is an index into
  // kBoxColours; the click expects 4 and not 2 because the pointer is still over the box.
  const struct {
    const char* what;
    std::function<void()> act;
    int frame;
    LPCWSTR picture;
  } steps[] = {
      {"normal", [] {}, 0, L"chkbtn-normal"},
      {"hover", [&] { Send(WM_MOUSEMOVE, 50, 20); }, 1, L"chkbtn-hover"},
      {"clicked", [&] { Click(50, 20); }, 4, L"chkbtn-checked-hover"},
      {"left", [&] { Send(WM_MOUSEMOVE, 200, 190); }, 2, L"chkbtn-checked"},
      {"disabled checked", [&] { box->SetDisable(TRUE); }, 5, L"chkbtn-checked-disabled"},
      {"disabled",
       [&] {
         // The previous step left the box checked and disabled. The check is taken away while the
         // box is enabled, so that frame 3 is due and not 5.
         box->SetDisable(FALSE);
         box->SetCheck(FALSE);
         box->SetDisable(TRUE);
       },
       3, L"chkbtn-disabled"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const ClientPicture picture = Screen();
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(kBoxColours[step.frame], BoxPixel(picture, 10));
    // The box starts at y 15, so y 12 is inside the control but above its picture.
    EXPECT_EQ(kBackground, picture.Rgb(15, 12)) << "the background above the box";
    Save(picture, step.picture);
  }
}

TEST_F(StandardButtonsWindow, RadioGroupIsOneChoiceThroughClicksSpaceAndSetCheck) {
  auto* one = Find<CTavRadioButton>(L"r1");
  auto* two = Find<CTavRadioButton>(L"r2");
  ASSERT_TRUE(one && two);
  // A failed assertion in here leaves only the lambda; the test itself goes on.
  auto shows = [&](int frameOne, int frameTwo, const std::wstring& name) {
    const ClientPicture picture = Screen();
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(kBoxColours[frameOne], BoxPixel(picture, 40));
    EXPECT_EQ(kBoxColours[frameTwo], BoxPixel(picture, 70));
    Save(picture, name);
  };
  shows(2, 0, L"radiobtn-first");
  // The value is asked of the button that is not checked, which shows that it belongs to the
  // group.
  EXPECT_STREQ(L"one", two->GetGroupValue().GetString());

  Click(50, 80);
  EXPECT_FALSE(one->GetCheck());
  EXPECT_TRUE(two->GetCheck());
  shows(0, 4, L"radiobtn-second-hover");
  EXPECT_STREQ(L"two", one->GetGroupValue().GetString());

  // The first takes the focus with a press released outside it, then Space checks it.
  Send(WM_MOUSEMOVE, 50, 50);
  Send(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
  // The release lands outside both buttons, so the press gives the focus without counting as a
  // click.
  Send(WM_LBUTTONUP, 200, 190);
  // Takes the hover away as well, so that the frame after Space is 2 and not 4.
  Send(WM_MOUSEMOVE, 200, 190);
  EXPECT_FALSE(one->GetCheck());
  ASSERT_TRUE(one->GetFocused());
  Key(VK_SPACE);
  EXPECT_TRUE(one->GetCheck());
  EXPECT_FALSE(two->GetCheck());
  shows(2, 0, L"radiobtn-space");

  // Checking from code must clear the other button just as a click does.
  EXPECT_TRUE(two->SetCheck(TRUE));
  EXPECT_FALSE(one->GetCheck());
  shows(0, 2, L"radiobtn-setcheck");
  two->SetDisable(TRUE);
  shows(0, 5, L"radiobtn-disabled");
  // Disabling the checked button does not take its value from the group.
  EXPECT_STREQ(L"two", one->GetGroupValue().GetString());
}

TEST_F(StandardButtonsWindow, ProgressBarFillsItsShareInARealRepaint) {
  auto* bar = Find<CTavProgress>(L"bar");
  ASSERT_NE(nullptr, bar);
  for (int value : {0, 40, 100}) {
    SCOPED_TRACE(value);
    bar->SetProgress(value);
    const ClientPicture picture = Screen();
    ASSERT_TRUE(picture.IsValid());
    // The bar spans x 150 to 250: the fill reaches 150 + value.
    int end = 250;
    while (end > 150 && picture.Rgb(end - 1, 20) != kFill) --end;
    // The scan runs left from the bar's right edge to the first fill pixel. For 40 it stops at
    // pixel 189 with end at 190; for 0 it finds none and stops at 150.
    EXPECT_EQ(150 + value, end);
    // At 100 the last pixel belongs to the fill, so the track is looked for only below that.
    if (value < 100) {
      EXPECT_EQ(kTrack, picture.Rgb(249, 20));
    }
    EXPECT_EQ(kBackground, picture.Rgb(251, 20));
    Save(picture, L"progress-" + std::to_wstring(value));
  }
}

TEST_F(StandardButtonsWindow, TextDrawnButtonsShowTheirStatesInARealRepaint) {
  // Created before any click, because the link's launch is read from its list further down.
  RecordedLaunches recorded;
  auto* text = Find<CTextButton>(L"tb");
  auto* link = Find<CLinkButton>(L"lb");
  auto* hide = Find<CHideButton>(L"hb");
  ASSERT_TRUE(text && link && hide);
  const CRect textRect(150, 40, 290, 60);
  const CRect linkRect(150, 70, 290, 90);
  const CRect hideTitle(200, 100, 290, 120);

  ClientPicture rest = Screen();
  ASSERT_TRUE(rest.IsValid());
  EXPECT_GT(Count(rest, textRect, 0xFF0000), 5);
  EXPECT_GT(Count(rest, linkRect, 0xFF0000), 5);
  EXPECT_EQ(0, Count(rest, CRect(150, 100, 290, 120), 0xFF0000)) << "the hide button's title";
  EXPECT_GT(Count(rest, CRect(150, 100, 290, 120), 0xFFFFFF), 5) << "its label";
  Save(rest, L"textbuttons-rest");

  const CPoint overText = textRect.CenterPoint();
  Send(WM_MOUSEMOVE, overText.x, overText.y);
  ClientPicture hover = Screen();
  EXPECT_GT(Count(hover, textRect, 0x00FF00), 5);
  // The old colour must be gone too, or the hover text could have been drawn over the resting one.
  EXPECT_EQ(0, Count(hover, textRect, 0xFF0000));
  Send(WM_LBUTTONDOWN, overText.x, overText.y, MK_LBUTTON);
  ClientPicture pressed = Screen();
  EXPECT_GT(Count(pressed, textRect, 0xFFFF00), 5);
  Save(pressed, L"textbutton-pressed");
  Send(WM_LBUTTONUP, overText.x, overText.y);
  // The pointer is still over the button, so this also shows that the disabled colour wins over
  // the hover colour.
  text->SetDisable(TRUE);
  ClientPicture disabled = Screen();
  EXPECT_GT(Count(disabled, textRect, 0xFF00FF), 5);
  Save(disabled, L"textbutton-disabled");

  // Aimed at the title itself, since the text may fill only part of the link's rectangle.
  const CPoint overLink = link->GetTitleRect().CenterPoint();
  ASSERT_TRUE(link->GetTitleRect().Width() > 0);
  Send(WM_MOUSEMOVE, overLink.x, overLink.y);
  ClientPicture linkHover = Screen();
  EXPECT_GT(Count(linkHover, linkRect, 0x00FF00), 5);
  Save(linkHover, L"linkbutton-hover");
  Click(overLink.x, overLink.y);
  // Exactly one launch: the hover before the click must not have started any.
  ASSERT_EQ(1u, recorded.launches.size());
  EXPECT_STREQ(L"https://example.org/", recorded.launches[0].target.GetString());

  // Pixels are counted from the title's left edge on, which keeps the white label before it out of
  // the counts.
  const CRect title = hide->GetTitleRect();
  ASSERT_FALSE(title.IsRectEmpty());
  // A point on the label: it brings up the title in its normal red, and only the pointer on the
  // title itself turns it green.
  Send(WM_MOUSEMOVE, 155, 110);
  ClientPicture overLabel = Screen();
  EXPECT_GT(Count(overLabel, CRect(title.left, 100, 290, 120), 0xFF0000), 5);
  Send(WM_MOUSEMOVE, title.CenterPoint().x, title.CenterPoint().y);
  ClientPicture overTitle = Screen();
  EXPECT_GT(Count(overTitle, CRect(title.left, 100, 290, 120), 0x00FF00), 5);
  Save(overTitle, L"hidebutton-over-title");
  // Below all the controls, so nothing is hovered and the green must disappear.
  Send(WM_MOUSEMOVE, 10, 190);
  ClientPicture left = Screen();
  EXPECT_EQ(0, Count(left, CRect(title.left, 100, 290, 120), 0x00FF00));
}
