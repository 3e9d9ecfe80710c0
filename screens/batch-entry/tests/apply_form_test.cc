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

#include "screens/batch-entry/apply_form.h"
#include "batch_entry_desk.h"
#include "screens/batch-entry/batch_entry_screen.h"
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
    return NewEntryWithLine(d, batch, type, payer, field, amount);
  }
  // Presses Allocate, runs `inside` on the form the scripted user comes to
  // and closes it; answers whether the form opened.
  bool Allocate(BatchEntryScreen& s, const std::function<void(ui::Form&)>& inside = {}) {
    const bool opened = OnForm("APP_Allocate_Button", s.control().window(), "frmBtchARAP", inside);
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
    for (int row = 1; row <= grid.RowCount(); ++row)
      out.push_back(host::core::TrimmedBlanksBothEnds(grid.FieldText(row, col)));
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
  // Runs `inside` on the adjustment form the Adjust button of the Apply
  // Amounts form opens, then closes it as the bookkeeper does.
  void Adjust(ui::Form& apply, const std::function<void(ui::Form&)>& inside) {
    bool opened = false;
    user_.Click("APP_Adjustment_Button", ui::kNoIndex, apply.window());
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      if (f == nullptr || f->name() != "frmAdj") return;
      opened = true;
      inside(*f);
      user_.Click("APP_Close_Button", ui::kNoIndex, f->window());
    });
    desktop_.DoEvents();
    EXPECT_TRUE(opened);
  }
  // Batch kApplyBatch posted, then opened on its entry 00001 (typed, as the
  // bookkeeper reaches it).
  BatchEntryScreen* PostedEntry(Desk& d) {
    EXPECT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000002\nread c\nput c SWTOPOST 1\n"
                                "update c\nopen q QM0095\nput q BATCHIDFR 000002\n"
                                "put q BATCHIDTO 000002\nprocess q\nexpect 0\n"),
              "");
    BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + kApplyBatch);
    if (s == nullptr) return nullptr;
    Type(*s, "fecQMBTHD_ENTRYNO", "00001");
    EXPECT_TRUE(s->state().BatchViewOnly);
    return s;
  }
  // Allocate, Go, the documents ticked, Save.
  void ApplyAndSave(BatchEntryScreen& s, const std::vector<std::string>& documents) {
    EXPECT_TRUE(Allocate(s, [&](ui::Form& f) {
      Press(f, "cmdGo");
      for (const std::string& document : documents) ClickApply(f, document);
      Press(f, "APP_Save_Button");
    }));
  }
  static std::string Shows(ui::Form& f, const char* control) {
    return host::core::TrimmedBlanksBothEnds(f.Item(control).Get(ui::props::kText).Text());
  }
  // A field of the current line as the screen's detail source holds it.
  static std::string Line(BatchEntryScreen& s, const char* field) {
    return host::core::TrimmedBlanksBothEnds(s.ds("dsQMBTDT").FieldValue(field).Text());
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
      out[host::core::TrimmedBlanksBothEnds(document)] = host::core::TrimmedBlanksBothEnds(amount);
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

// Auto applies from the first document on and stops once the line's amount
// is applied, or at the last document when the line is larger.
TEST_F(ApplyAmounts, AutoStopsAtTheLineAmountOrAtTheLastDocument) {
  struct Case {
    const char* amount;
    const char* applied;
    std::vector<std::string> apply;  // SWAPPLY by row afterwards
  };
  for (const Case& c : {Case{"300", "300.000", {"1", "1", "0", "0"}},
                        Case{"500", "320.000", {"1", "1", "1", "1"}}}) {
    SCOPED_TRACE(c.amount);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", c.amount);
    ASSERT_NE(s, nullptr);
    s->state().BankAutoAllocate = true;
    ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
      Press(f, "cmdGo");
      EXPECT_TRUE(f.Item("APP_Auto_Button").Get(ui::props::kVisible).Bool());
      Press(f, "APP_Auto_Button");
      EXPECT_EQ(Column(f, "SWAPPLY"), c.apply);
      EXPECT_EQ(Line(*s, "TOTAPPLAMT"), c.applied);
      EXPECT_EQ(Shows(f, "fecQMALLOC_TOTAPPLAMT"),
                host::core::TrimmedBlanksBothEnds(Line(*s, "TOTAPPLAMT")).substr(0, 6));
    }));
  }
}

