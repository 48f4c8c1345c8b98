/*
 * Checks that radio buttons of the same group within one panel behave as a single choice,
 * whichever way the check is set: by mouse, key, code or markup. LoadPanels builds the panels from
 * markup, Click or SetCheck changes one button, and Checked turns the state of all buttons into a
 * short string, so that one comparison also catches a button that changed when it should not. The
 * steps of a test build on each other, so their order matters.
 */
#include "controls/standard/CTavRadioButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/base/CTavPanel.h"
#include "core/CXmlDocument.h"
#include "tests/support/ControlTestHost.h"
#include "tests/support/FreshSystem.h"

using testing::ElementsAre;

namespace {

// A(g), B(g), C(g, hidden, checked), D(no group), E(no group, checked), F("G", checked), all
// in one panel, and H(g) in a panel of its own.
const wchar_t kGroups[] =
    L"<div name='p' pos='0,0,200,100'>"
    L"<radiobtn name='a' group='g' value='va' pos='0,0,50,10' check='true'/>"
    L"<radiobtn name='b' group='g' value='vb' pos='0,10,50,20'/>"
    L"<radiobtn name='c' group='g' value='vc' pos='0,20,50,30' visible='0'/>"
    L"<radiobtn name='d' value='vd' pos='0,30,50,40'/>"
    L"<radiobtn name='e' value='ve' pos='0,40,50,50' check='true'/>"
    L"<radiobtn name='f' group='G' value='vf' pos='0,50,50,60' check='true'/>"
    L"</div>"
    L"<div name='q' pos='0,100,200,200'>"
    L"<radiobtn name='h' group='g' value='vh' pos='0,100,50,110' check='true'/></div>";

// Every "div" of the text as a panel of the host. The desktop stands in for the window the
// panels' children are made for.
bool LoadPanels(ControlTestHost& host, const std::wstring& divs) {
  // XML allows a single top element, so the root wraps texts that hold several panels.
  CXmlDocument document;
  if (!document.LoadText((L"<root>" + divs + L"</root>").c_str())) return false;
  for (CXmlNode div = document.GetChild(L"root").GetFirstChild(); div.IsValid();
       div = div.GetNextSibling()) {
    auto* panel = new CTavPanel(GetDesktopWindow(), &host);
    host.AddControl(panel);  // owned by the host
    panel->Load(div);
  }
  return true;
}

CTavRadioButton* Radio(ControlTestHost& host, LPCWSTR name) {
  return dynamic_cast<CTavRadioButton*>(host.FindControl(name));
}

std::string Checked(ControlTestHost& host) {
  std::string names;
  // The fixed order makes the result comparable as a string. The names are single ASCII letters,
  // so copying one char is enough to widen them.
  for (const char* name : {"a", "b", "c", "d", "e", "f", "h"}) {
    const std::wstring wide(name, name + 1);
    if (Radio(host, wide.c_str())->GetCheck()) names += name;
  }
  return names;
}

// A click is a press and a release at the same point. Both go straight to the control and not
// through the host, so no hit test is involved.
void Click(CControlBase* control) {
  const CPoint point = control->GetRect().CenterPoint();
  control->OnLButtonDown(0, point);
  control->OnLButtonUp(0, point);
}

}  // namespace

