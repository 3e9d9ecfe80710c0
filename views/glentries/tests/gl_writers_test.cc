// The QM G/L entry writers of a posting run, driven as the entry posting
// drives them, on a company with the three G/L entry views composed
// control -> entries -> lines; what they wrote is read back through a
// second set of views.
#include "views/glentries/shared/gl_writers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modules/sample/testing/company_copies.h"
#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "host/runtime/links.h"
#include "host/testing/company.h"

namespace qm::glentries {
namespace {

using host::client::View;

Decimal Dec(const char* text) {
  Decimal d;
  EXPECT_EQ(Decimal::Parse(text, &d), 0) << text;
  return d;
}

class Recorder : public GLReport {
 public:
  void Error(std::int32_t number, std::string_view arg) override {
    errors.push_back(std::to_string(number) + " " + std::string(arg));
  }
  void Message(std::int32_t number, std::string_view) override {
    messages.push_back(number);
  }
  void Diagnostic(std::string_view what) override { diagnostics.emplace_back(what); }
  std::vector<std::string> errors, diagnostics;
  std::vector<std::int32_t> messages;
};

struct Line {
  std::string account;
  int kind;
  std::string amount;  // TRANSAMT as text
  std::string source;  // SRCEAMT
};

class GLWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module stand-ins' tables; activation made the cash book's.
    for (const char* roto : {"BK0002", "GL0001"})
      ASSERT_EQ(client().Create(roto).status, 0) << roto;
    ASSERT_EQ(client().Open("QM0034", &control_).status, 0);
    ASSERT_EQ(client().Open("QM0036", &entries_).status, 0);
    ASSERT_EQ(client().Open("QM0035", &lines_).status, 0);
    ASSERT_EQ(client().Open("BK0002", &currencies_).status, 0);
    ASSERT_EQ(client().Open("GL0001", &accounts_).status, 0);
    const QmViewHandle e[] = {entries_.handle()};
    const QmViewHandle ce[] = {control_.handle(), lines_.handle()};
    const QmViewHandle l[] = {entries_.handle()};
    ASSERT_EQ(control_.Compose(e).status, 0);
    ASSERT_EQ(entries_.Compose(ce).status, 0);
    ASSERT_EQ(lines_.Compose(l).status, 0);
    w_.views = {control_.handle(), entries_.handle(), lines_.handle(), currencies_.handle(),
                accounts_.handle()};
    w_.report = &report_;
    w_.sequence = 7;
    w_.company_id = "SAMLTD";
    w_.functional_currency = "CAD";
    bank_.code = "TDBANK";
    bank_.account = "1000";
    bank_.account_description = "Bank account";
    bank_.gl_source = "CK";
    entry_.batch_id = "000004";
    entry_.entry_no = "00002";
    entry_.reference = "RCPT-1";
    entry_.description = "Receipt";
    ASSERT_EQ(host::core::MakeDate(2026, 3, 2, &entry_.date), 0);
    entry_.fiscal_year = "2026";
    entry_.period = "03";
    entry_.total = entry_.functional = entry_.bank_amount = Dec("100");
    entry_.entry_rates.source_currency = entry_.bank_rates.source_currency = "CAD";
    entry_.entry_rates.home_currency = entry_.bank_rates.home_currency = "CAD";
    detail_.detail_no = "0000000001";
    detail_.account = "4000";
    detail_.gl_amount = detail_.bank_amount = detail_.amount = Dec("100");
  }
  void TearDown() override {
    for (View* v : {&lines_, &entries_, &control_, &currencies_, &accounts_}) v->Close();
  }

  host::client::Client& client() { return session_->client; }

  // One entry with `details` through every writer, as the entry posting
  // runs them.
  Status PostEntry(const std::vector<GLDetail>& details) {
    if (Status s = w_.GLControlStart(); s != 0) return s;
    if (Status s = w_.GLTransHdrInit(entry_, bank_); s != 0) return s;
    for (const GLDetail& d : details)
      if (Status s = w_.GLTransDtlAdd(entry_, d, bank_); s != 0) return s;
    if (Status s = w_.GLTransDtlBnkAdd(entry_, details.back(), bank_); s != 0) return s;
    return w_.GLTransHdrAdd(entry_, details.back(), bank_);
  }

