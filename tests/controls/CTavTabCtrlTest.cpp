// The tab control without a window: tabs from XML and from code, the shared item size, the
// selection and what closing a tab does to it, tab-page files (missing and self-including ones),
// the strip's cached looks read back from a DIB, the close buttons, the mouse and the slide.
#include "controls/base/CTavTabCtrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "controls/base/CTavPanel.h"
#include "core/TavSystem.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/TempFolder.h"

using testing::HasSubstr;

namespace {

// Colours as 0xRRGGBB. WriteCells adds the opaque alpha when it writes them, and PixelRgb's
// answers are compared without it.
const DWORD kRed = 0xFF0000;
const DWORD kGreen = 0x00FF00;
const DWORD kBlue = 0x0000FF;
const DWORD kWhite = 0xFFFFFF;
const DWORD kYellow = 0xFFFF00;
const DWORD kMagenta = 0xFF00FF;
const DWORD kCyan = 0x00FFFF;

// The picture as a PNG file of the folder; its path, "" on failure.
std::wstring SavePng(Gdiplus::Bitmap& bitmap, const TempFolder& folder, const std::wstring& name) {
  UINT count = 0, bytes = 0;
  Gdiplus::GetImageEncodersSize(&count, &bytes);
  // The encoder list is followed by its strings in one block, so it is sized in bytes, and it must
  // stay alive while codecs is read.
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return L"";
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    const std::wstring path = folder.File(name);
    // A failed save does not end the search; the loop goes on and the function falls through to
    // the empty path.
    if (bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok) return path;
  }
  return L"";
}

// Saves a row of opaque cells of the given colours as a PNG; its path, "" on failure.
std::wstring WriteCells(const TempFolder& folder, const std::wstring& name, int cellWidth,
                        int cellHeight, const std::vector<DWORD>& colours) {
  // One cell per colour, side by side: three colours of 100 pixels make a strip 300 wide.
  const int width = cellWidth * static_cast<int>(colours.size());
  Gdiplus::Bitmap bitmap(width, cellHeight, PixelFormat32bppARGB);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < cellHeight; ++y) {
      // The column divided by the cell width picks the colour: x = 150 with cells of 100 gives the
      // second one.
      bitmap.SetPixel(x, y, Gdiplus::Color(0xFF000000 | colours[x / cellWidth]));
    }
  }
  return SavePng(bitmap, folder, name);
}

// Saves a square of pixels that do not compress, so that every copy of it costs its full size.
std::wstring WriteNoise(const TempFolder& folder, const std::wstring& name, int side) {
  Gdiplus::Bitmap bitmap(side, side, PixelFormat32bppARGB);
  // A fixed seed gives the same picture in every run, so the memory figures of different runs can
  // be compared.
  unsigned int seed = 12345;
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      // A linear congruential step; the unsigned arithmetic wraps by definition. The lowest bits
      // of such a sequence repeat quickly, so the colour is taken from the bits above the first
      // eight.
      seed = seed * 1103515245u + 12345u;
      bitmap.SetPixel(x, y, Gdiplus::Color(0xFF000000 | (seed >> 8)));
    }
  }
  return SavePng(bitmap, folder, name);
}

// Returns copies in the order they were sent, so notes[0] is the oldest, and the result stays
// usable after the host's records are cleared.
std::vector<ControlTestHost::Message> MessagesWithCode(const ControlTestHost& host, UINT code) {
  std::vector<ControlTestHost::Message> found;
  for (const ControlTestHost::Message& message : host.Messages()) {
    if (message.code == code) found.push_back(message);
  }
  return found;
}

// Tabs a, b and c from the image, their pages under a strip 30 high.
std::wstring ThreeTabs(const std::wstring& image) {
  std::wstring tabs;
  for (LPCWSTR name : {L"a", L"b", L"c"}) {
    tabs += L"<tab name='" + std::wstring(name) + L"' image='" + image + L"' pos='0,30,-0,-0'/>";
  }
  return tabs;
}

// A fresh system whose program folder holds the test's files, with the tab control made from
// an XML snippet in a windowless host 400 x 200.
class TabFixture {
 public:
  // The system is given the folder's path, so m_files must be declared before m_system: members
  // are built in the order of their declaration, whatever the order here.
  TabFixture() : m_system(m_files.Path().c_str()) {}

  const TempFolder& Files() const { return m_files; }
  std::string Log() const { return m_system.Log(); }
  ControlTestHost& Host() { return m_host; }

  // The tab strip's own 3-cell image, 100 x 30 cells: red normal, green hover, blue selected.
  std::wstring TabImage() {
    // The file is written at the first call and its path reused. After a failure the path stays
    // empty and the next call tries again.
    if (m_tabImage.empty()) {
      m_tabImage = WriteCells(m_files, L"tab.png", 100, 30, {kRed, kGreen, kBlue});
    }
    return m_tabImage;
  }

  // The snippet must name its control 'tabs'. The result is null when that name is not found or
  // belongs to another class, and callers assert it before going on. m_tabs, which the page
  // helpers use, follows the latest call.
  CTavTabCtrl* Load(const std::wstring& xml) {
    m_host.LoadControls(xml.c_str());
    m_tabs = dynamic_cast<CTavTabCtrl*>(m_host.FindControl(L"tabs"));
    return m_tabs;
  }

  // Three tabs a, b, c from the tab image along the top of a 300 x 100 control.
  CTavTabCtrl* LoadThree(const std::wstring& attributes = L"", const std::wstring& tabs = L"") {
    // Extra attributes go into the opening tag and extra tabs after a, b and c, so the first extra
    // tab has index 3.
    const std::wstring image = TabImage();
    const std::wstring xml = L"<tabctrl name='tabs' pos='0,0,300,100' " + attributes + L">";
    return Load(xml + ThreeTabs(image) + tabs + L"</tabctrl>");
  }

  // What the host shows once it has repainted what the control asked for.
  DWORD Shown(int x, int y) {
    // The pixel is read only after a repaint of the areas the control asked for. A change that the
    // control forgot to report would still show its old colour here.
    EXPECT_TRUE(m_host.Repaint());
    return m_host.PixelRgb(x, y);
  }

  // Null for an index without a tab and for a tab without a page; both occur in the tests.
  CTavPanel* Page(int index) {
    TabItemInfo* item = m_tabs ? m_tabs->GetItemInfo(index) : nullptr;
    return item ? item->page : nullptr;
  }

  // The name of the tab whose page is shown; "" when none or more than one is.
  std::wstring ShownPage() {
    // Counting the visible pages makes the result catch two pages shown at once, which a search
    // for the first visible one would miss.
    std::wstring shown;
    int count = 0;
    for (int i = 0; i < m_tabs->GetItemCount(); ++i) {
      CTavPanel* page = Page(i);
      if (!page || !page->GetVisible()) continue;
      shown = m_tabs->GetItemInfo(i)->name.GetString();
      ++count;
    }
    return count == 1 ? shown : L"";
  }

  std::wstring SelectedName() {
    // No selection leads to no item, which is answered with an empty name.
    TabItemInfo* item = m_tabs->GetItemInfo(m_tabs->GetSelectItem());
    return item ? item->name.GetString() : L"";
  }

 private:
  // The order matters: the folder comes first because the system is built from its path, and the
  // host last so that its controls are destroyed while the system and the files still exist.
  TempFolder m_files;
  FreshSystem m_system;
  ControlTestHost m_host{CRect(0, 0, 400, 200)};
  CTavTabCtrl* m_tabs = nullptr;  // owned by the host
  std::wstring m_tabImage;
};

}  // namespace

