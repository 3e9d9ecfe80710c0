// Batch Entry through the UI model on the sample company set up by
// modules/sample/setup.qms: batch 000001 of batch.qms (two entries), a
// posted batch, a Ready To Post batch, a batch retrieved from A/P and a
// transfer batch. The desktop host opens the screen as qmdesk does; the
// scripted user answers its boxes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch_entry_desk.h"
#include "screens/batch-entry/batch_entry_screen.h"
#include "host/db/stored_company_data.h"
#include "host/client/client.h"
#include "host/db/filter.h"
#include "host/desktop/desktop_host.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "host/runtime/registry.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "screens/framework/screen_table.h"

namespace screens::batch_entry {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using host::testing::Shell;
using host::testing::ShellQuote;

constexpr char kPosted[] = "000002";
constexpr char kReady[] = "000003";
constexpr char kRetrieved[] = "000004";
constexpr char kTransfer[] = "000005";

// The suite's company, made once; each test works on a copy.
class BatchEntry : public test_desk::BatchEntryDesk<BatchEntry> {
 public:
  static void MakeCompany(const std::string& company) { MakeBatches(company); }

 protected:
  void EditRetrieved(bool editable) {
    ASSERT_EQ(RunText(company_, std::string("open o QM0001\nread o\nput o SWEDITRTRV ") +
                                    (editable ? "1" : "0") + "\nupdate o\npost o\n"),
              "");
  }

  void Press(BatchEntryScreen& s, const char* control, std::int32_t kind) {
    user_.Button(control, kind, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  // Types a line into the grid's blank row: each (field, text) in turn.
  void TypeLine(BatchEntryScreen& s,
                const std::vector<std::pair<const char*, std::string>>& cells) {
    auto& grid = static_cast<ui::ViewGrid&>(s.control().Item("avlcQMBTDT"));
    const int row = grid.blank_row();
    ASSERT_GT(row, 0);
    for (const auto& [field, text] : cells) {
      user_.Cell("avlcQMBTDT", ui::CellAction::kType, row, grid.ColumnOf(field), text,
                 s.control().window());
      desktop_.DoEvents();
    }
  }
  static std::string Text(BatchEntryScreen& s, const char* control) {
    return s.control().Item(control).Get(ui::props::kText).Text();
  }
  static std::string Caption(BatchEntryScreen& s, const char* control) {
    return s.control().Item(control).Get(ui::props::kCaption).Text();
  }
  // A field of a stored row read through a view client of its own.
  std::string Stored(const char* view, const std::vector<std::pair<const char*, std::string>>& key,
                     const char* field) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    if (!on->client.Open(view, &v).ok()) return "<no view>";
    for (const auto& [f, value] : key) v.Put(f, value);
    if (!v.Run(QM_OP_READ).ok()) return "<not found>";
    std::string text;
    v.Get(field, &text);
    return text;
  }
  // A new batch of the user's default bank: its number.
  std::string NewBatch() {
    EXPECT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000000\ninit c\n"
                                "put c TEXTDESC Receipts\nupdate c\nget c BATCHID\n"),
              "");
    return "000006";
  }
  static bool Usable(const BatchEntryScreen& s, const char* name) {
    const ui::Control& c = s.control().Item(name);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  static std::string Field(BatchEntryScreen& s, const char* ds, const char* field) {
    return s.ds(ds).FieldValue(field).Text();
  }
  // The process's registry serves a view by `line` (a registry line) until
  // the guard goes; then by its own library again. Null when it cannot.
  struct Served {
    std::string file;
    host::runtime::RegistryEntry entry;
    ~Served() {
      std::ofstream(file) << entry.roto_id << ' ' << entry.application << ' ' << entry.library
                          << ' ' << entry.path << '\n';
      host::runtime::AddRegistryFile(file);
    }
  };
  std::unique_ptr<Served> Serve(const char* roto_id, const std::string& line) {
    auto served = std::make_unique<Served>();
    served->file = company_ + ".registry";
    if (host::runtime::RegistryFind(roto_id, &served->entry) != 0) return nullptr;
    std::ofstream(served->file) << line << "\n";
    if (host::runtime::AddRegistryFile(served->file) != 0) return nullptr;
    return served;
  }
};

TEST_F(BatchEntry, OpeningChecksTheRightsTheDateAndTheDataSources) {
  SetRight("CLERK", "QM1200", true);
  SetRight("CLERK", "QMIMPORT", false);
  SetRight("CLERK", "QMEXPORT", true);
  {
    SCOPED_TRACE("CLERK with QM1200 but without QMIMPORT: File > Import disabled");
    // Import and Export are offered on a batch shown: the clerk's own.
    ASSERT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000000\ninit c\nupdate c\n",
                      "CLERK"),
              "");
    Desk d = SignOn("CLERK");
    BatchEntryScreen* s = Open(d, "P_QMBCTL000006");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->UIAppIsOpen()) << testing::PrintToString(Shown());
    EXPECT_FALSE(s->state().ImportAllowed);
    EXPECT_FALSE(s->control().Item("mnuFile_Import").EffectiveEnabled());
    EXPECT_TRUE(s->control().Item("mnuFile_Export").EffectiveEnabled());
    // The session knows the screen's window by the batch's name.
    EXPECT_EQ(s->UISession()->windows().front().second, "QMBTCH");
    s->CloseUIApp();
  }
  struct Case {
    const char* what;
    const char* user;
    host::core::Date date;
    const char* registry;  // a view served by a library that cannot open
    const char* shown;
    const char* view = "QM0014";  // the view the registry line serves
  };
  const Case cases[] = {
      {"CLERK without QM1200", "CLERK", {20260302}, nullptr,
       "You do not have sufficient rights to use this program."},
      {"a date outside the fiscal years", "ADMIN", {20300115}, nullptr,
       "The login date is not in the fiscal calendar."},
      {"the payee view refuses to open", "ADMIN", {20260302},
       "QM0014 QM QMBTMS /nonexistent/libQMBTMS.so\n",
       "[Q/M Batch Entry]\r\n\r\nThe data sources of this UI could not be opened."},
      // The A/R documents' source opens in the start-up, after the others.
      {"the A/R documents' view refuses to open", "ADMIN", {20260302},
       "QM0047 QM QMALLOC /nonexistent/libQMALLOC.so\n", "Error Activating Data Sources.",
       "QM0047"},
  };
  SetRight("CLERK", "QM1200", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The process's registry serves the view from a library that cannot
    // load while this case runs, then from its own library again.
    host::runtime::RegistryEntry payee;
    ASSERT_EQ(host::runtime::RegistryFind(c.view, &payee), 0);
    const std::string registry = company_ + ".registry";
    if (c.registry != nullptr) {
      std::ofstream(registry) << c.registry;
      ASSERT_EQ(host::runtime::AddRegistryFile(registry), 0);
    }
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    Desk d = SignOn(c.user, c.date);
    BatchEntryScreen* s = Open(d);
    if (c.registry != nullptr) {
      std::ofstream(registry) << payee.roto_id << ' ' << payee.application << ' ' << payee.library
                              << ' ' << payee.path << '\n';
      ASSERT_EQ(host::runtime::AddRegistryFile(registry), 0);
    }
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->UIAppIsOpen());
    const auto shown = Shown(boxes, errors);
    EXPECT_TRUE(Has(shown, c.shown)) << testing::PrintToString(shown);
    // Only the failure's own box: never the data sources' box as well.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& t) {
                              return t.find("data sources of this UI") != std::string::npos;
                            }),
              c.registry != nullptr && std::string(c.view) == "QM0014" ? 1 : 0);
    for (ui::DataSource* ds : s->AllDataSources()) EXPECT_FALSE(ds->active()) << ds->name();
    EXPECT_EQ(s->locked_batch(), "");
  }
}

