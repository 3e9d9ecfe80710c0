// The Apply Amounts form through the UI model, opened by the Allocate
// button of Batch Entry as a bookkeeper opens it, on the sample company with
// apply_company.qms: customer 1400 with invoices A-100 (100.00), A-200
// (200.00), A-300 (50.00) and credit note C-100 (30.00), vendor 1400 with
// invoices V-100 (120.00) and V-200 (80.00), national account 1100 with its
// member 1300, and the empty batches 000002 and 000003 at TDBANK.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "apply_form.h"
#include "batch_entry_desk.h"
#include "batch_entry_screen.h"
#include "host/client/client.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"

namespace screens::batch_entry {
namespace {

namespace ui = host::ui;
using host::testing::ShellQuote;

constexpr char kApplyBatch[] = "000002";
constexpr char kSecondApplyBatch[] = "000003";

class ApplyAmounts : public test_desk::BatchEntryDesk<ApplyAmounts> {
 public:
  static void MakeCompany(const std::string& company) {
    ASSERT_EQ(Qm("company create " + ShellQuote(company) + " --sample"), "");
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    ASSERT_EQ(Run(company, Sample("batch.qms")), "");
    ASSERT_EQ(Run(company, std::string(QM_SOURCE_DIR) +
                               "/screens/batch-entry/tests/apply_company.qms"),
              "");
  }