  // Every line of sequence 7 in key order.
  std::vector<Line> Lines() {
    View v;
    EXPECT_EQ(client().Open("QM0035", &v).status, 0);
    std::vector<Line> out;
    EXPECT_EQ(v.Browse("BSEQUENCE = 7", true).status, 0);
    while (v.Run(QM_OP_FETCH).status == 0) {
      Line l;
      std::string kind;
      v.Get("ACCOUNT", &l.account);
      v.Get("OPTTRTYPE", &kind);
      v.Get("TRANSAMT", &l.amount);
      v.Get("SRCEAMT", &l.source);
      l.kind = std::stoi(kind);
      out.push_back(l);
    }
    return out;
  }

  // A multicurrency bank with clearing accounts whose Bank Services row for
  // CAD names `rounding`; the entry's bank side is 0.01 above its details.
  void MulticurrencyClearingBank(const char* rounding) {
    currencies_.Run(QM_OP_INIT);
    currencies_.Put("BANK", "TDBANK");
    currencies_.Put("CURN", "CAD");
    currencies_.Put("RNDACCT", rounding);
    ASSERT_EQ(currencies_.Run(QM_OP_INSERT).status, 0);
    w_.balancing = 1;
    bank_.clearing = true;
    entry_.functional = Dec("100.01");
  }

  std::string ControlField(const char* field) {
    View v;
    EXPECT_EQ(client().Open("QM0034", &v).status, 0);
    v.Put("BSEQUENCE", "7");
    if (v.Run(QM_OP_READ).status != 0) return "missing";
    std::string text;
    v.Get(field, &text);
    return text;
  }

  host::testing::TestCompany company_{ActivatedCompanyCopy};
  std::unique_ptr<host::testing::SignedOn> session_ = company_.SignOn();
  View control_, entries_, lines_, currencies_, accounts_;
  Recorder report_;
  GLEntryWriter w_;
  GLBank bank_;
  GLEntry entry_;
  GLDetail detail_;
};

TEST_F(GLWriters, AReceiptGivesABankLineAndADetailLineThatBalance) {
  ASSERT_EQ(PostEntry({detail_}), 0);
  ASSERT_EQ(w_.GLTransCtlUpdate(), 0);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].account, "4000");
  EXPECT_EQ(lines[0].kind, 3);
  EXPECT_EQ(lines[0].amount, "-100.000");
  EXPECT_EQ(lines[1].account, "1000");
  EXPECT_EQ(lines[1].kind, 1);
  EXPECT_EQ(lines[1].amount, "100.000");
  EXPECT_EQ(ControlField("NENTRIES"), "1");
  EXPECT_EQ(ControlField("NEXTENTRY"), "2");
  EXPECT_EQ(ControlField("DESC"), "QM posting sequence        7");
  EXPECT_TRUE(report_.diagnostics.empty());
}

TEST_F(GLWriters, AMulticurrencyBankWithClearingAccountsRoundsTheDifference) {
  MulticurrencyClearingBank("7900");
  ASSERT_EQ(PostEntry({detail_}), 0);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].amount, "100.010");
  EXPECT_EQ(lines[2].account, "7900");
  EXPECT_EQ(lines[2].kind, 1);
  EXPECT_EQ(lines[2].amount, "-0.010");
  EXPECT_EQ(lines[2].source, "-0.010");
}

TEST_F(GLWriters, ABlankRoundingAccountStopsTheRun) {
  MulticurrencyClearingBank("");
  EXPECT_EQ(PostEntry({detail_}), 1000);
  EXPECT_EQ(report_.errors, std::vector<std::string>{"38073 TDBANK"});
  EXPECT_TRUE(w_.run_failed);
}

TEST_F(GLWriters, ABankWithoutClearingAccountsNeverRounds) {
  w_.balancing = 1;
  entry_.functional = Dec("100.01");
  ASSERT_EQ(PostEntry({detail_}), 0);
  EXPECT_EQ(Lines().size(), 2u);
}

// The second entry's initialisation resets the composed control row and
// lines; the first entry's lines and count stay.
TEST_F(GLWriters, TwoEntriesKeepTheirLinesAndCount) {
  ASSERT_EQ(PostEntry({detail_}), 0);
  entry_.entry_no = "00003";
  ASSERT_EQ(PostEntry({detail_, detail_}), 0);
  ASSERT_EQ(w_.GLTransCtlUpdate(), 0);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4].amount, "200.000");
  EXPECT_EQ(ControlField("NENTRIES"), "2");
  EXPECT_EQ(ControlField("NEXTENTRY"), "3");
}

