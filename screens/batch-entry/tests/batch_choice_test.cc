// Batch Entry's batches through the UI model on the sample company with the
// desk's five batches (batch_entry_desk.h): choosing one after the wait for
// posting, creating one, the Batch Control form, the Settings menu, export
// and import, posting and the drill-down keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch_entry_desk.h"
#include "screens/batch-entry/batch_entry_screen.h"
#include "host/client/client.h"
#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/runtime/request.h"
#include "host/services/session.h"
#include "host/testing/answer_after.h"
#include "host/testing/company.h"
#include "host/ui/dialogs.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/resource_locks.h"

namespace screens::batch_entry {
namespace {

namespace ui = host::ui;

constexpr char kReversalMarker[] = "SAMLTDQMREVBTCHGEN";

using host::testing::AnswerAfter;

class BatchEntryBatches : public test_desk::BatchEntryDesk<BatchEntryBatches> {
 public:
  static void MakeCompany(const std::string& company) { MakeBatches(company); }

 protected:
  void Press(BatchEntryScreen& s, const char* control, std::int32_t kind) {
    user_.Button(control, kind, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  void SetOption(const char* field, const char* value) {
    ASSERT_EQ(RunText(company_, std::string("open o QM0001\nread o\nput o ") + field + " " + value +
                                    "\nupdate o\npost o\n"),
              "");
  }
  std::int32_t Count(const char* view, const std::string& filter = "") {
    return host::testing::FilterCount(company_, view, filter);
  }
  static std::string Is(const char* field, const std::string& value) {
    return std::string(field) + " = " + host::db::FilterQuote(value);
  }
  // Queues `act` for when `form` is the top modal form.
  void OnForm(const char* form, const std::function<void(ui::Form&)>& act) {
    user_.Call([this, form, act] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(f->name(), form);
      act(*f);
    });
  }
  static std::string Text(ui::Control& c) { return c.Get(ui::props::kText).Text(); }
  // Every row of `view` that `filter` selects, each field "NAME=value", read
  // by ADMIN in a session of its own; the audit stamps are left out.
  std::vector<std::string> Rows(const char* view, const std::string& filter) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    std::vector<std::string> rows;
    if (!on->client.Open(view, &v).ok() || !v.Browse(filter, true).ok()) return {"<no view>"};
    while (v.Run(QM_OP_FETCH).ok()) {
      std::string row;
      for (const auto& [name, number] : v.Fields()) {
        if (name.rfind("AUDT", 0) == 0) continue;
        std::string text;
        v.Get(name, &text);
        row += name + "=" + text + ";";
      }
      rows.push_back(row);
    }
    v.Close();
    return rows;
  }
};

// ---- New, the generators' markers and Batch Control on a new batch

TEST_F(BatchEntryBatches, NewBatchAsksFirstAndWaitsForTheGenerators) {
  SetOption("CFBTCHCRTE", "1");
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  const std::int32_t batches = Count("QM0009");
  const std::size_t boxes = user_.boxes_asked().size();
  user_.AnswerBox(ui::kAnswerNo);
  Press(*s, "fecQMBCTL_BATCHID", ui::kButtonNew);
  EXPECT_TRUE(Has(Shown(boxes), "Are you sure you want to create a new batch?"));
  EXPECT_EQ(Count("QM0009"), batches);
  // The batch shown before stays, with its lock taken again.
  EXPECT_EQ(s->state().CurrentBatchID, "000001");
  EXPECT_EQ(s->locked_batch(), "000001");
  EXPECT_FALSE(s->state().BatchLockNotHeld);

  // A reversal batch being generated: 21355; Retry once it is done.
  auto reversing = host::testing::SignOnTo(company_, "ADMIN");
  ASSERT_EQ(reversing->on->session().locks()->Lock(kReversalMarker), 0);
  {
    AnswerAfter release(desktop_, user_,
                        "A reversal batch is being generated. Please wait until it is complete.",
                        [&] { reversing->on->session().locks()->Unlock(kReversalMarker); });
    user_.AnswerBox(ui::kAnswerYes);
    user_.AnswerBox(ui::kAnswerRetry);
    user_.AnswerBox(ui::kAnswerYes);
    Press(*s, "fecQMBCTL_BATCHID", ui::kButtonNew);
  }
  EXPECT_EQ(Count("QM0009"), batches + 1);
  EXPECT_EQ(s->state().CurrentBatchID, "000006");
  EXPECT_EQ(s->locked_batch(), "000006");
  EXPECT_EQ(s->state().EntryMode, kNewEntry);
  // 000001's lock was given back: another desk may edit it.
  Desk other = SignOn("ADMIN");
  BatchEntryScreen* o = Open(other, "P_QMBCTL000001");
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->state().BatchLockNotHeld);
  o->CloseUIApp();