TEST(CTavRadioButton, AGroupIsOneChoiceAmongItsSiblings) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(LoadPanels(host, kGroups));
  // Checked uses each button without a null test, so all of them have to exist before its first
  // call.
  for (LPCWSTR name : {L"a", L"b", L"c", L"d", L"e", L"f", L"h"})
    ASSERT_NE(nullptr, Radio(host, name));
  // Four checks stand side by side because they belong to four groups: g in the first panel, no
  // group, G, and g in the second panel. Group names differ by case.
  EXPECT_EQ("aefh", Checked(host));
  // Any member can be asked: b is unchecked and answers with the value of a.
  EXPECT_STREQ(L"va", Radio(host, L"b")->GetGroupValue().GetString());

  Click(Radio(host, L"b"));
  EXPECT_EQ("befh", Checked(host)) << "f is of another group, h of another panel";
  EXPECT_STREQ(L"vb", Radio(host, L"a")->GetGroupValue().GetString());

  // Hidden members count: checking one by code leaves a single choice.
  Radio(host, L"c")->SetCheck(TRUE);
  EXPECT_EQ("cefh", Checked(host));
  EXPECT_STREQ(L"vc", Radio(host, L"a")->GetGroupValue().GetString())
      << "a hidden checked member is still the group's choice";
  Click(Radio(host, L"a"));
  EXPECT_EQ("aefh", Checked(host)) << "the hidden member gives up its check";

  // Disabled members count too.
  Radio(host, L"a")->SetDisable(TRUE);
  EXPECT_STREQ(L"va", Radio(host, L"b")->GetGroupValue().GetString())
      << "a disabled checked member is not an empty choice";
  // Being disabled doesn't protect a check: a loses it as soon as b is chosen.
  Click(Radio(host, L"b"));
  EXPECT_EQ("befh", Checked(host));

  // No group is a group too.
  Click(Radio(host, L"d"));
  EXPECT_EQ("bdfh", Checked(host));
  EXPECT_STREQ(L"vd", Radio(host, L"e")->GetGroupValue().GetString());
}

TEST(CTavRadioButton, ClickOnACheckedButtonKeepsItAndStillSendsTheClick) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(host.LoadControls(L"<radiobtn name='r' pos='0,0,50,10' check='true'/>"));
  CTavRadioButton* r = Radio(host, L"r");
  ASSERT_NE(nullptr, r);
  Click(r);
  // A second click doesn't toggle the button off, which would leave the group without a choice.
  EXPECT_TRUE(r->GetCheck());
  // Press and release together send one message, and they send it although the check didn't
  // change.
  ASSERT_EQ(1u, host.Messages().size());
  EXPECT_EQ(2u, host.Messages()[0].code);
}

TEST(CTavRadioButton, SetCheckIsRefusedWhileDisabledAndUncheckingChoosesNoOther) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(LoadPanels(host, kGroups));
  CTavRadioButton* b = Radio(host, L"b");
  b->SetDisable(TRUE);
  EXPECT_FALSE(b->SetCheck(TRUE));
  EXPECT_EQ("aefh", Checked(host)) << "a disabled member changes nothing";
  // The result is FALSE here because the button ends up unchecked, not because the call was
  // refused; the next line shows that a did give up its check.
  EXPECT_FALSE(Radio(host, L"a")->SetCheck(FALSE));
  EXPECT_EQ("efh", Checked(host));
  EXPECT_STREQ(L"", b->GetGroupValue().GetString()) << "no member checked: no choice";
  // Space on a focused member checks it and unchecks the group.
  CTavRadioButton* c = Radio(host, L"c");
  c->SetVisible(TRUE);
  // Gives the group a check that the space key then has to take away; g is empty at this point.
  Radio(host, L"a")->SetCheck(TRUE);
  EXPECT_TRUE(c->SetControlFocus(TRUE));
  EXPECT_TRUE(c->OnKeyDown(VK_SPACE, 1, 0));
  EXPECT_EQ("cefh", Checked(host));
}

TEST(CTavRadioButton, TheLastCheckInTheXmlWins) {
  FreshSystem system;
  ControlTestHost host;
  ASSERT_TRUE(
      LoadPanels(host,
                 L"<div name='p' pos='0,0,200,100'>"
                 L"<radiobtn name='x' group='[none]' pos='0,0,50,10' check='true'/>"
                 L"<radiobtn name='y' group='[none]' pos='0,10,50,20' check='true'/></div>"));
  // The check attributes take effect in document order, so y clears the check that x had just
  // received.
  EXPECT_FALSE(Radio(host, L"x")->GetCheck());
  EXPECT_TRUE(Radio(host, L"y")->GetCheck());
}
