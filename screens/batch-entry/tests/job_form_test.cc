// The job form (frmJob) and the job adjustment form (frmJobAdj) through the
// UI model, opened as a bookkeeper opens them, on the sample company with
// job_company.qms: the sample project (contract C-1000 with projects P-100
// and the fixed-price P-110, the basic contract C-4000), customer 1100's
// job-related invoice INV-1100-01 (2,260.00 over two job lines) and the
// empty batches 000001 (receipts) and 000002 (miscellaneous entries).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "screens/batch-entry/apply_form.h"
#include "batch_entry_desk.h"
#include "screens/batch-entry/batch_entry_screen.h"
#include "host/client/client.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "screens/batch-entry/job_form.h"

namespace screens::batch_entry {
namespace {

namespace ui = host::ui;
using host::testing::ShellQuote;

constexpr char kReceipts[] = "000001";
constexpr char kCosts[] = "000002";

class JobForms : public test_desk::BatchEntryDesk<JobForms> {
 public:
  static void MakeCompany(const std::string& company) {
    ASSERT_EQ(Qm("company create " + ShellQuote(company) + " --sample"), "");
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    ASSERT_EQ(Run(company, std::string(QM_SOURCE_DIR) +
                               "/screens/batch-entry/tests/job_company.qms"),
              "");
  }