  // "EXPANDBCTL" "1": Batch Control opens on the new batch at once.
  ASSERT_EQ(s->UISession()->WriteUserPreference("QM1200", "EXPANDBCTL", "1"), 0);
  user_.AnswerBox(ui::kAnswerYes);
  bool opened = false;
  user_.Button("fecQMBCTL_BATCHID", ui::kButtonNew, ui::kNoIndex, s->control().window());
  OnForm("frmBtchB", [&](ui::Form& f) {
    opened = true;
    EXPECT_EQ(f.Get(ui::props::kCaption).Text(), "Batch Control Details");
    EXPECT_EQ(Text(f.Item("fecQMBCTL_BATCHID")), "000007");
    EXPECT_TRUE(f.Item("mnuFile_ShowForm").Get(ui::props::kChecked).Bool());
    user_.Click("APP_Close_Button", ui::kNoIndex, f.window());
  });
  desktop_.DoEvents();
  EXPECT_TRUE(opened);
  EXPECT_EQ(s->state().CurrentBatchID, "000007");
  s->CloseUIApp();

  // From a screen opened on no batch, without the question.
  SetOption("CFBTCHCRTE", "0");
  Desk empty = SignOn("ADMIN");
  BatchEntryScreen* e = Open(empty);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->UISession()->WriteUserPreference("QM1200", "EXPANDBCTL", "0"), 0);
  Press(*e, "fecQMBCTL_BATCHID", ui::kButtonNew);
  EXPECT_EQ(e->state().CurrentBatchID, "000008");
  EXPECT_EQ(e->locked_batch(), "000008");
  EXPECT_EQ(Text(e->control().Item("fecQMBCTL_BATCHID")), "000008");
  // Its bank is stored at once and its details read; a bank refused is
  // reported and the batch keeps the one it has.
  Type(*e, "fecQMBCTL_BANKCODE", "USBANK");
  EXPECT_EQ(Count("QM0009", Is("BATCHID", "000008") + " AND " + Is("BANKCODE", "USBANK")), 1);
  EXPECT_EQ(e->state().BankCode, "USBANK");
  const std::size_t errors = user_.errors_shown().size(), asked = user_.boxes_asked().size();
  Type(*e, "fecQMBCTL_BANKCODE", "NOBANK");
  EXPECT_FALSE(Shown(asked, errors).empty());
  EXPECT_EQ(Count("QM0009", Is("BATCHID", "000008") + " AND " + Is("BANKCODE", "USBANK")), 1);
  EXPECT_EQ(e->state().BankCode, "USBANK");
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
  e->CloseUIApp();
}

// Each generator's marker held: its message with Retry and Cancel; Cancel
// creates nothing and the batch shown keeps its lock.
TEST_F(BatchEntryBatches, EachGeneratorAtWorkIsNamedAndCancelCreatesNothing) {
  const std::pair<const char*, const char*> markers[] = {
      {"SAMLTDQMPLINBTCHGEN",
       "A batch is being generated by Pairline. Please wait until it is complete."},
      {"SAMLTDQMREVBTCHGEN", "A reversal batch is being generated. Please wait until it is complete."},
      {"SAMLTDQMADJBTCHGEN",
       "An adjustment batch is being generated. Please wait until it is complete."},
  };
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  const std::int32_t batches = Count("QM0009");
  auto generator = host::testing::SignOnTo(company_, "ADMIN");
  for (const auto& [marker, message] : markers) {
    SCOPED_TRACE(marker);
    ASSERT_EQ(generator->on->session().locks()->Lock(marker), 0);
    const std::size_t boxes = user_.boxes_asked().size();
    user_.AnswerBox(ui::kAnswerCancel);
    Press(*s, "fecQMBCTL_BATCHID", ui::kButtonNew);
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{message});
    EXPECT_EQ(Count("QM0009"), batches);
    EXPECT_EQ(s->state().CurrentBatchID, "000001");
    EXPECT_EQ(s->locked_batch(), "000001");
    generator->on->session().locks()->Unlock(marker);
  }
  s->CloseUIApp();
}

