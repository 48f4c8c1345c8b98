// The system's lists of dialogs and handlers: dialogs made from XML by name or inline text,
// found, removed and deleted exactly once; controls found across dialogs; handlers attached
// and called.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CTavHandler.h"
#include "core/TavSystem.h"
#include "tests/support/DialogTestControl.h"
#include "tests/support/DialogTestHandler.h"
#include "tests/support/DialogTestSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScheduledCall.h"
#include "windows/CDlgBase.h"
#include "windows/CDlgPopup.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const UINT kTemplate = 102;
// The limit for the watchdog of a modal run. It ends a run that would otherwise block the whole
// test process.
const DWORD kWaitMs = 5000;
const int kTimedOut = -99;

using DialogPtr = std::unique_ptr<CDlgBase>;

// The content goes in as it is and may be empty, which gives a dialog with neither a base layer
// nor a body.
std::wstring DialogXml(const std::wstring& content) {
  return L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"160\" height=\"90\">" + content +
         L"</dlg>";
}

// The control's name matters beyond look-ups: it is what the journal of destroyed controls
// records, so a test can tell whose dialog was deleted.
std::wstring BodyWith(LPCWSTR controlName) {
  return DialogXml(std::wstring(L"<body><testctl name=\"") + controlName +
                   L"\" pos=\"10,10,50,50\"/></body>");
}

// A modeless dialog with its window; listed when asked, else owned by the caller.
CDlgBase* Make(const std::wstring& xml, LPCWSTR name = L"", BOOL addToList = TRUE) {
  // A listed dialog belongs to the system and an unlisted one to the caller, who has to hold it in
  // a DialogPtr or hand it to RemoveDialog. The window is made at once because the dialog is not
  // modal.
  return TavSystem::CreateXmlDialog(xml.c_str(), nullptr, name, FALSE, kTemplate, addToList);
}

// Set when a ClearedOnDeleteDialog that was deleted is deleted again.
bool g_deletedAgain = false;
// Just sets a flag and returns, so the test goes on after a second delete and reports it at its
// end.
void NoteDeletedAgain() {
  g_deletedAgain = true;
}
// Stands for the table of virtual functions of a deleted dialog: whichever entry a second
// delete calls, it lands in NoteDeletedAgain.
using VirtualSlot = void (*)();
// Has static storage because the cleared objects point to it until their memory is freed. It is
// filled on the first delete.
VirtualSlot g_deletedTable[256];

// A dialog whose memory is kept when it is deleted, cleared, and given the table above. A
// dialog deleted twice is then seen by the test, where it would otherwise corrupt the heap
// unnoticed or crash the process (a crashed test process was seen to end with exit status 0
// under Wine, which the test run takes for a pass). The memory is freed at the end of the test.
class ClearedOnDeleteDialog : public CDlgBase {
 public:
  ClearedOnDeleteDialog() : CDlgBase(kTemplate) {}

  // Takes the memory from the global operator, so it also has to be freed by the global one, which
  // FreeDeleted does.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* memory, std::size_t size) {
    // Runs when the destructors are done. The clearing has to come before the table pointer is
    // stored at the start of the memory, or it would wipe that pointer out.
    std::memset(memory, 0, size);
    for (VirtualSlot& slot : g_deletedTable) slot = &NoteDeletedAgain;
    *static_cast<VirtualSlot**>(memory) = g_deletedTable;
    // Keeps the address both for the order in which the tests expect the deletes and for freeing
    // the memory later.
    Deleted().push_back(memory);
  }
  // Every object deleted so far, in order.
  static std::vector<void*>& Deleted() {
    static std::vector<void*> deleted;
    return deleted;
  }
  static void FreeDeleted() {
    // Calls the global operator by its full name. The operator of the class would record the
    // memory once more and not free it.
    for (void* memory : Deleted()) ::operator delete(memory);
    // The tests compare the whole list, so the next one has to start with an empty one.
    Deleted().clear();
  }
};

}  // namespace