TEST_F(BatchEntry, TheLaunchKeyDecidesTheBatchAndEntry) {
  struct Case {
    const char* key;
    const char* batch;      // the batch shown
    const char* entry;      // the entry shown ("" none)
    bool entry_keys_usable; // batch and entry number usable
    std::int16_t mode;
  };
  const Case cases[] = {
      {"P_QMBCTL000001", "000001", "00002", true, kSavedEntry},
      {"p_qmbctl_new000041", "000041", "", true, kNewEntry},
      {"P_QMPLIN00000100001", "000001", "00001", false, kSavedEntry},
      {"P_QMBANKZQ00000100001", "000001", "00001", true, kSavedEntry},
      {"P_XYZ", "", "", true, kSavedEntry},
      {"000000", "000000", "", true, kSavedEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, c.key);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->UIAppIsOpen());
    // An open batch opens without a box or an error shown.
    EXPECT_EQ(Shown(boxes, errors), std::vector<std::string>{});
    EXPECT_EQ(s->state().CurrentBatchID, c.batch);
    EXPECT_EQ(s->state().CurrentEntryNo, c.entry);
    EXPECT_EQ(s->state().EntryMode, c.mode);
    EXPECT_EQ(s->control().Item("fecQMBCTL_BATCHID").EffectiveEnabled(), c.entry_keys_usable);
    EXPECT_EQ(s->control().Item("fecQMBTHD_ENTRYNO").EffectiveEnabled(), c.entry_keys_usable);
    if (c.mode == kNewEntry) {
      EXPECT_TRUE(Usable(*s, "fecQMBTHD_ENTRYTYPE"));
    }
    // The batch of a key is locked only when it exists.
    EXPECT_EQ(s->locked_batch(), std::string(c.batch) == "000001" ? "000001" : "");
    s->CloseUIApp();
    EXPECT_EQ(s->locked_batch(), "");
  }
  // No Post button without the right to post from the batch screens.
  SetRight("CLERK", "QMPSTBL", false);
  Desk d = SignOn("CLERK");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->control().Item("APP_Post_Button").EffectiveVisible());
  Desk a = SignOn("ADMIN");
  EXPECT_TRUE(Open(a, "P_QMBCTL000001")->control().Item("APP_Post_Button").EffectiveVisible());
}

TEST_F(BatchEntry, TheBatchStateFollowsTheBatch) {
  struct Case {
    const char* what;
    const char* batch;
    int edit_retrieved;  // -1: leave the options as they are
    bool view_only, ready;
    bool locked;
    const char* message;  // "" for none
  };
  const Case cases[] = {
      {"posted", kPosted, -1, true, false, false, ""},
      {"Ready To Post", kReady, -1, false, true, true,
       "Batch 000003 is set to Ready To Post. You may view but cannot modify its contents."},
      {"retrieved, not editable", kRetrieved, 0, true, false, false,
       "Batch 000004 is a retrieved entry. You may view but cannot modify it's contents."},
      {"retrieved, editable", kRetrieved, 1, false, false, true, ""},
      {"transfer", kTransfer, -1, false, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.edit_retrieved >= 0) EditRetrieved(c.edit_retrieved == 1);
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + c.batch);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state().BatchViewOnly, c.view_only)
        << s->state().LastBatchReadCode << " " << s->state().CurrentBatchID << " "
        << testing::PrintToString(Shown(boxes, errors));
    EXPECT_EQ(s->state().BatchReadyToPost, c.ready);
    EXPECT_EQ(s->locked_batch(), c.locked ? c.batch : "");
    const auto shown = Shown(boxes, errors);
    if (*c.message != '\0') {
      EXPECT_TRUE(Has(shown, c.message)) << testing::PrintToString(shown);
    }
    auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBTDT"));
    const bool transfer = std::string(c.batch) == kTransfer;
    EXPECT_EQ(grid.Column("CREDITAMT").caption, transfer ? "Transfer Amount" : "Payment Amount");
    EXPECT_EQ(grid.Column("DEBITAMT").visible, !transfer);
    if (c.view_only) {
      // Only the rates' zoom buttons stay usable among the rate controls.
      EXPECT_TRUE(s->control().Item("fecQMBTHD_BT2GLRATE_EX").EffectiveEnabled());
      EXPECT_TRUE(s->control().Item("fecQMBTHD_BK2GLRATE_EX").EffectiveEnabled());
      for (const char* c2 : {"fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE", "fecQMBTHD_BK2GLRATE",
                             "fecQMBTHD_MISCCODE", "fecQMBTHD_ENTRYTYPE"}) {
        EXPECT_FALSE(s->control().Item(c2).EffectiveEnabled()) << c2;
      }
    }
    s->CloseUIApp();
  }
}

// Two desktops (each its own sign-on and host) on one batch: the second may
// only look; once the first moves on, the second takes it. Closing on
// "000000" releases nothing.
TEST_F(BatchEntry, TheBatchLockLetsOneScreenEdit) {
  Desk first = SignOn("ADMIN");
  BatchEntryScreen* a = Open(first, "P_QMBCTL000001");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->locked_batch(), "000001");
  Desk second = SignOn("ADMIN");
  const std::size_t errors = user_.errors_shown().size(), boxes = user_.boxes_asked().size();
  BatchEntryScreen* b = Open(second, "P_QMBCTL000001");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->state().BatchLockNotHeld);
  EXPECT_TRUE(b->state().BatchViewOnly);
  EXPECT_EQ(b->locked_batch(), "");
  EXPECT_TRUE(Has(Shown(boxes, errors), "Batch 000001 is being edited by another user. You may "
                                        "view but cannot modify its contents."));
  // Two screens of one process share no state.
  EXPECT_NE(&a->state(), &b->state());
  EXPECT_FALSE(a->state().BatchLockNotHeld);

  // The first moves to another batch: its lock of 000001 goes.
  a->ds("dsQMBCTL").Put("BATCHID", ui::Value(kTransfer), false);
  EXPECT_TRUE(a->OpenBatchOnScreen());
  EXPECT_EQ(a->locked_batch(), kTransfer);
  b->ds("dsQMBCTL").Put("BATCHID", ui::Value("000001"), false);
  EXPECT_TRUE(b->OpenBatchOnScreen());
  EXPECT_FALSE(b->state().BatchLockNotHeld);
  EXPECT_EQ(b->locked_batch(), "000001");
  b->CloseUIApp();

  // A screen on "000000" holds and releases nothing.
  Desk third = SignOn("ADMIN");
  BatchEntryScreen* c = Open(third, "000000");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->locked_batch(), "");
  c->CloseUIApp();
  EXPECT_EQ(a->locked_batch(), kTransfer);
  a->CloseUIApp();
}