// A new batch given up after the lock of the batch shown was given back:
// another user took that batch meanwhile, so it comes back read-only with
// 26118 and this screen holds no lock.
TEST_F(BatchEntryBatches, ABatchTakenWhileANewOneWasRefusedComesBackReadOnly) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->locked_batch(), "000001");
  const std::int32_t batches = Count("QM0009");
  auto reversing = host::testing::SignOnTo(company_, "ADMIN");
  ASSERT_EQ(reversing->on->session().locks()->Lock(kReversalMarker), 0);
  Desk other = SignOn("ADMIN");
  BatchEntryScreen* o = nullptr;
  const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
  {
    AnswerAfter taken(desktop_, user_,
                      "A reversal batch is being generated. Please wait until it is complete.",
                      [&] { o = Open(other, "P_QMBCTL000001"); });
    user_.AnswerBox(ui::kAnswerCancel);
    Press(*s, "fecQMBCTL_BATCHID", ui::kButtonNew);
  }
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->locked_batch(), "000001");
  EXPECT_EQ(Count("QM0009"), batches);
  EXPECT_EQ(s->state().CurrentBatchID, "000001");
  EXPECT_EQ(s->locked_batch(), "");
  EXPECT_TRUE(s->state().BatchLockNotHeld);
  EXPECT_TRUE(s->state().BatchViewOnly);
  EXPECT_FALSE(s->control().Item(framework::kSaveButton).EffectiveEnabled());
  EXPECT_TRUE(Has(Shown(boxes, errors), "Batch 000001 is being edited by another user. You may "
                                        "view but cannot modify its contents."))
      << testing::PrintToString(Shown(boxes, errors));
  reversing->on->session().locks()->Unlock(kReversalMarker);
  s->CloseUIApp();
  // The lock stays the other screen's.
  EXPECT_EQ(o->locked_batch(), "000001");
  o->CloseUIApp();
}

// File > Print opens the batch reports on the batch shown, with the right.
TEST_F(BatchEntryBatches, FilePrintOpensTheBatchReportsOnTheBatch) {
  SetRight("CLERK", "QM1200", true);
  SetRight("CLERK", "QMBTCHES", true);
  for (const bool may_print : {true, false}) {
    SCOPED_TRACE(may_print ? "with QM2200" : "without QM2200");
    SetRight("CLERK", "QM2200", may_print);
    Desk d = SignOn("CLERK");
    BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
    ASSERT_NE(s, nullptr);
    desktop_.DoEvents();
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    Click(*s, "mnuFile_Print");
    EXPECT_EQ(Has(Shown(boxes, errors), "You do not have sufficient rights to use this program."),
              !may_print);
    EXPECT_EQ(d.host->stub_log(), may_print ? std::vector<std::string>{"QM2200 P_000001;000001;1"}
                                            : std::vector<std::string>{});
    s->CloseUIApp();
  }
  // No batch shown: the report screen's long key.
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d);
  ASSERT_NE(s, nullptr);
  Click(*s, "mnuFile_Print");
  ASSERT_EQ(d.host->stub_log().size(), 1u);
  EXPECT_EQ(d.host->stub_log()[0].rfind("QM2200 P_574;qmprbtch;{Batch Control.Batch ID};", 0), 0u)
      << d.host->stub_log()[0];
  s->CloseUIApp();
}

// ---- The batch number typed

TEST_F(BatchEntryBatches, ABatchNumberTypedShowsItsBatchOrTheOneBefore) {
  struct Case {
    const char* opened;  // the key's batch
    const char* typed;
    const char* shown;  // the batch then shown
    const char* message;
  };
  const Case cases[] = {
      {"000001", "000005", "000005", ""},
      {"000001", "999999", "000001", "Batch 999999 does not exist."},
      {"000000", "999999", "000000", "Batch 999999 does not exist."},
      {"000005", "000000", "000005", ""},
      {"000005", "1", "000001", ""},
      {"000001", "1", "000001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opened) + " typed " + c.typed);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + c.opened);
    ASSERT_NE(s, nullptr);
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    Type(*s, "fecQMBCTL_BATCHID", c.typed);
    const auto shown = Shown(boxes, errors);
    if (*c.message != '\0') {
      EXPECT_TRUE(Has(shown, c.message)) << testing::PrintToString(shown);
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{});
    }
    EXPECT_EQ(s->ds("dsQMBCTL").FieldValue("BATCHID").Text(), c.shown);
    EXPECT_EQ(Text(s->control().Item("fecQMBCTL_BATCHID")), c.shown);
    const bool none = std::string(c.shown) == kNoBatch;
    EXPECT_EQ(s->state().CurrentBatchID, c.shown);
    EXPECT_EQ(s->locked_batch(), none ? "" : c.shown);
    s->CloseUIApp();
  }
}

// ---- Two processes: the finder waits while the other posts