TEST(DialogRegistry, DialogZeroIsTheFirstAddedAndOtherIndexesFindNothingOutsideTheList) {
  DialogTestSystem system;
  TavSystem* tav = TavSystem::Instance();
  // With no dialog listed, index 0 is outside the list too and gives null.
  EXPECT_EQ(nullptr, tav->GetDialog(0));
  CDlgBase* first = Make(BodyWith(L"one"));
  CDlgBase* second = Make(BodyWith(L"two"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first, tav->GetDialog(0));
  EXPECT_EQ(second, tav->GetDialog(1));
  EXPECT_EQ(nullptr, tav->GetDialog(2));
  EXPECT_EQ(nullptr, tav->GetDialog(-1));
  // Removing an entry moves the later ones down, so the second dialog goes from index 1 to 0. Code
  // must not keep an index across a removal.
  tav->RemoveDialog(first);
  EXPECT_EQ(second, tav->GetDialog(0)) << "the next one is the main dialog now";
}

TEST(DialogRegistry, FindDialogMatchesTheObjectNameExactly) {
  DialogTestSystem system;
  TavSystem* tav = TavSystem::Instance();
  CDlgBase* alpha = Make(BodyWith(L"x"), L"alpha");
  CDlgBase* beta = Make(BodyWith(L"y"), L"beta");
  ASSERT_TRUE(alpha && beta);
  EXPECT_EQ(alpha, tav->FindDialog(L"alpha"));
  EXPECT_EQ(beta, tav->FindDialog(L"beta"));
  // The comparison minds the case, and the next line shows that the beginning of a name is not
  // enough.
  EXPECT_EQ(nullptr, tav->FindDialog(L"Alpha"));
  EXPECT_EQ(nullptr, tav->FindDialog(L"alph"));
  EXPECT_EQ(nullptr, tav->FindDialog(L"missing"));
  EXPECT_EQ(nullptr, tav->FindDialog(nullptr));
  // Owned by the test, since it is not in the list. It has a name, so only its absence from the
  // list can keep it from being found.
  DialogPtr unlisted(Make(BodyWith(L"z"), L"gamma", FALSE));
  EXPECT_EQ(nullptr, tav->FindDialog(L"gamma")) << "only listed dialogs are found";
}

TEST(DialogRegistry, RemoveDialogDeletesListedAndUnlistedDialogs) {
  DialogTestSystem system;
  TavSystem* tav = TavSystem::Instance();
  CDlgBase* listed = Make(BodyWith(L"listedctl"));
  CDlgBase* unlisted = Make(BodyWith(L"unlistedctl"), L"", FALSE);
  ASSERT_TRUE(listed && unlisted);
  // The window handles are saved first, because the dialog objects cannot be asked once they have
  // been removed.
  const HWND listedWindow = listed->GetSafeHwnd();
  const HWND unlistedWindow = unlisted->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(listedWindow) && ::IsWindow(unlistedWindow));

  tav->RemoveDialog(listed);
  EXPECT_EQ(0, tav->GetDialogCount());
  EXPECT_FALSE(::IsWindow(listedWindow));
  // Compares the whole journal, so a control destroyed twice would fail here as well as one that
  // was not destroyed.
  EXPECT_THAT(DialogTestControl::DestroyJournal(), ElementsAre(L"listedctl"));

  // The dialog is in no list, yet the call still deletes it. The caller must not delete it again
  // afterwards.
  tav->RemoveDialog(unlisted);
  EXPECT_FALSE(::IsWindow(unlistedWindow));
  EXPECT_THAT(DialogTestControl::DestroyJournal(), ElementsAre(L"listedctl", L"unlistedctl"));

  tav->RemoveDialog(nullptr);  // nothing to do
}