// Each order lists the payer's documents as the ledger's key of that order
// walks them: six orders on a payment, seven on a receipt.
TEST_F(ApplyAmounts, EachOrderListsTheDocumentsInItsKey) {
  struct Case {
    const char* type;
    const char* field;
    const char* amount;
    std::vector<std::vector<std::string>> by_order;
  };
  const std::vector<std::string> documents = {"A-100", "A-200", "A-300", "C-100"};
  const Case cases[] = {
      {"2", "DEBITAMT", "300",
       {documents,
        {"A-200", "A-300", "A-100", "C-100"},  // PO number
        {"C-100", "A-300", "A-100", "A-200"},  // due date
        {"A-300", "A-100", "A-200", "C-100"},  // sales order
        {"A-200", "A-300", "A-100", "C-100"},  // document date
        {"C-100", "A-300", "A-100", "A-200"},  // balance
        documents}},                           // shipment: the customer's key
      {"1", "CREDITAMT", "150",
       {{"V-100", "V-200"},
        {"V-200", "V-100"},
        {"V-100", "V-200"},
        {"V-100", "V-200"},
        {"V-200", "V-100"},
        {"V-200", "V-100"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = NewEntry(d, kApplyBatch, c.type, "1400", c.field, c.amount);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
      ASSERT_EQ(f.Item("lSort").items().size(), c.by_order.size());
      for (std::size_t order = 0; order < c.by_order.size(); ++order) {
        SCOPED_TRACE(order);
        Pick(f, "lSort", static_cast<int>(order));
        Press(f, "cmdGo");
        EXPECT_EQ(Column(f, "IDINVC"), c.by_order[order]);
      }
    }));
  }
}

// A stored Order is restored when the entry offers it; one outside the
// entry's orders (or no number) opens as Document.
TEST_F(ApplyAmounts, AStoredOrderOutsideTheListOpensAsDocument) {
  struct Case {
    const char* type;
    const char* field;
    const char* stored;
    int index;
  };
  for (const Case& c : {Case{"1", "CREDITAMT", "7", 0}, Case{"1", "CREDITAMT", "6", 0},
                        Case{"2", "DEBITAMT", "6", 6}, Case{"2", "DEBITAMT", "2x", 0}}) {
    SCOPED_TRACE(std::string(c.type) + " " + c.stored);
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = NewEntry(d, kApplyBatch, c.type, "1400", c.field, "10");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->UISession()->WriteUserPreference(kBatchEntryProgram, "SHOWPOSTED", c.stored), 0);
    ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
      EXPECT_EQ(f.Item("lSort").Get(ui::props::kListIndex).Int(), c.index);
    }));
  }
}

// A refund (a payment on a customer entry) lists credit documents only,
// opens in mode 0 with the mode fixed and says so in the caption.
TEST_F(ApplyAmounts, ARefundListsCreditDocumentsOnly) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "CREDITAMT", "20");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    EXPECT_NE(f.Get(ui::props::kCaption).Text().find(" Refund)"), std::string::npos);
    EXPECT_FALSE(f.Item("fecQMBTSD_ALLOCMODE").Get(ui::props::kEnabled).Bool());
    Press(f, "cmdGo");
    EXPECT_EQ(Column(f, "IDINVC"), (std::vector<std::string>{"C-100"}));
  }));
  EXPECT_EQ(Line(*s, "SWREFUND"), "1");
  EXPECT_EQ(Line(*s, "SWZEROENT"), "0");
}