TEST_F(BatchEntryBatches, TheBatchFinderWaitsWhileSomeonePosts) {
  // The first desktop, a process of its own, posts.
  test_desk::PostingHeldElsewhere posting(company_);
  ASSERT_TRUE(posting.held());
  Desk second = SignOn("ADMIN");
  BatchEntryScreen* s = Open(second, "000000");
  ASSERT_NE(s, nullptr);
  auto& batch = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMBCTL_BATCHID"));

  // The user closes the waiting form: no finder.
  int passes = 0;
  s->wait_pause = [&] {
    if (++passes == 2) {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->name(), "frmWaiting");
      user_.Click("APP_Close_Button", ui::kNoIndex, f->window());
    }
  };
  Press(*s, "fecQMBCTL_BATCHID", ui::kButtonFinder);
  EXPECT_TRUE(s->state().WaitCancelled);
  EXPECT_TRUE(batch.finder().rows().empty());
  EXPECT_EQ(desktop_.top_modal(), nullptr);

  // The posting ends while the form waits: it closes by itself.
  passes = 0;
  s->wait_pause = [&] {
    if (++passes == 2) {
      EXPECT_TRUE(posting.Release());
    }
  };
  EXPECT_TRUE(s->WaitForPosting());
  EXPECT_FALSE(s->state().WaitCancelled);
  EXPECT_EQ(passes, 2);
  // Nobody posts: the finder is let open, on the active batches only.
  ui::Event opening{ui::events::kButtonClick, {ui::kButtonFinder, 0}};
  s->BatchNumberButton(ui::kButtonFinder, opening);
  EXPECT_EQ(opening.args[1].Int(), 0);
  EXPECT_EQ(batch.finder().Filter, "ACTIVESW = " + host::db::FilterQuote("A"));
  EXPECT_EQ(Count("QM0009", batch.finder().Filter), 4);
  EXPECT_EQ(Count("QM0009", batch.finder().Filter + " AND " + Is("BATCHID", "000002")), 0);
  // The posting lock is left free.
  framework::ResourceLocks check(s->services());
  EXPECT_TRUE(check.LockResource("QMPOST"));
  check.UnlockResource("QMPOST");
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
}

// ---- The Batch Control form