TEST(DialogRegistry, ADialogListedTwiceIsDeletedOnce) {
  // The flag is shared by the tests that use the class, so each one clears it before it starts.
  g_deletedAgain = false;
  {
    // The block ends the system's life before the flag is read and the memory is freed. A second
    // delete during its clean-up is then still caught.
    DialogTestSystem system;
    TavSystem* tav = TavSystem::Instance();
    auto* removed = new ClearedOnDeleteDialog;  // owned by the list
    tav->AddDialog(removed);
    tav->AddDialog(removed);
    ASSERT_EQ(2, tav->GetDialogCount());
    // One call has to take out both entries. An entry left behind would point to a deleted dialog,
    // and the release of the system would delete it again.
    tav->RemoveDialog(removed);
    EXPECT_EQ(0, tav->GetDialogCount()) << "every entry of the dialog goes";
    EXPECT_THAT(ClearedOnDeleteDialog::Deleted(), ElementsAre(removed));

    auto* kept = new ClearedOnDeleteDialog;
    tav->AddDialog(kept);
    tav->AddDialog(kept);
    // Here the release of the system has to do the deleting, with two entries for one object. It
    // is called by hand so that the order can be checked inside the block.
    TavSystem::Release();
    EXPECT_THAT(ClearedOnDeleteDialog::Deleted(), ElementsAre(removed, kept));
  }
  EXPECT_FALSE(g_deletedAgain);
  ClearedOnDeleteDialog::FreeDeleted();
}

TEST(DialogRegistry, AListedDialogDeletedByItsCallerLeavesTheListAndIsNotDeletedAgain) {
  g_deletedAgain = false;
  {
    DialogTestSystem system;
    TavSystem* tav = TavSystem::Instance();
    auto* first = new ClearedOnDeleteDialog;   // listed, then deleted here
    auto* second = new ClearedOnDeleteDialog;  // owned by the list
    tav->AddDialog(first);
    tav->AddDialog(second);
    // Nobody tells the list: the dialog has to leave it on its own while it is being destroyed.
    // Otherwise the count would stay at 2 and the release would meet a dead pointer.
    delete first;
    ASSERT_EQ(1, tav->GetDialogCount());
    EXPECT_EQ(second, tav->GetDialog(0)) << "the next one is the main dialog now";
    TavSystem::Release();
    EXPECT_THAT(ClearedOnDeleteDialog::Deleted(), ElementsAre(first, second));
  }
  EXPECT_FALSE(g_deletedAgain);
  ClearedOnDeleteDialog::FreeDeleted();
}