// Another process holds batch 000001's lock and is killed (SIGKILL) while
// it holds it: the screen that could only look at the batch then takes it.
TEST_F(BatchEntry, ALockHeldByAKilledProcessIsFreedWithIt) {
  int up[2];
  ASSERT_EQ(pipe(up), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View batch;
    char taken = 'n';
    if (on->client.Open("QM0009", &batch).ok() && batch.Put("BATCHID", "000001").ok() &&
        batch.Put("PROCESSCMD", "2").ok() && batch.Run(QM_OP_PROCESS).ok()) {
      taken = 'y';
    }
    if (write(up[1], &taken, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char taken = 0;
  ASSERT_EQ(read(up[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->state().BatchLockNotHeld);
  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  ::close(up[0]);
  ::close(up[1]);
  s->ds("dsQMBCTL").Put("BATCHID", ui::Value("000001"), false);
  EXPECT_TRUE(s->OpenBatchOnScreen());
  EXPECT_FALSE(s->state().BatchLockNotHeld);
  EXPECT_EQ(s->locked_batch(), "000001");
}

// The entry currency's finder lists the bank's currencies for vendor and
// customer entries (the bank code quoted into the filter), every currency
// code otherwise; the same bank chosen again changes nothing.
TEST_F(BatchEntry, TheEntryCurrencyFinderFollowsTheEntryType) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state().BankCode, "TDBANK");
  EXPECT_FALSE(s->ApplyBankChange());
  auto& currency = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMBTHD_BT2GLCURSR"));
  struct Case {
    int entry_type;
    const char* view;
    const char* filter;
    std::vector<std::int32_t> shown;
  };
  const Case cases[] = {{0, "CS0003", "", {1, 2, 3}},
                        {1, "BK0002", "BANK  = \"TDBANK\"", {2}},
                        {2, "BK0002", "BANK  = \"TDBANK\"", {2}}};
  for (const Case& c : cases) {
    s->ds("dsQMBTHD").Put("ENTRYTYPE", ui::Value(c.entry_type), false);
    s->PrepareCurrencyFinder();
    EXPECT_EQ(currency.finder().ViewID, c.view) << c.entry_type;
    EXPECT_EQ(currency.finder().Filter, c.filter) << c.entry_type;
    EXPECT_EQ(currency.finder().DisplayFieldIDs, c.shown) << c.entry_type;
    EXPECT_EQ(currency.finder().InitKeyType, 3) << c.entry_type;
  }
}

TEST_F(BatchEntry, ResizingKeepsTheRequiredLabelBesideTheBalances) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "000000");
  ASSERT_NE(s, nullptr);
  s->control().Move(0, 0, 15000, 9000);
  s->Resize();
  const ui::Control& balances = s->control().Item("frameBalances");
  const ui::Control& required = s->control().Item("lblRequired");
  EXPECT_GT(balances.Left(), 8400);
  EXPECT_DOUBLE_EQ(required.Left() + required.Width(), balances.Left() - 50);
  EXPECT_DOUBLE_EQ(s->control().Item("Line1").Get("X2").Number(), balances.Left());
}

// Batch 000001 as a bookkeeper reads it: the screen's short captions, the
// bank currency's decimals, a finder button only where the field has one.
TEST_F(BatchEntry, TheBatchShowsShortCaptionsAndTheBankCurrencysDecimals) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  struct Case {
    const char* control;
    const char* caption;
    const char* text;  // nullptr: not looked at
    bool finder, add;
  };
  const Case cases[] = {
      {"fecQMBCTL_BATCHID", "Batch", "000001", true, true},
      {"fecQMBCTL_BANKCODE", "Bank", "TDBANK", true, false},
      {"fecQMBCTL_TOTDEBIT", "Total Receipts", "250.00", false, false},
      {"fecQMBCTL_TOTCREDIT", "Total Payments", "75.50", false, false},
      {"fecQMBTHD_ENTRYNO", "Entry", nullptr, true, true},
      {"fecQMBTHD_ENTRYTYPE", "Entry Type", nullptr, false, false},
      {"fecQMBTHD_DATE", "Date", nullptr, false, false},
      {"fecQMBTHD_REFERENCE", "Reference", nullptr, true, false},
      {"fecQMBTHD_MISCCODE", "Misc. Code", nullptr, true, false},
      {"fecQMBTHD_TEXTDESC", "Description", "Office rent", false, false},
      {"fecQMBTHD_DISTCODE", "Distribution Set", nullptr, true, false},
      {"fecQMBTHD_SWCHEQUE", "Print Cheque", nullptr, false, false},
      {"fecQMBTHD_TOTAMOUNT", "Entry Total", "-75.50", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto& fe = static_cast<ui::FieldEditControl&>(s->control().Item(c.control));
    EXPECT_EQ(fe.Get(ui::props::kCaption).Text(), c.caption);
    if (c.text != nullptr) {
      EXPECT_EQ(fe.Get(ui::props::kText).Text(), c.text);
    }
    EXPECT_EQ(fe.finder_button(), c.finder);
    EXPECT_EQ(fe.new_button(), c.add);
  }
  // The entry type is a list showing its value's caption, the switches
  // check boxes; the balances frame holds its last row.
  using Style = ui::FieldEditControl::Style;
  auto style = [&](const char* name) {
    return static_cast<ui::FieldEditControl&>(s->control().Item(name)).style();
  };
  EXPECT_EQ(style("fecQMBTHD_ENTRYTYPE"), Style::kList);
  EXPECT_EQ(style("fecQMBTHD_CLASSTYPE"), Style::kList);
  for (const char* c : {"fecQMBTHD_SWCHEQUE", "fecQMBTHD_SWCASH", "fecQMBTHD_SWEFT"}) {
    EXPECT_EQ(style(c), Style::kCheck) << c;
  }
  const auto types = s->ds("dsQMBTHD").Presentation("ENTRYTYPE").list;
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(Text(*s, "fecQMBTHD_ENTRYTYPE"), types.front().second);
  EXPECT_NE(Text(*s, "fecQMBTHD_ENTRYTYPE"), "0");
  const ui::Control& frame = s->control().Item("frameBalances");
  const ui::Control& credit = s->control().Item("fecQMBCTL_TOTCREDIT");
  EXPECT_LT(credit.Top() + credit.Height(), frame.Top() + frame.Height());
  // The entry's one line: its place, its amounts with the same decimals.
  auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBTDT"));
  const std::pair<const char*, const char*> cells[] = {
      {"DETAILNO", "1"}, {"DEBITAMT", "0.00"}, {"CREDITAMT", "75.50"}, {"GLAMOUNT", "-75.50"}};
  for (const auto& [field, shown] : cells) {
    EXPECT_EQ(grid.CellText(1, grid.ColumnOf(field)), shown) << field;
  }
  s->CloseUIApp();
}


// A bookkeeper's receipt on a new batch at TDBANK: typed, saved, edited,
// saved again and deleted, the batch's totals following on the screen and
// in the stored batch row.
TEST_F(BatchEntry, AReceiptIsTypedSavedEditedAndDeleted) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state().CurrentBatchID, batch);
  ASSERT_EQ(s->state().BankCode, "TDBANK");
  EXPECT_EQ(s->state().EntryMode, kNewEntry);
  EXPECT_EQ(Caption(*s, framework::kSaveButton), "&Add");
  EXPECT_TRUE(Usable(*s, "fecQMBCTL_BANKCODE"));

  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  const std::string payee = Stored("QM0005", {{"MISCCODE", "1000"}}, "MISCNAME");
  ASSERT_NE(payee, "");
  EXPECT_EQ(Caption(*s, "lblMISCCODE_DESC"), payee);
  Type(*s, "fecQMBTHD_TEXTDESC", "Refund of overpayment");
  TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "250"}});
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors), std::vector<std::string>{});
  EXPECT_TRUE(s->state().EntrySaved);
  EXPECT_EQ(s->state().EntryMode, kSavedEntry);
  EXPECT_EQ(Caption(*s, framework::kSaveButton), "&Save");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_FALSE(Usable(*s, "fecQMBCTL_BANKCODE"));
  EXPECT_TRUE(Usable(*s, "APP_Delete_Button"));
  struct Totals {
    const char* entries;
    const char* receipts;
  };
  auto expect_totals = [&](const Totals& t) {
    EXPECT_EQ(Text(*s, "fecQMBCTL_CNTENTRY"), t.entries);
    EXPECT_EQ(Text(*s, "fecQMBCTL_TOTDEBIT"), t.receipts);
    EXPECT_EQ(Stored("QM0009", {{"BATCHID", batch}}, "CNTENTRY"), t.entries);
    EXPECT_EQ(ui::Value(Stored("QM0009", {{"BATCHID", batch}}, "TOTDEBIT")).Number(),
              ui::Value(t.receipts).Number());
  };
  {
    SCOPED_TRACE("inserted");
    expect_totals({"1", "250.00"});
  }

  // The line's amount edited in its row, then saved.
  auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBTDT"));
  ASSERT_EQ(grid.RowCount(), 2);  // the line and the blank row
  user_.Cell("avlcQMBTDT", ui::CellAction::kType, 1, grid.ColumnOf("DEBITAMT"), "300",
             s->control().window());
  desktop_.DoEvents();
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Click(*s, framework::kSaveButton);
  EXPECT_TRUE(s->state().EntrySaved);
  {
    SCOPED_TRACE("updated");
    expect_totals({"1", "300.00"});
  }

  // Deleted after the question: a new entry starts, the totals go back.
  const std::size_t boxes = user_.boxes_asked().size();
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, "APP_Delete_Button");
  ASSERT_EQ(user_.boxes_asked().size(), boxes + 1);
  EXPECT_EQ(user_.boxes_asked()[boxes].prompt,
            "Are you sure you want to delete entry number 00001 ?");
  EXPECT_EQ(s->state().EntryMode, kNewEntry);
  EXPECT_EQ(Caption(*s, framework::kSaveButton), "&Add");
  {
    SCOPED_TRACE("deleted");
    expect_totals({"0", "0.00"});
  }
  s->CloseUIApp();
}

// The Year/Period picker shows the entry's own fiscal year and period: a
// new entry's (from its date) on a screen just opened, and a new date's.
TEST_F(BatchEntry, TheYearAndPeriodFollowTheEntrysDate) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state().EntryMode, kNewEntry);
  ui::DataSource& header = s->ds("dsQMBTHD");
  ui::Control& picker = s->control().Item("fecQMBTHD_YEARPERIOD");
  const std::int64_t year = header.FieldValue("FISCYR").Int();
  ASSERT_GT(year, 0);
  EXPECT_EQ(picker.Get("Year").Int(), year);
  EXPECT_EQ(picker.Get("Period").Int(), header.FieldValue("PERIOD").Int());

  Type(*s, "fecQMBTHD_DATE", std::to_string(year) + "-03-15");
  ASSERT_EQ(header.FieldValue("PERIOD").Int(), 3);
  EXPECT_EQ(picker.Get("Year").Int(), year);
  EXPECT_EQ(picker.Get("Period").Int(), 3);
  s->CloseUIApp();
}