TEST_F(BatchEntryBatches, BatchControlFollowsTheBatchAndAsksBeforeLosingChanges) {
  // The sample's EFT application turned off: a batch with receipts may be
  // asked to become an EFT batch.
  ASSERT_EQ(host::testing::SetApplicationActive(company_, "YP", false), 0);
  struct Case {
    const char* what;
    const char* batch;
    // Typed into the form's controls in turn (field, text); "!BANKCODE"
    // puts the text into the record unverified.
    std::vector<std::pair<const char*, const char*>> typed;
    std::vector<int> answers;                  // boxes, in order
    std::map<std::string, bool> enabled;       // form controls' Enabled
    std::map<std::string, std::string> texts;  // captions ("caption:") or record fields
    const char* shown;                         // a box or error shown ("" none)
    bool closes;                               // the first close closes the form
  };
  const Case cases[] = {
      {"a posted batch", "000002", {}, {},
       {{"fecQMBCTL_BATCHID", false}, {"fecQMBCTL_BANKCODE", false},
        {"fecQMBCTL_BATCHTYPE", false}, {"fecQMBCTL_TEXTDESC", false}},
       {}, "", true},
      {"a retrieved batch that may not be edited", "000004", {}, {},
       {{"fecQMBCTL_BATCHTYPE", true}, {"fecQMBCTL_TEXTDESC", true},
        {"fecQMBCTL_SINGLEREF", false}, {"fecQMBCTL_BANKCODE", false}},
       {}, "", true},
      {"type 1 with entries", "000001", {{"BATCHTYPE", "1"}}, {ui::kAnswerNo},
       {{"fecQMBCTL_BANKCODE", false}},
       {{"BATCHTYPE", "0"}},
       "You cannot change to a Transfer Batch if there are entries already in the batch.", true},
      {"EFT with entries, No", "000001", {{"BATCHTYPE", "2"}}, {ui::kAnswerNo, ui::kAnswerNo},
       {},
       {{"BATCHTYPE", "0"}},
       "EFT Payment details will be updated to the entries in this batch. Do you want to "
       "continue?",
       true},
      {"single reference", "000001", {{"SINGLEREF", "1"}}, {ui::kAnswerNo},
       {},
       {{"caption:fecQMBCTL_DEPNO", "SR No."}, {"caption:fecQMBCTL_DEPPREF", "SR Prefix"},
        {"SWPRINTDEP", "1"}},
       "", true},
      {"a changed batch number", "000001", {{"TEXTDESC", "Moved"}, {"BATCHID", "000003"}},
       {ui::kAnswerNo}, {}, {}, "Your changes will be lost. Continue?", false},
      {"a failed verification", "000005", {{"!BANKCODE", "NOBANK"}, {"TEXTDESC", "Moved"}},
       {ui::kAnswerYes}, {}, {}, "Do you want to save changes to 000005?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + c.batch);
    ASSERT_NE(s, nullptr);
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    for (int a : c.answers) user_.AnswerBox(a);
    bool still_open = false;
    user_.Button("fecQMBCTL_BATCHID", ui::kButtonZoom, ui::kNoIndex, s->control().window());
    // Each step is queued by the one before, after the input it queued.
    std::function<void()> look, close;
    OnForm("frmBtchB", [&](ui::Form& f) {
      for (const auto& [field, text] : c.typed) {
        if (*field == '!') {
          s->ds("dsQMBCTL").Put(field + 1, ui::Value(text), false);
        } else {
          user_.Type(std::string("fecQMBCTL_") + field, text, ui::kNoIndex, f.window());
        }
      }
      user_.Call(look);
    });
    look = [&] {
      ui::Form& f = *desktop_.top_modal();
      for (const auto& [name, on] : c.enabled) {
        EXPECT_EQ(f.Item(name).Get(ui::props::kEnabled).Bool(), on) << name;
      }
      for (const auto& [what, text] : c.texts) {
        if (what.rfind("caption:", 0) == 0) {
          EXPECT_EQ(f.Item(what.substr(8)).Get(ui::props::kCaption).Text(), text) << what;
        } else {
          EXPECT_EQ(s->ds("dsQMBCTL").FieldValue(what).Text(), text) << what;
        }
      }
      user_.Click("APP_Close_Button", ui::kNoIndex, f.window());
      user_.Call(close);
    };
    close = [&] {
      ui::Form* f = desktop_.top_modal();
      still_open = f != nullptr && f->name() == "frmBtchB";
      // A form kept open closes without saving (No to 22806).
      if (still_open) {
        user_.AnswerBox(ui::kAnswerNo);
        user_.Click("APP_Close_Button", ui::kNoIndex, f->window());
      }
    };
    desktop_.DoEvents();
    EXPECT_EQ(desktop_.top_modal(), nullptr);
    EXPECT_EQ(still_open, !c.closes);
    const auto shown = Shown(boxes, errors);
    if (*c.shown != '\0') {
      EXPECT_TRUE(Has(shown, c.shown)) << testing::PrintToString(shown);
    }
    // The batch stays the one shown; nothing refused or dropped is stored.
    EXPECT_EQ(s->ds("dsQMBCTL").FieldValue("BATCHID").Text(), c.batch);
    EXPECT_EQ(Count("QM0009", Is("BATCHID", c.batch) + " AND " + Is("BANKCODE", "NOBANK")), 0);
    s->CloseUIApp();
  }
}

// ---- Settings

TEST_F(BatchEntryBatches, SettingsComeFromTheUsersPreferences) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  host::desktop::UiSession& session = *s->UISession();
  // No RECONOPT stored: 0.
  EXPECT_EQ(s->PostReconcileMode, 0);
  const std::pair<const char*, std::int16_t> recon[] = {
      {"1", 2}, {"0", 0}, {"2", 1}, {"X", 1}, {"", 1}};
  for (const auto& [stored, mode] : recon) {
    SCOPED_TRACE(std::string("RECONOPT ") + stored);
    ASSERT_EQ(session.WriteUserPreference("QM1200", "RECONOPT", stored), 0);
    s->LoadSettings();
    EXPECT_EQ(s->PostReconcileMode, mode);
  }
  const std::pair<const char*, std::int16_t> jobs[] = {{"1", 1}, {"2", 0}, {"-1", 0}, {"x", 0}};
  for (const auto& [stored, type] : jobs) {
    SCOPED_TRACE(std::string("FM_JOB_ALLOC ") + stored);
    ASSERT_EQ(session.WriteUserPreference("QM1200", "FM_JOB_ALLOC", stored), 0);
    EXPECT_EQ(s->GetJobApplyType(), type);
  }

  // The entry type control before or after the reference.
  ui::Control& type = s->control().Item("fecQMBTHD_ENTRYTYPE");
  ui::Control& reference = s->control().Item("fecQMBTHD_REFERENCE");
  const double upper = type.Top(), lower = reference.Top();
  const std::int32_t first_tab = type.Get(ui::props::kTabIndex).Int();
  struct Layout {
    const char* stored;  // nullptr: none stored
    bool entry_type_first;
  };
  const Layout layouts[] = {{"0", false}, {nullptr, true}, {"1", true}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.stored == nullptr ? "RTYPEFIRST absent" : l.stored);
    if (l.stored == nullptr) {
      session.DeleteUserPreference("QM1200", "RTYPEFIRST");
    } else {
      ASSERT_EQ(session.WriteUserPreference("QM1200", "RTYPEFIRST", l.stored), 0);
    }
    Desk e = SignOn("ADMIN");
    BatchEntryScreen* t = Open(e, "P_QMBCTL000001");
    ASSERT_NE(t, nullptr);
    ui::Control& first = t->control().Item(l.entry_type_first ? "fecQMBTHD_ENTRYTYPE"
                                                              : "fecQMBTHD_REFERENCE");
    EXPECT_EQ(first.Top(), upper);
    EXPECT_EQ(first.Get(ui::props::kTabIndex).Int(), first_tab);
    EXPECT_EQ(t->control().Item("mnuSettings_EntryTypeFirst").Get(ui::props::kChecked).Bool(),
              l.stored != nullptr && std::string(l.stored) == "1");
    t->CloseUIApp();
  }
  // Switched on from the menu: stored, and the entry type goes first.
  ASSERT_EQ(session.WriteUserPreference("QM1200", "RTYPEFIRST", "0"), 0);
  s->LoadSettings();
  EXPECT_EQ(reference.Top(), upper);
  Click(*s, "mnuSettings_EntryTypeFirst");
  EXPECT_EQ(type.Top(), upper);
  EXPECT_EQ(reference.Top(), lower);
  std::string stored;
  ASSERT_EQ(session.ReadUserPreference("QM1200", "RTYPEFIRST", &stored), 0);
  EXPECT_EQ(stored, "1");

  // The switches: each click inverts its item and its state, and stores it.
  struct Switch {
    const char* item;
    const char* key;
    std::function<bool()> state;
  };
  const Switch switches[] = {
      {"mnuSettings_AutoClear", "AUTOCLEAR", [&] { return s->AutoClear; }},
      {"mnuSettings_QuickMode", "QUICKMODE", [&] { return s->state().QuickMode; }},
      {"mnuSettings_ShowPostForm", "SHOWPOSTFORM", [&] { return s->state().ShowPostForm; }},
  };
  for (const Switch& w : switches) {
    SCOPED_TRACE(w.item);
    for (const char* expected : {"1", "0"}) {
      Click(*s, w.item);
      const bool on = std::string(expected) == "1";
      EXPECT_EQ(s->control().Item(w.item).Get(ui::props::kChecked).Bool(), on);
      EXPECT_EQ(w.state(), on);
      ASSERT_EQ(session.ReadUserPreference("QM1200", w.key, &stored), 0);
      EXPECT_EQ(stored, expected);
    }
  }
  s->CloseUIApp();
}