TEST(CTavTabCtrl, AttributesTakeTheirWordsAndNumbers) {
  FreshSystem system;
  CTavTabCtrl tabs(nullptr, nullptr);
  struct Case {
    LPCWSTR name;
    LPCWSTR value;
    HRESULT result;
  };
  // Words are matched with their case, so "Vertical" is refused. The control knows the padding
  // under the name tab-left-pading, and layouts have to spell it so. Both 0 and 1 mean that the
  // value was taken.
  const Case cases[] = {{L"tab-type", L"vertical", 0},       {L"tab-type", L"Vertical", E_FAIL},
                        {L"tabimg-mode", L"mid", 0},         {L"tabimg-mode", L"middle", E_FAIL},
                        {L"tab-height", L"30", 1},           {L"tab-left-pading", L"4", 1},
                        {L"tab-left-padding", L"4", E_FAIL}, {L"crhover", L"FF0000", 1},
                        {L"tabbtnpos", L"", E_FAIL},         {L"tabbtnpos", L"10,%50", 0},
                        {L"img-sep", L"", E_FAIL},           {L"img-hover", L"missing.png", E_FAIL},
                        {L"animate-count", L"0", 1},         {L"no-such", L"1", E_FAIL}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << CString(test.name).GetString() << "=" << test.value);
    EXPECT_EQ(test.result, tabs.SetAttribute(test.name, test.value, FALSE));
  }
  EXPECT_EQ(CTavTabCtrl::kVertical, tabs.GetTabType());
  EXPECT_EQ(CTavTabCtrl::kImageMid, tabs.GetImageMode());
  EXPECT_EQ(30, tabs.GetTabHeight());
  // The six digits carry no alpha; the colour must come out fully opaque.
  EXPECT_EQ(Gdiplus::Color::MakeARGB(255, 255, 0, 0), tabs.GetHoverTextColor());
  EXPECT_EQ(2, tabs.GetTabButtonPosCount());
  EXPECT_EQ(1, tabs.GetAnimateCount()) << "a count of 0 would divide the slide by zero";
  // The new list replaces the earlier one of two values instead of being added to it, so the count
  // becomes 3.
  EXPECT_EQ(1, tabs.SetAttribute(L"tabbtnpos", L"5,5,5", TRUE)) << "loading answers 1";
  EXPECT_EQ(3, tabs.GetTabButtonPosCount());
  // No case above sets the normal text colour, so this is the default. Its alpha is 225, not the
  // 255 of a parsed colour.
  EXPECT_EQ(Gdiplus::Color::MakeARGB(225, 255, 255, 255), tabs.GetTextColor());
}

TEST(CTavTabCtrl, TabsShareTheStripDownToTheMinimumWidth) {
  struct Case {
    LPCWSTR width;
    LPCWSTR minimum;
    // Traced with three tabs of wanted width 120: 300 / 3 = 100 is used; 150 / 3 = 50 is raised to
    // the minimum 60; with minimum 0 nothing is shared and 120 stays; 400 / 3 = 133 is more than
    // wanted, so 120 stays.
    int expected;
  };
  // The minimum makes the tabs share the strip; without it they keep their width.
  const Case cases[] = {
      {L"300", L"60", 100}, {L"150", L"60", 60}, {L"150", L"0", 120}, {L"400", L"60", 120}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "width " << test.width << ", minimum " << test.minimum);
    TabFixture fixture;
    CTavTabCtrl* tabs = fixture.Load(std::wstring(L"<tabctrl name='tabs' pos='0,0,") + test.width +
                                     L",100' tab-height='30' item-width='120' item-width-min='" +
                                     test.minimum + L"'/>");
    ASSERT_NE(nullptr, tabs);
    for (int i = 0; i < 3; ++i) {
      // -1 appends the tab. All three names are empty and still three tabs are made: the rule that
      // drops a second tab of a known name does not apply to unnamed ones.
      tabs->InsertItemWithIndex(-1, i, L"", L"", L"", 0, nullptr, FALSE, 50);
    }
    EXPECT_EQ(test.expected, tabs->GetItemWidth());
    for (int i = 0; i < 3; ++i) {
      // The tabs adjoin without gaps and are not cut at the strip's end: in the second case they
      // reach 180 in a control 150 wide.
      EXPECT_EQ(CRect(i * test.expected, 0, (i + 1) * test.expected, 30),
                tabs->GetItemInfo(i)->rect);
    }
  }
}

TEST(CTavTabCtrl, APageThatAnotherControlHoldsIsRefused) {
  TabFixture fixture;
  fixture.Load(
      L"<tabctrl name='other' pos='0,0,300,100' tab-height='30'>"
      L"<tab name='held' title='held' pos='0,30,-0,-0'/></tabctrl>"
      L"<tabctrl name='tabs' pos='0,0,300,100' tab-height='30'/>");
  // Both controls are looked up again because the fixture keeps only the one named 'tabs'.
  auto* tabs = dynamic_cast<CTavTabCtrl*>(fixture.Host().FindControl(L"tabs"));
  auto* other = dynamic_cast<CTavTabCtrl*>(fixture.Host().FindControl(L"other"));
  ASSERT_TRUE(tabs && other);
  ASSERT_EQ(1, other->GetItemCount());
  CTavPanel* held = other->GetItemInfo(0)->page;
  ASSERT_NE(nullptr, held);
  // In both lists the page would be deleted twice.
  EXPECT_FALSE(tabs->InsertItemWithIndex(-1, 1, L"t", L"", L"", 0, held, FALSE, 50));
  // A refusal must leave nothing half done: no item in the list, no child added, and the page
  // still with its first parent.
  EXPECT_EQ(0, tabs->GetItemCount());
  EXPECT_EQ(other, held->GetParent());
  EXPECT_TRUE(tabs->GetControls().empty());
  EXPECT_THAT(fixture.Log(), testing::HasSubstr("the tab is not added"));
}

TEST(CTavTabCtrl, TabElementsMakePagesAndTheFirstVisibleTabIsSelected) {
  struct Case {
    LPCWSTR tabs;
    int count;
    // The expected index. Without an active tab the first visible one is taken, so a hidden first
    // tab gives 1. Only the exact word 'true' activates, so 'True' leaves 0. A dropped duplicate
    // does not pass on its active flag either.
    int selected;
  };
  const Case cases[] = {
      {L"<tab name='a' title='A'/><tab name='b' title='B'/>", 2, 0},
      {L"<tab name='a' title='A'/><tab name='b' title='B' active='true'/>", 2, 1},
      {L"<tab name='a' title='A' visible='0'/><tab name='b' title='B'/>", 2, 1},
      {L"<tab name='a' title='A' show='false'/><tab name='b' title='B'/>", 2, 1},
      {L"<tab name='a' title='A' active='True'/><tab name='b' title='B'/>", 2, 0},
      // A second tab of a known name is dropped.
      {L"<tab name='a' title='A'/><tab name='a' title='again' active='true'/>", 1, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << CString(test.tabs).GetString());
    TabFixture fixture;
    CTavTabCtrl* tabs = fixture.Load(
        std::wstring(L"<tabctrl name='tabs' pos='0,0,300,100' tab-height='30' item-width='60'>") +
        test.tabs + L"</tabctrl>");
    ASSERT_NE(nullptr, tabs);
    ASSERT_EQ(test.count, tabs->GetItemCount());
    EXPECT_TRUE(tabs->IsLoaded());
    EXPECT_EQ(test.selected, tabs->GetSelectItem());
    // ShownPage is empty when two pages are visible, so this also checks that the pages of the
    // other tabs are hidden.
    EXPECT_EQ(tabs->GetItemInfo(test.selected)->name.GetString(), fixture.ShownPage());
    EXPECT_EQ(L"A", std::wstring(tabs->GetItemInfo(0)->text)) << "the page's title is the text";
    // Tab 0 has a page even in the cases where the tab itself is hidden. The page is a child of
    // the tab control and carries the tab's name.
    CTavPanel* page = fixture.Page(0);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(tabs, page->GetParent());
    EXPECT_EQ(L"a", std::wstring(page->GetName()));
    EXPECT_EQ(0, page->GetScroll()) << "a page scrolls only with scroll='1'";
  }
}