 protected:
  BatchEntryScreen* NewEntry(Desk& d, const char* batch, const char* type, const char* payer,
                             const char* field, const char* amount, const char* account = "") {
    return NewEntryWithLine(d, batch, type, payer, field, amount, account);
  }
  void TypeCell(ui::Form& f, const char* list, int row, const char* field, const std::string& text) {
    auto& grid = static_cast<ui::ViewGrid&>(f.Item(list));
    user_.Cell(list, ui::CellAction::kType, row, grid.ColumnOf(field), text, f.window());
    desktop_.DoEvents();
  }
  // A new line of the form's list typed cell by cell (into the blank row,
  // then the new row), kept as when the user leaves the row.
  void NewLine(ui::Form& f, const std::vector<std::pair<const char*, const char*>>& cells,
               const char* list = "avlcQMBTPJSD") {
    ui::ViewGrid& g = Grid(f, list);
    for (const auto& [field, text] : cells)
      TypeCell(f, list, g.new_row() != 0 ? g.new_row() : g.blank_row(), field, text);
    user_.Call([&g] { g.SaveNewRow(); });
    desktop_.DoEvents();
  }
  // The cells of a job line of the sample project's engineer at `cost`.
  static std::vector<std::pair<const char*, const char*>> EngineerLine(const char* cost) {
    return {{"FMTCONTNO", "C-1000"}, {"PROJECT", "P-100"}, {"CATEGORY", "LABOR"},
            {"RESOURCE", "ENG"},     {"EXTCOST", cost}};
  }
  static ui::ViewGrid& Grid(ui::Form& f, const char* list = "avlcQMBTPJSD") {
    return static_cast<ui::ViewGrid&>(f.Item(list));
  }
  static std::vector<std::string> Column(ui::Form& f, const char* field,
                                         const char* list = "avlcQMBTPJSD") {
    ui::ViewGrid& grid = Grid(f, list);
    std::vector<std::string> out;
    const int col = grid.ColumnOf(field);
    for (int row = 1; row <= grid.RowCount(); ++row) {
      if (row == grid.blank_row()) continue;
      out.push_back(host::core::TrimmedBlanksBothEnds(grid.FieldText(row, col)));
    }
    return out;
  }
  static std::string Line(BatchEntryScreen& s, const char* field) {
    return host::core::TrimmedBlanksBothEnds(s.ds("dsQMBTDT").FieldValue(field).Text());
  }
  // A miscellaneous entry of batch 000002 with one G/L line of 100.00 (a
  // receipt, or a payment with `field` CREDITAMT) whose job switch is on.
  BatchEntryScreen* JobLine(Desk& d, const char* field = "DEBITAMT", const char* account = "4000") {
    BatchEntryScreen* s = NewEntry(d, kCosts, "0", "1000", field, "100", account);
    if (s != nullptr) JobSwitchOn(*s);
    return s;
  }
  // The line's job switch turned on with a click on its cell.
  void JobSwitchOn(BatchEntryScreen& s) {
    ui::ViewGrid& grid = s.lines_grid();
    user_.Cell("avlcQMBTDT", ui::CellAction::kClick, 1, grid.ColumnOf("SWJOB"), {},
               s.control().window());
    desktop_.DoEvents();
  }
  // Allocate on the entry's line, Go, `document` applied, then `inside`
  // on the Apply Amounts form.
  bool Apply(BatchEntryScreen& s, const std::string& document,
             const std::function<void(ui::Form&)>& inside) {
    return OnForm("APP_Allocate_Button", s.control().window(), "frmBtchARAP", [&](ui::Form& a) {
      if (!document.empty()) {
        user_.Click("cmdGo", ui::kNoIndex, a.window());
        desktop_.DoEvents();
        const std::vector<std::string> docs = Column(a, "IDINVC", "avlcQMBTSD");
        const auto at = std::find(docs.begin(), docs.end(), document);
        ASSERT_NE(at, docs.end()) << document;
        user_.Cell("avlcQMBTSD", ui::CellAction::kClick, static_cast<int>(at - docs.begin()) + 1,
                   Grid(a, "avlcQMBTSD").ColumnOf("SWAPPLY"), {}, a.window());
        desktop_.DoEvents();
      }
      inside(a);
    });
  }
  static std::string Shows(ui::Form& f, const char* control) {
    return host::core::TrimmedBlanksBothEnds(f.Item(control).Get(ui::props::kText).Text());
  }
  // Batch `batch` set Ready To Post and posted, then opened on its entry
  // 00001 (typed, as the bookkeeper reaches it).
  BatchEntryScreen* PostedEntry(Desk& d, const std::string& batch) {
    EXPECT_EQ(RunText(company_, "open c QM0009\nput c BATCHID " + batch +
                                    "\nread c\nput c SWTOPOST 1\nupdate c\nopen q QM0095\n"
                                    "put q BATCHIDFR " + batch + "\nput q BATCHIDTO " + batch +
                                    "\nprocess q\nexpect 0\n"),
              "");
    BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
    if (s == nullptr) return nullptr;
    Type(*s, "fecQMBTHD_ENTRYNO", "00001");
    EXPECT_TRUE(s->state().BatchViewOnly);
    return s;
  }
  // The rows of `view` under `filter` through the view client: each row's
  // `fields` joined by "|".
  std::vector<std::string> Rows(const char* view, const std::string& filter,
                                const std::vector<const char*>& fields) {
    std::vector<std::string> out;
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    if (!on->client.Open(view, &v).ok()) return out;
    v.Browse(filter, true);
    while (v.Run(QM_OP_FETCH).ok()) {
      std::string row;
      for (const char* f : fields) {
        std::string t;
        v.Get(f, &t);
        row += (row.empty() ? "" : "|") + host::core::TrimmedBlanksBothEnds(t);
      }
      out.push_back(row);
    }
    return out;
  }
};

// A G/L line of 100.00 split over two job lines of 60.00 and 40.00 in the
// detail context (costing columns, no applied amount): a charge code locks
// the quantity and puts it back when removed, billing type 2 alone takes a
// billing amount; the split is saved with the entry and read back through
// the view client.
TEST_F(JobForms, AGlLineSplitInTwoIsSavedAndReadBack) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = JobLine(d);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(Line(*s, "SWJOB"), "1");
  ASSERT_TRUE(s->control().Item("APP_Jobs_Button").Get(ui::props::kEnabled).Bool());
  const bool opened = OnForm("APP_Jobs_Button", s->control().window(), "frmJob", [&](ui::Form& f) {
    EXPECT_EQ(f.Get(ui::props::kCaption).Text(), "Project and Job Costing Apply Details");
    ui::ViewGrid& g = Grid(f);
    EXPECT_FALSE(g.Column("APPLAMOUNT").visible);
    EXPECT_FALSE(g.Column("DISCOUNT").visible);
    for (const char* c : {"CHARGECODE", "QUANTITY", "UNITCOST", "EXTCOST", "BILLAMT", "TRACCTID"})
      EXPECT_TRUE(g.Column(c).visible) << c;
    EXPECT_EQ(g.Column("FMTCONTNO").caption, "Contract");
    EXPECT_FALSE(f.Item("cmdGo").Get(ui::props::kVisible).Bool());
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(f.Item("fecQMBTHD_MISCCODE").Get(ui::props::kCaption).Text()),
              "Misc. Code");
    const auto row = [&g] { return g.new_row() != 0 ? g.new_row() : g.blank_row(); };
    for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
             {"FMTCONTNO", "C-1000"}, {"PROJECT", "P-100"}, {"CATEGORY", "LABOR"},
             {"RESOURCE", "ENG"}}) {
      TypeCell(f, "avlcQMBTPJSD", row(), field, text);
    }
    const int r = row();
    const auto cell = [&](const char* field) {
      return host::core::TrimmedBlanksBothEnds(g.FieldText(r, g.ColumnOf(field)));
    };
    EXPECT_EQ(cell("UNITCOST"), "52.500000");  // the resource's unit cost
    // A charge code locks the quantity, costs, rates and accounts.
    TypeCell(f, "avlcQMBTPJSD", r, "CHARGECODE", "MILEAGE");
    EXPECT_EQ(cell("CHARGECODE"), "MILEAGE");
    for (const char* field : {"QUANTITY", "UNITCOST", "BILLRATE", "TRACCTID"}) {
      const std::string before = cell(field);
      TypeCell(f, "avlcQMBTPJSD", r, field, field == std::string("TRACCTID") ? "4100" : "7");
      EXPECT_EQ(cell(field), before) << field;
    }
    // Billing type 2 takes a billing amount, another not.
    EXPECT_EQ(cell("BILLTYPE"), "2");
    TypeCell(f, "avlcQMBTPJSD", r, "BILLTYPE", "1");
    TypeCell(f, "avlcQMBTPJSD", r, "BILLAMT", "33");
    EXPECT_EQ(cell("BILLAMT"), "0.000");
    TypeCell(f, "avlcQMBTPJSD", r, "BILLTYPE", "2");
    // Without the charge code the costing columns take typing again.
    TypeCell(f, "avlcQMBTPJSD", r, "CHARGECODE", "");
    TypeCell(f, "avlcQMBTPJSD", r, "CATEGORY", "LABOR");
    TypeCell(f, "avlcQMBTPJSD", r, "QUANTITY", "2");
    EXPECT_EQ(cell("QUANTITY"), "2.000");
    TypeCell(f, "avlcQMBTPJSD", r, "QUANTITY", "0");
    TypeCell(f, "avlcQMBTPJSD", r, "EXTCOST", "60");
    user_.Call([&g] { g.SaveNewRow(); });
    desktop_.DoEvents();
    for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
             {"FMTCONTNO", "C-1000"}, {"PROJECT", "P-100"}, {"CATEGORY", "LABOR"},
             {"RESOURCE", "ENG"}, {"EXTCOST", "40"}}) {
      TypeCell(f, "avlcQMBTPJSD", row(), field, text);
    }
    user_.Call([&g] { g.SaveNewRow(); });
    desktop_.DoEvents();
    EXPECT_EQ(Column(f, "EXTCOST"), (std::vector<std::string>{"60.000", "40.000"}));
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(f.Item("fecQMBTDT_PJCCOST").Get(ui::props::kText).Text()),
              "100.00");
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(f.Item("fecQMBTDT_TOTUNAPPL").Get(ui::props::kText).Text()),
              "0.00");
    EXPECT_TRUE(f.Item("APP_Clear_Button").Get(ui::props::kEnabled).Bool());
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(desktop_.top_modal(), nullptr) << "the form closed";
  EXPECT_EQ(Line(*s, "SWJOB"), "1");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Rows("QM0015", "BATCHID = \"000002\" AND ENTRYNO = \"00001\"",
                 {"CONTRACT", "PROJECT", "CATEGORY", "EXTCOST"}),
            (std::vector<std::string>{"C-1000|P-100|LABOR|60.000", "C-1000|P-100|LABOR|40.000"}));
  for (const std::string& t : Shown()) ADD_FAILURE() << "shown: " << t;
}