// A national account lists the documents of all its members, from the
// starting customer on, with the customer column shown.
TEST_F(ApplyAmounts, ANationalAccountListsItsMembersFromTheStartingCustomer) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1100", "DEBITAMT", "90");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    EXPECT_TRUE(f.Item("fecARCUS_IDCUST").Get(ui::props::kVisible).Bool());
    Press(f, "cmdGo");
    EXPECT_EQ(Column(f, "IDINVC"), (std::vector<std::string>{"INV-1100-01", "INV-1100-02",
                                                             "CN-1300-01", "INV-1300-01"}));
    EXPECT_TRUE(List(f).Column("IDCUST").visible);
    TypeInto(f, "fecARCUS_IDCUST", "1300");
    Press(f, "cmdGo");
    EXPECT_EQ(Column(f, "IDCUST"), (std::vector<std::string>{"1300", "1300"}));
  }));
}

// What a bookkeeper types as a starting value is a value of the filter and
// never part of its structure; a date that is no date starts at 1980.
TEST_F(ApplyAmounts, AStartingValueIsQuotedAndADateThatIsNoneStartsIn1980) {
  struct Case {
    int order;
    const char* start;
    const char* clause;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {0, "AB\"C", "IDINVC >= \"AB\\\"C\"", {"C-100"}},
      {0, "A-2\" OR IDCUST = \"1100", "IDINVC >= \"A-2\\\" OR IDCUST = \\\"1100\"", {"A-200", "A-300", "C-100"}},
      {2, "xx", "DATEDUE >= 19800101", {"C-100", "A-300", "A-100", "A-200"}},
      {2, "2026-03-15", "DATEDUE >= 20260315", {"A-100", "A-200"}},
      {5, "60", "AMTPYMRMTC >= 60", {"A-100", "A-200"}},
  };
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.start);
      Pick(f, "lSort", c.order);
      TypeInto(f, "fecAPAR_DOCS", c.start);
      Press(f, "cmdGo");
      const std::string filter = s->ds("dsAROBS").Get(ui::props::kBrowseFilter).Text();
      EXPECT_NE(filter.find(c.clause), std::string::npos) << filter;
      EXPECT_EQ(filter.rfind("IDCUST = \"1400\" AND SWPAID = 0 AND ", 0), 0u) << filter;
      EXPECT_EQ(Column(f, "IDINVC"), c.listed);
    }
  }));
}

// Apply Document is refused while the line has a receipt or payment amount:
// the mode goes back to 0 with the message; a vendor line with a receipt
// amount does not open the form.
TEST_F(ApplyAmounts, ModesAndAmountsTheLineMustAgreeWith) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size(), boxes = user_.boxes_asked().size();
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    TypeInto(f, "fecQMBTSD_ALLOCMODE", "3");
    EXPECT_EQ(Shows(f, "fecQMBTSD_ALLOCMODE"), "0");
    EXPECT_EQ(Line(*s, "ALLOCMODE"), "0");
    EXPECT_TRUE(f.Item("avlcQMBTSD").Get(ui::props::kVisible).Bool());
  }));
  EXPECT_TRUE(Has(Shown(boxes, errors),
                  "An Apply Document allocation must not have a Receipt or Payment Amount "
                  "entered in the entry details."));

  Desk v = SignOn("ADMIN");
  BatchEntryScreen* p = NewEntry(v, kSecondApplyBatch, "1", "1400", "DEBITAMT", "50");
  ASSERT_NE(p, nullptr);
  const std::size_t before = user_.boxes_asked().size(), shown = user_.errors_shown().size();
  EXPECT_FALSE(Allocate(*p));
  EXPECT_TRUE(Has(Shown(before, shown),
                  "An Accounts Payable entry must be a payment amount."));
}