// The starting dialog is searched in full, its own base layer included. After that the listed
// dialogs are searched, but only their bodies and what lies below them.
TEST(DialogRegistry, FindControlByIdSearchesOtherDialogsBodiesButNotTheirBaseLayers) {
  DialogTestSystem system;
  // The three ids stand for three places: 702 in the base layer, 701 in the body, and 703 below
  // 701.
  CDlgBase* a =
      Make(DialogXml(LR"(
      <base><testctl id="702" name="abase" pos="0,0,10,10"/></base>
      <body><testctl id="701" name="abody" pos="10,10,50,50">
        <testctl id="703" name="achild" pos="0,0,5,5"/></testctl></body>)"));
  CDlgBase* b =
      Make(DialogXml(LR"(<body><testctl id="801" name="bbody" pos="0,0,10,10"/></body>)"));
  DialogPtr unlisted(
      Make(DialogXml(LR"(<body><testctl id="901" pos="0,0,10,10"/></body>)"), L"", FALSE));
  ASSERT_TRUE(a && b && unlisted);
  // Turns null into a text, so a look-up that finds nothing can be compared like the others and
  // reads well in a failure message.
  auto nameOf = [](CTavObject* object) {
    return object ? std::wstring(object->GetName().GetString()) : std::wstring(L"(none)");
  };

  EXPECT_EQ(L"bbody", nameOf(TavSystem::FindControlById(b, 801)));
  EXPECT_EQ(L"abody", nameOf(TavSystem::FindControlById(b, 701))) << "another dialog's body";
  EXPECT_EQ(L"achild", nameOf(TavSystem::FindControlById(b, 703))) << "and below it";
  EXPECT_EQ(L"(none)", nameOf(TavSystem::FindControlById(b, 702))) << "another dialog's base layer";
  EXPECT_EQ(L"abase", nameOf(TavSystem::FindControlById(a, 702))) << "its own base layer";
  EXPECT_EQ(L"(none)", nameOf(TavSystem::FindControlById(b, 901))) << "an unlisted dialog";
  EXPECT_EQ(a, TavSystem::FindControlById(a, a->GetID())) << "the object itself";
  EXPECT_EQ(nullptr, TavSystem::FindControlById(nullptr, 701));

  // This look-up has no dialog to start from, so no base layer counts as its own, and 702 is not
  // found although it exists.
  EXPECT_EQ(L"abody", nameOf(TavSystem::FindControlInDialogs(701)));
  EXPECT_EQ(L"(none)", nameOf(TavSystem::FindControlInDialogs(702)));

  // A handler on one dialog finds the dialog of a control by id, another dialog's included.
  auto* handler = new CTavHandler;  // owned by the system
  // The handler sits on the second dialog, so the answer for 703 has to come from the first one,
  // across the list.
  ASSERT_TRUE(TavSystem::RegisterHandler(b, handler, L"", FALSE));
  EXPECT_EQ(b, handler->GetControlDialog(801));
  EXPECT_EQ(a, handler->GetControlDialog(703));
  // The id of a dialog gives that dialog itself, while 999, which nothing has, gives null.
  EXPECT_EQ(b, handler->GetControlDialog(b->GetID()));
  EXPECT_EQ(nullptr, handler->GetControlDialog(999));
}

TEST(DialogRegistry, FindControlSearchesTheBodyBeforeTheBaseLayer) {
  DialogTestSystem system;
  // The same name is used in both layers. In the body it lies a level deeper, so finding that one
  // first shows that the layer decides and not the depth.
  CDlgBase* dialog = Make(DialogXml(LR"(
      <base><testctl name="same" pos="0,0,10,10"/><testctl name="onlybase" pos="0,0,5,5"/></base>
      <body><testctl name="panel" pos="10,10,50,50"><testctl name="same" pos="0,0,5,5"/>
      </testctl></body>)"),
                          L"main");
  ASSERT_TRUE(dialog);
  CControlBase* panel = dialog->FindControl(L"panel");
  ASSERT_TRUE(panel);
  CTavObject* same = TavSystem::FindControl(dialog, L"same");
  ASSERT_TRUE(same);
  // Both candidates have the same name, so the parent is what tells them apart.
  EXPECT_EQ(panel, static_cast<CControlBase*>(same)->GetParent()) << "the body's, found first";
  EXPECT_EQ(dialog->FindBaseControl(L"onlybase"), TavSystem::FindControl(dialog, L"onlybase"));
  EXPECT_EQ(dialog, TavSystem::FindControl(dialog, L"main"));
  EXPECT_EQ(nullptr, TavSystem::FindControl(dialog, L"missing"));
  EXPECT_EQ(nullptr, TavSystem::FindControl(nullptr, L"same"));
}

TEST(DialogRegistry, TheTemplateIdComesFromTheCallerTheParentDialogOrTheRecordedDefault) {
  // The default id belongs to the process and outlives the system object, so this test can only
  // run where no earlier one has recorded an id.
  if (TavSystem::GetDefaultTemplateId() != 0) {
    GTEST_SKIP() << "a default template id was recorded by an earlier test in this process";
  }
  DialogTestSystem system;
  const std::wstring xml = DialogXml(L"");
  // Modal, so that no window is made: template 555 does not exist.
  auto create = [&xml](UINT templateId, CTavObject* parent = nullptr) {
    return DialogPtr(TavSystem::CreateXmlDialog(xml.c_str(), parent, L"", TRUE, templateId, FALSE));
  };
  // Has to be the first dialog made, while there is still no default: the id stays 0 and nothing
  // is recorded.
  DialogPtr none = create(0);
  EXPECT_EQ(0u, none->GetTemplateId());
  EXPECT_EQ(0u, TavSystem::GetDefaultTemplateId()) << "0 records nothing";
  DialogPtr first = create(kTemplate);
  EXPECT_EQ(kTemplate, first->GetTemplateId());
  EXPECT_EQ(kTemplate, TavSystem::GetDefaultTemplateId());
  DialogPtr later = create(0);
  EXPECT_EQ(kTemplate, later->GetTemplateId()) << "the default";
  DialogPtr other = create(555);
  EXPECT_EQ(555u, other->GetTemplateId());
  EXPECT_EQ(kTemplate, TavSystem::GetDefaultTemplateId()) << "only the first id is recorded";
  // Asks for template 0 below a dialog that has 555. The parent's id wins over the recorded
  // default, which is 102.
  DialogPtr child = create(0, other.get());
  EXPECT_EQ(555u, child->GetTemplateId()) << "the parent dialog's";
  EXPECT_EQ(other.get(), child->GetParentObject());
  // An id given by the caller comes first: 777 is used although the parent has 555.
  DialogPtr ownId = create(777, other.get());
  EXPECT_EQ(777u, ownId->GetTemplateId());
  DialogTestControl notADialog(nullptr, nullptr);
  DialogPtr underControl = create(0, &notADialog);
  EXPECT_EQ(kTemplate, underControl->GetTemplateId()) << "a parent that is no dialog";
}

TEST(DialogRegistry, CreateXmlDialogTakesNamesThroughTheXmlTableAndRefusesUnknownOnes) {
  DialogTestSystem system({{L"xml\\resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <res type="xml" name="dlg_named" file="named.xml"/>
  <res type="xml" name="dlg_nodlg" file="nodlg.xml"/>
</root>)"},
                           {L"xml\\named.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="160" height="90"><body><testctl name="fromfile" pos="0,0,10,10"/></body></dlg>)"},
                           {L"xml\\nodlg.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<popup width="160" height="90"><body><testctl name="ignored" pos="0,0,10,10"/></body></popup>)"}});
  // A dialog can be given by its name in the table, by its file name, or by the file name after a
  // prefix. The last case starts with a space, so it is not taken as inline XML but looked up as a
  // name, and the logged text keeps that space.
  const struct {
    const wchar_t* text;
    bool made;
    const wchar_t* control;  // built from the file
    const char* logged;      // null: nothing expected
  } kCases[] = {
      {L"dlg_named", true, L"fromfile", nullptr},
      {L"named.xml", true, L"fromfile", nullptr},
      {L"xml:named.xml", true, L"fromfile", nullptr},
      {L"dlg_nodlg", false, nullptr, "has no <dlg> element"},
      {L"missing.xml", false, nullptr, "missing.xml failed"},
      {L"no_such_dialog", false, nullptr, "no dialog is named no_such_dialog"},
      {L" <?xml version=\"1.0\"?><dlg/>", false, nullptr, "no dialog is named  <?xml"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(test.text)));
    // Not listed, so the pointer owns what is made. For a refused text the call gives null.
    DialogPtr dialog(TavSystem::CreateXmlDialog(test.text, nullptr, L"", FALSE, kTemplate, FALSE));
    if (test.logged) {
      EXPECT_THAT(system.Log(), HasSubstr(test.logged));
    }
    if (!test.made) {
      EXPECT_EQ(nullptr, dialog);
      // Leaves before the checks that would use the dialog, which is null in these cases.
      continue;
    }
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsWindow());
    EXPECT_NE(nullptr, dialog->FindControl(test.control));
  }
  // None of the cases asked for a listed dialog, so the list has to be as empty as before.
  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount());
}