// ---- Export and import

TEST_F(BatchEntryBatches, ABatchExportedImportsIntoAnotherCompany) {
  const std::string file = company_ + ".batch";
  const std::string source = company_;
  const std::string target = company_ + ".second.db";
  ASSERT_EQ(Qm("company create " + host::testing::ShellQuote(target) + " --sample"), "");
  ASSERT_EQ(Run(target, Sample("setup.qms")), "");
  // The batch the import goes into: new and empty.
  ASSERT_EQ(RunText(target, "open c QM0009\nput c BATCHID 000000\ninit c\nupdate c\n"), "");

  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  s->transfer_path = file;
  // A BeforeCtlClick answered 1 does nothing.
  d.host->before_click_status = 1;
  Click(*s, "mnuFile_Export");
  EXPECT_FALSE(std::filesystem::exists(file));
  d.host->before_click_status = 0;
  Click(*s, "mnuFile_Export");
  ASSERT_TRUE(std::filesystem::exists(file));
  s->CloseUIApp();

  company_ = target;
  // A CLERK without QMIMPORT finds Import disabled, and the hook run
  // directly writes nothing.
  SetRight("CLERK", "QM1200", true);
  SetRight("CLERK", "QMIMPORT", false);
  Desk clerk = SignOn("CLERK");
  BatchEntryScreen* c = Open(clerk, "P_QMBCTL000001");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->control().Item("mnuFile_Import").EffectiveEnabled());
  c->transfer_path = file;
  c->mnuFile_Import();
  EXPECT_EQ(Count("QM0010", Is("BATCHID", "000001")), 0);
  c->CloseUIApp();

  Desk t = SignOn("ADMIN");
  BatchEntryScreen* i = Open(t, "P_QMBCTL000001");
  ASSERT_NE(i, nullptr);
  i->transfer_path = file;
  const std::size_t errors = user_.errors_shown().size();
  Click(*i, "mnuFile_Import");
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors), std::vector<std::string>{});
  for (const char* view : {"QM0009", "QM0010", "QM0011", "QM0014"}) {
    SCOPED_TRACE(view);
    const std::string filter = Is("BATCHID", "000001");
    EXPECT_GT(Count(view, filter), 0);
    company_ = source;
    const std::vector<std::string> there = Rows(view, filter);
    company_ = target;
    EXPECT_EQ(Rows(view, filter), there);
  }
  for (const char* total : {"TOTDEBIT", "TOTCREDIT", "CNTENTRY"}) {
    EXPECT_EQ(i->ds("dsQMBCTL").FieldValue(total).Text().empty(), false) << total;
  }
  // A file the object refuses: its errors are shown, nothing changes, and
  // the batch is shown again as stored.
  const std::vector<std::string> entries = Rows("QM0010", Is("BATCHID", "000001"));
  const std::string entries_shown = i->ds("dsQMBCTL").FieldValue("CNTENTRY").Text();
  i->transfer_path = file + ".bad";
  std::ofstream(i->transfer_path) << "no batch here\n";
  const std::size_t refused = user_.errors_shown().size(), asked = user_.boxes_asked().size();
  Click(*i, "mnuFile_Import");
  EXPECT_FALSE(Shown(asked, refused).empty());
  EXPECT_EQ(Rows("QM0010", Is("BATCHID", "000001")), entries);
  EXPECT_EQ(i->state().CurrentBatchID, "000001");
  EXPECT_EQ(i->ds("dsQMBCTL").FieldValue("CNTENTRY").Text(), entries_shown);
  i->CloseUIApp();
  company_ = source;
}