// An entry number typed without its leading zeros ("1") shows that entry,
// as "00001" does.
TEST_F(BatchEntry, AnEntryNumberTypedWithoutItsZerosShowsThatEntry) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  Type(*s, "fecQMBTHD_TEXTDESC", "First entry");
  TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "10"}});
  Click(*s, framework::kSaveButton);
  ASSERT_TRUE(s->state().EntrySaved);
  Press(*s, "fecQMBTHD_ENTRYNO", ui::kButtonNew);
  ASSERT_EQ(s->state().EntryMode, kNewEntry);
  ASSERT_EQ(Text(*s, "fecQMBTHD_ENTRYNO"), "00002");
  Type(*s, "fecQMBTHD_ENTRYNO", "1");
  EXPECT_EQ(Text(*s, "fecQMBTHD_ENTRYNO"), "00001");
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(Text(*s, "fecQMBTHD_TEXTDESC")), "First entry");
  EXPECT_EQ(s->state().EntryMode, kSavedEntry);
  s->CloseUIApp();
}

// Leaving an entry with unsaved work asks first: 20408 with its number for
// a new entry, 20409 for a saved one. Yes saves and moves on, No drops the
// work and moves on, Cancel stays; a save that fails after Yes stays too.
TEST_F(BatchEntry, LeavingUnsavedWorkAsksFirst) {
  struct Case {
    const char* what;
    bool saved_first;  // the entry was saved, then its description changed
    bool with_line;
    int answer;
    const char* prompt;
    bool moved;          // a new entry started
    const char* stored;  // the entry's stored description ("" none)
  };
  const Case cases[] = {
      {"new, Yes", false, true, ui::kAnswerYes, "Do you want to add entry number 00001 ?", true,
       "Rent"},
      {"new, No", false, true, ui::kAnswerNo, "Do you want to add entry number 00001 ?", true, ""},
      {"new, Cancel", false, true, ui::kAnswerCancel, "Do you want to add entry number 00001 ?",
       false, ""},
      {"saved, Yes", true, true, ui::kAnswerYes, "Do you want to save your changes?", true,
       "Rent"},
      {"saved, No", true, true, ui::kAnswerNo, "Do you want to save your changes?", true,
       "First"},
      {"saved, Cancel", true, true, ui::kAnswerCancel, "Do you want to save your changes?", false,
       "First"},
      {"new without a line, Yes: the insert is refused", false, false, ui::kAnswerYes,
       "Do you want to add entry number 00001 ?", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a company of its own
    const std::string batch = NewBatch();
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
    ASSERT_NE(s, nullptr);
    Type(*s, "fecQMBTHD_MISCCODE", "1000");
    Type(*s, "fecQMBTHD_TEXTDESC", "First");
    if (c.with_line) TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "10"}});
    if (c.saved_first) {
      Click(*s, framework::kSaveButton);
      ASSERT_TRUE(s->state().EntrySaved);
    }
    Type(*s, "fecQMBTHD_TEXTDESC", "Rent");
    ASSERT_TRUE(Usable(*s, framework::kSaveButton));
    const std::size_t boxes = user_.boxes_asked().size();
    user_.AnswerBox(c.answer);
    Press(*s, "fecQMBTHD_ENTRYNO", ui::kButtonNew);
    ASSERT_GT(user_.boxes_asked().size(), boxes);
    EXPECT_EQ(user_.boxes_asked()[boxes].prompt, c.prompt);
    // Yes, No and Cancel with the second button the default.
    EXPECT_EQ(user_.boxes_asked()[boxes].style & 0xF07, ui::kBoxYesNoCancel | 256);
    if (c.moved) {
      EXPECT_EQ(s->state().EntryMode, kNewEntry);
      EXPECT_EQ(Text(*s, "fecQMBTHD_TEXTDESC"), "");
      EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    } else {
      // The user stays on his work, Save still usable.
      EXPECT_EQ(Text(*s, "fecQMBTHD_TEXTDESC"), "Rent");
      EXPECT_EQ(Text(*s, "fecQMBTHD_ENTRYNO"), "00001");
      EXPECT_TRUE(Usable(*s, framework::kSaveButton));
    }
    const std::string stored =
        Stored("QM0010", {{"BATCHID", batch}, {"ENTRYNO", "00001"}}, "TEXTDESC");
    EXPECT_EQ(stored, *c.stored ? c.stored : "<not found>");
    s->CloseUIApp();
  }
}

// A batch that may only be looked at asks nothing on leaving and is never
// written, whatever calls the save.
TEST_F(BatchEntry, AViewOnlyBatchNeverAsksNorSaves) {
  for (const char* batch : {kPosted, kReady}) {
    SCOPED_TRACE(batch);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + batch);
    ASSERT_NE(s, nullptr);
    const std::size_t boxes = user_.boxes_asked().size();
    s->DoSave();
    EXPECT_FALSE(s->state().EntrySaved);
    EXPECT_FALSE(s->AskSaveChanges());
    EXPECT_TRUE(s->QueryCloseUIApp());
    EXPECT_EQ(user_.boxes_asked().size(), boxes);
    s->CloseUIApp();
  }
}