TEST(CTavTabCtrl, AControlWithoutTabsHasNoSelection) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.Load(L"<tabctrl name='tabs' pos='0,0,300,100' tab-height='30'/>");
  ASSERT_NE(nullptr, tabs);
  // -1 is the answer for no selection as well as for a name that is not found. An empty name
  // matches nothing here.
  EXPECT_EQ(-1, tabs->GetSelectItem());
  EXPECT_EQ(nullptr, tabs->GetItemInfo(0));
  EXPECT_EQ(-1, tabs->FindItem(L""));
  EXPECT_FALSE(tabs->GetItemVisible(L"none"));
}

TEST(CTavTabCtrl, SelectingATabNotifiesAndShowsItsPage) {
  TabFixture fixture;
  // The outlink tab comes after a, b and c and so has index 3.
  CTavTabCtrl* tabs = fixture.LoadThree(L"", L"<tab name='out' outlink='true' title='Out'/>");
  ASSERT_NE(nullptr, tabs);
  ASSERT_EQ(4, tabs->GetItemCount());
  fixture.Host().ClearRecords();

  // The selected tab and indexes out of range change nothing and send nothing; the answer is the
  // index that is selected.
  EXPECT_EQ(0, tabs->SetSelectItem(0)) << "the selected tab again";
  EXPECT_EQ(0, tabs->SetSelectItem(-1));
  EXPECT_EQ(0, tabs->SetSelectItem(4));
  EXPECT_TRUE(MessagesWithCode(fixture.Host(), NOTIFY_BUTTON_DOWN).empty());

  // The answer is the index selected before the call, not the new one, and GetPrevItem keeps that
  // index afterwards.
  EXPECT_EQ(0, tabs->SetSelectItem(2));
  EXPECT_EQ(2, tabs->GetSelectItem());
  EXPECT_EQ(0, tabs->GetPrevItem());
  EXPECT_EQ(L"c", fixture.ShownPage());

  // An outlink only tells.
  EXPECT_EQ(2, tabs->SetSelectItem(3));
  EXPECT_EQ(2, tabs->GetSelectItem());
  EXPECT_EQ(L"c", fixture.ShownPage());
  // One notification for the real selection and one for the outlink, each with the tab's index in
  // wParam. The outlink is announced although the selection stays at 2.
  const auto notes = MessagesWithCode(fixture.Host(), NOTIFY_BUTTON_DOWN);
  ASSERT_EQ(2u, notes.size());
  EXPECT_EQ(2u, notes[0].wParam);
  EXPECT_EQ(3u, notes[1].wParam);
  EXPECT_EQ(tabs->GetID(), notes[1].id);
}

TEST(CTavTabCtrl, ClosingATabLeavesAValidSelectionAndItsPageShown) {
  struct Case {
    LPCWSTR selected;
    LPCWSTR closed;
    // Closing moves the indexes, so the expectation is a name. With c selected, closing a moves c
    // from 2 to 1; closing c itself brings d to index 2. With d closed there is nothing at index
    // 3, so c is taken. With c hidden, closing b passes over it to d.
    LPCWSTR expected;
    bool announced;  // a new tab became the selected one
  };
  const Case cases[] = {
      {L"c", L"a", L"c", false},  // left of the selection: the same tab stays
      {L"c", L"d", L"c", false}, {L"c", L"c", L"d", true},  // the one that took its place
      {L"d", L"d", L"c", true},                             // the last one: the one before
      {L"b", L"b", L"d", true},                             // c is hidden and passed over
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << CString(test.selected).GetString()
                                    << ", closed " << CString(test.closed).GetString());
    TabFixture fixture;
    CTavTabCtrl* tabs = fixture.Load(
        L"<tabctrl name='tabs' pos='0,0,400,100' tab-height='30' item-width='60'>"
        L"<tab name='a' title='A'/><tab name='b' title='B'/><tab name='c' title='C'/>"
        L"<tab name='d' title='D'/></tabctrl>");
    ASSERT_NE(nullptr, tabs);
    // Only the case that selects b needs the hidden neighbour; in the others c must stay visible
    // to be selected or to take over.
    if (std::wstring(test.selected) == L"b") tabs->SetItemVisible(L"c", FALSE);
    tabs->SetSelectItem(tabs->FindItem(test.selected));
    ASSERT_EQ(test.selected, fixture.SelectedName());
    // The selection made for the set-up sends its own notification, which must not be counted
    // below.
    fixture.Host().ClearRecords();

    tabs->DeleteItem(CString(test.closed));
    EXPECT_EQ(3, tabs->GetItemCount());
    EXPECT_EQ(-1, tabs->FindItem(test.closed));
    EXPECT_EQ(test.expected, fixture.SelectedName());
    EXPECT_EQ(test.expected, fixture.ShownPage());
    EXPECT_EQ(-1, tabs->GetHoverItem());
    EXPECT_EQ(tabs->GetControls().size(), 3u) << "the page went with its tab";
    const auto notes = MessagesWithCode(fixture.Host(), NOTIFY_BUTTON_DOWN);
    // A changed index alone is not announced: closing a moves c from 2 to 1 without a message. One
    // is sent only when another tab takes over, with its index after the closing.
    if (test.announced) {
      ASSERT_EQ(1u, notes.size());
      EXPECT_EQ(static_cast<WPARAM>(tabs->GetSelectItem()), notes[0].wParam);
    } else {
      EXPECT_TRUE(notes.empty());
    }
  }
}

TEST(CTavTabCtrl, ClosingTheOnlyTabLeavesNoSelection) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.Load(
      L"<tabctrl name='tabs' pos='0,0,400,100' tab-height='30'><tab name='a'/></tabctrl>");
  ASSERT_NE(nullptr, tabs);
  tabs->DeleteItem(0);
  EXPECT_EQ(0, tabs->GetItemCount());
  EXPECT_EQ(-1, tabs->GetSelectItem());
  // Closing by an index or a name that no longer exists has to be harmless, and a strip without
  // tabs must still draw.
  tabs->DeleteItem(0);  // nothing left to close
  tabs->DeleteItem(L"a");
  EXPECT_TRUE(fixture.Host().Draw());
}

TEST(CTavTabCtrl, ATabInsertedBeforeTheSelectionKeepsTheSelectedTab) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.LoadThree();
  ASSERT_NE(nullptr, tabs);
  // Selecting b after a leaves a as the previous tab, index 0. The insertion at 0 then has to move
  // both stored indexes, the selection to 2 and the previous tab to 1.
  tabs->SetSelectItem(1);
  tabs->InsertItemWithIndex(0, 9, L"first", L"", L"", -1, nullptr, FALSE, 100);
  EXPECT_EQ(4, tabs->GetItemCount());
  EXPECT_EQ(L"first", std::wstring(tabs->GetItemInfo(0)->name));
  EXPECT_EQ(L"b", fixture.SelectedName());
  EXPECT_EQ(L"b", fixture.ShownPage());
  EXPECT_EQ(1, tabs->GetPrevItem()) << "the tab selected before, a, moved along too";
}