// Two desktops apply the 200.00 invoice in two batches: once the first has
// saved, the second sees it pending and cannot apply what is no longer
// open; the row keeps the view's values.
TEST_F(ApplyAmounts, ASecondDesktopSeesTheFirstsApplicationPending) {
  Desk one = SignOn("ADMIN");
  BatchEntryScreen* first = NewEntry(one, kApplyBatch, "2", "1400", "DEBITAMT", "200");
  ASSERT_NE(first, nullptr);
  Desk two = SignOn("ADMIN");
  BatchEntryScreen* second = NewEntry(two, kSecondApplyBatch, "2", "1400", "DEBITAMT", "200");
  ASSERT_NE(second, nullptr);
  ApplyAndSave(*first, {"A-200"});
  ASSERT_EQ(Applied(kApplyBatch, "00001"), (std::map<std::string, std::string>{{"A-200", "200.000"}}));
  const std::size_t errors = user_.errors_shown().size();
  ASSERT_TRUE(Allocate(*second, [&](ui::Form& f) {
    Press(f, "cmdGo");
    const int row = RowOf(f, "A-200");
    ASSERT_GT(row, 0);
    EXPECT_EQ(Column(f, "PENDAMOUNT")[row - 1], "200.000");
    EXPECT_EQ(List(f).CellText(row, List(f).ColumnOf("SWAPPLY")), "Pending");
    user_.Cell("avlcQMBTSD", ui::CellAction::kType, row, List(f).ColumnOf("APPLAMOUNT"), "200",
               f.window());
    desktop_.DoEvents();
    EXPECT_EQ(Column(f, "APPLAMOUNT")[row - 1], "0.000");
    EXPECT_EQ(Line(*second, "TOTAPPLAMT"), "0.000");
  }));
  EXPECT_GT(user_.errors_shown().size(), errors);
}

// A posted batch shows the line's posted applications and nothing that
// changes them.
TEST_F(ApplyAmounts, APostedBatchShowsItsApplicationsOnly) {
  {
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
    ASSERT_NE(s, nullptr);
    ApplyAndSave(*s, {"A-100", "A-200"});
  }
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = PostedEntry(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    EXPECT_FALSE(f.Item("avlcQMBTSD").Get(ui::props::kVisible).Bool());
    EXPECT_TRUE(f.Item("avlcQMBTSD_POSTED").Get(ui::props::kVisible).Bool());
    EXPECT_EQ(Column(f, "DOCNUMBER", "avlcQMBTSD_POSTED"),
              (std::vector<std::string>{"A-100", "A-200"}));
    auto& posted = static_cast<ui::ViewGrid&>(f.Item("avlcQMBTSD_POSTED"));
    EXPECT_EQ(posted.CellText(1, posted.ColumnOf("DOCTYPE")), "IN");
    for (ui::Control* c : f.Controls()) {
      const bool input = dynamic_cast<ui::FieldEditControl*>(c) != nullptr ||
                         c->kind() == ui::ControlKind::kComboBox ||
                         (c->kind() == ui::ControlKind::kCommandButton && c->name() != "APP_Close_Button");
      if (input && c->EffectiveVisible()) EXPECT_FALSE(c->EffectiveEnabled()) << c->name();
    }
    user_.Cell("avlcQMBTSD_POSTED", ui::CellAction::kType, 1, posted.ColumnOf("APPLAMOUNT"), "1",
               f.window());
    desktop_.DoEvents();
  }));
  EXPECT_EQ(Applied(kApplyBatch, "00001"),
            (std::map<std::string, std::string>{{"A-100", "100.000"}, {"A-200", "200.000"}}));
}

// Ref: locates a listed document; one that is not there keeps the row
// chosen and says so.
TEST_F(ApplyAmounts, LocateFindsAListedDocumentOrKeepsTheRow) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    Press(f, "cmdGo");
    struct Case {
      const char* typed;
      int row;
      bool said;
    };
    for (const Case& c : {Case{"A-300", 3, false}, Case{"ZZZ", 3, true}, Case{"A-100", 1, false},
                          Case{"A-\" OR \"", 1, true}}) {
      SCOPED_TRACE(c.typed);
      const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
      TypeInto(f, "txtLocateInvoice", c.typed);
      Press(f, "cmdLocateInvoice");
      EXPECT_EQ(List(f).current_row(), c.row);
      EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsAROBS").FieldValue("IDINVC").Text()),
                Column(f, "IDINVC")[c.row - 1]);
      EXPECT_EQ(Has(Shown(boxes, errors), "Unable to locate document. " + std::string(c.typed)), c.said);
      EXPECT_EQ(Shows(f, "txtLocateInvoice"), "");
    }
  }));
}

