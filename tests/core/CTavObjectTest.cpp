#include "core/CTavObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CTavHandler.h"
#include "core/CXmlDocument.h"

namespace {

// An element type whose "pos" is resolved against its "width" and "height", as controls do.
class SizedObject : public CTavObject {
  TAV_DECLARE_ELEMENT(CTavObject, L"sized")

 public:
  HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
    HRESULT result = CTavObject::SetAttribute(name, value, loading);
    if (result >= 0) return result;
    calls.push_back(std::wstring(name) + L"=" + std::wstring(value));
    if (name == L"width") {
      width = _wtoi(value);
      return 1;
    }
    if (name == L"height") {
      height = _wtoi(value);
      return 1;
    }
    if (name == L"pos") {
      int x = 0, y = 0;
      swscanf(value, L"%d,%d", &x, &y);
      SetRect(CRect(x, y, x + width, y + height));
      return 1;
    }
    // A class cannot take over a base attribute: "name" never arrives here.
    if (name == L"name") ADD_FAILURE() << "base attribute reached the derived class";
    return E_FAIL;
  }
  BOOL OnInit() override {
    ++initCalls;
    return TRUE;
  }

  std::vector<std::wstring> calls;
  int width = 0;
  int height = 0;
  int initCalls = 0;
};

class Panel : public CTavObject {
  TAV_DECLARE_ELEMENT(CTavObject, L"div")
};

class DerivedPanel : public Panel {
  TAV_DECLARE_ELEMENT(Panel, L"derivedpanel")
};

class RecordingHandler : public CTavHandler {};

void LoadInto(CTavObject& object, LPCWSTR xml) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadText(xml));
  ASSERT_TRUE(object.Load(document.GetChild(L"sized")));
}

}  // namespace

TEST(CTavObject, PosIsAppliedLastWhateverTheAttributeOrder) {
  SizedObject before, after;
  LoadInto(before, L"<sized pos='10,20' width='50' height='30'/>");
  LoadInto(after, L"<sized width='50' height='30' pos='10,20'/>");
  EXPECT_EQ(CRect(10, 20, 60, 50), before.GetRect());
  EXPECT_EQ(before.GetRect(), after.GetRect());
  EXPECT_EQ(L"pos=10,20", before.calls.back());
}

TEST(CTavObject, SecondPosReplacesTheFirstAndIsAppliedOnce) {
  SizedObject object;
  // XML forbids a repeated attribute name, so the document is parsed leniently here as the
  // framework's callers never do; the loader must still apply only the last one.
  CXmlDocument document;
  document.LoadText(L"<sized pos='1,1' width='5' height='5' pos='7,8'/>");
  CXmlNode element = document.GetChild(L"sized");
  if (!element.IsValid()) GTEST_SKIP() << "the parser refuses repeated attributes";
  object.Load(element);
  EXPECT_EQ(CRect(7, 8, 12, 13), object.GetRect());
  int posCalls = 0;
  for (const std::wstring& call : object.calls) posCalls += call.rfind(L"pos=", 0) == 0;
  EXPECT_EQ(1, posCalls);
}

TEST(CTavObject, LoadSkipsUnknownAttributesAndCallsOnInitOnce) {
  SizedObject object;
  LoadInto(object, L"<sized foo='1' name='[APP_NAME]' id='42'/>");
  EXPECT_EQ(1, object.initCalls);
  EXPECT_EQ(E_FAIL, object.SetAttribute(L"foo", L"1", TRUE));
  EXPECT_EQ(E_FAIL, object.SetAttribute(L"Name", L"x", TRUE));  // names are case-sensitive
  // Names are taken verbatim: brackets are not string-table keys here.
  EXPECT_STREQ(L"[APP_NAME]", object.GetName());
  EXPECT_EQ(42u, object.GetID());
}

TEST(CTavObject, IdAttributeReadsTheLeadingNumber) {
  struct Case {
    LPCWSTR value;
    UINT id;
  } cases[] = {{L"42", 42}, {L"42abc", 42},       {L"abc", 0},
               {L"", 0},    {L"-1", 0xFFFFFFFFu}, {L"+7", 7}};
  for (const Case& c : cases) {
    CTavObject object;
    EXPECT_EQ(1, object.SetAttribute(L"id", c.value, TRUE));
    EXPECT_EQ(c.id, object.GetID()) << c.value;
  }
}