// Each header finder is set up before it opens: its view, its filter (every
// value quoted, so a typed value never changes the filter's structure) and
// where it starts.
TEST_F(BatchEntry, TheHeaderFindersAreSetUpBeforeTheyOpen) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  ui::DataSource& header = s->ds("dsQMBTHD");
  ASSERT_TRUE(header.Put("REFERENCE", ui::Value("123"), false));
  auto q = [](const std::string& v) { return host::db::FilterQuote(v); };
  auto h = [&](const char* field) { return header.FieldValue(field).Text(); };
  const std::string home = s->main().company().functional_currency;
  struct Case {
    const char* control;
    std::string view;
    std::string filter;
    std::int32_t start;
    std::vector<std::string> key;
  };
  const Case cases[] = {
      {"fecQMBTHD_ENTRYNO", "", "BATCHID = " + q("000001"), 2, {}},
      {"fecQMBTHD_REFERENCE", "QM0018", "BANKCODE = " + q("TDBANK"), 3,
       {h("BANKCODE"), "         123"}},
      {"fecQMBTHD_ZQCATEGORY", "QM0051", "DFAULTCODE = " + q("TDBANK"), 3,
       {"TDBANK", h("ZQCATEGORY")}},
      {"fecQMBTHD_BT2GLRTTYP", "CS0005", "HOMECUR = " + q(home) + " AND RATETYPE != " + q(""), 0,
       {}},
      {"fecQMBTHD_BT2GLRATE", "CS0006",
       "(HOMECUR = " + q(h("BT2GLCURHM")) + ") AND (RATETYPE = " + q(h("BT2GLRTTYP")) +
           ") AND (SOURCECUR = " + q(h("BT2GLCURSR")) + ")",
       3, {h("BT2GLCURHM"), h("BT2GLRTTYP"), h("BT2GLCURSR"), h("BT2GLDATE")}},
      {"fecQMBTHD_BK2GLRATE", "CS0006",
       "(HOMECUR = " + q(h("BK2GLCURHM")) + ") AND (RATETYPE = " + q(h("BK2GLRTTYP")) +
           ") AND (SOURCECUR = " + q(h("BK2GLCURSR")) + ")",
       3, {h("BK2GLCURHM"), h("BK2GLRTTYP"), h("BK2GLCURSR"), h("BK2GLDATE")}},
      {"fecQMBTHD_TAXGROUP", "TX0003", "", 3, {h("TAXGROUP"), h("CLASSTYPE")}},
      {"fecQMBTHD_DISTCODE", "QM0067", "", 1, {}},
      {"fecQMBTHD_MISCCODE", "QM0005", "", 3, {h("MISCCODE")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    s->SetUpFinder(c.control);
    const ui::Finder& f =
        static_cast<ui::FieldEditControl&>(s->control().Item(c.control)).finder();
    EXPECT_EQ(f.ViewID, c.view);
    EXPECT_EQ(f.Filter, c.filter);
    EXPECT_EQ(f.InitKeyType, c.start);
    std::vector<std::string> key;
    for (const ui::Value& v : f.InitKeyValue) key.push_back(v.Text());
    EXPECT_EQ(key, c.key);
  }
  // The reference's finder lists the references the bank has used (the
  // posted batch's transactions).
  user_.Button("fecQMBTHD_REFERENCE", ui::kButtonFinder, ui::kNoIndex, s->control().window());
  user_.Call([this] {
    ASSERT_NE(desktop_.top_modal(), nullptr);
    EXPECT_EQ(desktop_.top_modal()->name(), "frmFinder");
  });
  user_.Click("cmdCancel");
  desktop_.DoEvents();
  EXPECT_FALSE(static_cast<ui::FieldEditControl&>(s->control().Item("fecQMBTHD_REFERENCE"))
                   .finder()
                   .rows()
                   .empty());

  // A bank code holding a double quote stays one quoted value: the
  // transfer batch's payee finder leaves out exactly that bank, and its
  // filter is one the bank view takes.
  Desk t = SignOn("ADMIN");
  BatchEntryScreen* transfer = Open(t, std::string("P_QMBCTL") + kTransfer);
  ASSERT_NE(transfer, nullptr);
  const std::string odd = "X\") OR (\"X";
  transfer->ds("dsQMBCTL").Put("BANKCODE", ui::Value(odd), false);
  transfer->SetUpFinder("fecQMBTHD_MISCCODE");
  const ui::Finder& f =
      static_cast<ui::FieldEditControl&>(transfer->control().Item("fecQMBTHD_MISCCODE")).finder();
  EXPECT_EQ(f.ViewID, "QM0003");
  EXPECT_EQ(f.Filter, "(BANKCODE != " + q(odd) + ")");
  auto on = host::testing::SignOnTo(company_, "ADMIN");
  host::client::View banks;
  ASSERT_TRUE(on->client.Open("QM0003", &banks).ok());
  ASSERT_TRUE(banks.Browse(f.Filter, true).ok());
  std::vector<std::string> listed;
  while (banks.Run(QM_OP_FETCH).ok()) {
    std::string code;
    banks.Get("BANKCODE", &code);
    listed.push_back(code);
  }
  // Every bank is listed: the quote ended no literal early.
  EXPECT_EQ(listed.size(), 2u) << testing::PrintToString(listed);
}

// The payee code's list by entry type and batch, and the program its New
// button opens (without a record: the key it records is empty).
TEST_F(BatchEntry, ThePayeeCodeListsAndCreatesByEntryType) {
  struct ListCase {
    std::int16_t entry_type, batch_type;
    bool retrieved;
    const char* ledger;
    const char* view;
    bool other_banks;
    const char* program;
  };
  const ListCase lists[] = {
      {0, kTransferBatch, false, "QM", "QM0003", true, "QM4200"},
      {1, kNormalBatch, false, "QM", "AP0015", false, "AP1200"},
      {0, kNormalBatch, true, "AP", "AP0015", false, "QM4500"},
      {2, kEftBatch, false, "QM", "AR0024", false, "AR1300"},
      {0, kNormalBatch, true, "AR", "AR0024", false, "QM4500"},
      {0, kNormalBatch, false, "QM", "QM0005", false, "QM4500"},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(std::to_string(c.entry_type) + " " + std::to_string(c.batch_type) + " " +
                 c.ledger);
    const PayeeFinder f = PayeeFinderFor(c.entry_type, c.batch_type, c.retrieved, c.ledger);
    EXPECT_EQ(f.view, c.view);
    EXPECT_EQ(f.other_banks, c.other_banks);
    EXPECT_EQ(f.display.front(), 1);
    EXPECT_EQ(PayeeNewProgram(c.entry_type, c.batch_type), c.program);
  }

  // Through the screen: New on the payee code of a new entry of each type,
  // and New on the distribution code.
  Desk d = SignOn("ADMIN");
  std::vector<std::string> ours;
  for (const char* program : {"QM4200", "QM4500", "QM4400"}) {
    d.host->Register(program, [program, &ours](ui::Desktop&) {
      return std::make_unique<desk::StubScreen>(program, &ours);
    });
  }
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  Press(*s, "fecQMBTHD_ENTRYNO", ui::kButtonNew);
  ASSERT_EQ(s->state().EntryMode, kNewEntry);
  for (int type : {1, 2, 0}) {
    ASSERT_TRUE(s->ds("dsQMBTHD").Put("ENTRYTYPE", ui::Value(type), true)) << type;
    Press(*s, "fecQMBTHD_MISCCODE", ui::kButtonNew);
  }
  Press(*s, "fecQMBTHD_DISTCODE", ui::kButtonNew);
  EXPECT_EQ(d.host->stub_log(), (std::vector<std::string>{"AP1200 ", "AR1300 "}));
  EXPECT_EQ(ours, (std::vector<std::string>{"QM4500 ", "QM4400 =\n"}));
  // The entry stayed new: the controls' own New did not run.
  EXPECT_EQ(s->state().EntryMode, kNewEntry);
}

// The payee's name follows the entry type and the batch; a code without a
// record says so, a batch retrieved from another ledger names the ledger.
TEST_F(BatchEntry, ThePayeeNameFollowsTheEntryTypeAndTheBatch) {
  // 000006 retrieved from A/R, editable.
  ASSERT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000000\ninit c\n"
                              "put c ENTRYTYPE 1 noverify\nput c SRCELEDGER AR noverify\n"
                              "update c\n"),
            "");
  EditRetrieved(true);
  auto name_of = [&](const char* view, const char* key, const char* code, const char* field) {
    const std::string n = Stored(view, {{key, code}}, field);
    return n == "<not found>" ? std::string() : n;
  };
  struct NameCase {
    const char* batch;
    int entry_type;
    const char* code;
    std::string name;
    const char* mask;
  };
  const NameCase names[] = {
      {"000001", 1, "1000", name_of("AP0015", "VENDORID", "1000", "VENDNAME"), "%-9D"},
      {"000001", 2, "1200", "Empire Retail LLC", "%-12c"},
      {kTransfer, 0, "USBANK", name_of("QM0003", "BANKCODE", "USBANK", "BANKNAME"), "%-12c"},
      {"000006", 0, "1100", "Maple Construction Ltd.", "%-12c"},
  };
  for (const NameCase& c : names) {
    SCOPED_TRACE(std::string(c.batch) + " type " + std::to_string(c.entry_type));
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + c.batch);
    ASSERT_NE(s, nullptr);
    Press(*s, "fecQMBTHD_ENTRYNO", ui::kButtonNew);
    ui::DataSource& header = s->ds("dsQMBTHD");
    EXPECT_NO_THROW(header.Put("ENTRYTYPE", ui::Value(c.entry_type), false));
    EXPECT_NO_THROW(header.Put("MISCCODE", ui::Value(c.code), false));
    s->ShowPayeeName();
    EXPECT_EQ(Field(*s, "dsQMBTMS", "NAME"), c.name);
    EXPECT_EQ(s->ReferenceMask(), c.mask);
    s->CloseUIApp();
  }
  struct LookUpCase {
    const char* batch;
    const char* code;
    std::string name;
  };
  const LookUpCase lookups[] = {
      {"000001", "1000", name_of("QM0005", "MISCCODE", "1000", "MISCNAME")},
      {"000001", "NOSUCH", "Not found"},
      {"000006", "1100", "Retrieved from AR"},  // a customer: no miscellaneous code
      {"000001", "", ""},
  };
  for (const LookUpCase& c : lookups) {
    SCOPED_TRACE(std::string(c.batch) + " " + c.code);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + c.batch);
    ASSERT_NE(s, nullptr);
    Press(*s, "fecQMBTHD_ENTRYNO", ui::kButtonNew);
    EXPECT_NO_THROW(s->ds("dsQMBTHD").Put("MISCCODE", ui::Value(c.code), false));
    s->LookUpPayee();
    EXPECT_EQ(Field(*s, "dsQMBTMS", "NAME"), c.name);
    EXPECT_EQ(Caption(*s, "lblMISCCODE_DESC"), c.name);
    s->CloseUIApp();
  }
}