// The modes lay the form out: unapplied cash shows the amount alone, a
// prepayment its document type, number and date with the document finder
// of the customer's documents; back in mode 0 the list is empty until Go.
TEST_F(ApplyAmounts, EachModeShowsItsOwnFields) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    const auto shown = [&](const char* name) { return f.Item(name).EffectiveVisible(); };
    Press(f, "cmdGo");
    TypeInto(f, "fecQMBTSD_ALLOCMODE", "2");
    EXPECT_EQ(Line(*s, "ALLOCMODE"), "2");
    EXPECT_TRUE(shown("fecQMBTDT_MISCAMOUNT_PP"));
    for (const char* hidden : {"avlcQMBTSD", "pnlSelect", "fecAPAR_DOCTYPE", "fecAPAR_DOCS_PP",
                               "pnlTotals", "APP_Auto_Button"}) {
      EXPECT_FALSE(shown(hidden)) << hidden;
    }
    TypeInto(f, "fecQMBTSD_ALLOCMODE", "1");
    EXPECT_EQ(Line(*s, "ALLOCMODE"), "1");
    for (const char* name : {"fecAPAR_DOCTYPE", "fecAPAR_DOCS_PP", "fecAPAR_DOCS_DOCDATE"}) {
      EXPECT_TRUE(shown(name)) << name;
    }
    auto& number = static_cast<ui::FieldEditControl&>(f.Item("fecAPAR_DOCS_PP"));
    EXPECT_EQ(number.finder().ViewID, "AR0036");
    EXPECT_EQ(number.finder().Filter,
              "IDCUST = \"1400\" AND (TRXTYPETXT = 1 OR TRXTYPETXT = 2) AND SWPAID = 0");
    TypeInto(f, "fecQMBTSD_ALLOCMODE", "0");
    EXPECT_TRUE(shown("avlcQMBTSD"));
    EXPECT_TRUE(List(f).Empty());
    Press(f, "cmdGo");
    EXPECT_EQ(Column(f, "IDINVC").size(), 4u);
  }));
}