TEST(CTavTabCtrl, DeletedTabsFreeTheirImages) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.Load(L"<tabctrl name='tabs' pos='0,0,400,100' tab-height='30'/>");
  ASSERT_NE(nullptr, tabs);
  // 256 x 256 pixels of noise, 256 KB as a file and as a picture: 100 kept would hold 50 MB.
  const std::wstring image = WriteNoise(fixture.Files(), L"big.png", 256);
  ASSERT_FALSE(image.empty());
  // One round loads the picture for a new tab and closes the tab again. The image is asserted
  // because a tab without one would hold no memory, and the measurement would prove nothing.
  auto cycle = [&] {
    tabs->InsertItemWithFile(-1, 1, L"big", L"", L"", image.c_str(), nullptr, 1, FALSE, 0);
    ASSERT_NE(nullptr, tabs->GetItemInfo(0)->image);
    tabs->DeleteItem(0);
  };
  for (int i = 0; i < 10; ++i) cycle();  // the decoder's own start-up
  // Measured after the ten warm-up rounds, so that memory taken once at the start does not count
  // as growth.
  const SIZE_T before = PrivateBytes();
  for (int i = 0; i < 100; ++i) cycle();
  const SIZE_T after = PrivateBytes();
  // The limit of 20 MB leaves room for the allocator's own changes and is still well below the 50
  // MB that kept images would take.
  EXPECT_LT(after, before + 20u * 1024 * 1024) << "grew by " << (after - before) / 1024 << " KB";
}

TEST(CTavTabCtrl, TabPageFilesAddTheirTabsAndMissingOnesAreLogged) {
  TabFixture fixture;
  // The files go to the xml folder under the program folder, where LoadTabXml finds them both by
  // the plain name and with the "xml:" prefix.
  fixture.Files().Write(L"xml\\page.xml",
                        "<tabctrl><tab title='Page'><div name='inner'/></tab></tabctrl>");
  fixture.Files().Write(L"xml\\named.xml", "<tabctrl><tab name='only' title='Only'/></tabctrl>");
  fixture.Files().Write(L"xml\\nodiv.xml", "<div><tab name='x'/></div>");
  CTavTabCtrl* tabs = fixture.Load(L"<tabctrl name='tabs' pos='0,0,400,100' tab-height='30'/>");
  ASSERT_NE(nullptr, tabs);

  EXPECT_TRUE(tabs->LoadTabXml(L"page.xml"));
  EXPECT_TRUE(tabs->LoadTabXml(L"xml:page.xml"));
  EXPECT_EQ(2, tabs->GetItemCount()) << "an unnamed template adds a tab each time";
  EXPECT_TRUE(tabs->LoadTabXml(L"named.xml"));
  EXPECT_TRUE(tabs->LoadTabXml(L"named.xml"));
  EXPECT_EQ(3, tabs->GetItemCount()) << "a named one only once";
  // The answer is TRUE even for a file that is absent or has the wrong root element, so a caller
  // cannot tell from it whether tabs were added. Only the log and the item count show that.
  EXPECT_TRUE(tabs->LoadTabXml(L"missing.xml"));
  EXPECT_TRUE(tabs->LoadTabXml(L"nodiv.xml"));
  EXPECT_EQ(3, tabs->GetItemCount());
  EXPECT_THAT(fixture.Log(), HasSubstr("LoadTabXml missing.xml failed"));
  EXPECT_THAT(fixture.Log(), HasSubstr("LoadTabXml nodiv.xml failed, not found tabctrl node"));

  // The application's way: the new tab is selected, then its text set.
  EXPECT_EQ(-1, tabs->SetSelectItem(tabs->GetItemCount() - 1));
  EXPECT_EQ(L"only", fixture.ShownPage());
  EXPECT_EQ(L"Page", std::wstring(tabs->GetItemInfo(0)->text));
  // The text is changed directly in the item, which tells the control nothing; RefreshItems is
  // called after it, and the new text has to survive the refresh.
  tabs->GetItemInfo(0)->text = L"Renamed";
  tabs->RefreshItems();
  EXPECT_EQ(L"Renamed", std::wstring(tabs->GetItemInfo(0)->text));
  EXPECT_TRUE(fixture.Host().Draw());
}

TEST(CTavTabCtrl, ATabPageFileThatIncludesItselfStopsWithALogLine) {
  struct Case {
    LPCWSTR start;
    // The tabs added before the loop is noticed. self.xml adds its one tab and then refuses
    // itself. ring-a.xml adds A, goes on to ring-b.xml for B and refuses the way back to
    // ring-a.xml.
    int tabs;
  };
  // The third case starts the ring with the prefix and in capitals, while the files name each
  // other in another spelling. The check must therefore see through the case of letters and the
  // "xml:" prefix.
  const Case cases[] = {{L"self.xml", 1}, {L"ring-a.xml", 2}, {L"xml:RING-B.xml", 2}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << CString(test.start).GetString());
    TabFixture fixture;
    fixture.Files().Write(L"xml\\self.xml",
                          "<tabctrl><tab title='Self'/><tab tabxml='self.xml'/></tabctrl>");
    fixture.Files().Write(L"xml\\ring-a.xml",
                          "<tabctrl><tab title='A'/><tab tabxml='ring-b.xml'/></tabctrl>");
    fixture.Files().Write(L"xml\\ring-b.xml",
                          "<tabctrl><tab title='B'/><tab tabxml='xml:Ring-A.xml'/></tabctrl>");
    CTavTabCtrl* tabs = fixture.Load(L"<tabctrl name='tabs' pos='0,0,400,100' tab-height='30'/>");
    ASSERT_NE(nullptr, tabs);
    // Stopping at the loop is not reported as a failure, and the tabs added up to that point stay.
    EXPECT_TRUE(tabs->LoadTabXml(test.start));
    EXPECT_EQ(test.tabs, tabs->GetItemCount());
    EXPECT_THAT(fixture.Log(), HasSubstr("failed, the file includes itself"));
  }
}

TEST(CTavTabCtrl, ATabWithoutAPageIsLoggedAndStillWorks) {
  TabFixture fixture;
  // Pages are made by the factory for "div". Without it each tab is still added but its page is
  // null, which selecting, sliding, drawing and closing must all cope with.
  ASSERT_TRUE(TavSystem::Instance()->UnregisterControlFactory(L"div"));
  CTavTabCtrl* tabs = fixture.LoadThree(L"tab-height='30'");
  ASSERT_NE(nullptr, tabs);
  ASSERT_EQ(3, tabs->GetItemCount());
  EXPECT_EQ(nullptr, fixture.Page(0));
  EXPECT_THAT(fixture.Log(), HasSubstr("has no page"));
  EXPECT_EQ(0, tabs->SetSelectItem(1));
  tabs->SetAttribute(L"animate", L"1", FALSE);
  tabs->SetSelectItem(2);
  // Twelve ticks are more than the ten steps a slide takes by default, so a slide without pages
  // would run to its end and past it.
  for (int i = 0; i < 12; ++i) tabs->OnTimer();
  EXPECT_TRUE(fixture.Host().Draw());
  tabs->DeleteItem(2);
  // The closed tab was the selected and last one, so the tab before it takes over.
  EXPECT_EQ(1, tabs->GetSelectItem());
}