TEST_F(GLWriters, OnlyNonZeroTaxAmountsGiveTaxLines) {
  for (int n = 0; n < 5; ++n) {
    entry_.recoverable_accounts[n] = "2" + std::to_string(n) + "00";
    entry_.expensed_accounts[n] = "5" + std::to_string(n) + "00";
  }
  detail_.recoverable_hc[0] = detail_.recoverable_tc[0] = Dec("5");
  detail_.expensed_hc[2] = detail_.expensed_tc[2] = Dec("3");
  detail_.allocated_hc[4] = detail_.allocated_tc[4] = Dec("2");
  detail_.expensed_tc[3] = Dec("9");  // no functional amount: no line
  ASSERT_EQ(PostEntry({detail_}), 0);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].kind, 4);
  EXPECT_EQ(lines[1].account, "2000");
  EXPECT_EQ(lines[1].amount, "-5.000");
  EXPECT_EQ(lines[2].kind, 5);
  EXPECT_EQ(lines[2].account, "5200");
  EXPECT_EQ(lines[3].kind, 6);
  EXPECT_EQ(lines[3].account, "4000");  // allocated to the detail's account (class type 0)
  EXPECT_EQ(lines[3].amount, "-2.000");
  // The bank line balances the detail and its taxes.
  EXPECT_EQ(lines[4].amount, "110.000");
}

TEST_F(GLWriters, ADocumentAppliedGivesOneZeroLineAndNoTaxLines) {
  detail_.allocation_mode = 3;
  detail_.recoverable_hc[0] = Dec("5");
  entry_.recoverable_accounts[0] = "2000";
  ASSERT_EQ(PostEntry({detail_}), 0);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, 3);
  EXPECT_EQ(lines[0].amount, "0.000");
  EXPECT_EQ(lines[1].kind, 1);
  EXPECT_EQ(lines[1].amount, "0.000");
}

// The entries hold the control row's count until GLTransCtlUpdate: the row
// is inserted once and updated once, whatever the number of entries, and
// stays at 0 until then. An entry taken back by a rolled-back savepoint (a
// refused entry of the run) is not counted; the entry after it is.
TEST_F(GLWriters, TheControlRowIsWrittenTwiceAndCountsTheEntriesKept) {
  std::map<std::pair<host::db::WriteKind, std::string>, int> writes;
  host::db::SetWriteObserver(
      [](host::db::WriteKind kind, std::string_view table, void* context) {
        auto& w = *static_cast<std::map<std::pair<host::db::WriteKind, std::string>, int>*>(context);
        ++w[{kind, std::string(table)}];
      },
      &writes);
  host::runtime::Link link;
  ASSERT_EQ(host::runtime::LinkFind(client().link(), &link), 0);
  ASSERT_EQ(PostEntry({detail_}), 0);
  ASSERT_EQ(link.database->Begin(), 0);
  entry_.entry_no = "00003";
  ASSERT_EQ(PostEntry({detail_}), 0);
  ASSERT_EQ(link.database->Rollback(), 0);
  entry_.entry_no = "00004";
  ASSERT_EQ(PostEntry({detail_, detail_}), 0);
  EXPECT_EQ(ControlField("NENTRIES"), "0");
  ASSERT_EQ(w_.GLTransCtlUpdate(), 0);
  host::db::SetWriteObserver(nullptr);
  using host::db::WriteKind;
  EXPECT_EQ((writes[{WriteKind::kInsert, "QMGLCO"}]), 1);
  EXPECT_EQ((writes[{WriteKind::kRewrite, "QMGLCO"}]), 1);
  EXPECT_EQ((writes[{WriteKind::kInsert, "QMGLEN"}]), 3);
  EXPECT_EQ(ControlField("NENTRIES"), "2");
  EXPECT_EQ(ControlField("NEXTENTRY"), "3");
  EXPECT_EQ(Lines().size(), 5u);
  EXPECT_TRUE(report_.errors.empty());
}