// An applied document's adjustment: a new one starts with the entry's
// reference, its line's amount (what the receipt leaves open) becomes the
// document's adjustment, and a document left without lines has none; each
// saved with the entry and read back through the view client.
TEST_F(ApplyAmounts, AnAdjustmentOfAnAppliedDocument) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
  ASSERT_NE(s, nullptr);
  const auto adjustment = [&] {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    std::string amount = "none";
    if (!on->client.Open("QM0012", &v).ok()) return amount;
    v.Browse("BATCHID = \"000002\" AND ENTRYNO = \"00001\" AND DOCNUMBER = \"A-100\"", true);
    if (v.Run(QM_OP_FETCH).ok()) v.Get("ADJAMOUNT", &amount);
    return amount;
  };
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    Press(f, "cmdGo");
    ClickApply(f, "A-100");
    // 95.00 applied: the 5.00 left is written off.
    user_.Cell("avlcQMBTSD", ui::CellAction::kType, 1, List(f).ColumnOf("APPLAMOUNT"), "95",
               f.window());
    desktop_.DoEvents();
    ASSERT_EQ(Column(f, "AMTREMAIN")[0], "5.000");
    ASSERT_TRUE(f.Item("APP_Adjustment_Button").Get(ui::props::kEnabled).Bool());
    Adjust(f, [&](ui::Form& a) {
      EXPECT_EQ(a.Get(ui::props::kCaption).Text(), "Miscellaneous Adjustment Entry");
      EXPECT_EQ(Shows(a, "fecQMBTSD_ADJREF"), "QM000002 - 00001");
      auto& lines = static_cast<ui::ViewGrid&>(a.Item("avlcQMBTAD"));
      for (const auto& [field, text] :
           {std::pair<const char*, const char*>{"ACCTID", "4000"}, {"DISTAMOUNT", "5"}}) {
        user_.Cell("avlcQMBTAD", ui::CellAction::kType, lines.blank_row() > 0 && lines.new_row() == 0
                                                            ? lines.blank_row()
                                                            : lines.new_row(),
                   lines.ColumnOf(field), text, a.window());
        desktop_.DoEvents();
      }
      user_.Call([&lines] { lines.SaveNewRow(); });
      desktop_.DoEvents();
      EXPECT_EQ(lines.CellText(1, lines.ColumnOf("customAcctDesc")), "Miscellaneous receipts");
    });
    EXPECT_EQ(Column(f, "ADJAMOUNT")[0], "5.000");
    Press(f, "APP_Save_Button");
  }));
  EXPECT_EQ(adjustment(), "5.000");
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    user_.Cell("avlcQMBTSD", ui::CellAction::kClick, 1, List(f).ColumnOf("IDINVC"), {},
               f.window());
    desktop_.DoEvents();
    Adjust(f, [&](ui::Form& a) {
      auto& lines = static_cast<ui::ViewGrid&>(a.Item("avlcQMBTAD"));
      if (lines.RowCount() >= 1 && lines.blank_row() != 1) {
        user_.Cell("avlcQMBTAD", ui::CellAction::kClick, 1, 1, {}, a.window());
        user_.Key(ui::kKeyDelete, 0, "avlcQMBTAD", a.window());
        desktop_.DoEvents();
      }
    });
    EXPECT_EQ(Column(f, "ADJAMOUNT")[0], "0.000");
    Press(f, "APP_Save_Button");
  }));
  EXPECT_EQ(adjustment(), "0.000");
}

// A posted batch shows a document's posted adjustment lines, and nothing
// typed or clicked changes them.
TEST_F(ApplyAmounts, APostedAdjustmentIsShownReadOnly) {
  {
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "95");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
      Press(f, "cmdGo");
      ClickApply(f, "A-100");
      ASSERT_EQ(Column(f, "AMTREMAIN")[0], "5.000");
      Adjust(f, [&](ui::Form& a) {
        auto& lines = static_cast<ui::ViewGrid&>(a.Item("avlcQMBTAD"));
        user_.Cell("avlcQMBTAD", ui::CellAction::kType, lines.blank_row(), lines.ColumnOf("ACCTID"),
                   "4000", a.window());
        desktop_.DoEvents();
        user_.Cell("avlcQMBTAD", ui::CellAction::kType, lines.new_row(),
                   lines.ColumnOf("DISTAMOUNT"), "5", a.window());
        user_.Call([&lines] { lines.SaveNewRow(); });
        desktop_.DoEvents();
      });
      Press(f, "APP_Save_Button");
    }));
  }
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = PostedEntry(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    user_.Cell("avlcQMBTSD_POSTED", ui::CellAction::kClick, 1, 1, {}, f.window());
    desktop_.DoEvents();
    ASSERT_TRUE(f.Item("APP_Adjustment_Button").Get(ui::props::kEnabled).Bool());
    Adjust(f, [&](ui::Form& a) {
      auto& lines = static_cast<ui::ViewGrid&>(a.Item("avlcQMBTAD"));
      EXPECT_EQ(Column(a, "ACCTID", "avlcQMBTAD"), (std::vector<std::string>{"4000"}));
      EXPECT_EQ(Column(a, "DISTAMOUNT", "avlcQMBTAD"), (std::vector<std::string>{"5.000"}));
      EXPECT_TRUE(lines.Get(ui::props::kReadOnly).Bool());
      EXPECT_EQ(lines.blank_row(), 0);
      for (const char* name : {"fecQMBTSD_ADJREF", "fecQMBTSD_ADJDESC"}) {
        EXPECT_FALSE(a.Item(name).EffectiveEnabled()) << name;
      }
      user_.Cell("avlcQMBTAD", ui::CellAction::kType, 1, lines.ColumnOf("DISTAMOUNT"), "1",
                 a.window());
      user_.Key(ui::kKeyDelete, 0, "avlcQMBTAD", a.window());
      desktop_.DoEvents();
      EXPECT_EQ(Column(a, "DISTAMOUNT", "avlcQMBTAD"), (std::vector<std::string>{"5.000"}));
    });
  }));
  auto on = host::testing::SignOnTo(company_, "ADMIN");
  host::client::View v;
  ASSERT_TRUE(on->client.Open("QM0013", &v).ok());
  v.Browse("BATCHID = \"000002\" AND ENTRYNO = \"00001\"", true);
  std::vector<std::string> amounts;
  while (v.Run(QM_OP_FETCH).ok()) {
    std::string amount;
    v.Get("DISTAMOUNT", &amount);
    amounts.push_back(amount);
  }
  EXPECT_EQ(amounts, (std::vector<std::string>{"5.000"}));
}