TEST(CTavTabCtrl, TheStripShowsEachTabInTheLookOfItsState) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.LoadThree();
  ASSERT_NE(nullptr, tabs);
  EXPECT_EQ(30, tabs->GetTabHeight()) << "from the tabs' images";
  EXPECT_EQ(100, tabs->GetItemWidth());
  // Selected a (blue), b and c normal (red); the pages start below the strip.
  EXPECT_EQ(kBlue, fixture.Shown(50, 15));
  EXPECT_EQ(kRed, fixture.Shown(150, 15));
  EXPECT_EQ(kRed, fixture.Shown(250, 15));
  EXPECT_EQ(kWhite, fixture.Shown(150, 45));
  BITMAP cache = {};
  // The bitmap selected in the control's memory DC is the cache. It is 300 wide and 6 x 30 = 180
  // high, because a horizontal strip stacks its frames.
  GetObjectW(GetCurrentObject(tabs->GetMemDC(), OBJ_BITMAP), sizeof(cache), &cache);
  EXPECT_EQ(300, cache.bmWidth);
  EXPECT_EQ(180, cache.bmHeight) << "six frames of the strip's height";

  fixture.Host().ClearRecords();
  EXPECT_TRUE(tabs->OnMouseMove(0, CPoint(150, 15)));
  EXPECT_EQ(1, tabs->GetHoverItem());
  EXPECT_TRUE(tabs->IsUpdateValid()) << "a hover only picks another frame";
  ASSERT_FALSE(fixture.Host().Updates().empty());
  // The request must come without the update flag: the area is copied to the window again from
  // another frame, and the cached frames are not redrawn.
  EXPECT_FALSE(fixture.Host().Updates().back().update);
  EXPECT_EQ(kGreen, fixture.Shown(150, 15));
  EXPECT_EQ(kRed, fixture.Shown(250, 15));

  // This point is outside the control but inside the host, so the move counts as leaving: the
  // hover ends and tab b goes back to its normal look.
  EXPECT_TRUE(tabs->OnMouseMove(0, CPoint(350, 150)));
  EXPECT_EQ(-1, tabs->GetHoverItem());
  EXPECT_EQ(kRed, fixture.Shown(150, 15));

  // Selection on the press, not on the release.
  tabs->OnMouseMove(0, CPoint(250, 15));
  tabs->OnLButtonDown(MK_LBUTTON, CPoint(250, 15));
  EXPECT_EQ(2, tabs->GetSelectItem());
  EXPECT_EQ(kBlue, fixture.Shown(250, 15));
  EXPECT_EQ(kRed, fixture.Shown(50, 15));
  EXPECT_EQ(L"c", fixture.ShownPage());
}

TEST(CTavTabCtrl, SeparatorsAndPaddingPlaceTheTabs) {
  TabFixture fixture;
  const std::wstring separator = WriteCells(fixture.Files(), L"sep.png", 4, 30, {kYellow});
  CTavTabCtrl* tabs = fixture.LoadThree(L"img-sep='" + separator + L"' tab-left-pading='10'");
  ASSERT_NE(nullptr, tabs);
  // The padding moves the first tab to 10. Each separator adds its own 4 pixels after a tab: a
  // ends at 110, the separator at 114, and b starts there.
  EXPECT_EQ(CRect(10, 0, 110, 30), tabs->GetItemInfo(0)->rect);
  EXPECT_EQ(CRect(114, 0, 214, 30), tabs->GetItemInfo(1)->rect);
  EXPECT_EQ(CRect(110, 0, 114, 30), tabs->GetSeparatorRects()[0]);
  EXPECT_EQ(kYellow, fixture.Shown(112, 15));
  EXPECT_EQ(kRed, fixture.Shown(120, 15));

  // Hiding b leaves c in the place b had, at 114, still behind the separator that follows a.
  tabs->SetItemVisible(L"b", FALSE);
  EXPECT_TRUE(tabs->GetItemInfo(1)->rect.IsRectEmpty());
  EXPECT_EQ(CRect(114, 0, 214, 30), tabs->GetItemInfo(2)->rect) << "a hidden tab takes no room";
  EXPECT_FALSE(tabs->GetItemVisible(1));
}

// A hidden tab keeps its share when the tabs divide the strip, but takes no room in it, also
// when a tab is added while it is hidden: the strip is drawn from the visible tabs alone, and
// the tabs are hit where they are drawn.
TEST(CTavTabCtrl, AHiddenTabKeepsItsShareButTakesNoRoom) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.LoadThree(L"item-width='120' item-width-min='60'");
  ASSERT_NE(nullptr, tabs);
  tabs->SetItemVisible(L"b", FALSE);
  EXPECT_EQ(100, tabs->GetItemWidth()) << "300 shared by three tabs, the hidden one included";
  EXPECT_EQ(CRect(0, 0, 100, 30), tabs->GetItemInfo(0)->rect);
  EXPECT_TRUE(tabs->GetItemInfo(1)->rect.IsRectEmpty());
  EXPECT_EQ(CRect(100, 0, 200, 30), tabs->GetItemInfo(2)->rect);

  // The fourth tab changes the share to 300 / 4 = 75, which is above the minimum of 60. The
  // visible tabs a, c and d then lie at 0, 75 and 150, and b still counts in the division.
  ASSERT_TRUE(tabs->InsertItemWithFile(-1, 9, L"d", L"", L"", fixture.TabImage().c_str(), nullptr,
                                       3, FALSE, 0));
  EXPECT_EQ(75, tabs->GetItemWidth());
  EXPECT_TRUE(tabs->GetItemInfo(1)->rect.IsRectEmpty()) << "still hidden, still no room";
  EXPECT_EQ(CRect(75, 0, 150, 30), tabs->GetItemInfo(2)->rect);
  EXPECT_EQ(CRect(150, 0, 225, 30), tabs->GetItemInfo(3)->rect);
  EXPECT_EQ(kRed, fixture.Shown(200, 15)) << "d is drawn where it lies";
  // The visible tabs end at 225, so at 240 the host's white must show and no part of an older,
  // wider layout.
  EXPECT_EQ(kWhite, fixture.Shown(240, 15));
  // The same point where d was drawn must also select d, index 3, although it is only the third
  // tab on screen.
  tabs->OnMouseMove(0, CPoint(200, 15));
  tabs->OnLButtonDown(MK_LBUTTON, CPoint(200, 15));
  EXPECT_EQ(3, tabs->GetSelectItem());
}

TEST(CTavTabCtrl, OnlyTheTabsOfTheStripTakeTheMouse) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.LoadThree(L"item-width='60'");
  ASSERT_NE(nullptr, tabs);
  ASSERT_EQ(60, tabs->GetItemWidth());
  // Three tabs of 60 end at 180. The strip beyond them lets the mouse through, while the page area
  // below takes it again.
  EXPECT_TRUE(tabs->OnCheckMouseResponse(0, CPoint(30, 15)));
  EXPECT_FALSE(tabs->OnCheckMouseResponse(0, CPoint(250, 15))) << "the empty part of the strip";
  EXPECT_TRUE(tabs->OnCheckMouseResponse(0, CPoint(250, 60))) << "below the strip";
  // Without b the tabs end at 120, so 150, which lay on c before, is now in the empty part.
  tabs->SetItemVisible(1, FALSE);
  EXPECT_FALSE(tabs->OnCheckMouseResponse(0, CPoint(150, 15)));
}

TEST(CTavTabCtrl, AHiddenTabControlDrawsAndTakesNothing) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.LoadThree();
  ASSERT_NE(nullptr, tabs);
  tabs->SetVisible(FALSE);
  EXPECT_FALSE(tabs->GetVisible());
  EXPECT_FALSE(tabs->PtInRect(CPoint(50, 15)));
  // The point lies on tab b, so a control that still took the press would change the selection
  // checked next.
  EXPECT_FALSE(tabs->OnLButtonDown(MK_LBUTTON, CPoint(150, 15)));
  EXPECT_EQ(0, tabs->GetSelectItem());
  EXPECT_EQ(kWhite, fixture.Shown(50, 15));
  // Hiding the control hides its pages too. Showing it again must bring back only the selected
  // page, which ShownPage verifies by returning a name at all.
  EXPECT_EQ(L"", fixture.ShownPage());

  tabs->SetVisible(TRUE);
  EXPECT_EQ(kBlue, fixture.Shown(50, 15));
  EXPECT_EQ(L"a", fixture.ShownPage());
}