TEST(DialogRegistry, ShowXmlDialogRunsAModalDialogToItsEndAndRemovesIt) {
  DialogTestSystem system;
  TavSystem* tav = TavSystem::Instance();
  // ShowXmlDialog asks for template 0, which means the recorded default; the program records
  // its template at start-up, here the first dialog made with it does.
  DialogPtr recorder(
      TavSystem::CreateXmlDialog(BodyWith(L"first").c_str(), nullptr, L"", TRUE, kTemplate, FALSE));
  // The rest of the test needs this template. In a process where an earlier test recorded another
  // id first, it stops here.
  ASSERT_EQ(kTemplate, TavSystem::GetDefaultTemplateId());
  bool listedDuringRun = false;
  // Runs inside the modal loop and finds the dialog by name, because ShowXmlDialog returns only
  // after the dialog has ended and hands out no pointer.
  ScheduledCall answer(100, [tav, &listedDuringRun] {
    CDlgBase* dialog = tav->FindDialog(L"question");
    listedDuringRun = dialog != nullptr;
    if (dialog) dialog->DoYes();
  });
  // Looks the name up again when it fires and does not keep a pointer, since a dialog that ended
  // in time has been deleted by then.
  ScheduledCall watchdog(kWaitMs, [tav] {
    if (CDlgBase* dialog = tav->FindDialog(L"question")) dialog->EndModalLoop(kTimedOut);
  });
  EXPECT_EQ(IDYES,
            TavSystem::ShowXmlDialog(BodyWith(L"modalctl").c_str(), nullptr, L"question", TRUE));
  EXPECT_TRUE(listedDuringRun);
  EXPECT_EQ(nullptr, tav->FindDialog(L"question"));
  EXPECT_EQ(0, tav->GetDialogCount());
  EXPECT_THAT(DialogTestControl::DestroyJournal(), ElementsAre(L"modalctl")) << "deleted";

  // A dialog that is not modal gives 0 at once and stays in the list, which owns it. An unknown
  // name gives 0 too, as the last check shows, so the result alone does not tell the two apart.
  EXPECT_EQ(0, TavSystem::ShowXmlDialog(BodyWith(L"x").c_str(), nullptr, L"modeless", FALSE));
  CDlgBase* modeless = tav->FindDialog(L"modeless");
  ASSERT_TRUE(modeless);
  EXPECT_TRUE(modeless->IsWindowVisible());

  EXPECT_EQ(0, TavSystem::ShowXmlDialog(L"no_such_dialog", nullptr, L"", TRUE));
}