// Another entry type for an entry with lines and a known payee asks first;
// No keeps the type on the screen and in the record. Print Cheque empties
// the reference and closes it.
TEST_F(BatchEntry, TheEntryTypeAndChequeChangesOfAnEntry) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state().CurrentEntryNo, "00002");
  ASSERT_EQ(Caption(*s, "lblMISCCODE_DESC"), "Acme Supplies");
  const std::size_t boxes = user_.boxes_asked().size();
  user_.AnswerBox(ui::kAnswerNo);
  s->ds("dsQMBTHD").Put("ENTRYTYPE", ui::Value(1), false);
  ASSERT_EQ(user_.boxes_asked().size(), boxes + 1) << testing::PrintToString(Shown(boxes));
  EXPECT_EQ(user_.boxes_asked()[boxes].prompt, "Acme Supplies will be cleared. Continue?");
  EXPECT_EQ(Field(*s, "dsQMBTHD", "ENTRYTYPE"), "0");
  EXPECT_EQ(Field(*s, "dsQMBTHD", "MISCCODE"), "1000");
  EXPECT_EQ(s->state().EntryType, 0);
  EXPECT_EQ(s->ReferenceMask(), "%-12c");

  // A new entry without lines changes type without a question.
  user_.AnswerBox(ui::kAnswerNo);  // the changes of 00002 are not kept
  Press(*s, "fecQMBTHD_ENTRYNO", ui::kButtonNew);
  ASSERT_EQ(s->state().EntryMode, kNewEntry);
  s->ds("dsQMBTHD").Put("REFERENCE", ui::Value("ABC"), false);
  s->ds("dsQMBTHD").Put("ENTRYTYPE", ui::Value(1), false);
  EXPECT_EQ(user_.boxes_asked().size(), boxes + 2) << testing::PrintToString(Shown(boxes));
  EXPECT_EQ(s->state().EntryType, 1);
  EXPECT_EQ(s->ReferenceMask(), "%-9D");
  EXPECT_EQ(Field(*s, "dsQMBTHD", "REFERENCE"), "");  // a cheque number is digits

  s->ds("dsQMBTHD").Put("ENTRYTYPE", ui::Value(0), false);
  s->ds("dsQMBTHD").Put("REFERENCE", ui::Value("R-7"), false);
  ASSERT_TRUE(Usable(*s, "fecQMBTHD_REFERENCE"));
  s->ds("dsQMBTHD").Put("SWCHEQUE", ui::Value(1), false);
  EXPECT_EQ(Field(*s, "dsQMBTHD", "REFERENCE"), "");
  EXPECT_FALSE(Usable(*s, "fecQMBTHD_REFERENCE"));
  EXPECT_FALSE(s->RequiredMark("fecQMBTHD_REFERENCE"));
}

// When an entry may be printed from the screen: not a transfer (unless it
// prints a deposit slip), no cheque printed yet, lines, not from A/P, not a
// single-reference batch; a line applying a document leaves Print as it is.
TEST(BatchEntryPrint, PrintFollowsTheEntryAndTheBatch) {
  struct Case {
    const char* what;
    PrintFacts facts;
    PrintButton expected;
  };
  const auto facts = [](std::int16_t type, bool cheque, int lines, bool deposit,
                        const char* ledger, int alloc, bool single) {
    PrintFacts f;
    f.batch_type = type;
    f.cheque_printed = cheque;
    f.lines = lines;
    f.deposit_slip = deposit;
    f.source_ledger = ledger;
    f.alloc_mode = alloc;
    f.single_reference = single;
    return f;
  };
  const Case cases[] = {
      {"an entry with lines", facts(kNormalBatch, false, 1, false, "QM", 0, false),
       PrintButton::kEnable},
      {"no lines", facts(kNormalBatch, false, 0, false, "QM", 0, false), PrintButton::kDisable},
      {"cheque printed", facts(kNormalBatch, true, 1, false, "QM", 0, false),
       PrintButton::kDisable},
      {"transfer", facts(kTransferBatch, false, 1, false, "QM", 0, false), PrintButton::kDisable},
      {"transfer with a deposit slip", facts(kTransferBatch, false, 1, true, "QM", 0, false),
       PrintButton::kEnable},
      {"single reference", facts(kNormalBatch, false, 1, false, "QM", 0, true),
       PrintButton::kDisable},
      {"retrieved from A/P", facts(kNormalBatch, false, 1, false, "AP", 0, false),
       PrintButton::kDisable},
      {"a line applying a document", facts(kNormalBatch, false, 1, false, "QM", 3, false),
       PrintButton::kLeave},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintRule(c.facts), c.expected) << c.what;
}

// The buttons and the header of an entry shown, by the entry and its batch.
TEST_F(BatchEntry, TheButtonsFollowTheEntryShown) {
  ASSERT_EQ(RunText(company_,
                    "open c QM0009\nopen h QM0010\nopen d QM0011\nopen p QM0014\n"
                    "open v QM0404\ncompose c h\ncompose h c d p v\ncompose d h - - -\n"
                    "compose v h\ncompose p h\nput c BATCHID 000001\nread c\n"
                    "put h BATCHID 000001\nput h ENTRYNO 00001\nread h\n"
                    "browse d \"BATCHID = \\\"000001\\\" AND ENTRYNO = \\\"00001\\\"\"\n"
                    "fetch d\nput h SWCHQPRN 1 noverify\nput h DATECHQPRN 20260302 noverify\n"
                    "update h\n"),
            "");
  struct Case {
    const char* what;
    std::string key;
    bool header_open, delete_, post, print;
    const char* cheque_label;
  };
  const Case cases[] = {
      {"a saved entry", "P_QMBANKZQ00000100002", true, true, true, true, ""},
      {"a printed cheque", "P_QMBANKZQ00000100001", false, false, true, false,
       "Printed on 2026-03-02"},
      {"Ready To Post", std::string("P_QMBCTL") + kReady, false, false, true, false, ""},
      {"posted", std::string("P_QMBCTL") + kPosted, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, c.key);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->state().EntryMode, kSavedEntry);
    EXPECT_EQ(Usable(*s, "fecQMBTHD_DATE"), c.header_open);
    EXPECT_EQ(Usable(*s, "fecQMBTHD_TEXTDESC"), c.header_open);
    EXPECT_EQ(Usable(*s, "APP_Delete_Button"), c.delete_);
    EXPECT_EQ(Usable(*s, "APP_Post_Button"), c.post);
    EXPECT_EQ(Usable(*s, "APP_Print_Button"), c.print);
    EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    EXPECT_EQ(Caption(*s, "lblCheckPrinted"), c.cheque_label);
    s->CloseUIApp();
  }
}

// With Auto Clear a saved entry gives way to the next new one, except in a
// batch from A/P and while the Apply Amounts form is loaded.
TEST_F(BatchEntry, AutoClearStartsTheNextEntry) {
  EditRetrieved(true);
  struct Case {
    const char* what;
    bool from_ap;
    bool apply_form;
    bool next;
  };
  const Case cases[] = {
      {"a cash book batch", false, false, true},
      {"a batch from A/P", true, false, false},
      {"Apply Amounts loaded", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string batch = c.from_ap ? std::string(kRetrieved) : NewBatch();
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->state().BatchViewOnly);
    s->AutoClear = true;
    Type(*s, "fecQMBTHD_MISCCODE", "1000");
    Type(*s, "fecQMBTHD_TEXTDESC", "Cash sale");
    TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "40"}});
    s->ApplyFormLoaded = c.apply_form;
    Click(*s, framework::kSaveButton);
    ASSERT_TRUE(s->state().EntrySaved) << testing::PrintToString(Shown());
    EXPECT_EQ(s->state().EntryMode, c.next ? kNewEntry : kSavedEntry);
    EXPECT_EQ(Text(*s, "fecQMBTHD_TEXTDESC"), c.next ? "" : "Cash sale");
    s->CloseUIApp();
    SetUp();
    EditRetrieved(true);
  }
}