// A line without an amount applies a credit note to the customer's
// invoices (mode 3): the list holds invoices, debit notes and interest
// only, and the line's description names the document applied.
TEST_F(ApplyAmounts, ALineWithoutAnAmountAppliesACreditNote) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "0");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    TypeInto(f, "fecQMBTSD_ALLOCMODE", "3");
    EXPECT_EQ(Line(*s, "ALLOCMODE"), "3");
    EXPECT_TRUE(f.Item("fecAPAR_DOCS_PP").EffectiveVisible());
    EXPECT_EQ(static_cast<ui::FieldEditControl&>(f.Item("fecAPAR_DOCS_PP")).finder().ViewID,
              "AR0036");
    TypeInto(f, "fecAPAR_DOCS_PP", "C-100");
    Press(f, "cmdGo");
    EXPECT_EQ(Column(f, "IDINVC"), (std::vector<std::string>{"A-100", "A-200", "A-300"}));
    Press(f, "APP_Save_Button");
  }));
  EXPECT_EQ(Line(*s, "RCPTDESC"), "C-100");
  EXPECT_EQ(Line(*s, "TEXTDESC"), "Applied Document C-100");
}

// A batch set Ready To Post shows the entry's documents as applied, and a
// click on "Apply?" or a typed amount changes nothing.
TEST_F(ApplyAmounts, AReadyToPostBatchIsOnlyLookedAt) {
  {
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = NewEntry(d, kApplyBatch, "2", "1400", "DEBITAMT", "300");
    ASSERT_NE(s, nullptr);
    ApplyAndSave(*s, {"A-100", "A-200"});
  }
  ASSERT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000002\nread c\nput c SWTOPOST 1\n"
                              "update c\nexpect 0\n"),
            "");
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + kApplyBatch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_ENTRYNO", "00001");
  ASSERT_TRUE(s->state().BatchReadyToPost);
  ASSERT_TRUE(Allocate(*s, [&](ui::Form& f) {
    EXPECT_EQ(Column(f, "SWAPPLY"), (std::vector<std::string>{"1", "1", "0", "0"}));
    ClickApply(f, "A-100");
    ClickApply(f, "A-300");
    user_.Cell("avlcQMBTSD", ui::CellAction::kType, 2, List(f).ColumnOf("APPLAMOUNT"), "10",
               f.window());
    desktop_.DoEvents();
    EXPECT_EQ(Column(f, "SWAPPLY"), (std::vector<std::string>{"1", "1", "0", "0"}));
    EXPECT_EQ(Column(f, "APPLAMOUNT")[1], "200.000");
    EXPECT_FALSE(f.Item("APP_Save_Button").Get(ui::props::kEnabled).Bool());
  }));
  EXPECT_EQ(Applied(kApplyBatch, "00001"),
            (std::map<std::string, std::string>{{"A-100", "100.000"}, {"A-200", "200.000"}}));
}

}  // namespace
}  // namespace screens::batch_entry