// A project that keeps no categories (P-110, fixed price) locks category and
// resource; the form closed with nothing allocated turns the line's job
// switch off, as the saved line reads.
TEST_F(JobForms, ALockedProjectAndNothingAllocated) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = JobLine(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(OnForm("APP_Jobs_Button", s->control().window(), "frmJob", [&](ui::Form& f) {
    ui::ViewGrid& g = Grid(f);
    TypeCell(f, "avlcQMBTPJSD", g.blank_row(), "FMTCONTNO", "C-1000");
    const int r = g.new_row();
    ASSERT_GT(r, 0);
    TypeCell(f, "avlcQMBTPJSD", r, "PROJECT", "P-110");
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(g.FieldText(r, g.ColumnOf("SWLOCKGRID"))), "1");
    TypeCell(f, "avlcQMBTPJSD", r, "CATEGORY", "LABOR");
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(g.FieldText(r, g.ColumnOf("CATEGORY"))), "");
    // Another project unlocks them.
    TypeCell(f, "avlcQMBTPJSD", r, "PROJECT", "P-100");
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(g.FieldText(r, g.ColumnOf("SWLOCKGRID"))), "0");
    TypeCell(f, "avlcQMBTPJSD", r, "CATEGORY", "LABOR");
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(g.FieldText(r, g.ColumnOf("CATEGORY"))), "LABOR");
  }));
  EXPECT_EQ(desktop_.top_modal(), nullptr);
  EXPECT_EQ(Line(*s, "SWJOB"), "0");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Rows("QM0011", "BATCHID = \"000002\" AND ENTRYNO = \"00001\"", {"SWJOB"}),
            (std::vector<std::string>{"0"}));
}