// A repaint asked for inside the shown page reaches the window through the tab control, with
// the rectangle of what changed; nothing of a page that is not shown, or of a hidden control,
// is on screen, so nothing is asked for.
TEST(CTavTabCtrl, ARepaintInsideTheShownPageReachesTheWindow) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.LoadThree(L"", L"<tab name='d' pos='0,30,-0,-0'/>");
  ASSERT_NE(nullptr, tabs);
  // A panel in the page and a control in the panel; without a window the page makes no
  // children of its own, so they are made here.
  CTavPanel* page = fixture.Page(3);
  ASSERT_NE(nullptr, page);
  // The chain is tab control, page, panel, rectangle, so a request from the innermost control has
  // to pass through each parent on its way to the host.
  auto* inner = dynamic_cast<CTavPanel*>(TavSystem::CreateControlByName(L"div", nullptr, page));
  ASSERT_NE(nullptr, inner);
  page->AddControl(inner);
  inner->SetRect(CRect(10, 40, 200, 90));
  CControlBase* deep = TavSystem::CreateControlByName(L"rect", nullptr, inner);
  ASSERT_NE(nullptr, deep);
  inner->AddControl(deep);
  const CRect rect(15, 45, 60, 80);
  deep->SetRect(rect);
  // Counts only requests that arrive in the tab control's name with exactly the wanted rectangle;
  // a request for the whole page would not match.
  auto requestsFor = [&](const CRect& wanted) {
    int count = 0;
    for (const ControlTestHost::Update& update : fixture.Host().Updates()) {
      if (update.control == tabs && update.rect == wanted) ++count;
    }
    return count;
  };

  fixture.Host().ClearRecords();
  // No request is sent while the page is not shown, but the control's cache must still be marked
  // as out of date. Otherwise its old look would appear once tab d is selected.
  deep->UpdateControl(TRUE);
  EXPECT_TRUE(fixture.Host().Updates().empty()) << "the page of tab d is not shown";
  EXPECT_FALSE(deep->IsUpdateValid()) << "its look is drawn again when it shows";

  tabs->SetSelectItem(3);
  ASSERT_EQ(L"d", fixture.ShownPage());
  // Selecting asks for repaints of its own. Drawing and then clearing the records leaves the
  // control valid and the list empty, so the next request can be counted alone.
  fixture.Host().Draw();
  ASSERT_TRUE(deep->IsUpdateValid());
  fixture.Host().ClearRecords();
  deep->UpdateControl(TRUE);
  EXPECT_EQ(1, requestsFor(rect));
  EXPECT_FALSE(deep->IsUpdateValid());

  // Here the page belongs to the selected tab, and only the tab control above it is hidden. The
  // visibility of each level counts, not just the page's.
  tabs->SetVisible(FALSE);
  fixture.Host().ClearRecords();
  deep->UpdateControl(FALSE);
  EXPECT_TRUE(fixture.Host().Updates().empty()) << "the tab control is hidden";
}

TEST(CTavTabCtrl, CloseButtonsLightUpWhenEnteredAndSendTheirTab) {
  TabFixture fixture;
  // 4 cells of 10 x 10: normal yellow, hover magenta, pressed cyan, unused white.
  const std::wstring button =
      WriteCells(fixture.Files(), L"close.png", 10, 10, {kYellow, kMagenta, kCyan, kWhite});
  CTavTabCtrl* tabs = fixture.LoadThree(L"img-tabbtn='" + button + L"'");
  ASSERT_NE(nullptr, tabs);
  ASSERT_EQ(CSize(10, 10), tabs->GetTabButtonSize());
  // Right edge of the tab less the cell and 3, top plus 6: tab b's button at (187, 6).
  EXPECT_EQ(CRect(187, 6, 197, 16), tabs->GetItemInfo(1)->buttonRect);
  const CPoint onB(191, 10);
  EXPECT_EQ(kYellow, fixture.Shown(onB.x, onB.y));

  // Into tab b through its body: the button stays as it was.
  tabs->OnMouseMove(0, CPoint(150, 15));
  tabs->OnMouseMove(0, onB);
  EXPECT_EQ(TabItemInfo::kButtonNormal, tabs->GetItemInfo(1)->buttonState);
  EXPECT_EQ(kYellow, fixture.Shown(onB.x, onB.y));

  // Straight onto the button from outside the tab: it lights up.
  tabs->OnMouseMove(0, CPoint(350, 150));
  tabs->OnMouseMove(0, onB);
  EXPECT_EQ(TabItemInfo::kButtonHover, tabs->GetItemInfo(1)->buttonState);
  EXPECT_EQ(kMagenta, fixture.Shown(onB.x, onB.y));
  EXPECT_TRUE(tabs->IsUpdateValid()) << "button states are drawn over the kept frames";

  fixture.Host().ClearRecords();
  EXPECT_TRUE(tabs->OnLButtonDown(MK_LBUTTON, onB));
  EXPECT_EQ(0, tabs->GetSelectItem()) << "a close button does not select its tab";
  EXPECT_EQ(kCyan, fixture.Shown(onB.x, onB.y));
  // The press is reported by its own code with the tab's index, 1 for b. The control closes
  // nothing by itself here; the selection notification must not appear beside it.
  const auto notes = MessagesWithCode(fixture.Host(), NOTIFY_INNER_BUTTON);
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ(1u, notes[0].wParam);
  EXPECT_TRUE(MessagesWithCode(fixture.Host(), NOTIFY_BUTTON_DOWN).empty());
}