 protected:
  // A new entry of batch `batch`: its type, payer and one line with
  // `amount` in the column `field` (DEBITAMT receipt, CREDITAMT payment),
  // the line kept as when the user leaves its row.
  BatchEntryScreen* NewEntry(Desk& d, const char* batch, const char* type, const char* payer,
                             const char* field, const char* amount) {
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + batch);
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return nullptr;
    Type(*s, "fecQMBTHD_ENTRYTYPE", type);
    Type(*s, "fecQMBTHD_MISCCODE", payer);
    ui::ViewGrid& grid = s->lines_grid();
    if (*amount != '\0') {
      const int row = grid.blank_row();
      EXPECT_GT(row, 0);
      const std::string source = std::string(field) == "DEBITAMT" ? "RC" : "PY";
      for (const auto& [column, text] : {std::pair<const char*, std::string>{"SRCECODE", source},
                                         {field, amount}}) {
        user_.Cell("avlcQMBTDT", ui::CellAction::kType, row, grid.ColumnOf(column), text,
                   s->control().window());
        desktop_.DoEvents();
      }
      // The line kept, as when the user leaves its row.
      user_.Call([&grid] { grid.SaveNewRow(); });
      desktop_.DoEvents();
      EXPECT_TRUE(desktop_.unhandled().empty()) << desktop_.unhandled().back().description;
    }
    return s;
  }
  // Presses Allocate, runs `inside` on the form the scripted user comes to
  // and closes it; answers whether the form opened.
  bool Allocate(BatchEntryScreen& s, const std::function<void(ui::Form&)>& inside = {}) {
    bool opened = false;
    user_.Click("APP_Allocate_Button", ui::kNoIndex, s.control().window());
    user_.Call([this, inside, &opened] {
      ui::Form* f = desktop_.top_modal();
      if (f == nullptr || f->name() != "frmBtchARAP") return;
      opened = true;
      if (inside) inside(*f);
      if (desktop_.top_modal() == f) user_.Click("APP_Close_Button", ui::kNoIndex, f->window());
    });
    desktop_.DoEvents();
    EXPECT_EQ(desktop_.top_modal(), nullptr);
    return opened;
  }
  // Input to the form, run at once.
  void Press(ui::Form& f, const char* control) {
    f.Item(control);  // a control the form does not have fails here
    user_.Click(control, ui::kNoIndex, f.window());
    desktop_.DoEvents();
  }
  void TypeInto(ui::Form& f, const char* control, const std::string& text) {
    user_.Type(control, text, ui::kNoIndex, f.window());
    desktop_.DoEvents();
  }
  void Pick(ui::Form& f, const char* combo, int index) {
    user_.Cell(combo, ui::CellAction::kClick, index, 0, {}, f.window());
    desktop_.DoEvents();
  }
  static ui::ViewGrid& List(ui::Form& f) {
    return static_cast<ui::ViewGrid&>(f.Item("avlcQMBTSD"));
  }
  // The list's stored texts of one column, row by row.
  static std::vector<std::string> Column(ui::Form& f, const char* field,
                                         const char* list = "avlcQMBTSD") {
    auto& grid = static_cast<ui::ViewGrid&>(f.Item(list));
    std::vector<std::string> out;
    const int col = grid.ColumnOf(field);
    for (int row = 1; row <= grid.RowCount(); ++row) out.push_back(Trimmed(grid.FieldText(row, col)));
    return out;
  }
  static int RowOf(ui::Form& f, const std::string& document) {
    const std::vector<std::string> docs = Column(f, "IDINVC");
    for (std::size_t i = 0; i < docs.size(); ++i) {
      if (docs[i] == document) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  void ClickApply(ui::Form& f, const std::string& document) {
    const int row = RowOf(f, document);
    ASSERT_GT(row, 0) << document;
    user_.Cell("avlcQMBTSD", ui::CellAction::kClick, row, List(f).ColumnOf("SWAPPLY"), {},
               f.window());
    desktop_.DoEvents();
  }
  static std::string Shows(ui::Form& f, const char* control) {
    return Trimmed(f.Item(control).Get(ui::props::kText).Text());
  }
  // A field of the current line as the screen's detail source holds it.
  static std::string Line(BatchEntryScreen& s, const char* field) {
    return Trimmed(s.ds("dsQMBTDT").FieldValue(field).Text());
  }
  // The applied documents of an entry through the view client: document
  // and amount applied.
  std::map<std::string, std::string> Applied(const char* batch, const char* entry) {
    std::map<std::string, std::string> out;
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    if (!on->client.Open("QM0012", &v).ok()) return out;
    v.Browse("BATCHID = \"" + std::string(batch) + "\" AND ENTRYNO = \"" + entry + "\"", true);
    while (v.Run(QM_OP_FETCH).ok()) {
      std::string document, amount;
      v.Get("DOCNUMBER", &document);
      v.Get("APPLAMOUNT", &amount);
      out[Trimmed(document)] = Trimmed(amount);
    }
    return out;
  }
};

// A receipt of 300.00 applied to leaves nothing unapplied,
// as the views total it; Save stores the two applications; the form opened
// again lists the documents at once, and taking A-100 off gives its
// remaining amount back.
TEST_F(ApplyAmounts, AReceiptAppliedToTwoInvoicesIsSavedAndReopened) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->control().Item("APP_Allocate_Button").Get(ui::props::kEnabled).Bool());
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    EXPECT_TRUE(List(f).Empty());  // a new entry lists nothing before Go
    Press(f, "cmdGo");
    EXPECT_EQ(Column(f, "IDINVC"), (std::vector<std::string>{"A-100", "A-200", "A-300", "C-100"}));
    ClickApply(f, "A-100");
    ClickApply(f, "A-200");
    EXPECT_EQ(Line(*s, "TOTAPPLAMT"), "300.000");
    EXPECT_EQ(Line(*s, "TOTUNAPPL"), "0.000");
    EXPECT_EQ(Column(f, "APPLAMOUNT")[0], "100.000");
    EXPECT_EQ(Column(f, "AMTREMAIN")[1], "0.000");
    EXPECT_TRUE(f.Item("APP_Save_Button").Get(ui::props::kEnabled).Bool());
    Press(f, "APP_Save_Button");
    EXPECT_FALSE(f.Item("APP_Save_Button").Get(ui::props::kEnabled).Bool());
  }));
  EXPECT_EQ(Applied(kApplyBatch, "00001"),
            (std::map<std::string, std::string>{{"A-100", "100.000"}, {"A-200", "200.000"}}));
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    ASSERT_EQ(Column(f, "IDINVC").size(), 4u);
    EXPECT_EQ(Column(f, "SWAPPLY")[0], "1");
    ClickApply(f, "A-100");
    EXPECT_EQ(Column(f, "SWAPPLY")[0], "0");
    EXPECT_EQ(Column(f, "AMTREMAIN")[0], "100.000");
    EXPECT_EQ(Line(*s, "TOTAPPLAMT"), "200.000");
    EXPECT_EQ(Line(*s, "TOTUNAPPL"), "100.000");
  }));
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::batch_entry