TEST(DialogRegistry, HandlersAreListedOnceAndAttachedToTheDialogOrANamedControl) {
  DialogTestSystem system;
  TavSystem* tav = TavSystem::Instance();
  CDlgBase* dialog =
      Make(DialogXml(LR"(<body><testctl name="panel" pos="10,10,50,50">
      <testctl name="inner" pos="0,0,5,5"/></testctl></body>)"));
  ASSERT_TRUE(dialog);

  // Held by the test, because a call without an object to attach to does not put the handler in
  // the list, and so does not take it over.
  auto unregistered = std::make_unique<DialogTestHandler>();
  EXPECT_FALSE(TavSystem::RegisterHandler(nullptr, unregistered.get(), L"", FALSE));
  EXPECT_FALSE(TavSystem::RegisterHandler(dialog, nullptr, L"", FALSE));
  EXPECT_EQ(nullptr, tav->GetHandler(0)) << "nothing listed";

  auto* onDialog = new DialogTestHandler;  // owned by the system from here on
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog, onDialog, L"", FALSE));
  EXPECT_EQ(onDialog, dialog->GetHandler());
  EXPECT_EQ(dialog, onDialog->GetTavObject());
  EXPECT_EQ(0, onDialog->inits);

  auto* onInner = new DialogTestHandler;
  // The last argument asks for the handler to be initialised: TRUE runs it once, where FALSE above
  // left the count at 0.
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog, onInner, L"inner", TRUE));
  EXPECT_EQ(onInner, dialog->FindControl(L"inner")->GetHandler());
  EXPECT_EQ(1, onInner->inits);

  auto* onMissing = new DialogTestHandler;
  // The result is FALSE because no control has the name, but the handler has been listed and
  // belongs to the system. The caller must not delete it on such a failure.
  EXPECT_FALSE(TavSystem::RegisterHandler(dialog, onMissing, L"missing", TRUE));
  EXPECT_EQ(nullptr, onMissing->GetTavObject());
  EXPECT_EQ(0, onMissing->inits);

  // Registering the same handler again must not add a second entry, since each entry gets every
  // call and the system deletes what it lists.
  ASSERT_TRUE(TavSystem::RegisterHandler(dialog, onDialog, L"", FALSE));  // again
  EXPECT_EQ(onDialog, tav->GetHandler(0));
  EXPECT_EQ(onInner, tav->GetHandler(1));
  EXPECT_EQ(onMissing, tav->GetHandler(2)) << "listed though not attached";
  EXPECT_EQ(nullptr, tav->GetHandler(3)) << "listed once";

  EXPECT_EQ(0, tav->CallHandlers(5, L"broadcast", 7, 8, 9));
  tav->CallHandlersTimer(11, L"tick");
  const DialogTestHandler::Call call{5, L"broadcast", 7, 8, 9};
  const DialogTestHandler::Tick tick{11, L"tick", ::GetCurrentThreadId()};
  // The broadcast goes by the list and not by what a handler is attached to, so the one without a
  // control gets it as well, and each gets it exactly once.
  for (DialogTestHandler* handler : {onDialog, onInner, onMissing}) {
    EXPECT_THAT(handler->calls, ElementsAre(call));
    EXPECT_THAT(handler->ticks, ElementsAre(tick));
  }
}