// A receipt of 2,250.00 applied to the job-related invoice INV-1100-01:
// the job form opens in the document context (applied amount and discount,
// the job of each line fixed, no line added); Go asks 26835 first and, on
// Yes, splits the amount over the invoice's job lines. The job adjustment
// form starts with the entry's reference, and the document line chosen
// fills contract, project, category and resource; saved with the entry and
// read back through the view client, then every line removed leaves the
// document without adjustment.
TEST_F(JobForms, AnAppliedDocumentsSplitAndItsJobAdjustment) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kReceipts, "2", "1100", "DEBITAMT", "2250");
  ASSERT_NE(s, nullptr);
  const std::string question = s->messages().GetMsg(26835);
  ASSERT_FALSE(question.empty());
  ASSERT_TRUE(Apply(*s, "INV-1100-01", [&](ui::Form& a) {
    ASSERT_EQ(Column(a, "AMTREMAIN", "avlcQMBTSD")[0], "10.000");
    ASSERT_TRUE(a.Item("APP_Job_Button").Get(ui::props::kEnabled).Bool());
    EXPECT_TRUE(OnForm("APP_Job_Button", a.window(), "frmJob", [&](ui::Form& f) {
      ui::ViewGrid& g = Grid(f);
      for (const char* c : {"APPLAMOUNT", "DISCOUNT", "FMTCONTNO", "RESOURCE"})
        EXPECT_TRUE(g.Column(c).visible) << c;
      for (const char* c : {"CHARGECODE", "QUANTITY", "UNITCOST", "BILLAMT", "TRACCTID"})
        EXPECT_FALSE(g.Column(c).visible) << c;
      EXPECT_EQ(g.blank_row(), 0);
      EXPECT_EQ(
          host::core::TrimmedBlanksBothEnds(f.Item("fecQMBTHD_MISCCODE").Get(ui::props::kCaption).Text()),
          "Customer");
      EXPECT_EQ(Shows(f, "fecQMBTHD_REFERENCE"), "INV-1100-01");
      // No: nothing is split.
      const std::size_t asked = user_.boxes_asked().size();
      user_.AnswerBox(ui::kAnswerNo);
      user_.Click("cmdGo", ui::kNoIndex, f.window());
      desktop_.DoEvents();
      ASSERT_EQ(user_.boxes_asked().size(), asked + 1);
      EXPECT_EQ(user_.boxes_asked().back().prompt, question);
      EXPECT_TRUE(Column(f, "APPLAMOUNT").empty());
      user_.AnswerBox(ui::kAnswerYes);
      user_.Click("cmdGo", ui::kNoIndex, f.window());
      desktop_.DoEvents();
      // In proportion to what the invoice's lines are due (1,500.00 and 760.00).
      EXPECT_EQ(Column(f, "APPLAMOUNT"), (std::vector<std::string>{"1493.360", "756.640"}));
      // Apply method 1: each line what it is due while the amount lasts; the
      // method is kept for the next split.
      user_.AnswerBox(ui::kAnswerYes);
      user_.Type("fecQMBTPJSD_APPLYTYPE", "1", ui::kNoIndex, f.window());
      user_.Click("cmdGo", ui::kNoIndex, f.window());
      desktop_.DoEvents();
      EXPECT_EQ(Column(f, "APPLAMOUNT"), (std::vector<std::string>{"1500.000", "750.000"}));
      std::string stored;
      s->UISession()->ReadUserPreference("QM1200", "FM_JOB_ALLOC", &stored);
      EXPECT_EQ(stored, "1");
      EXPECT_EQ(Column(f, "RESOURCE"), (std::vector<std::string>{"ENG", "ENG"}));
      EXPECT_EQ(Shows(f, "fecQMBTDT_PJCCOST"), "2250.00");
      EXPECT_EQ(Shows(f, "fecQMBTDT_TOTUNAPPL"), "0.00");
      // The job of an applied document's line is the document's.
      for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
               {"FMTCONTNO", "C-4000"}, {"PROJECT", "P-110"}, {"CATEGORY", "EXPENSE"},
               {"RESOURCE", "E-100"}}) {
        TypeCell(f, "avlcQMBTPJSD", 1, field, text);
      }
      EXPECT_EQ(Column(f, "FMTCONTNO"), (std::vector<std::string>{"C-1000", "C-1000"}));
      EXPECT_EQ(Column(f, "CATEGORY"), (std::vector<std::string>{"LABOR", "LABOR"}));
    }));
    EXPECT_EQ(desktop_.top_modal(), &a) << "the job form closed";
    ASSERT_TRUE(a.Item("APP_Adjustment_Button").Get(ui::props::kEnabled).Bool());
    EXPECT_TRUE(OnForm("APP_Adjustment_Button", a.window(), "frmJobAdj", [&](ui::Form& f) {
      EXPECT_EQ(f.Get(ui::props::kCaption).Text(), "Miscellaneous Adjustment Entry");
      EXPECT_EQ(Shows(f, "fecQMBTSD_ADJREF"), "QM000001 - 00001");
      ui::ViewGrid& g = Grid(f, "avlcQMBTAD");
      EXPECT_EQ(g.Column("DOCLINE").caption, "Adjust Line Number");
      TypeCell(f, "avlcQMBTAD", g.blank_row(), "DOCLINE", "2");
      const int r = g.new_row();
      ASSERT_GT(r, 0);
      const auto cell = [&](const char* field) {
        return host::core::TrimmedBlanksBothEnds(g.FieldText(r, g.ColumnOf(field)));
      };
      EXPECT_EQ(cell("FMTCONTNO") + "|" + cell("PROJECT") + "|" + cell("CATEGORY") + "|" +
                    cell("RESOURCE"),
                "C-1000|P-100|LABOR|ENG");
      // Chosen, never typed.
      TypeCell(f, "avlcQMBTAD", r, "PROJECT", "P-110");
      EXPECT_EQ(cell("PROJECT"), "P-100");
      TypeCell(f, "avlcQMBTAD", r, "ACCTID", "4000");
      TypeCell(f, "avlcQMBTAD", r, "DISTAMOUNT", "10");
      user_.Call([&g] { g.SaveNewRow(); });
      desktop_.DoEvents();
    }));
    EXPECT_EQ(Column(a, "ADJAMOUNT", "avlcQMBTSD")[0], "10.000");
    user_.Click("APP_Save_Button", ui::kNoIndex, a.window());
    desktop_.DoEvents();
  }));
  const std::string entry = "BATCHID = \"000001\" AND ENTRYNO = \"00001\"";
  EXPECT_EQ(Rows("QM0016", entry, {"DOCNUMBER", "PROJECT", "APPLAMOUNT"}),
            (std::vector<std::string>{"INV-1100-01|P-100|1500.000", "INV-1100-01|P-100|750.000"}));
  EXPECT_EQ(Rows("QM0013", entry, {"DOCLINE", "CONTRACT", "PROJECT", "CATEGORY", "RESOURCE",
                                   "ACCTID", "DISTAMOUNT"}),
            (std::vector<std::string>{"2|C-1000|P-100|LABOR|ENG|4000|10.000"}));
  EXPECT_EQ(Rows("QM0012", entry, {"DOCNUMBER", "ADJAMOUNT"}),
            (std::vector<std::string>{"INV-1100-01|10.000"}));
  // Every line removed: the document has no adjustment.
  ASSERT_TRUE(Apply(*s, "", [&](ui::Form& a) {
    user_.Cell("avlcQMBTSD", ui::CellAction::kClick, 1, Grid(a, "avlcQMBTSD").ColumnOf("IDINVC"), {},
               a.window());
    desktop_.DoEvents();
    EXPECT_TRUE(OnForm("APP_Adjustment_Button", a.window(), "frmJobAdj", [&](ui::Form& f) {
      ui::ViewGrid& g = Grid(f, "avlcQMBTAD");
      ASSERT_EQ(Column(f, "DOCLINE", "avlcQMBTAD"), (std::vector<std::string>{"2"}));
      user_.Cell("avlcQMBTAD", ui::CellAction::kClick, 1, g.ColumnOf("ACCTID"), {}, f.window());
      user_.Key(ui::kKeyDelete, 0, "avlcQMBTAD", f.window());
      desktop_.DoEvents();
      EXPECT_TRUE(Column(f, "DOCLINE", "avlcQMBTAD").empty());
    }));
    EXPECT_EQ(Column(a, "ADJAMOUNT", "avlcQMBTSD")[0], "0.000");
    user_.Click("APP_Save_Button", ui::kNoIndex, a.window());
    desktop_.DoEvents();
  }));
  EXPECT_EQ(Rows("QM0012", entry, {"DOCNUMBER", "ADJAMOUNT"}),
            (std::vector<std::string>{"INV-1100-01|0.000"}));
  EXPECT_TRUE(Rows("QM0013", entry, {"DOCLINE"}).empty());
}