namespace {

// A rectangle that no overflow produced: upright, and near the control whatever the numbers.
bool IsSane(const CRect& rect) {
  // The limit is 1,048,576, far above any real window and far below the ends of int. Empty
  // rectangles pass, since hidden tabs have them.
  const LONG bound = 1 << 20;
  return rect.left <= rect.right && rect.top <= rect.bottom && rect.left > -bound &&
         rect.right < bound && rect.top > -bound && rect.bottom < bound;
}

// Counts how often the part occurs. The search goes on one character after each hit, so hits that
// overlap are counted too.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

// Numbers far outside any window's size, in every length the strip reads and in the close
// button's position, horizontal and vertical: the tabs, their buttons and the strip's cache
// stay within bounds through loading, drawing every look, the mouse and a slide, and each
// number out of range is logged once.
TEST(CTavTabCtrl, ExtremeLengthsLeaveTheStripInBoundsAndAreLoggedOnce) {
  TabFixture fixture;
  const std::wstring button =
      WriteCells(fixture.Files(), L"close.png", 10, 10, {kYellow, kMagenta, kCyan, kWhite});
  const std::wstring image = fixture.TabImage();
  const std::string lengths[] = {
      "tab-left-pading", "tab-right-pading", "tab-top-pading",  "tab-bottom-pading", "item-width",
      "item-width-min",  "item-height",      "item-height-min", "tab-height",        "tab-width",
      "width-lt",        "height-rb",        "animate-count"};
  struct Value {
    const char* text;
    bool outOfRange;
  };
  // In a length 1e308 is expected to bring no log line, but in the button positions below the same
  // text counts as out of range. The flag therefore belongs to the pair of list and text.
  const Value numbers[] = {{"2147483647", true},
                           {"-2147483648", true},
                           {"100000", true},
                           {"-100000", true},
                           {"1e308", false}};
  const Value positions[] = {{"2147483647,2147483647", true},
                             {"-2147483648,-2147483648", true},
                             {"1e308,-1e308", true},
                             {"%1e308,|-1e308", true}};
  struct Case {
    std::string attribute;
    Value value;
  };
  // 13 lengths with 5 numbers and 4 positions make 69 cases, each run for both strip types.
  std::vector<Case> cases;
  for (const std::string& length : lengths) {
    for (const Value& value : numbers) cases.push_back({length, value});
  }
  for (const Value& value : positions) cases.push_back({"tabbtnpos", value});

  // All cases write to one log. The length read so far marks where the next case's lines begin.
  size_t logSeen = fixture.Log().size();
  for (const char* type : {"horizontal", "vertical"}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(testing::Message() << type << " " << test.attribute << "=" << test.value.text);
      const std::wstring attribute(test.attribute.begin(), test.attribute.end());
      const std::string valueText = test.value.text;
      const std::wstring value(valueText.begin(), valueText.end());
      // The tested attribute comes last. For tab-height and tab-width the element thus carries the
      // name twice, and the extreme value still has to be applied and logged once.
      std::wstring xml =
          L"<tabctrl name='tabs' pos='0,0,300,100' tab-height='30' tab-width='60' "
          L"tab-type='" +
          std::wstring(type, type + std::strlen(type)) + L"' animate='1' " +
          L"tabimg-mode='mid' img-tabbtn='" + button + L"' " + attribute + L"='" + value + L"'>";
      xml += ThreeTabs(image) + L"</tabctrl>";
      // Each case has its own host, so its control is gone before the next one; the system and the
      // image files are shared.
      ControlTestHost host(CRect(0, 0, 400, 200));
      ASSERT_TRUE(host.LoadControls(xml.c_str()));
      auto* tabs = dynamic_cast<CTavTabCtrl*>(host.FindControl(L"tabs"));
      ASSERT_NE(nullptr, tabs);

      EXPECT_TRUE(host.Draw());
      // This also draws the frames of states that the mouse moves below do not reach.
      tabs->DrawAllFrames();
      // The points serve both types: two lie along a strip 30 high at the top, the others in a
      // strip 60 wide at the left.
      for (const CPoint& point : {CPoint(50, 15), CPoint(20, 80), CPoint(150, 15), CPoint(5, 5)}) {
        tabs->OnMouseMove(0, point);
        tabs->OnLButtonDown(MK_LBUTTON, point);
        tabs->OnLButtonUp(0, point);
      }
      EXPECT_TRUE(host.Draw());
      tabs->SetSelectItem(2);
      // The bound of 200 ticks turns a slide that does not end into a failure instead of a hang.
      // It also means that a huge animate-count must be cut down.
      for (int tick = 0; tick < 200 && tabs->IsAnimating(); ++tick) tabs->OnTimer();
      EXPECT_FALSE(tabs->IsAnimating()) << "the slide ends within its steps";
      EXPECT_TRUE(host.Draw());

      for (int i = 0; i < tabs->GetItemCount(); ++i) {
        const TabItemInfo* item = tabs->GetItemInfo(i);
        EXPECT_TRUE(IsSane(item->rect)) << "tab " << i;
        EXPECT_TRUE(IsSane(item->buttonRect)) << "button " << i;
      }
      const CSize frame = tabs->GetCacheFrameSize();
      // One factor is widened before the multiplication, so that the check itself cannot overflow.
      EXPECT_LE(static_cast<long long>(frame.cx) * frame.cy * CTavTabCtrl::kCacheFrames,
                CTavTabCtrl::kMaxCachePixels);
      const std::string whole = fixture.Log();
      const std::string log = whole.substr(logSeen);
      logSeen = whole.size();
      // The equals sign keeps a search for item-width from also counting a line about
      // item-width-min.
      EXPECT_EQ(test.value.outOfRange ? 1 : 0, CountOf(log, test.attribute + "=")) << log;
    }
  }
}

// A control whose own rectangle reaches to the ends of the coordinates: the strip's cache and
// the slide's pictures stay bounded, the tabs upright, the slide ends, and the cut strip is
// logged once however often it is drawn.
TEST(CTavTabCtrl, AHugeControlDrawsABoundedStrip) {
  // The first two rectangles reach the largest int, and the second is wider than an int can hold.
  // The third is only 647 pixels wide but lies at the very end of the coordinates, where adding to
  // an edge could overflow.
  TabFixture fixture;
  const std::wstring button =
      WriteCells(fixture.Files(), L"close.png", 10, 10, {kYellow, kMagenta, kCyan, kWhite});
  const std::wstring image = fixture.TabImage();
  for (LPCWSTR pos : {L"0,0,2147483647,2147483647", L"-2147483648,-2147483648,2147483647,300",
                      L"2147483000,0,2147483647,200"}) {
    SCOPED_TRACE(testing::Message() << pos);
    for (LPCWSTR type : {L"horizontal", L"vertical"}) {
      SCOPED_TRACE(testing::Message() << type);
      std::wstring xml = std::wstring(L"<tabctrl name='tabs' pos='") + pos + L"' tab-type='" +
                         type + L"' tab-height='30' tab-width='60' item-width='100' " +
                         L"item-width-min='50' animate='1' img-tabbtn='" + button + L"'>";
      xml += ThreeTabs(image) + L"</tabctrl>";
      const size_t logBefore = fixture.Log().size();
      ControlTestHost host(CRect(0, 0, 400, 200));
      ASSERT_TRUE(host.LoadControls(xml.c_str()));
      auto* tabs = dynamic_cast<CTavTabCtrl*>(host.FindControl(L"tabs"));
      ASSERT_NE(nullptr, tabs);
      EXPECT_TRUE(host.Draw());
      tabs->DrawAllFrames();
      tabs->OnMouseMove(0, CPoint(50, 15));
      tabs->OnLButtonDown(MK_LBUTTON, CPoint(50, 15));
      tabs->SetSelectItem(2);
      for (int tick = 0; tick < 200 && tabs->IsAnimating(); ++tick) {
        tabs->OnTimer();
        // Drawing after each tick makes the slide's pictures at every offset, not only the first
        // and the last.
        EXPECT_TRUE(host.Draw());
      }
      EXPECT_FALSE(tabs->IsAnimating());
      for (int i = 0; i < tabs->GetItemCount(); ++i) {
        const CRect rect = tabs->GetItemInfo(i)->rect;
        const CRect button = tabs->GetItemInfo(i)->buttonRect;
        // Only upright rectangles are asked for here, not the limits of IsSane, because the
        // control itself lies at the ends of the coordinates.
        EXPECT_TRUE(rect.left <= rect.right && rect.top <= rect.bottom) << "tab " << i;
        EXPECT_TRUE(button.left <= button.right && button.top <= button.bottom) << "button " << i;
      }
      const CSize frame = tabs->GetCacheFrameSize();
      EXPECT_LE(static_cast<long long>(frame.cx) * frame.cy * CTavTabCtrl::kCacheFrames,
                CTavTabCtrl::kMaxCachePixels);
      // One line at most per control, although the loop above drew the strip many times.
      EXPECT_LE(CountOf(fixture.Log().substr(logBefore), "the strip is drawn"), 1);
    }
  }
}

TEST(CTavTabCtrl, TheCloseButtonPositionCountsFromTheTabsCorner) {
  TabFixture fixture;
  const std::wstring button =
      WriteCells(fixture.Files(), L"close.png", 10, 10, {kYellow, kMagenta, kCyan, kWhite});
  CTavTabCtrl* tabs = fixture.LoadThree(L"img-tabbtn='" + button + L"' tabbtnpos='5,|0'");
  ASSERT_NE(nullptr, tabs);
  // Tab b starts at 100, so 5 puts the button at 105. The second value, |0, puts its 10 pixels at
  // 18 to 28 in a tab 30 high.
  EXPECT_EQ(CRect(105, 18, 115, 28), tabs->GetItemInfo(1)->buttonRect);
}