// A new control row starts at the options' next posting sequence as the
// options row stands at its initialisation: inside one write transaction
// (where the view keeps what it read while the row cannot have changed)
// after the options were updated, after a rolled-back update, and outside
// the transaction again.
TEST_F(GLWriters, ANewControlRowTakesTheOptionsSequenceAsStoredNow) {
  View o, c;
  ASSERT_EQ(client().Open("QM0001", &o).status, 0);
  ASSERT_EQ(client().Open("QM0034", &c).status, 0);
  const auto set_options = [&](const char* next) {
    o.Put("999999997", "10");
    o.Run(QM_OP_INIT);
    o.Put("OPTIONID", "QM01");
    ASSERT_EQ(o.Run(QM_OP_READ).status, 0);
    o.Put("NPSTSEQN", next, false);
    ASSERT_EQ(o.Run(QM_OP_UPDATE).status, 0);
    ASSERT_EQ(o.Run(QM_OP_POST).status, 0);
  };
  const auto new_row_sequence = [&] {
    c.Run(QM_OP_INIT);
    std::string text;
    c.Get("BSEQUENCE", &text);
    return text;
  };
  set_options("40");
  host::runtime::Link link;
  ASSERT_EQ(host::runtime::LinkFind(client().link(), &link), 0);
  host::db::Database& db = *link.database;
  ASSERT_EQ(db.Begin(), 0);
  EXPECT_EQ(new_row_sequence(), "40");
  EXPECT_EQ(new_row_sequence(), "40");
  set_options("45");
  EXPECT_EQ(new_row_sequence(), "45");
  ASSERT_EQ(db.Begin(), 0);
  set_options("49");
  EXPECT_EQ(new_row_sequence(), "49");
  ASSERT_EQ(db.Rollback(), 0);
  EXPECT_EQ(new_row_sequence(), "45");
  EXPECT_EQ(new_row_sequence(), "45");
  ASSERT_EQ(db.Rollback(), 0);
  EXPECT_EQ(new_row_sequence(), "40");
  set_options("41");
  EXPECT_EQ(new_row_sequence(), "41");
  c.Close();
  o.Close();
}

TEST_F(GLWriters, AControlRowWithoutEntriesIsDeletedAtTheEnd) {
  ASSERT_EQ(w_.GLControlStart(), 0);
  EXPECT_EQ(ControlField("NENTRIES"), "0");
  ASSERT_EQ(w_.GLTransCtlUpdate(), 0);
  EXPECT_EQ(ControlField("NENTRIES"), "missing");
}

TEST_F(GLWriters, ChequePrintingWritesNothing) {
  w_.post_type = 2;
  ASSERT_EQ(PostEntry({detail_}), 0);
  ASSERT_EQ(w_.GLTransCtlUpdate(), 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(ControlField("NENTRIES"), "missing");
}

TEST(GLTextCompose, ChoosesByChoiceAndLedger) {
  GLEntry entry;
  entry.reference = "CHQ-100";
  entry.description = "Rent";
  entry.batch_id = "000045";
  entry.entry_no = "00007";
  entry.payee = true;
  entry.payee_code = "LANDLORD";
  entry.payee_name = "Main Street Properties";
  GLDetail detail;
  detail.description = "March rent";
  detail.comments = "Paid late";
  detail.detail_no = "0000000002";
  const GLTextSource src{&entry, &detail, "TDBANK", 123};
  struct Case {
    std::int16_t choice;
    bool entry_description;
    const char* ledger;
    int length;
    std::string expected;
  };
  const Case cases[] = {
      {0, false, "GL", 60, "CHQ-100"},
      {1, false, "GL", 60, "March rent"},
      {1, true, "GL", 60, "Rent"},
      {2, false, "GL", 60, "Main Street Properties"},
      {3, false, "GL", 60, "LANDLORD"},
      {4, false, "GL", 60, "Paid late"},
      {5, false, "AP", 60, "TDBANK - 000045 - 00007"},
      {5, false, "AR", 60, "TDBANK - CHQ-100 - 000045 - 0000000002"},
      {5, false, "GL", 60, "Post:  123 - 1  Btch:  000045 - 00007"},
      {5, false, "JC", 60, "Post:  123 - 1  Btch:  000045 - 00007"},
      {5, true, "GH", 60, "Post:  123 - 1  Btch:  000045 - 00007"},
      {5, false, "GL", 12, "Post:  123 -"},
      {5, false, "XX", 60, "March rent"},
      {9, false, "GL", 60, "March rent"},
      {1, false, "GL", 5, "March"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GLTextCompose(c.choice, c.entry_description, c.length, c.ledger, src), c.expected)
        << c.choice << " " << c.ledger;
  // Without a payee name the code; without a payee the start text.
  entry.payee_name.clear();
  EXPECT_EQ(GLTextCompose(2, false, 60, "GL", src), "LANDLORD");
  entry.payee = false;
  EXPECT_EQ(GLTextCompose(3, false, 60, "GL", src), "March rent");
  // A blank description falls back to the entry's, then to the reference.
  detail.description.clear();
  entry.description.clear();
  EXPECT_EQ(GLTextCompose(1, false, 60, "GL", src), "CHQ-100");
}

}  // namespace
}  // namespace qm::glentries