// A prepayment's job lines are typed (mode 1): its job form adds lines,
// shows no discount and splits on Go without asking 26835.
TEST_F(JobForms, APrepaymentIsSplitWithoutTheQuestion) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kReceipts, "2", "1100", "DEBITAMT", "500");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Apply(*s, "", [&](ui::Form& a) {
    user_.Type("fecQMBTSD_ALLOCMODE", "1", ui::kNoIndex, a.window());
    desktop_.DoEvents();
    user_.Type("fecQMBTSD_SWJOB", "1", ui::kNoIndex, a.window());
    desktop_.DoEvents();
    ASSERT_TRUE(a.Item("APP_Job_Button").Get(ui::props::kEnabled).Bool());
    const std::size_t asked = user_.boxes_asked().size();
    EXPECT_TRUE(OnForm("APP_Job_Button", a.window(), "frmJob", [&](ui::Form& f) {
      ui::ViewGrid& g = Grid(f);
      EXPECT_GT(g.blank_row(), 0);
      EXPECT_FALSE(g.Column("DISCOUNT").visible);
      EXPECT_TRUE(g.Column("FMTCONTNO").editable);
      EXPECT_FALSE(f.Item("fecQMBTPJSD_APPLYTYPE").Get(ui::props::kEnabled).Bool());
      user_.Click("cmdGo", ui::kNoIndex, f.window());
      desktop_.DoEvents();
    }));
    EXPECT_EQ(user_.boxes_asked().size(), asked);
  }));
}