TEST(CTavTabCtrl, LongTextsBecomeTheirTabsTooltip) {
  TabFixture fixture;
  CTavTabCtrl* tabs = fixture.Load(
      L"<tabctrl name='tabs' pos='0,0,300,100' tab-height='30' item-width='60'>"
      L"<tab name='a' title='A'/><tab name='b' title='A much longer title than fits'/>"
      L"<tab name='c'/></tabctrl>");
  ASSERT_NE(nullptr, tabs);
  ASSERT_TRUE(fixture.Host().Draw());
  EXPECT_FALSE(tabs->GetItemInfo(0)->textAsTip);
  // The tab is only 60 wide, too narrow for this title, while the single letter of tab a fits.
  EXPECT_TRUE(tabs->GetItemInfo(1)->textAsTip);
  // The first move enters the tab and the second one stays in it; the tooltip's tab is checked
  // after both.
  tabs->OnMouseMove(0, CPoint(90, 15));
  tabs->OnMouseMove(0, CPoint(91, 15));
  EXPECT_EQ(1, tabs->GetTipItem());
  tabs->OnMouseMove(0, CPoint(150, 15));
  tabs->OnMouseMove(0, CPoint(151, 15));
  EXPECT_EQ(-1, tabs->GetTipItem()) << "no cut text and no page title: no tooltip";
}

TEST(CTavTabCtrl, TheSlideStepsByTheWidthOverTheCount) {
  struct Case {
    int from;
    int to;
    // The control is 400 wide and the default count is 10, so each tick moves 40 pixels. Going to
    // a later tab counts up, going to an earlier one counts down.
    int step;
  };
  const Case cases[] = {{0, 2, 40}, {2, 0, -40}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.from << " to " << test.to);
    TabFixture fixture;
    CTavTabCtrl* tabs = fixture.Load(
        L"<tabctrl name='tabs' pos='0,0,400,100' tab-height='30' item-width='60' animate='1'>"
        L"<tab name='a'/><tab name='b'/><tab name='c'/></tabctrl>");
    ASSERT_NE(nullptr, tabs);
    tabs->SetSelectItem(test.from);
    // Selecting the starting tab may begin a slide of its own. It is run to its end first, so that
    // the measured slide starts at offset 0.
    for (int i = 0; i < 20 && tabs->IsAnimating(); ++i) tabs->OnTimer();
    fixture.Host().ClearRecords();
    tabs->SetSelectItem(test.to);
    ASSERT_TRUE(tabs->IsAnimating());
    EXPECT_EQ(1, fixture.Host().WakeRequests()) << "the slide asks its window for ticks";
    for (int tick = 1; tick <= 10; ++tick) {
      EXPECT_TRUE(tabs->IsAnimating());
      EXPECT_TRUE(tabs->OnTimer());
      // The offset adds up: after ten ticks it is 400 in either direction, the full width, and the
      // slide is over.
      EXPECT_EQ(tick * test.step, tabs->GetAnimateOffset().x);
      EXPECT_TRUE(fixture.Host().Draw());
    }
    EXPECT_FALSE(tabs->IsAnimating());
    // FALSE from a further tick tells the caller that there is nothing left to animate.
    EXPECT_FALSE(tabs->OnTimer());
  }
}

TEST(CTavTabCtrl, TheFirstSelectionShowsItsPageWithoutASlide) {
  TabFixture fixture;
  fixture.Files().Write(L"xml\\page.xml", "<tabctrl><tab title='Page'/></tabctrl>");
  CTavTabCtrl* tabs =
      fixture.Load(L"<tabctrl name='tabs' pos='0,0,400,100' tab-height='30' animate='1'/>");
  ASSERT_NE(nullptr, tabs);
  // Tabs from a page file are not selected on loading, unlike tabs inside the control's own
  // element, so the selection below is the control's first.
  tabs->LoadTabXml(L"page.xml");
  fixture.Host().ClearRecords();
  EXPECT_EQ(-1, tabs->SetSelectItem(0));
  EXPECT_FALSE(tabs->IsAnimating()) << "there is no page to slide away";
  EXPECT_EQ(0, fixture.Host().WakeRequests());
  EXPECT_FALSE(tabs->OnTimer());
}

TEST(CTavTabCtrl, AVerticalStripStacksTheTabsDownTheLeftEdge) {
  TabFixture fixture;
  const std::wstring image = fixture.TabImage();
  CTavTabCtrl* tabs = fixture.Load(
      L"<tabctrl name='tabs' pos='10,10,310,190' tab-type='vertical'>"
      L"<tab name='a' image='" +
      image + L"'/><tab name='b' image='" + image + L"'/></tabctrl>");
  ASSERT_NE(nullptr, tabs);
  // Neither tab-width nor item-height is given, so both come from one 100 x 30 cell of the tabs'
  // image.
  EXPECT_EQ(100, tabs->GetTabWidth()) << "from the tabs' images";
  EXPECT_EQ(30, tabs->GetItemHeight());
  // The control starts at 10,10 rather than 0,0, so this also checks that the tabs are placed
  // relative to it.
  EXPECT_EQ(CRect(10, 10, 110, 40), tabs->GetItemInfo(0)->rect);
  EXPECT_EQ(CRect(10, 40, 110, 70), tabs->GetItemInfo(1)->rect);
  EXPECT_EQ(kBlue, fixture.Shown(60, 25));
  EXPECT_EQ(kRed, fixture.Shown(60, 55));
  BITMAP cache = {};
  GetObjectW(GetCurrentObject(tabs->GetMemDC(), OBJ_BITMAP), sizeof(cache), &cache);
  // The frames of a vertical strip lie beside each other: 6 x 100 wide, and 180 high like the
  // control, from 10 to 190.
  EXPECT_EQ(600, cache.bmWidth) << "six frames of the strip's width side by side";
  EXPECT_EQ(180, cache.bmHeight);
  // Below the last tab, which ends at 70, but still within the 100 pixels of the strip, so the
  // mouse is let through.
  EXPECT_FALSE(tabs->OnCheckMouseResponse(0, CPoint(60, 150))) << "below the last tab";
  EXPECT_TRUE(tabs->OnCheckMouseResponse(0, CPoint(200, 150))) << "right of the strip";

  tabs->OnMouseMove(0, CPoint(60, 55));
  EXPECT_EQ(kGreen, fixture.Shown(60, 55));
  tabs->OnLButtonDown(MK_LBUTTON, CPoint(60, 55));
  EXPECT_EQ(1, tabs->GetSelectItem());
  EXPECT_EQ(kBlue, fixture.Shown(60, 55));
  EXPECT_EQ(kRed, fixture.Shown(60, 25));
}

TEST(CTavTabCtrl, IndexTabsDrawFromTheSharedImageByItsMode) {
  struct Case {
    LPCWSTR mode;
    // Tab b has img-index 1. In mode "normal" that is the green second cell in either state. In
    // mode "mid" the cells stand for states, so b is red and then blue. In mode "extrude" the
    // host's white remains at this point.
    DWORD normal;    // tab b while a is selected
    DWORD selected;  // tab b once selected
  };
  // "normal": the tab's own cell whatever its state; "mid": the frame of its state, stretched.
  const Case cases[] = {
      {L"normal", kGreen, kGreen}, {L"mid", kRed, kBlue}, {L"extrude", kWhite, kWhite}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << CString(test.mode).GetString());
    TabFixture fixture;
    const std::wstring shared = fixture.TabImage();
    CTavTabCtrl* tabs = fixture.Load(
        L"<tabctrl name='tabs' pos='0,0,300,100' tab-height='30' item-width='100' tabimg-mode='" +
        std::wstring(test.mode) + L"' image='" + shared +
        L"'><tab name='a' img-index='0'/><tab name='b' img-index='1'/></tabctrl>");
    ASSERT_NE(nullptr, tabs);
    // The tab has no image of its own; its size is one of the three cells of the control's shared
    // image.
    EXPECT_EQ(CSize(100, 30), tabs->GetItemInfo(1)->imageSize);
    EXPECT_EQ(test.normal, fixture.Shown(150, 15));
    tabs->SetSelectItem(1);
    EXPECT_EQ(test.selected, fixture.Shown(150, 15));
  }
}