TEST(DialogRegistry, ResolveDialogXmlRecordsTheDefaultTemplateAndMakesNothing) {
  if (TavSystem::GetDefaultTemplateId() != 0) {
    GTEST_SKIP() << "a default template id was recorded by an earlier test in this process";
  }
  DialogTestSystem system;
  // Both calls return 0, so the recorded template is what tells them apart: an unknown name ends
  // before the id is stored, a valid text stores 321.
  EXPECT_EQ(0, TavSystem::ResolveDialogXml(L"dlg_not_in_the_table", nullptr, 321));
  EXPECT_EQ(0u, TavSystem::GetDefaultTemplateId()) << "an unknown name ends it early";
  EXPECT_EQ(0, TavSystem::ResolveDialogXml(DialogXml(L"").c_str(), nullptr, 321));
  EXPECT_EQ(321u, TavSystem::GetDefaultTemplateId());
  EXPECT_EQ(0, TavSystem::Instance()->GetDialogCount());
}

namespace {
// Counts destructions in a variable of the test. It holds a reference, so that variable has to
// live longer than each handler that uses it.
class CountedHandler : public CTavHandler {
 public:
  explicit CountedHandler(int& deleted) : m_deleted(deleted) {}
  ~CountedHandler() override { ++m_deleted; }

 private:
  int& m_deleted;
};
}  // namespace

TEST(DialogRegistry, RemoveHandlerDeletesOnlyAListedHandler) {
  DialogTestSystem system;
  int deleted = 0;
  auto* listed = new CountedHandler(deleted);  // owned by the system until removed
  TavSystem::Instance()->AddHandler(listed);
  // Lives on the stack, so the system must not delete it. The count of 0 after the two refused
  // calls shows that it did not.
  CountedHandler unlisted(deleted);
  EXPECT_FALSE(TavSystem::Instance()->RemoveHandler(&unlisted));
  EXPECT_FALSE(TavSystem::Instance()->RemoveHandler(nullptr));
  EXPECT_EQ(0, deleted);
  EXPECT_TRUE(TavSystem::Instance()->RemoveHandler(listed));
  // Read before the local handler goes out of scope, so the 1 is the listed handler alone.
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(nullptr, TavSystem::Instance()->GetHandler(0));
}

// The look-ups have to work on a popup as on a dialog, and without a window, since this one gets
// its controls from the XML and is not opened.
TEST(DialogRegistry, ControlLookUpsAndHandlersReachTheControlsOfAPopup) {
  DialogTestSystem system;
  CDlgPopup popup;  // never created: the test owns it
  popup.SetName(L"the.popup");
  popup.LoadXmlText(
      LR"(<?xml version="1.0"?><popup width="100" height="60">
      <testctl name="item" id="4321" pos="10,10,90,50"/>
      <testctl name="group" pos="0,0,100,60"><testctl name="deep" id="4322" pos="1,1,5,5"/>
      </testctl></popup>)");
  CControlBase* item = popup.FindControl(L"item");
  CControlBase* deep = popup.FindControl(L"deep");
  ASSERT_TRUE(item && deep);
  // Finds a control at the top. The next line finds one inside a group, and the popup answers to
  // its own name as well.
  EXPECT_EQ(item, TavSystem::FindControl(&popup, L"item"));
  EXPECT_EQ(deep, TavSystem::FindControl(&popup, L"deep")) << "depth first, below the top";
  EXPECT_EQ(&popup, TavSystem::FindControl(&popup, L"the.popup"));
  EXPECT_EQ(nullptr, TavSystem::FindControl(&popup, L"missing"));
  EXPECT_EQ(item, TavSystem::FindControlById(&popup, 4321));
  EXPECT_EQ(deep, TavSystem::FindControlById(&popup, 4322));

  auto* onItem = new DialogTestHandler;  // owned by the system
  EXPECT_TRUE(TavSystem::RegisterHandler(&popup, onItem, L"item", FALSE));
  EXPECT_EQ(onItem, item->GetHandler());
  auto* onPopup = new DialogTestHandler;
  ASSERT_TRUE(TavSystem::RegisterHandler(&popup, onPopup, L"", FALSE));
  // The handler is attached to the popup itself, so its look-ups start there: by name for the
  // nested control, and by id on the line below.
  EXPECT_EQ(deep, onPopup->GetControl(L"deep"))
      << "a handler attached to a popup finds its controls";
  EXPECT_EQ(item, onPopup->GetControl(4321u));
}