// A posted batch shows the line's posted split read-only: nothing typed,
// deleted or cleared changes it.
TEST_F(JobForms, APostedSplitIsShownReadOnly) {
  {
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = JobLine(d);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(OnForm("APP_Jobs_Button", s->control().window(), "frmJob", [&](ui::Form& f) {
      NewLine(f, EngineerLine("100"));
    }));
    Click(*s, framework::kSaveButton);
  }
  const std::string entry = "BATCHID = \"000002\" AND ENTRYNO = \"00001\"";
  ASSERT_EQ(Rows("QM0015", entry, {"EXTCOST"}), (std::vector<std::string>{"100.000"}));
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = PostedEntry(d, kCosts);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->control().Item("APP_Jobs_Button").Get(ui::props::kEnabled).Bool());
  ASSERT_TRUE(OnForm("APP_Jobs_Button", s->control().window(), "frmJob", [&](ui::Form& f) {
    ui::ViewGrid& g = Grid(f);
    EXPECT_EQ(Column(f, "EXTCOST"), (std::vector<std::string>{"100.000"}));
    EXPECT_TRUE(g.Get(ui::props::kReadOnly).Bool());
    EXPECT_EQ(g.blank_row(), 0);
    EXPECT_FALSE(f.Item("APP_Clear_Button").Get(ui::props::kEnabled).Bool());
    TypeCell(f, "avlcQMBTPJSD", 1, "EXTCOST", "10");
    user_.Cell("avlcQMBTPJSD", ui::CellAction::kClick, 1, 1, {}, f.window());
    user_.Key(ui::kKeyDelete, 0, "avlcQMBTPJSD", f.window());
    desktop_.DoEvents();
    user_.Click("APP_Clear_Button", ui::kNoIndex, f.window());
    desktop_.DoEvents();
    EXPECT_EQ(Column(f, "EXTCOST"), (std::vector<std::string>{"100.000"}));
  }));
  EXPECT_EQ(Rows("QM0015", entry, {"EXTCOST"}), (std::vector<std::string>{"100.000"}));
  EXPECT_EQ(Rows("QM0011", entry, {"SWJOB", "PJCCOST"}),
            (std::vector<std::string>{"1|100.000"}));
}