// ---- Posting

TEST_F(BatchEntryBatches, ThePostButtonPostsOrOnlyDisablesItself) {
  struct Case {
    const char* batch;
    int answer;  // to 21341 (0: not asked)
  };
  // Batch 000003 as a posting run has it while it posts (Posting in
  // Progress): written to the store itself, as no view would take it.
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company_, &db), 0);
    std::int64_t changed = 0;
    ASSERT_EQ(host::db::ExecuteSql(*db, "UPDATE QMBCTL SET STATUS = ?, SWTOPOST = ? WHERE BATCHID = ?",
                                   {std::int64_t{5}, std::int64_t{0}, host::db::SqlBytes("000003")},
                                   &changed),
              0)
        << db->last_error();
    ASSERT_EQ(changed, 1);
  }
  for (const Case& c : {Case{"000002", 0}, Case{"000003", 0}, Case{"000001", ui::kAnswerNo}}) {
    SCOPED_TRACE(c.batch);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + c.batch);
    ASSERT_NE(s, nullptr);
    desktop_.DoEvents();
    const std::string status = s->ds("dsQMBCTL").FieldValue("STATUS").Text();
    const std::string ready = s->ds("dsQMBCTL").FieldValue("SWTOPOST").Text();
    const std::size_t boxes = user_.boxes_asked().size();
    if (c.answer != 0) user_.AnswerBox(c.answer);
    s->PostButton();
    EXPECT_EQ(Shown(boxes).size(), c.answer != 0 ? 1u : 0u) << testing::PrintToString(Shown(boxes));
    if (c.answer == 0) {
      EXPECT_FALSE(s->control().Item("APP_Post_Button").EffectiveEnabled());
    }
    // Nothing changed in the batch.
    EXPECT_EQ(Count("QM0009", Is("BATCHID", c.batch) + " AND STATUS = " + status +
                                  " AND SWTOPOST = " + ready),
              1);
    s->CloseUIApp();
  }

  // Show Post Form without the right to QM1500: 10123 and nothing opened;
  // with it, Post Batches on the batch and its bank. The clerk's own batch.
  for (const char* right : {"QM1200", "QMPSTBL", "QMTOPOST"}) SetRight("CLERK", right, true);
  ASSERT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000000\ninit c\nupdate c\n", "CLERK"),
            "");
  std::vector<std::string> posted;
  for (const bool may_post : {false, true}) {
    SCOPED_TRACE(may_post ? "with QM1500" : "without QM1500");
    SetRight("CLERK", "QM1500", may_post);
    Desk clerk = SignOn("CLERK");
    clerk.host->Register("QM1500", [&](ui::Desktop&) {
      return std::make_unique<host::desktop::StubScreen>("QM1500", &posted);
    });
    BatchEntryScreen* k = Open(clerk, "P_QMBCTL000006");
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->UIAppIsOpen());
    k->state().ShowPostForm = true;
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    user_.AnswerBox(ui::kAnswerYes);  // 21341: set Ready To Post
    k->PostButton();
    EXPECT_EQ(Has(Shown(boxes, errors), "You do not have sufficient rights to use this program."),
              !may_post);
    EXPECT_EQ(posted, may_post ? std::vector<std::string>{"QM1500 P_000006;TDBANK;1"}
                               : std::vector<std::string>{});
    k->CloseUIApp();
  }
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
}