TEST(CTavObject, TheAttributeInfoTableHoldsIdAndNameOnceWhenAskedFor) {
  CTavObject object;
  CTavObject::AttributeInfoTable& table = object.GetAttributeInfo();
  EXPECT_EQ(2, table.GetCount());
  for (LPCWSTR name : {L"id", L"name"}) {
    TavObjectAttributeInfo info;
    ASSERT_TRUE(table.Lookup(name, info)) << name;
    EXPECT_STREQ(name, info.name);
    EXPECT_EQ(0u, info.value1 | info.value2 | info.value3 | info.value4);
  }
  // Asked again, or after the base rule ran again, it keeps the two entries only.
  object.InitAttributeInfo();
  EXPECT_EQ(&table, &object.GetAttributeInfo());
  EXPECT_EQ(2, object.GetAttributeInfo().GetCount());
}

TEST(CTavObject, ObjectsGetConsecutiveIds) {
  CTavObject first, second, third;
  EXPECT_GE(first.GetID(), 1000u);
  EXPECT_EQ(first.GetID() + 1, second.GetID());
  EXPECT_EQ(second.GetID() + 1, third.GetID());
}

TEST(CTavObject, IsThisObjectMatchesByIdOrNameButNeverByZeroOrEmpty) {
  CTavObject object;
  object.SetName(L"button.ok");
  UINT id = object.GetID();
  EXPECT_TRUE(object.IsThisObject(id, L"other"));
  EXPECT_TRUE(object.IsThisObject(id + 1, L"button.ok"));
  EXPECT_FALSE(object.IsThisObject(id + 1, L"other"));
  EXPECT_FALSE(object.IsThisObject(0, L"button.ok"));
  EXPECT_FALSE(object.IsThisObject(id, L""));
  EXPECT_FALSE(object.IsThisObject(id, nullptr));

  CTavObject unnamed;
  unnamed.SetAttribute(L"id", L"0", TRUE);
  EXPECT_FALSE(unnamed.IsThisObject(0, L""));
}

TEST(CTavObject, IsClassFollowsTheBaseChainCaseSensitively) {
  DerivedPanel derived;
  EXPECT_TRUE(derived.IsClass(L"derivedpanel"));
  EXPECT_TRUE(derived.IsClass(L"div"));
  EXPECT_FALSE(derived.IsClass(L"DIV"));
  EXPECT_FALSE(derived.IsClass(L"dlg"));
  EXPECT_FALSE(derived.IsClass(nullptr));
  EXPECT_STREQ(L"derivedpanel", derived.GetClassName());
  EXPECT_STREQ(L"div", derived.GetBaseClassName());

  Panel panel;
  EXPECT_EQ(nullptr, panel.GetBaseClassName());
  CTavObject plain;
  EXPECT_FALSE(plain.IsClass(L"div"));
  EXPECT_EQ(nullptr, plain.GetClassName());
}

TEST(CTavObject, RegisterHandlerAttachesAndANullHandlerKeepsTheCurrentOne) {
  CTavObject object;
  RecordingHandler first, second;
  EXPECT_FALSE(object.RegisterHandler(nullptr));
  EXPECT_EQ(nullptr, object.GetHandler());

  ASSERT_TRUE(object.RegisterHandler(&first));
  EXPECT_EQ(&first, object.GetHandler());
  EXPECT_EQ(&object, first.GetTavObject());

  EXPECT_FALSE(object.RegisterHandler(nullptr));
  EXPECT_EQ(&first, object.GetHandler());

  ASSERT_TRUE(object.RegisterHandler(&second));
  EXPECT_EQ(&second, object.GetHandler());
}

TEST(CTavObject, EmptyElementLoadsNothingButStillInitialises) {
  SizedObject object;
  EXPECT_TRUE(object.Load(CXmlNode()));
  EXPECT_EQ(1, object.initCalls);
  EXPECT_TRUE(object.calls.empty());
  EXPECT_EQ(CRect(0, 0, 0, 0), object.GetRect());
}