TEST(DialogRegistry, ApplicationTimersTickEveryHandlerOnTheUiThreadThroughTheMainDialog) {
  DialogTestSystem system;
  // An application timer runs on the window of the main dialog. With no dialog listed there is
  // nothing to carry it, and the result 0 means that no timer was made.
  EXPECT_EQ(0u, TavSystem::AddAppTimer(20, L"early", TRUE)) << "no main dialog yet";
  EXPECT_EQ(0, TavSystem::RemoveAppTimerById(1));
  TavSystem::RemoveAppTimer(L"early");  // nothing to do, nothing to break
  // The first listed dialog becomes the main one, so this line is what makes the timer calls below
  // work.
  CDlgBase* mainDialog = Make(BodyWith(L"x"), L"main");
  ASSERT_TRUE(mainDialog && mainDialog->GetSafeHwnd());
  auto* first = new DialogTestHandler;  // owned by the system
  auto* second = new DialogTestHandler;
  TavSystem::Instance()->AddHandler(first);
  TavSystem::Instance()->AddHandler(second);
  // The dialog's own timer has to survive every removal in this test, so its id is kept for
  // comparison.
  const UINT animation = mainDialog->GetAnimationTimer();
  ASSERT_NE(0u, animation);

  // The empty name, which the dialog's own animation timer has too.
  const UINT timer = TavSystem::AddAppTimer(20, L"", TRUE);
  ASSERT_NE(0u, timer);
  EXPECT_TRUE(mainDialog->HasTimerId(timer));
  // Two ticks on the handler show that the timer repeats.
  ASSERT_TRUE(MessagePump::RunUntil([&] { return second->ticks.size() >= 2; }));
  // The thread id is part of the comparison, so a tick from another thread than the one that made
  // the dialog would fail.
  const DialogTestHandler::Tick tick{timer, L"", ::GetCurrentThreadId()};
  for (DialogTestHandler* handler : {first, second}) {
    EXPECT_EQ(tick, handler->ticks.front());
    EXPECT_EQ(tick, handler->ticks.back());
  }

  // Removing by name may only take timers made through AddAppTimer. Going by the name alone would
  // also stop the dialog's animation timer, whose name is empty too.
  TavSystem::RemoveAppTimer(L"");
  EXPECT_FALSE(mainDialog->HasTimerId(timer));
  EXPECT_TRUE(mainDialog->HasTimerId(animation)) << "the dialog's own timer shares the name";
  const size_t seen = second->ticks.size();
  // Keeps handling messages for 100 ms, about five periods of the removed 20 ms timer, so a timer
  // still running would show up in the count.
  MessagePump::RunFor(100);
  EXPECT_EQ(seen, second->ticks.size()) << "no tick after the removal";

  const UINT named = TavSystem::AddAppTimer(1000, L"slow", TRUE);
  ASSERT_NE(0u, named);
  // The result tells three cases apart: 0 without a main dialog, 2 for an id that is not an
  // application timer, and 1 when the timer was removed.
  EXPECT_EQ(2, TavSystem::RemoveAppTimerById(animation)) << "the dialog's own timer stays";
  EXPECT_TRUE(mainDialog->HasTimerId(animation));
  EXPECT_EQ(1, TavSystem::RemoveAppTimerById(named));
  EXPECT_FALSE(mainDialog->HasTimerId(named));
}