TEST_F(BatchEntryBatches, APostedBatchIsReadOnlyAndItsDrillDownNamesTheEntry) {
  meters_ = true;
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->control().Item("APP_Post_Button").EffectiveVisible());
  const std::size_t boxes = user_.boxes_asked().size();
  user_.AnswerBox(ui::kAnswerYes);
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, "APP_Post_Button");
  // The posting run's own report: the entries' references went out with
  // batch 000002 already, so both are refused as duplicates.
  EXPECT_TRUE(Has(Shown(boxes + 1, errors), "1 batch was posted with posting sequence 2."));
  EXPECT_TRUE(Has(Shown(boxes),
                  "Batch 000001 is not set to Ready To Post. Do you want to post this batch?"));
  EXPECT_EQ(Count("QM0009", Is("BATCHID", "000001") + " AND STATUS = 3"), 1);
  EXPECT_TRUE(s->state().BatchViewOnly);
  EXPECT_FALSE(s->control().Item(framework::kSaveButton).EffectiveEnabled());
  EXPECT_FALSE(s->control().Item("APP_Delete_Button").EffectiveEnabled());
  EXPECT_FALSE(s->control().Item("APP_Post_Button").EffectiveEnabled());
  // The drill-down shows only for a batch posted without errors.
  const std::int32_t refused = s->ds("dsQMBCTL").FieldValue("CNTERROR").Int();
  EXPECT_GT(refused, 0);
  EXPECT_FALSE(s->control().Item("fecTransDrillDown").EffectiveVisible());
  const std::string entry = s->ds("dsQMBTHD").FieldValue("ENTRYNO").Text();
  const std::string reference =
      host::core::Trimmed(s->ds("dsQMBTHD").FieldValue("REFERENCE").Text());
  s->TransDrillDown();
  ASSERT_FALSE(d.host->stub_log().empty());
  EXPECT_EQ(d.host->stub_log().back(),
            "QM6600 P_QMBTCH_TDBANK_000001_" + entry + "_" + reference);
  EXPECT_GT(Count("QM0018", Is("BANKCODE", "TDBANK")), 0);
  s->CloseUIApp();

  // A batch retrieved from A/P opens the A/P entry behind its entry.
  Desk r = SignOn("ADMIN");
  BatchEntryScreen* retrieved = Open(r, "P_QMBCTL000004");
  ASSERT_NE(retrieved, nullptr);
  retrieved->TransDrillDown();
  ASSERT_FALSE(r.host->stub_log().empty());
  EXPECT_EQ(r.host->stub_log().back(),
            "AP3100 " + ArApDrillKey(
                            host::core::Trimmed(retrieved->ds("dsQMBTHD").FieldValue("ARAPBATCH").Text()),
                            host::core::Trimmed(retrieved->ds("dsQMBTHD").FieldValue("ARAPENTRY").Text())));
  retrieved->CloseUIApp();
}

// ---- Keys

TEST(BatchEntryKeys, DrillDownAndPostKeysAreBuiltFromTheBatch) {
  EXPECT_EQ(PostBatchKey("000001", "TDBANK"), "P_000001;TDBANK;1");
  EXPECT_EQ(BatchRangeKey("000004"), "P_000004;000004;1");
  EXPECT_EQ(ArApDrillKey("12", "3"), "BATCH=12\r\nENTRY=3\r\nMODE=1");
  EXPECT_EQ(DrillProgram("AR", true), "AR5020");
  EXPECT_EQ(DrillProgram("AR", false), "AR3100");
  EXPECT_EQ(DrillProgram("AP", true), "AP3100");
  struct Case {
    bool deposit, single;
    const char* number;
    const char* prefix;
    const char* reference;  // the key's last part
  };
  const Case cases[] = {
      {false, false, "", "", "CHQ1"},
      {true, false, "000000001234", "DP", "DP0000001234"},
      {true, true, "1234", "SR", "SR0000001234"},
      {true, true, "1234567890123", "SR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    DetailKeyFacts f;
    f.bank = "TDBANK";
    f.batch = "000002";
    f.entry = "00001";
    f.reference = "CHQ1";
    f.deposit_slip = c.deposit;
    f.single_reference = c.single;
    f.number = c.number;
    f.prefix = c.prefix;
    EXPECT_EQ(BatchDetailKey(f), std::string("P_QMBTCH_TDBANK_000002_00001_") + c.reference);
  }
}

TEST(BatchEntryKeys, TheTransferViewsFollowTheApplications) {
  auto names = [](const std::vector<TransferView>& views) {
    std::vector<std::string> out;
    for (const TransferView& v : views) out.push_back(v.view + ":" + std::to_string(v.flags));
    return out;
  };
  EXPECT_EQ(names(BatchTransferViews(false, false, true)),
            (std::vector<std::string>{"QM0009:4", "QM0010:1", "QM0011:9", "QM0014:9", "QM0015:9",
                                      "QM0404:1", "QM0403:1"}));
  EXPECT_EQ(names(BatchTransferViews(true, true, true)),
            (std::vector<std::string>{"QM0009:4", "QM0010:3", "QM0011:9", "QM0014:9", "QM0012:8",
                                      "QM0013:9", "QM0015:9", "QM0016:9", "QM0404:8",
                                      "QM0403:8"}));
}

}  // namespace
}  // namespace screens::batch_entry