// The receipt's save killed (SIGKILL) at each of its writes, the screen
// driven in a child: the entry with its line and payee row is stored whole
// or not at all, and the batch's count and totals match what is stored.
TEST_F(BatchEntry, ASaveKilledAtAnyWriteLeavesNoHalfEntry) {
  struct Stored {
    int entries = 0, lines = 0, payees = 0;
    std::string count, receipts;
  };
  auto rows = [](host::client::View& v, const std::string& filter) {
    int n = 0;
    if (!v.Browse(filter, true).ok()) return -1;
    while (v.Run(QM_OP_FETCH).ok()) ++n;
    return n;
  };
  auto stored = [&](const std::string& batch) {
    Stored st;
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View h, d, p, c;
    const std::string filter = "BATCHID = " + host::db::FilterQuote(batch);
    if (on->client.Open("QM0010", &h).ok()) st.entries = rows(h, filter);
    if (on->client.Open("QM0011", &d).ok()) st.lines = rows(d, filter);
    if (on->client.Open("QM0014", &p).ok()) st.payees = rows(p, filter);
    if (on->client.Open("QM0009", &c).ok() && c.Put("BATCHID", batch).ok() &&
        c.Run(QM_OP_READ).ok()) {
      c.Get("CNTENTRY", &st.count);
      c.Get("TOTDEBIT", &st.receipts);
    }
    return st;
  };
  // Everything up to the click happens before the counting starts.
  std::string batch;
  BatchEntryScreen* s = nullptr;
  Desk d;
  auto drop = [&] {
    // The screen's host before its sign-on.
    d.host.reset();
    d.sign_on.reset();
  };
  auto prepare = [&] {
    drop();
    SetUp();
    batch = NewBatch();
    d = SignOn("ADMIN");
    s = Open(d, "P_QMBCTL" + batch);
    ASSERT_NE(s, nullptr);
    Type(*s, "fecQMBTHD_MISCCODE", "1000");
    Type(*s, "fecQMBTHD_TEXTDESC", "Refund of overpayment");
    TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "250"}});
  };
  auto save = [&] {
    Click(*s, framework::kSaveButton);
    return s->state().EntrySaved;
  };
  prepare();
  const int writes = host::testing::CountWrites(save);
  ASSERT_GT(writes, 0);
  for (int n = 1; n <= writes + 1; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    // Afresh each time, the first too: the count's child saved its entry,
    // whose number the screen's entry shows.
    prepare();
    const auto outcome = host::testing::RunKilledAtWrite(n, save);
    ASSERT_NE(outcome, host::testing::KilledOutcome::kFailed);
    drop();  // the parent's screen goes before the company is read
    const Stored st = stored(batch);
    const bool whole = st.entries == 1;
    EXPECT_EQ(st.lines, whole ? 1 : 0);
    EXPECT_EQ(st.payees, whole ? 1 : 0);
    EXPECT_EQ(st.count, whole ? "1" : "0");
    EXPECT_EQ(ui::Value(st.receipts).Number(), whole ? 250 : 0);
    if (n > writes) {
      EXPECT_TRUE(whole);
    }
  }
}

// A save whose line the view refuses (a build of the detail line view that
// refuses every update, served as QM0011 while the test runs): Save
// answers failure, the header row is as it was, the user's typing and Save
// stay, and the errors were shown once.
TEST_F(BatchEntry, ARefusedLineLeavesTheHeaderAsItWas) {
  const auto served = Serve("QM0011", std::string("QM0011 QM QMBTDTRF ") + QM_REFUSING_LINES);
  ASSERT_NE(served, nullptr);

  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state().CurrentEntryNo, "00002");
  auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBTDT"));
  user_.Cell("avlcQMBTDT", ui::CellAction::kType, 1, grid.ColumnOf("CREDITAMT"), "80",
             s->control().window());
  desktop_.DoEvents();
  Type(*s, "fecQMBTHD_TEXTDESC", "Office rent, March");
  ASSERT_TRUE(Usable(*s, framework::kSaveButton));
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_FALSE(s->state().EntrySaved);
  ASSERT_EQ(user_.errors_shown().size(), errors + 1);
  const auto shown = Shown(user_.boxes_asked().size(), errors);
  // The view's refusal is shown even where the view left no message of its own.
  EXPECT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
  EXPECT_TRUE(Has(shown, "This build of the detail lines refuses every update.") ||
              Has(shown, "Update: view QM0011 answered 1000"))
      << testing::PrintToString(shown);
  const std::vector<std::pair<const char*, std::string>> key = {{"BATCHID", "000001"},
                                                                {"ENTRYNO", "00002"}};
  EXPECT_EQ(Stored("QM0010", key, "TEXTDESC"), "Office rent");
  EXPECT_EQ(ui::Value(Stored("QM0010", key, "TOTAMOUNT")).Number(), -75.5);
  EXPECT_EQ(Text(*s, "fecQMBTHD_TEXTDESC"), "Office rent, March");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(s->state().EntryMode, kSavedEntry);
}

// Bad input: a code that does not exist (a distribution set, a vendor) is
// refused by the view and shown from the session's list; the typing of the
// entry stays and nothing is written.
TEST_F(BatchEntry, RefusedInputIsShownAndNothingIsWritten) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_TEXTDESC", "Petty cash");
  struct Case {
    const char* control;
    const char* typed;
    int entry_type;
  };
  const Case cases[] = {{"fecQMBTHD_DISTCODE", "NOSUCH", 0}, {"fecQMBTHD_MISCCODE", "NOSUCH", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const std::size_t errors = user_.errors_shown().size();
    if (c.entry_type != 0) s->ds("dsQMBTHD").Put("ENTRYTYPE", ui::Value(c.entry_type), true);
    Type(*s, c.control, c.typed);
    ASSERT_EQ(user_.errors_shown().size(), errors + 1);
    EXPECT_FALSE(user_.errors_shown().back().empty());
    EXPECT_NE(Field(*s, "dsQMBTHD", c.control + 10), c.typed);
  }
  EXPECT_EQ(Text(*s, "fecQMBTHD_TEXTDESC"), "Petty cash");
  EXPECT_EQ(s->state().EntryMode, kNewEntry);
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(Stored("QM0009", {{"BATCHID", batch}}, "CNTENTRY"), "0");
}

// The payee code's zoom opens the payee details under the title of the
// entry type (the form answers "cancelled" for now: nothing changes); an
// empty code opens nothing.
TEST_F(BatchEntry, ThePayeeZoomOpensTheDetailsOfACode) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  const int w = s->control().window();
  user_.Button("fecQMBTHD_MISCCODE", ui::kButtonZoom, ui::kNoIndex, w);
  user_.Click("cmdClose");
  desktop_.DoEvents();
  EXPECT_EQ(s->state().SubformCaption, "Miscellaneous Code Details");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(desktop_.modal_stack().size(), 0u);

  Press(*s, "fecQMBTHD_ENTRYNO", ui::kButtonNew);
  s->state().SubformCaption.clear();
  Press(*s, "fecQMBTHD_MISCCODE", ui::kButtonZoom);
  EXPECT_EQ(s->state().SubformCaption, "");
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
}

// A batch of another user (9003: the batch view's message) is not shown:
// the number before comes back and nothing is locked. A batch that may
// only be looked at and has no entry (the retrieved batch, cleared) gives
// 21346 with its number and the entry number locked.
TEST_F(BatchEntry, ABatchOfAnotherUserOrWithoutEntriesIsNotShown) {
  SetRight("CLERK", "QM1200", true);
  SetRight("CLERK", "QMBTCHES", false);
  {
    Desk d = SignOn("CLERK");
    BatchEntryScreen* s = Open(d);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->UIAppIsOpen()) << testing::PrintToString(Shown());
    const std::size_t errors = user_.errors_shown().size(), boxes = user_.boxes_asked().size();
    Type(*s, "fecQMBCTL_BATCHID", "000001");
    EXPECT_TRUE(Has(Shown(boxes, errors),
                    "Batch of another user: CLERK may see only the batches he created."))
        << testing::PrintToString(Shown(boxes, errors));
    EXPECT_EQ(s->state().CurrentBatchID, "000000");
    EXPECT_EQ(Field(*s, "dsQMBCTL", "BATCHID"), "000000");
    EXPECT_EQ(s->locked_batch(), "");
    s->CloseUIApp();
  }
  EditRetrieved(false);
  const std::string empty = kRetrieved;
  Desk d = SignOn("ADMIN");
  const std::size_t errors = user_.errors_shown().size(), boxes = user_.boxes_asked().size();
  BatchEntryScreen* s = Open(d, "P_QMBCTL" + empty);
  ASSERT_NE(s, nullptr);
  const auto shown = Shown(boxes, errors);
  EXPECT_TRUE(Has(shown, "Batch " + empty +
                             " has already been cleared and therefore cannot be displayed."))
      << testing::PrintToString(shown);
  EXPECT_TRUE(s->state().BatchViewOnly);
  EXPECT_EQ(s->locked_batch(), "");
  for (const char* c : {"fecQMBTHD_ENTRYNO", "fecQMBTHD_ENTRYTYPE"}) {
    EXPECT_FALSE(s->control().Item(c).Get(ui::props::kEnabled).Bool()) << c;
  }
  s->CloseUIApp();
}