// A code the views refuse (contract, project, category, resource) is shown
// from the session's error list and the cell keeps what was typed.
TEST_F(JobForms, ARefusedCodeIsShownAndTheTypingKept) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = JobLine(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(OnForm("APP_Jobs_Button", s->control().window(), "frmJob", [&](ui::Form& f) {
    ui::ViewGrid& g = Grid(f);
    struct Step {
      const char* field;
      const char* refused;
      const char* accepted;
    };
    const Step steps[] = {{"FMTCONTNO", "C-9999", "C-1000"},
                          {"PROJECT", "P-999", "P-100"},
                          {"CATEGORY", "NOPE", "LABOR"},
                          {"RESOURCE", "NOBODY", "ENG"}};
    for (const Step& step : steps) {
      const std::size_t errors = user_.errors_shown().size();
      const int r = g.new_row() != 0 ? g.new_row() : g.blank_row();
      TypeCell(f, "avlcQMBTPJSD", r, step.field, step.refused);
      const int row = g.new_row() != 0 ? g.new_row() : r;
      EXPECT_GT(user_.errors_shown().size(), errors) << step.field;
      EXPECT_EQ(g.CellText(row, g.ColumnOf(step.field)), step.refused);
      TypeCell(f, "avlcQMBTPJSD", row, step.field, step.accepted);
      EXPECT_EQ(host::core::TrimmedBlanksBothEnds(g.FieldText(row, g.ColumnOf(step.field))), step.accepted);
    }
    TypeCell(f, "avlcQMBTPJSD", g.new_row(), "EXTCOST", "100");
    user_.Call([&g] { g.SaveNewRow(); });
    desktop_.DoEvents();
  }));
  EXPECT_EQ(desktop_.top_modal(), nullptr);
}

// A payment line (a negative amount) shows its positive job amounts negated
// and red.
TEST_F(JobForms, ANegativeLineShowsItsJobAmountsNegatedInRed) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = JobLine(d, "CREDITAMT", "5000");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(Line(*s, "DTLAMOUNT").substr(0, 1), "-");
  ASSERT_TRUE(OnForm("APP_Jobs_Button", s->control().window(), "frmJob", [&](ui::Form& f) {
    ui::ViewGrid& g = Grid(f);
    NewLine(f, EngineerLine("100"));
    ASSERT_EQ(Column(f, "EXTCOST"), (std::vector<std::string>{"100.000"}));
    const int col = g.ColumnOf("EXTCOST");
    EXPECT_EQ(g.CellText(1, col), "-100.00");
    EXPECT_EQ(g.Format(1, col).fore, 255);
    EXPECT_EQ(g.Format(1, g.ColumnOf("COMMENTS")).fore, 0);
  }));
}

