#include "core/CTavHandler.h"

#include <gtest/gtest.h>

#include "controls/base/CControlBaseFont.h"
#include "core/TavSystem.h"

namespace {

class Box : public CControlBaseFont {
 public:
  Box(CTavObject* parent, LPCWSTR name) : CControlBaseFont(nullptr, parent) { SetName(name); }
};

// A small tree: root > panel > label, and root > button.
class HandlerTree : public testing::Test {
 protected:
  void SetUp() override {
    TavSystem::Release();
    m_panel = new Box(&m_root, L"panel");
    m_label = new Box(m_panel, L"label");
    m_button = new Box(&m_root, L"button");
    m_panel->AddControl(m_label);
    m_root.AddControl(m_panel);
    m_root.AddControl(m_button);
  }
  void TearDown() override { TavSystem::Release(); }

  Box m_root{nullptr, L"root"};
  Box* m_panel = nullptr;   // owned by m_root
  Box* m_label = nullptr;   // owned by m_panel
  Box* m_button = nullptr;  // owned by m_root
};

}  // namespace

TEST_F(HandlerTree, FindsAndChangesControlsBelowItsObject) {
  auto* handler = new CTavHandler;  // owned by the system once registered
  ASSERT_TRUE(TavSystem::RegisterHandler(&m_root, handler, L"", FALSE));
  EXPECT_EQ(&m_root, handler->GetControl(L"root"));
  EXPECT_EQ(m_label, handler->GetControl(L"label"));
  EXPECT_EQ(m_button, handler->GetControl(m_button->GetID()));
  EXPECT_EQ(nullptr, handler->GetControl(L"missing"));

  handler->SetControlTitle(L"label", L"Hello");
  EXPECT_STREQ(L"Hello", handler->GetControlTitle(L"label"));
  EXPECT_STREQ(L"", handler->GetControlTitle(L"missing"));
  handler->SetControlDisable(L"button", TRUE);
  EXPECT_TRUE(m_button->GetDisable());
  handler->SetControlVisible(L"panel", FALSE);
  EXPECT_FALSE(m_label->IsControlVisible());
  handler->SetControlTitle(L"missing", L"x");  // nothing to change, nothing breaks
}

TEST_F(HandlerTree, AHandlerOnAControlSearchesBelowThatControl) {
  auto* handler = new CTavHandler;
  ASSERT_TRUE(TavSystem::RegisterHandler(&m_root, handler, L"panel", FALSE));
  EXPECT_EQ(m_panel->GetHandler(), handler);
  EXPECT_EQ(m_label, handler->GetControl(L"label"));
  EXPECT_EQ(nullptr, handler->GetControl(L"button"));
}

TEST(CTavHandler, UnattachedHandlerFindsNothing) {
  CTavHandler handler;
  EXPECT_EQ(nullptr, handler.GetControl(L"anything"));
  EXPECT_EQ(nullptr, handler.GetControl(1000u));
  EXPECT_STREQ(L"", handler.GetControlTitle(L"anything"));
  handler.SetControlVisible(L"anything", FALSE);
}