// Before the Jobs and Apply Amounts forms open, the composed views' handles
// go to the additional lines and to the open-document source, each as the
// view it names holds it.
TEST_F(BatchEntry, TheComposedViewsHandlesAreShared) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  ui::DataSource& documents = s->ds("dsAROBS");
  ASSERT_TRUE(documents.active());
  s->ShareBatchViewHandles(documents);
  const std::pair<const char*, const char*> handles[] = {
      {"QMBTHDRVH", "dsQMBTDT"}, {"QMBTHDVW", "dsQMBTDT"}, {"QMBTDTRVH", "dsQMBTHD"},
      {"QMBTDTVW", "dsQMBTHD"},  {"QMBTSDRVH", "dsQMBTDT"}, {"QMBTSDVW", "dsQMBTDT"},
      {"QMBTADRVH", "dsQMBTSD"}, {"QMBTADVW", "dsQMBTSD"}};
  for (const auto& [field, from] : handles) {
    const std::int32_t handle = s->ds(from).FieldValue(field).Int();
    EXPECT_NE(handle, 0) << field;
    EXPECT_EQ(documents.FieldValue(field).Int(), handle) << field;
  }
  for (const char* field : {"QMBTHDRVH", "QMBTHDVW"}) {
    EXPECT_EQ(s->ds("dsQMBTAD").FieldValue(field).Int(), s->ds("dsQMBTDT").FieldValue(field).Int())
        << field;
  }
  s->CloseUIApp();
}

// A multicurrency bank opens its currency band above the entry: the
// entry's fields and the grid stand 445 twips lower than at a
// single-currency bank, the grid's bottom where it was; the entry currency
// and its rate type stand in the band.
TEST_F(BatchEntry, TheBankCurrencyBandMovesTheEntryAndTheGrid) {
  ASSERT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000000\ninit c\n"
                              "put c BANKCODE USBANK\nupdate c\nexpect 0\n"),
            "");
  Desk single = SignOn("ADMIN");
  BatchEntryScreen* cad = Open(single, "P_QMBCTL000001");
  ASSERT_NE(cad, nullptr);
  ASSERT_FALSE(cad->state().MulticurrencyBank);
  Desk multi = SignOn("ADMIN");
  BatchEntryScreen* usd = Open(multi, "P_QMBCTL000006");
  ASSERT_NE(usd, nullptr);
  ASSERT_TRUE(usd->state().MulticurrencyBank);
  auto top = [](BatchEntryScreen* s, const char* c) { return s->control().Item(c).Top(); };
  for (const char* c : {"avlcQMBTDT", "fecQMBTHD_ENTRYNO", "fecQMBTHD_TEXTDESC", "panelBtchS"}) {
    EXPECT_EQ(top(usd, c), top(cad, c) + 445) << c;
  }
  auto bottom = [](BatchEntryScreen* s) {
    const ui::Control& g = s->control().Item("avlcQMBTDT");
    return g.Top() + g.Height();
  };
  EXPECT_EQ(bottom(usd), bottom(cad));
  EXPECT_TRUE(usd->control().Item("frameBankCurrency").EffectiveVisible());
  EXPECT_EQ(Caption(*usd, "lblBankCurrency"), "USD");
  EXPECT_FALSE(cad->control().Item("frameBankCurrency").EffectiveVisible());
  for (const char* c : {"fecQMBTHD_BT2GLCURSR", "fecQMBTHD_BT2GLRTTYP"}) {
    EXPECT_LT(top(usd, c), top(usd, "fecQMBTHD_ENTRYNO")) << c;
    EXPECT_GE(top(usd, c), top(usd, "frameBankCurrency")) << c;
  }
  usd->CloseUIApp();
  cad->CloseUIApp();
}

// The launch reads the user's settings: "EXPANDBCTL" "1" opens Batch
// Control at once on a new-batch key's batch, any other value does not;
// "AUTOCLEAR" checks its menu item. Then every field of the batch sources
// has its notification switch on.
TEST_F(BatchEntry, ANewBatchKeyOpensBatchControlOnlyWhenAsked) {
  for (const char* stored : {"1", "0"}) {
    SCOPED_TRACE(stored);
    {
      Desk w = SignOn("ADMIN");
      BatchEntryScreen* writer = Open(w);
      ASSERT_NE(writer, nullptr);
      ASSERT_EQ(writer->UISession()->WriteUserPreference("QM1200", "EXPANDBCTL", stored), 0);
      ASSERT_EQ(writer->UISession()->WriteUserPreference("QM1200", "AUTOCLEAR", "1"), 0);
      writer->CloseUIApp();
    }
    // The form opens inside the screen's open, before the scripted user
    // can be queued for it: the desktop's word that a modal form waits
    // (and is then ended) says it was shown.
    bool opened = false;
    desktop_.set_stall([&](const std::string& why) {
      if (why.find("frmBtchB") != std::string::npos) opened = true;
    });
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, "P_QMBCTL_NEW000001");
    ASSERT_NE(s, nullptr);
    desktop_.DoEvents();
    EXPECT_EQ(opened, std::string(stored) == "1");
    EXPECT_TRUE(s->AutoClear);
    EXPECT_TRUE(s->control().Item("mnuSettings_AutoClear").Get(ui::props::kChecked).Bool());
    for (const char* name : {"dsQMBCTL", "dsQMBTHD", "dsQMBTDT", "dsQMBTMS", "dsQMBTAD"}) {
      ui::DataSource& source = s->ds(name);
      std::int32_t off = 0;
      for (std::int32_t i = 1, n = source.Fields().Count(); i <= n; ++i) {
        if (!source.Fields().Item(ui::Value(i)).notify) ++off;
      }
      EXPECT_EQ(off, 0) << name;
    }
    s->CloseUIApp();
  }
}

// A batch the view cannot read (9002, from a build of the batch control
// view served as QM0009 while the test runs) is shown read-only: the bank
// code disabled, no new entry, no lock, the refusal shown.
TEST_F(BatchEntry, AnUnreadableBatchIsOnlyLookedAt) {
  const auto served = Serve("QM0009", std::string("QM0009 QM QMBCTLRF ") + QM_UNREADABLE_BATCHES);
  ASSERT_NE(served, nullptr);
  Desk d = SignOn("ADMIN");
  const std::size_t errors = user_.errors_shown().size();
  BatchEntryScreen* s = Open(d, "P_QMBCTL000001");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->state().LastBatchReadCode, 9002);
  EXPECT_TRUE(s->state().BatchViewOnly);
  EXPECT_EQ(s->locked_batch(), "");
  EXPECT_FALSE(s->control().Item("fecQMBCTL_BANKCODE").Get(ui::props::kEnabled).Bool());
  EXPECT_TRUE(s->ButtonOff("fecQMBTHD_ENTRYNO", ui::kButtonNew));
  // The read's refusal is shown: it never passes in silence.
  EXPECT_TRUE(Has(Shown(0, errors), "Read: view QM0009 answered 9002"))
      << testing::PrintToString(Shown(0, errors));
  s->CloseUIApp();
}

// What the screen keeps of an entry's lines is its own lines', whichever
// batches hold lines before and after them: the total of each entry of
// batch 000001, and the header's total once a line is added.
TEST_F(BatchEntry, AnEntrysOwnLinesDecideItsTotal) {
  struct Case {
    const char* key;
    double total;
  };
  const Case cases[] = {{"P_QMBANKZQ00000100001", 250.0}, {"P_QMBANKZQ00000100002", -75.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = Open(d, c.key);
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->EntryTotal(), c.total);
    s->CloseUIApp();
  }
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, "P_QMBANKZQ00000100002");
  ASSERT_NE(s, nullptr);
  TypeLine(*s, {{"SRCECODE", "PY"}, {"ACCTID", "6100"}, {"CREDITAMT", "10"}});
  user_.Call([&] { s->lines_grid().SaveNewRow(); });
  desktop_.DoEvents();
  EXPECT_DOUBLE_EQ(s->EntryTotal(), -85.5);
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::batch_entry