// A posted batch shows a job-related document's posted split and adjustment
// lines read-only: nothing typed or deleted changes them.
TEST_F(JobForms, APostedJobAdjustmentIsShownReadOnly) {
  {
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = NewEntry(d, kReceipts, "2", "1100", "DEBITAMT", "2250");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Apply(*s, "INV-1100-01", [&](ui::Form& a) {
      ASSERT_TRUE(OnForm("APP_Job_Button", a.window(), "frmJob", [&](ui::Form& f) {
        user_.AnswerBox(ui::kAnswerYes);
        user_.Click("cmdGo", ui::kNoIndex, f.window());
        desktop_.DoEvents();
      }));
      ASSERT_TRUE(OnForm("APP_Adjustment_Button", a.window(), "frmJobAdj", [&](ui::Form& f) {
        ui::ViewGrid& g = Grid(f, "avlcQMBTAD");
        TypeCell(f, "avlcQMBTAD", g.blank_row(), "DOCLINE", "1");
        for (const auto& [field, text] :
             {std::pair<const char*, const char*>{"ACCTID", "4000"}, {"DISTAMOUNT", "10"}})
          TypeCell(f, "avlcQMBTAD", g.new_row(), field, text);
        user_.Call([&g] { g.SaveNewRow(); });
        desktop_.DoEvents();
      }));
      user_.Click("APP_Save_Button", ui::kNoIndex, a.window());
      desktop_.DoEvents();
    }));
  }
  const std::string entry = "BATCHID = \"000001\" AND ENTRYNO = \"00001\"";
  const std::vector<const char*> fields = {"DOCLINE", "CONTRACT", "RESOURCE", "DISTAMOUNT"};
  ASSERT_EQ(Rows("QM0013", entry, fields), (std::vector<std::string>{"1|C-1000|ENG|10.000"}));
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = PostedEntry(d, kReceipts);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Apply(*s, "", [&](ui::Form& a) {
    user_.Cell("avlcQMBTSD_POSTED", ui::CellAction::kClick, 1, 1, {}, a.window());
    desktop_.DoEvents();
    // The posted split, read-only.
    ASSERT_TRUE(a.Item("APP_Job_Button").Get(ui::props::kEnabled).Bool());
    EXPECT_TRUE(OnForm("APP_Job_Button", a.window(), "frmJob", [&](ui::Form& f) {
      ui::ViewGrid& g = Grid(f);
      EXPECT_EQ(Column(f, "APPLAMOUNT"), (std::vector<std::string>{"1493.360", "756.640"}));
      EXPECT_TRUE(g.Get(ui::props::kReadOnly).Bool());
      EXPECT_FALSE(f.Item("cmdGo").Get(ui::props::kEnabled).Bool());
      EXPECT_FALSE(f.Item("APP_Clear_Button").Get(ui::props::kEnabled).Bool());
      TypeCell(f, "avlcQMBTPJSD", 1, "APPLAMOUNT", "1");
      EXPECT_EQ(Column(f, "APPLAMOUNT"), (std::vector<std::string>{"1493.360", "756.640"}));
    }));
    ASSERT_TRUE(a.Item("APP_Adjustment_Button").Get(ui::props::kEnabled).Bool());
    EXPECT_TRUE(OnForm("APP_Adjustment_Button", a.window(), "frmJobAdj", [&](ui::Form& f) {
      ui::ViewGrid& g = Grid(f, "avlcQMBTAD");
      EXPECT_EQ(Column(f, "FMTCONTNO", "avlcQMBTAD"), (std::vector<std::string>{"C-1000"}));
      EXPECT_EQ(Column(f, "DISTAMOUNT", "avlcQMBTAD"), (std::vector<std::string>{"10.000"}));
      EXPECT_TRUE(g.Get(ui::props::kReadOnly).Bool());
      EXPECT_EQ(g.blank_row(), 0);
      for (const char* name : {"fecQMBTSD_ADJREF", "fecQMBTSD_ADJDESC"})
        EXPECT_FALSE(f.Item(name).EffectiveEnabled()) << name;
      TypeCell(f, "avlcQMBTAD", 1, "DOCLINE", "2");
      TypeCell(f, "avlcQMBTAD", 1, "DISTAMOUNT", "1");
      user_.Key(ui::kKeyDelete, 0, "avlcQMBTAD", f.window());
      desktop_.DoEvents();
      EXPECT_EQ(Column(f, "DISTAMOUNT", "avlcQMBTAD"), (std::vector<std::string>{"10.000"}));
    }));
  }));
  EXPECT_EQ(Rows("QM0013", entry, fields), (std::vector<std::string>{"1|C-1000|ENG|10.000"}));
}

// Clear takes a line's split away (the line's totals with it) and is then
// disabled; closed with nothing allocated, the line is no job line.
TEST_F(JobForms, ClearTakesTheSplitAway) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = JobLine(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(OnForm("APP_Jobs_Button", s->control().window(), "frmJob", [&](ui::Form& f) {
    NewLine(f, EngineerLine("100"));
    ASSERT_EQ(Column(f, "EXTCOST"), (std::vector<std::string>{"100.000"}));
    ASSERT_TRUE(f.Item("APP_Clear_Button").Get(ui::props::kEnabled).Bool());
    user_.Click("APP_Clear_Button", ui::kNoIndex, f.window());
    desktop_.DoEvents();
    EXPECT_TRUE(Column(f, "EXTCOST").empty());
    EXPECT_EQ(Shows(f, "fecQMBTDT_PJCCOST"), "0.00");
    EXPECT_EQ(Shows(f, "fecQMBTDT_TOTUNAPPL"), "100.00");
    EXPECT_FALSE(f.Item("APP_Clear_Button").Get(ui::props::kEnabled).Bool());
  }));
  EXPECT_EQ(desktop_.top_modal(), nullptr);
  EXPECT_EQ(Line(*s, "SWJOB"), "0");
}

}  // namespace
}  // namespace screens::batch_entry
