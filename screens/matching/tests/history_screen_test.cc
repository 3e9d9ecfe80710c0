// The Pairline history screen QM6207 through the UI model with the scripted
// user, on TDBANK whose imports were posted through the statement matching
// view (command 7) and partly cleared through the clearing view:
//   sequence 1: L1 (matched, its transaction cleared), L2 (several of one
//     amount), L3 (matched on amount), L4 (posted batch 000007, entry
//     00002), group 4 of G1 and G2 (its transactions cleared);
//   sequence 2: M1 (two transactions of its amount, still open), M2 (one);
//   sequence 3: a header without lines, and group 9 with negative totals;
//   USBANK (US dollars) sequence 1 with one line.
// Keys, password banks, options, sorts, the cash book grid, the drill-downs
// and the read-only forms (every table compared before and after).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "screens/matching/history_screen.h"
#include "host/report/report.h"
#include "screens/matching/matching_report_screen.h"
#include "screens/framework/tests/signed_on.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/stored_company_data.h"
#include "host/testing/company.h"
#include "statement_matching_desk.h"

namespace screens::matching {
namespace {

using namespace testing;

// The first import: lines (reference, counter, amount, QM amount, puts)
// and transactions (reference, uniquifier, amount, puts), posted.
struct Row {
  // Used for both lines and transactions. A line's reference is put as it stands, while OpenLines
  // pads a transaction's with blanks on the left.
  const char* reference;
  // A line's COUNTER or a transaction's UNIQUIFIER. A transaction is tied to a line when its
  // PLINUNIQ holds that line's COUNTER.
  int number;
  // Written into AMOUNT for a line and BANKAMOUNT for a transaction, as script text with three
  // decimals.
  const char* amount;
  // Read for lines only; the transaction rows leave it empty.
  const char* qm_amount;
  // Further fields as "FIELD value" pairs parted by semicolons, which Puts turns into one script
  // line each.
  const char* puts;
};
// G1 and G2 are tied to T5, T6 and T7 by group number 4 instead of a PLINUNIQ: 100 + 50 on the
// statement against 60 + 40 + 50 in the book. The report tests add up these rows, so a changed
// amount moves their totals: the AMOUNTs sum to 285 and the QM amounts to 100.
const Row kFirstLines[] = {
    {"L1", 501, "100.000", "90.000", "IMPSTATUS 0;UNIQUIFIER 1;CATEGORY OTHER;TRANSCODE CHQ"},
    {"L2", 502, "40.000", "40.000", "IMPSTATUS 3;UNIQUIFIER 2;CATEGORY OTHER;TRANSCODE DEP"},
    {"L3", 503, "25.000", "0", "IMPSTATUS 2;UNIQUIFIER 4;CATEGORY FEES;TRANSCODE CHQ;ACCTID 6100"},
    {"G1", 504, "100.000", "0", "IMPSTATUS 8;MTMUNIQ 4;QMREF X;CATEGORY OTHER"},
    {"G2", 505, "50.000", "0", "IMPSTATUS 8;MTMUNIQ 4;QMREF X;CATEGORY OTHER"},
    {"L4", 506, "-30.000", "-30.000",
     "IMPSTATUS 6;UNIQUIFIER 8;SWFORBATCH 3;BATCHID 000007;ENTRYNO 00002;CATEGORY OTHER"},
};
const Row kFirstTransactions[] = {
    {"T1", 1, "100.000", "", "PLINUNIQ 501"},          {"T2", 2, "40.000", "", "PLINUNIQ 502"},
    {"T3", 3, "40.000", "", "PLINUNIQ 502"},           {"T4", 4, "25.000", "", "PLINUNIQ 503"},
    {"T5", 5, "60.000", "", "SWUSED 1;ZQMTMUNIQ 4"},   {"T6", 6, "40.000", "", "SWUSED 1;ZQMTMUNIQ 4"},
    {"T7", 7, "50.000", "", "SWUSED 1;ZQMTMUNIQ 4"},   {"T8", 8, "-30.000", "", "PLINUNIQ 506"},
};
// The amounts sum to 50, the same figure kSecondTotals puts on the bank as PLINIMP.
const Row kSecondLines[] = {
    {"M1", 601, "40.000", "40.000", "IMPSTATUS 3;UNIQUIFIER 9;CATEGORY OTHER"},
    {"M2", 602, "10.000", "10.000", "IMPSTATUS 0;UNIQUIFIER 11;CATEGORY OTHER"},
};
const Row kSecondTransactions[] = {
    {"T9", 9, "40.000", "", "PLINUNIQ 601"},
    {"T10", 10, "40.000", "", "PLINUNIQ 601"},
    {"T11", 11, "10.000", "", "PLINUNIQ 602"},
};

// Expands the pairs of Row::puts for the view the script knows as `v`. With "l" and "IMPSTATUS
// 0;UNIQUIFIER 1" it gives "put l IMPSTATUS 0" and "put l UNIQUIFIER 1", each ended by a newline.
// An empty string gives no lines at all.
std::string Puts(const char* v, std::string parts) {
  std::string out;
  while (!parts.empty()) {
    // The last pair has no semicolon after it, so find returns npos and the minimum brings that
    // down to the length of the rest.
    const std::size_t end = std::min(parts.find(';'), parts.size());
    out += std::string("put ") + v + " " + parts.substr(0, end) + "\n";
    // Takes the semicolon away together with the pair. After the last pair there is none, and the
    // string becomes empty, which ends the loop.
    parts.erase(0, end == parts.size() ? end : end + 1);
  }
  return out;
}

// Lines and transactions of TDBANK inserted as an import leaves them (no
// rule's amount condition, STMTAMOUNT 0), then command 7.
template <std::size_t L, std::size_t T>
std::string OpenLines(const Row (&lines)[L], const Row (&transactions)[T], const char* date) {
  // The script leaves the views l and t open, so the scripts joined behind it use other letters
  // for theirs.
  std::string s = "open l QM0042\nput l 999999997 3\nopen t QM0018\nput t 999999997 10\n";
  // Lines are dated 2026-03-05 whatever `date` says, because `date` applies to the transactions
  // alone. That is why the open-lines report shows March lines beside February transactions.
  for (const Row& r : lines)
    s += std::string("init l\nput l PERIOD 03\nput l FISCYR 2026\nput l BANKCODE TDBANK\n") +
         "put l DATE 20260305\nput l REFERENCE " + r.reference + "\nput l COUNTER " +
         std::to_string(r.number) + "\nput l AMOUNT " + r.amount +
         "\nput l QMAMOUNT " + r.qm_amount + "\nput l DFAULTCODE GENERIC\nput l BANKNO 301\n" +
         Puts("l", r.puts) + "insert l\nexpect 0\n";
  for (const Row& r : transactions) {
    std::string reference = r.reference;
    // Right-aligns the reference in 12 characters: "T1" gets ten blanks in front and "T10" nine. A
    // reference longer than 12 characters would wrap the unsigned subtraction, so keep them within
    // that length. The tests trim blanks before they compare.
    reference.insert(0, 12 - reference.size(), ' ');
    // The quotes in the script keep the leading blanks of the padded reference as part of the
    // value.
    s += "init t\nput t BANKCODE TDBANK\nput t REFERENCE \"" + reference + "\"\nput t UNIQUIFIER " +
         std::to_string(r.number) + "\nput t DATE " + date + "\nput t POSTSEQ 5\nput t BANKAMOUNT " +
         r.amount + "\nput t TEXTDESC \"Payment " + r.reference + "\"\n" + Puts("t", r.puts) +
         "insert t\nexpect 0\n";
  }
  return s;
}

// Builds the whole script of one import: the open lines, then whatever `before_posting` adds, then
// command 7 for TDBANK. The middle part has to come before the command because the posting needs
// the group or the bank's totals in place when it runs.
template <std::size_t L, std::size_t T>
std::string Posting(const Row (&lines)[L], const Row (&transactions)[T], const char* date,
                    const char* before_posting = "") {
  return OpenLines(lines, transactions, date) + before_posting +
         "open q QM0096\nput q BANKCODE TDBANK\nput q PROCESSCMD 7\nprocess q\nexpect 0\nclose q\n";
}

// Run once, at the head of the first script. The later scripts post into these tables and insert
// into them without creating them again.
constexpr char kHistoryTables[] = "create QM0057\ncreate QM0065\ncreate QM0066\ncreate QM0071\n";
// Group 4 as the first posting finds it: equal totals of 150.000 and five entries, the two lines
// G1 and G2 and the three transactions T5 to T7. ZQNHISTSEQ is put to 1 on the bank so that the
// import posted next becomes sequence 1, the number the keys in the tests name.
constexpr char kFirstGroup[] =
    "open g QM0070\ninit g\nput g BANKCODE TDBANK\nput g UNIQUIFIER 4\nput g DESC \"Rent and fees\"\n"
    "put g BKAMOUNT 150.000\nput g QMAMOUNT 150.000\nput g NOENTRIES 5\ninsert g\nexpect 0\n"
    "post g\nexpect 0\n"
    "open k QM0003\nput k BANKCODE TDBANK\nread k\nput k ZQNHISTSEQ 1\nupdate k\nexpect 0\npost k\n";
// Clearing moves the reconciled transactions dated before March to history.
constexpr char kClearing[] =
    "open c QM0092\nput c PROCESSCMD 12\nprocess c\nexpect 0\nput c BANKCODE TDBANK\n"
    "put c CLEARBANK 1\nput c DATEPDSTRT 2026-03-01\nput c DATEUNTIL 2026-02-28\n"
    "put c DATEHIST 2000-01-01\nput c PROCESSCMD 10\nprocess c\nexpect 0\nput c PROCESSCMD 0\n"
    "process c\nexpect 0\nput c PROCESSCMD 11\nprocess c\nclose c\n";
// Put on the bank record between the second import's lines and its posting. The keys test then
// finds the 50.000 as the imported total of sequence 2.
constexpr char kSecondTotals[] =
    "open k QM0003\nput k BANKCODE TDBANK\nread k\nput k PLINIMP 50.000\nput k BALRUNBANK 1234.500\n"
    "update k\nexpect 0\npost k\nclose k\n";
// A header without lines with a group of negative totals; USBANK's import.
constexpr char kOtherImports[] =
    "open h QM0065\ninit h\nput h BANKCODE TDBANK\nput h SEQUENCENO 3\nput h PLINIMP 7.000\n"
    "put h BALRUNBANK 8.000\ninsert h\nexpect 0\n"
    "init h\nput h BANKCODE USBANK\nput h SEQUENCENO 1\nput h PLINIMP 12.000\nput h BALRUNBANK 13.000\n"
    "insert h\nexpect 0\n"
    "open d QM0066\ninit d\nput d BANKCODE USBANK\nput d SEQUENCENO 1\nput d COUNTER 1\n"
    "put d ORIGCOUNT 1\nput d REFERENCE U1\nput d AMOUNT 12.000\ninsert d\nexpect 0\npost d\n"
    "open m QM0071\ninit m\nput m BANKCODE TDBANK\nput m SEQUENCENO 3\nput m UNIQUIFIER 9\n"
    "put m DESC Negative\nput m BKAMOUNT -20.000\nput m QMAMOUNT -25.000\ninsert m\nexpect 0\n"
    "post m\n"
    "open k QM0003\nput k BANKCODE TDBANK\nread k\nput k ZQNHISTSEQ 4\nupdate k\nexpect 0\npost k\n"
    // The cash book's own account (General Ledger is not active here).
    "open a QM0046\ninit a\nput a ACCTID 6100\nput a TEXTDESC \"Bank charges\"\ninsert a\nexpect 0\n"
    "post a\n";

// Fixture of the screen tests. It prepares one company, history.db, puts each test on it, and
// offers helpers that send the scripted user's input and then run the desktop's events, so that
// the screen has reacted by the time a helper returns. MatchingReport builds on it for the report
// tests.
class History : public StatementMatching {
 protected:
  // The base's set-up comes first because the recipe below is handed to companies_ and starts from
  // its ready.db.
  static void SetUpTestSuite() {
    StatementMatching::SetUpTestSuite();
    // MatchingReport calls this method for its own suite too. The flag belongs to the class, so
    // the recipe is registered once in the process however many suites ask for it.
    if (made_) return;
    made_ = true;
    companies_->Keep("history.db", [](const std::string& path, std::string* error) {
      // The order of the steps matters. The first import is posted and then cleared before the
      // second exists, so T9 to T11 stay open for the transaction tests. The hand-made sequence 3
      // comes last, because it sets the bank's ZQNHISTSEQ to 4, past the two numbers the postings
      // took.
      return Companies::Steps(error, [&] {
        fs::copy_file(companies_->Path("ready.db"), path);
        companies_->Script(path, kHistoryTables + Posting(kFirstLines, kFirstTransactions,
                                                          "20260210", kFirstGroup));
        // Has to run before the second posting, so that only transactions of the first import can
        // move to history.
        companies_->Script(path, kClearing);
        companies_->Script(path,
                           Posting(kSecondLines, kSecondTransactions, "20260305", kSecondTotals));
        companies_->Script(path, kOtherImports);
      });
    });
  }
  // A test that needs another company calls UseCompany again at its start, as the open-lines
  // report tests do.
  void SetUp() override { UseCompany("history.db"); }

  desk::DesktopSignOn& SignOn(const std::string& user = "ADMIN") { return SignedOn(user, "history"); }
  // An empty key stands for the screen opened without one. The user defaults to ADMIN, and only
  // the rights test names CLERK.
  std::unique_ptr<HistoryScreen> OpenHistory(const std::string& key, const std::string& user = "ADMIN") {
    return OpenScreen<HistoryScreen>("AccpacQM6207", key, SignOn(user));
  }
  // The screen of `deliverable` opened with `key` in the session.
  template <class S>
  std::unique_ptr<S> OpenScreen(const char* deliverable, const std::string& key,
                                desk::DesktopSignOn& sign_on) {
    // The result is dereferenced unchecked, so `deliverable` must be the name of a row in the
    // screen table.
    const framework::ScreenRow& row = *framework::FindScreen(deliverable);
    auto s = std::make_unique<S>(row, desktop_, libraries_);
    s->SetSessionID(sign_on.id());
    // The session, the handle and the key are all set before Show, since the screen picks its bank
    // and import from the key while it starts up.
    s->SetObjectHandle(sign_on.NewObjectHandle(row.program_id, key));
    s->SetObjectKey(key);
    s->Show();
    desktop_.DoEvents();
    // An EXPECT, because Google Test's ASSERT macros cannot be used in a function that returns a
    // value. A screen that did not open is therefore still returned to the caller, with the
    // failure recorded.
    EXPECT_TRUE(s->UIAppIsOpen());
    return s;
  }
  // The screen's own window goes with the click, so the control is looked for on this screen even
  // when its name occurs elsewhere.
  void ClickOn(HistoryScreen& s, const std::string& control, int index = ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  // `entry` counts from 0 in the list, so entry 0 of lSort is its first sort. The kHistory...
  // constants are passed here directly as entries of lOptions.
  void PickOption(HistoryScreen& s, const char* list, int entry) {
    user_.Cell(list, ui::CellAction::kClick, entry, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
  // Moves the lines grid to the line of `reference`.
  void GoToLine(HistoryScreen& s, const std::string& reference) {
    ui::ViewGrid& g = s.lines();
    const int row = RowOf(g, reference);
    // Row 0 means the reference is not in the grid. The ASSERT leaves this helper only; the test
    // that called it goes on with the old current line.
    ASSERT_GT(row, 0) << reference;
    // A click on the row that is already current would be no change of row, so another one is
    // clicked first: row 2 when row 1 is wanted, otherwise row 1. With a single row there is
    // nowhere else to go.
    if (g.current_row() == row && g.RowCount() > 1)
      user_.Cell("avlcQMRIMPHD", ui::CellAction::kClick, row == 1 ? 2 : 1, 2, {}, s.control().window());
    user_.Cell("avlcQMRIMPHD", ui::CellAction::kClick, row, 2, {}, s.control().window());
    desktop_.DoEvents();
  }
  // Grid rows count from 1, which leaves 0 free to mean that no row matches. The stored field text
  // is compared, not what the cell displays.
  static int RowOf(ui::ViewGrid& g, const std::string& reference) {
    for (int row = 1; row <= g.RowCount(); ++row)
      if (TrimBlanks(g.FieldText(row, g.ColumnOf("REFERENCE"))) == reference) return row;
    return 0;
  }
  // Returns the texts in the order of the rows, so comparing the result with a list checks the
  // sort as well as the selection. It reads CellText, the text as displayed, where RowOf reads the
  // stored field.
  static std::vector<std::string> Column(ui::ViewGrid& g, const char* field) {
    std::vector<std::string> out;
    for (int row = 1; row <= g.RowCount(); ++row) out.push_back(TrimBlanks(g.CellText(row, g.ColumnOf(field))));
    return out;
  }
  // Needs a current row, so the tests call it on a grid that has lines.
  static std::string Current(ui::ViewGrid& g, const char* field) {
    return TrimBlanks(g.CellText(g.current_row(), g.ColumnOf(field)));
  }
  static std::string Caption(ui::Form& f, const char* name) {
    return f.Item(name).Get(ui::props::kCaption).Text();
  }
  // Every row of the tables the screen could write, as text.
  std::string Tables() const {
    // Opens the company file on its own instead of going through the screen, so the text shows
    // what has reached the tables and not what a form still holds.
    std::unique_ptr<host::db::Database> db;
    if (host::db::Database::Open(path_, &db) != 0) return "no file";
    std::string out;
    for (const char* table : {"QMRIMPHH", "QMRIMPHD", "QMRIMPHM", "QMTRHD", "QMHSHD", "QMRIMP",
                              "QMRIMPMM", "QMBANK"}) {
      std::unique_ptr<host::db::Query> q;
      out += table + std::string(":\n");
      // A table that cannot be queried leaves just its heading in the text, and the remaining
      // tables are still read.
      if (host::db::Query::Open(*db, std::string("SELECT * FROM \"") + table + "\"", {}, &q) != 0)
        continue;
      while (q->Next() == 0) {
        for (int col = 0; col < q->columns(); ++col) {
          const host::db::QueryValue v = q->Value(col);
          // Whole numbers and texts are written out. A value of another kind leaves nothing
          // between its bars, and the columns after it keep their place.
          if (const auto* i = std::get_if<std::int64_t>(&v)) out += std::to_string(*i);
          else if (const auto* t = std::get_if<std::string>(&v)) out += *t;
          out += "|";
        }
        out += "\n";
      }
    }
    return out;
  }
  // The password form's answer (null: Cancel), given when the form asks:
  // it opens while the screen starts up, before queued input could reach it.
  void AnswerPassword(const char* typed) {
    // The \x01 character stands for Cancel, because an empty password_ already means that no
    // answer is waiting. For the same reason `typed` must not be an empty string: the form would
    // never be answered.
    password_ = typed == nullptr ? std::string("\x01") : std::string(typed);
    // The desktop calls this when it has nothing else to do. Returning true says that input was
    // queued for the form; false says there was nothing to answer.
    desktop_.set_idle([this] {
      ui::Form* f = desktop_.top_modal();
      // Waits until the password form is the topmost modal one, so the answer cannot land on
      // another form.
      if (password_.empty() || f == nullptr || f->name() != "frmPW") return false;
      if (password_ != "\x01") {
        user_.Type("txtPassword", password_);
        user_.Click("APP_Save_Button");
      } else {
        user_.Click("APP_Close_Button");
      }
      // Each answer is given once. The password test also reads the emptied string as proof that
      // the form did ask.
      password_.clear();
      return true;
    });
  }
  // Empty when no answer is waiting, \x01 for Cancel, otherwise the password to type.
  std::string password_;
  // Shared by History and the classes derived from it; see SetUpTestSuite.
  inline static bool made_ = false;
};

// In the keys of the form P_xxxxxxxx00000001USBANK the first ten characters are passed over, the
// next eight give the sequence and the rest the bank. Cut short after 0001, the key still gives
// sequence 1 but no bank. The form P_QMBANKDT_TDBANK_=4 names a bank and a transaction instead,
// and T4 leads to L3 of the first import.
TEST_F(History, KeysChooseTheBankTheImportAndTheLine) {
  struct Case {
    const char* key;
    const char* bank;
    // 0 when no import was found; the bank code of the key is kept even then.
    std::int32_t sequence;
    // In the grid's opening order, by reference, and not in the order the lines were inserted: G1
    // comes before L1.
    std::vector<std::string> lines;
    const char* current;  // the current line
    const char* imported;
    const char* bank_balance;
    bool exchange;  // the exchange rate column
  };
  const Case cases[] = {
      // No key: the user's default bank and its latest import (no lines).
      {"", "TDBANK", 3, {}, "", "0.00", "0.00", false},
      {"QMPLIN", "TDBANK", 3, {}, "", "0.00", "0.00", false},
      // The line matched with transaction 4 is current.
      {"P_QMBANKDT_TDBANK_=4", "TDBANK", 1, {"G1", "G2", "L1", "L2", "L3", "L4"}, "L3", "0.00",
       "0.00", false},
      {"P_QMRECHD_00000002TDBANK", "TDBANK", 2, {"M1", "M2"}, "M1", "50.00", "999.50", false},
      // Short: no bank, so the default bank, sequence 1.
      {"P_xxxxxxxx0001", "TDBANK", 1, {"G1", "G2", "L1", "L2", "L3", "L4"}, "G1", "0.00", "0.00", false},
      // A sequence that is no number: the bank's latest import.
      {"P_xxxxxxxxABCDEFGHTDBANK", "TDBANK", 3, {}, "", "0.00", "0.00", false},
      // US dollars: the exchange rate column.
      {"P_xxxxxxxx00000001USBANK", "USBANK", 1, {"U1"}, "U1", "12.00", "13.00", true},
      // An import that is not there, a bank that is not there: nothing.
      {"P_xxxxxxxx00000009TDBANK", "TDBANK", 0, {}, "", "0.00", "0.00", false},
      {"P_xxxxxxxx00000001NOBANK", "NOBANK", 0, {}, "", "0.00", "0.00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto s = OpenHistory(c.key);
    EXPECT_EQ(s->bank_code(), c.bank);
    EXPECT_EQ(s->sequence(), c.sequence);
    EXPECT_EQ(Column(s->lines(), "REFERENCE"), c.lines);
    // An empty grid has no current row to read.
    if (!c.lines.empty()) {
      EXPECT_EQ(Current(s->lines(), "REFERENCE"), c.current);
    }
    EXPECT_EQ(s->ImportedText(), c.imported);
    EXPECT_EQ(s->BankText(), c.bank_balance);
    if (!c.lines.empty()) {
      EXPECT_EQ(s->lines().Column("BT2GLRATE").visible, c.exchange);
    }
    // Each case closes its screen before the next one opens, so no state is carried from key to
    // key.
    s->CloseUIApp();
  }
}

TEST_F(History, TheSequenceMovesStayInTheBank) {
  auto s = OpenHistory("P_xxxxxxxx00000001TDBANK");
  // Starting from 1, the moves give 2, 3, 3 again at the end, 1, 1 again at the start, 3 and 2. A
  // move past either end stays where it is and does not go over to USBANK.
  const std::pair<const char*, std::int32_t> steps[] = {
      {"cmdNextSequence", 2},  {"cmdNextSequence", 3},     {"cmdNextSequence", 3},
      {"cmdFirstSequence", 1}, {"cmdPreviousSequence", 1}, {"cmdLastSequence", 3},
      {"cmdPreviousSequence", 2}};
  for (const auto& [button, sequence] : steps) {
    SCOPED_TRACE(button);
    ClickOn(*s, button);
    EXPECT_EQ(s->bank_code(), "TDBANK");
    EXPECT_EQ(s->sequence(), sequence);
    EXPECT_EQ(s->lines().RowCount(), sequence == 1 ? 6 : sequence == 2 ? 2 : 0);
    // The header of sequence 3 holds 7.000 and 8.000, yet both totals show as 0.00 because the
    // import has no lines.
    if (sequence == 3) {
      EXPECT_EQ(s->ImportedText(), "0.00");
      EXPECT_EQ(s->BankText(), "0.00");
    }
  }
  // A typed sequence.
  user_.Type("fecQMRIMPHH_SEQUENCE", "1", ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(s->sequence(), 1);
  EXPECT_EQ(s->lines().RowCount(), 6);
}

TEST_F(History, APasswordBankAsksWhateverOpenedIt) {
  SetPassword(true);
  struct Case {
    const char* key;
    const char* typed;  // null: Cancel
    bool shown;
  };
  // Three ways in, by no key, by a transaction and by a sequence, each with Cancel, a wrong
  // password and the right one. "SECRET" and "secret" are both accepted, so upper and lower case
  // make no difference.
  const Case cases[] = {
      {"", nullptr, false},
      {"", "wrong", false},
      {"", "SECRET", true},
      {"P_QMBANKDT_TDBANK_4", nullptr, false},
      {"P_QMBANKDT_TDBANK_4", "wrong", false},
      {"P_QMBANKDT_TDBANK_4", "secret", true},
      {"P_xxxxxxxx00000002TDBANK", nullptr, false},
      {"P_xxxxxxxx00000002TDBANK", "wrong", false},
      {"P_xxxxxxxx00000002TDBANK", "SECRET", true},
  };
  // The first sign-on is made ahead of the loop, before an answer is waiting and before messages
  // are counted.
  SignOn();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.typed == nullptr ? "cancel" : c.typed));
    const auto before = Shown().size();
    // Must come before OpenHistory: the form asks during the screen's start-up, and OpenHistory
    // does not return until that is over.
    AnswerPassword(c.typed);
    auto s = OpenHistory(c.key);
    EXPECT_TRUE(password_.empty()) << "the password was not asked";
    EXPECT_EQ(s->bank_allowed(), c.shown);
    // The default bank's latest import has no lines.
    EXPECT_EQ(s->lines().Empty(), !c.shown || *c.key == '\0');
    const auto shown = ShownSince(before);
    // The message is expected once for a wrong password, and not at all for Cancel or the right
    // one.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Invalid Password."),
              c.typed != nullptr && !c.shown ? 1 : 0);
    if (!c.shown) {
      EXPECT_EQ(s->ImportedText(), "0.00");
      // Nothing of the bank comes back through the options either.
      PickOption(*s, "lOptions", 1);
      EXPECT_TRUE(s->lines().Empty());
    }
    s->CloseUIApp();
  }
  EXPECT_TRUE(user_.faults().empty());
}

TEST_F(History, APasswordBankWhoseUserIsNotAskedOpens) {
  SetPassword(false);
  auto s = OpenHistory("P_xxxxxxxx00000002TDBANK");
  EXPECT_TRUE(s->bank_allowed());
  EXPECT_EQ(s->lines().RowCount(), 2);
  EXPECT_TRUE(user_.faults().empty());  // no form was shown
}

TEST_F(History, LineOptionsSortsAndCells) {
  auto s = OpenHistory("P_xxxxxxxx00000001TDBANK");
  struct Case {
    int option;
    std::vector<std::string> lines;
    const char* condition;
  };
  // The condition is what the option adds to the filter on bank and sequence. L4 answers to two
  // options, by its IMPSTATUS 6 and by its SWFORBATCH 3. For kHistoryMultiple the added number is
  // that of the current group, here 4, and not a fixed value.
  const Case cases[] = {
      {kHistoryCorrect, {"L1"}, " AND IMPSTATUS = 0"},
      {kHistoryMatchedAmount, {"L3"}, " AND IMPSTATUS = 2"},
      {kHistoryMoreThanOne, {"L2"}, " AND IMPSTATUS = 3"},
      {kHistoryMultiple, {"G1", "G2"}, " AND MTMUNIQ = 4"},
      {kHistoryManyToOne, {"L4"}, " AND IMPSTATUS = 6"},
      {kHistoryPostedBatches, {"L4"}, " AND (SWFORBATCH = 3)"},
      {kHistoryAll, {"G1", "G2", "L1", "L2", "L3", "L4"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    PickOption(*s, "lOptions", c.option);
    EXPECT_EQ(Column(s->lines(), "REFERENCE"), c.lines);
    EXPECT_EQ(s->line_filter(), std::string("BANKCODE = \"TDBANK\" AND SEQUENCENO = 1") + c.condition);
    const bool multiple = c.option == kHistoryMultiple;
    // The group grid is there in Multiple only, and the lines grid changes columns with it: QMREF
    // gives way to SWMTMERROR.
    EXPECT_EQ(s->groups().EffectiveVisible(), multiple);
    EXPECT_EQ(s->lines().Column("QMREF").visible, !multiple);
    EXPECT_EQ(s->lines().Column("SWMTMERROR").visible, multiple);
    if (multiple) {
      EXPECT_EQ(Column(s->groups(), "fldStatus"), std::vector<std::string>{"X"});
    }
  }
  // Sorts: Trans.Code order 8, Category 10; Multiple 12 whatever the sort.
  const std::pair<int, std::int16_t> sorts[] = {{5, 8}, {7, 10}, {0, 1}};
  for (const auto& [sort, order] : sorts) {
    SCOPED_TRACE(sort);
    PickOption(*s, "lSort", sort);
    EXPECT_EQ(s->line_order(), order);
  }
  // Picks a sort whose own order is 8, so that the 12 found after the switch to Multiple can only
  // come from the option.
  PickOption(*s, "lSort", 5);
  PickOption(*s, "lOptions", kHistoryMultiple);
  EXPECT_EQ(s->line_order(), 12);
  // Returns to all six lines in the first sort, because the cell checks below look for lines that
  // Multiple does not show.
  PickOption(*s, "lOptions", kHistoryAll);
  PickOption(*s, "lSort", 0);
  ASSERT_EQ(s->lines().RowCount(), 6);

  // Cells: variance 0 when QMAMOUNT is 0, the batch only for a batch.
  ui::ViewGrid& g = s->lines();
  // Looks the row up by reference on every call, so the checks do not depend on the sort.
  auto cell = [&](const char* reference, const char* field) {
    return TrimBlanks(g.CellText(RowOf(g, reference), g.ColumnOf(field)));
  };
  // 100.000 on the statement less the QM amount of 90.000.
  EXPECT_EQ(cell("L1", "fldVariance"), "10.00");
  EXPECT_EQ(cell("L3", "fldVariance"), "0.00");
  EXPECT_EQ(cell("L1", "fldBatchidEntryno"), "");
  // BATCHID and ENTRYNO joined. L1 carries neither, and its cell stays empty instead of showing a
  // bare dash.
  EXPECT_EQ(cell("L4", "fldBatchidEntryno"), "000007 - 00002");
  EXPECT_EQ(cell("L4", "AMOUNT"), "-30.00");
  EXPECT_EQ(g.Format(RowOf(g, "L4"), g.ColumnOf("AMOUNT")).fore, kCellRed);
  EXPECT_EQ(cell("G1", "MTMUNIQ"), "4");
  // A line outside any group shows an empty cell and not a number.
  EXPECT_EQ(cell("L1", "MTMUNIQ"), "");
  // Descriptions on every row, not only the current one.
  EXPECT_EQ(cell("L3", "ACCTDESC"), "Bank charges");
  EXPECT_EQ(cell("L1", "ACCTDESC"), "");

  // Drill-downs: the batch of L1 opens nothing, L4's its entry; rules with
  // "HIST".
  const auto launched = s->launches().size();
  for (const char* reference : {"L1", "L4"}) {
    GoToLine(*s, reference);
    user_.Cell("avlcQMRIMPHD", ui::CellAction::kClick, RowOf(g, reference),
               g.ColumnOf("fldBatchidEntryno"), {}, s->control().window());
    desktop_.DoEvents();
  }
  user_.Cell("avlcQMRIMPHD", ui::CellAction::kButton, RowOf(g, "L4"), g.ColumnOf("CATEGORY"), {},
             s->control().window());
  desktop_.DoEvents();
  // Three cells were used but two launches are expected, because the batch cell of L1 opens
  // nothing. The ASSERT also protects the two index reads that follow.
  ASSERT_EQ(s->launches().size(), launched + 2);
  // The key is P_QMPLIN followed by batch 000007 and entry 00002 with nothing between them.
  EXPECT_EQ(s->launches()[launched], (std::pair<std::string, std::string>{"QM1200", "P_QMPLIN00000700002"}));
  EXPECT_EQ(s->launches()[launched + 1].first, "QM6203");
  // HIST stands at offset 66, after fields padded with blanks to a fixed width. The first two are
  // the rules template and the category, 12 characters each. A key shorter than 66 characters
  // would make substr throw.
  EXPECT_EQ(s->launches()[launched + 1].second.substr(66), "HIST");
  EXPECT_EQ(s->launches()[launched + 1].second.substr(0, 24), "GENERIC     OTHER       ");

  // Multiple without groups: two empty grids.
  ClickOn(*s, "cmdNextSequence");
  ASSERT_EQ(s->sequence(), 2);
  PickOption(*s, "lOptions", kHistoryMultiple);
  EXPECT_TRUE(s->groups().Empty());
  EXPECT_TRUE(s->lines().Empty());
  // A category holding a quote selects only itself.
  PickOption(*s, "lOptions", kHistoryAll);
  // Put into the filter unchanged, this text would close the literal early and add OR "1", a
  // condition that could let every line through. The empty grid shows that the quote stays part of
  // the category looked for.
  user_.Type("fecQMZQDF_CATEGORY", "OTHER\" OR \"1", ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  EXPECT_TRUE(s->lines().Empty());
  user_.Type("fecQMZQDF_CATEGORY", "OTHER", ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(s->lines().RowCount(), 2);
}

TEST_F(History, TheCashBookTransactionsOpenAndCleared) {
  auto s = OpenHistory("P_xxxxxxxx00000001TDBANK");
  // The grid of cash book transactions is filled while this box is ticked; the end of the test
  // unticks it and finds the grid empty.
  ClickOn(*s, "chkFillQM");
  struct Case {
    std::int32_t sequence;
    const char* line;
    // Whether the transactions come from the history headers, where clearing moved them, or from
    // the open ones.
    bool history;
    // The view order the screen reads with: 10 in the history headers, and among the open
    // transactions 12 for a line with several of its amount and 14 for M2.
    std::int16_t order;
    std::vector<std::string> transactions;
    // The number in brackets appears only when there is more than one transaction.
    const char* caption;
    std::vector<std::string> used;
  };
  const Case cases[] = {
      // Cleared: from the history headers.
      {1, "L1", true, 10, {"T1"}, "Quillmark Transactions", {"Yes"}},
      {1, "L3", true, 10, {"T4"}, "Quillmark Transactions", {"Yes"}},
      // Several of the line's amount: by amount and ORIGCOUNT, still open.
      {1, "L2", false, 12, {"T3"}, "Quillmark Transactions", {"Yes"}},
      {1, "L4", true, 10, {"T8"}, "Quillmark Transactions", {"Yes"}},
      {2, "M1", false, 12, {"T9", "T10"}, "Quillmark Transactions (2)", {"Yes", "Yes"}},
      // SWUSED 0 shows "Yes".
      {2, "M2", false, 14, {"T11"}, "Quillmark Transactions", {"Yes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // One step forward is enough because the cases are grouped by sequence, first 1 and then 2. A
    // case of sequence 1 placed after one of sequence 2 would fail the ASSERT below.
    if (s->sequence() != c.sequence) ClickOn(*s, "cmdNextSequence");
    ASSERT_EQ(s->sequence(), c.sequence);
    GoToLine(*s, c.line);
    EXPECT_EQ(s->showing_history(), c.history);
    EXPECT_EQ(s->transaction_filter().order, c.order);
    EXPECT_EQ(Column(s->transactions(), "REFERENCE"), c.transactions);
    EXPECT_EQ(Caption(s->control(), "frameQuillmark"), c.caption);
    EXPECT_EQ(Column(s->transactions(), "SWUSED"), c.used);
    // The details key says where the transaction was read.
    const auto launched = s->launches().size();
    user_.Cell("avlcQMTRHD", ui::CellAction::kButton, 1, s->transactions().ColumnOf("REFERENCE"), {},
               s->control().window());
    desktop_.DoEvents();
    ASSERT_EQ(s->launches().size(), launched + 1);
    EXPECT_EQ(s->launches().back().first, "QM6600");
    const std::string& key = s->launches().back().second;
    EXPECT_EQ(key.substr(0, 16), "P_QMRECH_TDBANK_");
    // The ending tells the details screen where to read the transaction: _HS for history, _QM for
    // the open ones. Without it a cleared transaction would be looked up in the wrong place.
    EXPECT_EQ(key.substr(key.size() - 3), c.history ? "_HS" : "_QM");
  }
  // T11 is unused: "Yes" comes from its SWUSED 0.
  EXPECT_EQ(TrimBlanks(s->transactions().FieldText(1, s->transactions().ColumnOf("SWUSED"))), "0");
  // The group's transactions in Multiple, all cleared.
  ClickOn(*s, "cmdFirstSequence");
  PickOption(*s, "lOptions", kHistoryMultiple);
  EXPECT_TRUE(s->showing_history());
  // All three are tied to the group by number 4, not to a single line.
  EXPECT_EQ(Column(s->transactions(), "REFERENCE"), (std::vector<std::string>{"T5", "T6", "T7"}));
  EXPECT_EQ(Caption(s->control(), "frameQuillmark"), "Quillmark Transactions (3)");
  // Unticked: the frame goes and the grid empties.
  ClickOn(*s, "chkFillQM");
  EXPECT_FALSE(s->control().Item("frameQuillmark").EffectiveVisible());
  EXPECT_TRUE(s->transactions().Empty());
}

TEST_F(History, PrintAndExport) {
  // The file dialog is answered with a path in the test's own folder, which the desktop has to
  // know beforehand.
  desktop_.set_file_folders({dir_.path().string()});
  auto s = OpenHistory("P_xxxxxxxx00000002TDBANK");
  ClickOn(*s, "APP_Print_Button");
  ASSERT_FALSE(s->launches().empty());
  // Bank, rules template and sequence, the form ParseMatchingReportKey takes apart again in the
  // report tests below.
  EXPECT_EQ(s->launches().back(), (std::pair<std::string, std::string>{"QM6400", "P_QMRECHD_TDBANK_GENERIC_2"}));
  const std::string file = (fs::path(dir_.path()) / "history.csv").string();
  // Queued before the click, because the dialog is asked for while the click is being handled.
  user_.AnswerDialog(host::testing::ChosenFile(file));
  ClickOn(*s, "mnuFile_Export");
  const std::string text = host::testing::FileText(file);
  EXPECT_NE(text.find("QM0065"), std::string::npos) << text;
  EXPECT_NE(text.find("M1"), std::string::npos) << text;
  // The export is limited to the bank shown, although USBANK has a header in the same table.
  EXPECT_EQ(text.find("USBANK"), std::string::npos) << text;
  // Import stays hidden.
  EXPECT_FALSE(s->control().Item("mnuFile_Import").EffectiveVisible());
}

// The details form F9 opens: read only, it steps through the sequence's
// lines and looks a typed reference up, and writes nothing.
TEST_F(History, TheDetailsFormReadsOnly) {
  auto s = OpenHistory("P_xxxxxxxx00000001TDBANK");
  GoToLine(*s, "L1");
  const std::string before = Tables();
  // The flags expected to be false at every step start out true, so a flag that was never read
  // cannot pass the checks.
  struct Seen {
    std::string reference, batch, variance;
    bool batch_shown = false, save_shown = true, save_enabled = true, defaults_enabled = true;
    bool exchange_shown = true, imported_enabled = true;
  };
  std::vector<Seen> seen;
  // Queues a look at the form behind the input queued so far. The form is modal and the test
  // itself goes on only after it closes, so reading it has to happen from within the queue. If no
  // form is up nothing is recorded, and the count of six below fails.
  auto look = [&] {
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      Seen v;
      // Taken from the line the form's data source stands on and not from the control, which could
      // still show a typed reference that was not found.
      v.reference = TrimBlanks(s->line_source().FieldValue("REFERENCE").Text());
      v.batch = f->Item("txtBatchEntry").Get(ui::props::kCaption).Text();
      v.batch_shown = f->Item("txtBatchEntry").Get(ui::props::kVisible).Bool();
      v.variance = f->Item("lblVariance").Get(ui::props::kCaption).Text();
      v.save_shown = f->Item("APP_Save_Button").Get(ui::props::kVisible).Bool();
      v.save_enabled = f->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool();
      v.defaults_enabled = f->Item("frameDefaults").EffectiveEnabled();
      v.exchange_shown = f->Item("fecQMRIMP_BT2GLRATE").Get(ui::props::kVisible).Bool();
      v.imported_enabled = f->Item("frameImported").EffectiveEnabled();
      seen.push_back(v);
    });
  };
  // Key code 120 is F9. From here to the Close click everything is only queued; it runs, with the
  // looks in between, in the DoEvents that follows.
  user_.Key(120, 0, "avlcQMRIMPHD", s->control().window());
  look();
  user_.Type("fecQMRIMP_REFERENCE", "L1");  // the current line's: nothing changes
  look();
  user_.Type("fecQMRIMP_REFERENCE", "L4");
  look();
  user_.Type("fecQMRIMP_REFERENCE", "M1");  // another sequence's: not found
  look();
  user_.Type("fecQMRIMP_REFERENCE", "L1\" OR \"1");  // a quote stays in its literal
  look();
  user_.Click("cmdFirstLine");
  look();
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  // One record for each look. The ASSERT keeps the index reads below within the vector.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].reference, "L1");
  EXPECT_EQ(seen[0].variance, "10.00");
  EXPECT_FALSE(seen[0].batch_shown);
  EXPECT_EQ(seen[1].reference, "L1");
  EXPECT_EQ(seen[2].reference, "L4");
  EXPECT_TRUE(seen[2].batch_shown);
  EXPECT_EQ(seen[2].batch, "000007 - 00002");
  // A reference that is not found leaves the form on L4, the line it was on.
  EXPECT_EQ(seen[3].reference, "L4");
  EXPECT_EQ(seen[4].reference, "L4");
  // The first line in the grid's order by reference, so G1 and not L1.
  EXPECT_EQ(seen[5].reference, "G1");
  for (const Seen& v : seen) {
    EXPECT_FALSE(v.save_shown);
    EXPECT_FALSE(v.save_enabled);
    EXPECT_FALSE(v.defaults_enabled);
    EXPECT_FALSE(v.imported_enabled);
    EXPECT_FALSE(v.exchange_shown);  // the functional currency's bank
  }
  const auto shown = Shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Reference M1 was not found for the selected range."), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(),
                       "Reference L1\" OR \"1 was not found for the selected range."),
            1);
  EXPECT_EQ(Tables(), before);
  // The grid follows the line the form was left on.
  EXPECT_EQ(Current(s->lines(), "REFERENCE"), "G1");
}

// The group form from a line's group and from the group grid: read only,
// its transactions from the history headers once cleared; negative totals
// red, unequal ones with "Err. Line".
TEST_F(History, TheGroupFormReadsOnly) {
  // error_column starts true so that the three forms with equal totals have to prove it false.
  struct Seen {
    std::vector<std::string> lines, transactions;
    bool error_column = true;
    std::string bank_total, book_total, view;
    std::int32_t bank_colour = 0;
  };
  std::vector<Seen> seen;
  // Looks at the form once it is shown, clicks a line's error cell (which
  // writes nothing) and closes it.
  auto look_and_close = [&] {
    // Both the look and the clicks are queued, because the form is modal and DoEvents comes back
    // only when it has been closed. Call it after the input that opens the form and before
    // DoEvents.
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      auto& lines = static_cast<ui::ViewGrid&>(f->Item("avlcQMRIMP"));
      auto& transactions = static_cast<ui::ViewGrid&>(f->Item("avlcQMTRHD"));
      Seen v;
      v.lines = Column(lines, "REFERENCE");
      v.transactions = Column(transactions, "REFERENCE");
      v.error_column = lines.Column("SWMTMERROR").visible;
      v.bank_total = f->Item("lblStatementTotal").Get(ui::props::kCaption).Text();
      v.book_total = f->Item("lblQuillmarkTotal").Get(ui::props::kCaption).Text();
      v.bank_colour = f->Item("lblStatementTotal").Get(ui::props::kForeColor).Int();
      // The view behind the transactions grid shows where they were read; QM0023 is expected here,
      // since T5 to T7 have been cleared.
      v.view = transactions.data_source()->Get(ui::props::kViewID).Text();
      seen.push_back(v);
    });
    // Row 2 is G2, so this works only for a group that has at least two lines.
    user_.Cell("avlcQMRIMP", ui::CellAction::kClick, 2, 1);
    user_.Click("APP_Close_Button");
  };
  auto s = OpenHistory("P_xxxxxxxx00000001TDBANK");
  const std::string before = Tables();
  GoToLine(*s, "G2");
  ui::ViewGrid& g = s->lines();
  // First of three ways to the same form: the group number of a line, then the button of the group
  // grid, then the group number of a transaction. All three must show the same lines, transactions
  // and totals.
  user_.Cell("avlcQMRIMPHD", ui::CellAction::kClick, RowOf(g, "G2"), g.ColumnOf("MTMUNIQ"), {},
             s->control().window());
  look_and_close();
  desktop_.DoEvents();
  PickOption(*s, "lOptions", kHistoryMultiple);
  user_.Cell("avlcQMRIMPHM", ui::CellAction::kButton, 1, 1, {}, s->control().window());
  look_and_close();
  desktop_.DoEvents();
  // From a transaction's group number.
  ASSERT_FALSE(s->transactions().Empty());
  user_.Cell("avlcQMTRHD", ui::CellAction::kClick, 1, s->transactions().ColumnOf("ZQMTMUNIQ"), {},
             s->control().window());
  look_and_close();
  desktop_.DoEvents();
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& v : seen) {
    EXPECT_EQ(v.lines, (std::vector<std::string>{"G1", "G2"}));
    EXPECT_EQ(v.transactions, (std::vector<std::string>{"T5", "T6", "T7"}));
    EXPECT_EQ(v.view, "QM0023");
    EXPECT_FALSE(v.error_column);  // equal totals
    EXPECT_EQ(v.bank_total, "150.00");
  }
  ClickOn(*s, "cmdLastSequence");
  ASSERT_EQ(s->sequence(), 3);
  // Queued and not called directly: it opens a modal form, and the look and the Close click queued
  // behind it have to be able to reach that form.
  user_.Call([&] { s->ShowMultipleMatch(9); });
  user_.Call([&] {
    ui::Form* f = desktop_.top_modal();
    ASSERT_NE(f, nullptr);
    Seen v;
    v.lines = Column(static_cast<ui::ViewGrid&>(f->Item("avlcQMRIMP")), "REFERENCE");
    v.error_column = static_cast<ui::ViewGrid&>(f->Item("avlcQMRIMP")).Column("SWMTMERROR").visible;
    v.bank_total = f->Item("lblStatementTotal").Get(ui::props::kCaption).Text();
    v.book_total = f->Item("lblQuillmarkTotal").Get(ui::props::kCaption).Text();
    v.bank_colour = f->Item("lblStatementTotal").Get(ui::props::kForeColor).Int();
    seen.push_back(v);
  });
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[3].lines.empty());
  // The totals are -20 and -25, so the column is shown even though the group has no lines to mark.
  EXPECT_TRUE(seen[3].error_column);
  EXPECT_EQ(seen[3].bank_total, "-20.00");
  EXPECT_EQ(seen[3].book_total, "-25.00");
  EXPECT_EQ(seen[3].bank_colour, kCellRed);
  EXPECT_EQ(Tables(), before);
  EXPECT_TRUE(user_.faults().empty());
}

// The program's right opens the screen, the export right its Export; a bank
// typed shows its latest import; the screen table makes the screen.
TEST_F(History, RightsAndATypedBank) {
  // Until this call rights are not enforced; the other tests run without it.
  SecurityOn();
  desk::DesktopSignOn& clerk = SignOn("CLERK");
  const framework::ScreenRow& row = *framework::FindScreen("AccpacQM6207");
  {
    const auto before = Shown().size();
    // Queued before Show, because the box comes up while the refused screen is starting.
    user_.AnswerBox(ui::kAnswerOk);  // the shell's closed-screen box
    // Built by hand instead of with OpenScreen, which would record a failure for a screen that
    // does not open.
    HistoryScreen refused(row, desktop_, libraries_);
    refused.SetSessionID(clerk.id());
    refused.SetObjectHandle(clerk.NewObjectHandle(row.program_id, ""));
    refused.Show();
    desktop_.DoEvents();
    EXPECT_FALSE(refused.UIAppIsOpen());
    const auto shown = ShownSince(before);
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "You do not have sufficient rights to use this program."),
              shown.end())
        << ::testing::PrintToString(shown);
  }
  {
    // The inner block lets go of the company file again before the next screens open it.
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(path_, &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QM6207", true), 0);
  }
  for (const char* user : {"CLERK", "ADMIN"}) {
    SCOPED_TRACE(user);
    auto s = OpenHistory("P_xxxxxxxx00000002TDBANK", user);
    EXPECT_EQ(s->lines().RowCount(), 2);
    // CLERK was given the program's right but not the one for export, so the menu entry stays
    // disabled for CLERK while printing is open to both.
    EXPECT_EQ(s->control().Item("mnuFile_Export").EffectiveEnabled(), std::string(user) == "ADMIN");
    EXPECT_TRUE(s->control().Item("APP_Print_Button").EffectiveEnabled());
    s->CloseUIApp();
  }
  auto s = OpenHistory("P_xxxxxxxx00000002TDBANK");
  // The latest import is chosen afresh for the bank typed: sequence 1 of USBANK, although the
  // screen stood on 2.
  user_.Type("fecQMRIMPHH_BANK", "USBANK", ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(s->bank_code(), "USBANK");
  EXPECT_EQ(s->sequence(), 1);
  EXPECT_EQ(Column(s->lines(), "REFERENCE"), std::vector<std::string>{"U1"});
  EXPECT_EQ(s->ImportedText(), "12.00");
  // Its moves stay in the bank typed.
  ClickOn(*s, "cmdNextSequence");
  EXPECT_EQ(s->bank_code(), "USBANK");
  EXPECT_EQ(s->sequence(), 1);
  ASSERT_NE(row.make, nullptr);
  // The table's factory returns a pointer to a base class, so the cast is what shows that it makes
  // this screen.
  auto made = row.make(row, desktop_, libraries_);
  EXPECT_NE(dynamic_cast<HistoryScreen*>(made.get()), nullptr);
}

// The splitter bar dragged stays between the lines grid's top + 200 and the
// Close button's top - 1350; the frames follow it, and a larger window
// keeps its share of the height.
TEST_F(History, TheSplitterStaysWithinItsLimits) {
  auto s = OpenHistory("P_xxxxxxxx00000001TDBANK");
  ClickOn(*s, "chkFillQM");
  ui::Form& f = s->control();
  // Checks the layout around the bar and returns its top. The import frame ends 100 above the bar,
  // the cash book frame begins 45 below it and ends 90 above the Close button, and each grid has
  // to fit inside its frame.
  auto check = [&] {
    const double bar = f.Item("pnlSplitter").Top();
    const double close_top = f.Item("APP_Close_Button").Top();
    EXPECT_GE(bar, s->lines().Top() + 200);
    EXPECT_LE(bar, close_top - 1350);
    const ui::Control& import = f.Item("frameImport");
    EXPECT_DOUBLE_EQ(import.Top() + import.Height(), bar - 100);
    EXPECT_LE(s->lines().Top() + s->lines().Height(), bar - 100);
    EXPECT_DOUBLE_EQ(f.Item("frameQuillmark").Top(), bar + 45);
    const ui::Control& cash = f.Item("frameQuillmark");
    EXPECT_DOUBLE_EQ(cash.Top() + cash.Height(), close_top - 90);
    EXPECT_LE(s->transactions().Top() + s->transactions().Height(), cash.Top() + cash.Height() - 120);
    return bar;
  };
  // The x value plays no part in the checks; the bar is judged by its height alone.
  auto drag_to = [&](double y) {
    ui::Input drag;
    drag.kind = ui::Input::Kind::kDrag;
    drag.form = f.window();
    drag.control = "pnlSplitter";
    drag.x = 600;
    drag.y = y;
    desktop_.Post(drag);
    desktop_.DoEvents();
  };
  // 4200 lies within the limits and the bar has to land near it. 100 is above the upper limit and
  // 9000 below the lower one, so for these only the limits in check() count.
  for (double y : {4200.0, 100.0, 9000.0}) {
    SCOPED_TRACE(y);
    drag_to(y);
    const double bar = check();
    if (y == 4200.0) {
      EXPECT_NEAR(bar, 4200, 60);
    }
  }
  // Back to a free position, because a bar held at a limit would not show whether the share is
  // kept.
  drag_to(4200);
  // The share is the bar's part of the height between 900 and the top of the Close button. The
  // same formula is used again after the window has grown.
  const double share = (f.Item("pnlSplitter").Top() - 900) / (f.Item("APP_Close_Button").Top() - 900);
  f.Move(0, 0, 18000, 12000);
  s->Resize();
  check();
  EXPECT_NEAR((f.Item("pnlSplitter").Top() - 900) / (f.Item("APP_Close_Button").Top() - 900), share, 0.01);
  EXPECT_NEAR(f.Item("APP_Close_Button").Left() + f.Item("APP_Close_Button").Width(),
              f.Item("frameImport").Left() + f.Item("frameImport").Width(), 1);
}

// The search button's finder lists the lines of the import shown; a line
// picked becomes the grid's current line.
TEST_F(History, TheSearchFindsALineOfTheImport) {
  auto s = OpenHistory("P_xxxxxxxx00000001TDBANK");
  std::vector<std::string> rows;
  user_.Button("fecQMRIMP_SEARCH", ui::kButtonFinder, ui::kNoIndex, s->control().window());
  // The rows are copied while the finder is open, since the form is gone by the time the test can
  // look.
  user_.Call([&] {
    ui::Form* f = desktop_.top_modal();
    ASSERT_NE(f, nullptr);
    rows = f->Item("lstRows").items();
  });
  // The rows follow the view's key 0 (the counter): L4 is the sixth.
  user_.Cell("lstRows", ui::CellAction::kClick, 5);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  ASSERT_EQ(rows.size(), 6u);
  for (const std::string& r : rows) EXPECT_EQ(r.find("M1"), std::string::npos) << r;
  EXPECT_EQ(rows[5].substr(0, 2), "L4");
  EXPECT_EQ(Current(s->lines(), "REFERENCE"), "L4");
  EXPECT_TRUE(user_.faults().empty());
}

// ---- QM6400: the statement matching report

TEST(MatchingReportKeys, TheBankTheRulesTemplateAndTheImport) {
  const struct {
    const char* key;
    const char* bank;
    const char* rules;
    int sequence;
  } cases[] = {
      {"TDBANK", "TDBANK", "", 0},
      {"P_QMPLIN_TDBANK_GENERIC", "TDBANK", "GENERIC", 0},
      {"P_QMPLIN_TD_BANK_GENERIC", "TD_BANK", "GENERIC", 0},
      {"P_QMRECHD_TDBANK_GENERIC_2", "TDBANK", "GENERIC", 2},
      {"P_QMRECHD_TDBANK_GENERIC_x", "TDBANK", "GENERIC", 0},
      {"P_QMRECHD_TDBANK_GENERIC_-3", "TDBANK", "GENERIC", 0},
  };
  for (const auto& c : cases) {
    const MatchingReportKey k = ParseMatchingReportKey(c.key);
    // The three parts are compared as one string, so a failure shows the whole result of the key
    // at once.
    EXPECT_EQ(k.bank + "|" + k.rules + "|" + std::to_string(k.sequence),
              std::string(c.bank) + "|" + c.rules + "|" + std::to_string(c.sequence))
        << c.key;
  }
}

// The report screen opened with a key, printed to a file: the text of the
// print (its blanks run together) and what was said.
class MatchingReport : public History {
 protected:
  // Calls the set-up of History for history.db, which the posted-import test prints from, and adds
  // a second company whose lines are open.
  static void SetUpTestSuite() {
    History::SetUpTestSuite();
    companies_->Keep("open-lines.db", [](const std::string& path, std::string* error) {
      return Companies::Steps(error, [&] {
        fs::copy_file(companies_->Path("ready.db"), path);
        // OpenLines without a posting, so the lines stay in the import tables and no history is
        // made.
        companies_->Script(path, OpenLines(kFirstLines, kFirstTransactions, "20260210"));
      });
    });
  }
  // Returns the words of the printed file, or an empty string when nothing was printed. `picture`
  // names an image of the page to keep, and `said` collects the errors and box prompts that came
  // up during the print.
  std::string Print(const std::string& key, const std::string& picture = {},
                    std::vector<std::string>* said = nullptr) {
    host::report::SetReportFolder(QM_TEST_REPORTS);
    auto s = OpenScreen<MatchingReportScreen>("AccpacQM6400", key, SignedOn("ADMIN", "report"));
    s->printer()->SetPrintDestination(host::report::kToFile);
    // The scripted user keeps its messages from the whole test, so the counts taken here mark
    // where those of this print begin.
    const std::size_t errors = user_.errors_shown().size(), boxes = user_.boxes_asked().size();
    user_.Click("cmdOK");
    s->PrintCommand();
    desktop_.DoEvents();
    if (said != nullptr) {
      for (std::size_t i = errors; i < user_.errors_shown().size(); ++i)
        for (const auto& e : user_.errors_shown()[i]) said->push_back(e.text);
      for (std::size_t i = boxes; i < user_.boxes_asked().size(); ++i)
        said->push_back(user_.boxes_asked()[i].prompt);
    }
    // The name of the file printed, empty when the print was refused or broke off.
    const std::string file = s->printer()->ReportOutputText();
    std::string page;
    if (!file.empty()) {
      page = framework::test_support::PdfWords(file);
      if (!picture.empty()) framework::test_support::KeepPdfPicture(file, picture);
    }
    s->CloseUIApp();
    return page;
  }
};

// The bank's open lines with their match status and the transactions
// matched to each, the statement and matched totals and what is not matched.
TEST_F(MatchingReport, TheOpenLinesWithTheirMatchedTransactions) {
  UseCompany("open-lines.db");
  // Statement total: 100 + 40 + 25 + 100 + 50 - 30 = 285. Matched total, from the QM amounts: 90 +
  // 40 + 0 + 0 + 0 - 30 = 100. That leaves 185 not matched, and with one bank the report total is
  // the same.
  const std::string page = Print("P_QMPLIN_TDBANK_GENERIC", "statement-matching");
  for (const char* shown :
       {"Statement Matching", "Sample Company Ltd.", "Rules Template GENERIC", "Bank Code TDBANK",
        "501 2026-03-05 L1", "Matched by Reference 100.00 90.00",
        "2026-02-10 T1 Payment T1 100.00",
        "502 2026-03-05 L2", "Matched by Amount, Several 40.00 40.00",
        "2026-02-10 T2 Payment T2 40.00 2026-02-10 T3 Payment T3 40.00",
        "503 2026-03-05 L3", "Matched by Amount 25.00 0.00", "2026-02-10 T4 Payment T4 25.00",
        "504 2026-03-05 G1", "In Group 100.00 0.00", "In Group 50.00 0.00",
        "Posted Variance -30.00 -30.00", "2026-02-10 T8 Payment T8 -30.00",
        "Total for Bank Code TDBANK 285.00 100.00 Not matched 185.00",
        "Report Total 285.00 100.00 Not matched 185.00"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  EXPECT_EQ(page.find("Payment T5"), std::string::npos) << "T5 matches no line\n" << page;
}

// One posted import: its lines and the transactions each was reconciled with.
TEST_F(MatchingReport, APostedImportWithTheTransactionsReconciled) {
  // Printed from history.db, on which SetUp has put the test. Both lines have a QM amount equal to
  // their own, so 40 + 10 is matched in full and 0.00 is left.
  const std::string page = Print("P_QMRECHD_TDBANK_GENERIC_2", "statement-import");
  for (const char* shown :
       {"Statement Import", "Sample Company Ltd.", "Import 2",
        "601 2026-03-05 M1 Matched by Amount, Several 40.00 40.00 "
        "2026-03-05 T9 Payment T9 40.00 2026-03-05 T10 Payment T10 40.00",
        "602 2026-03-05 M2 Matched by Reference 10.00 10.00 2026-03-05 T11 Payment T11 10.00",
        "Report Total 50.00 50.00 Not matched 0.00"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  EXPECT_EQ(page.find("L1"), std::string::npos) << "the first import's lines\n" << page;
}

// A bank the company has not is refused by name before anything prints.
TEST_F(MatchingReport, ABankTheCompanyHasNotIsRefused) {
  std::vector<std::string> said;
  EXPECT_EQ(Print("P_QMPLIN_NOSUCHBANK_GENERIC", {}, &said), "");
  // Errors and box prompts are joined into one text, so the check does not depend on which of the
  // two carried the message.
  std::string all;
  for (const std::string& t : said) all += t + "|";
  EXPECT_NE(all.find("The bank [NOSUCHBANK] is not a bank of the company."), std::string::npos) << all;
}

// A table the report reads gone from the company: the print names it and
// leaves no file.
TEST_F(MatchingReport, ATableItCannotReadIsNamedAndNothingPrints) {
  UseCompany("open-lines.db");
  // ExecuteOn answers with an empty string when the statement succeeded. Without this check a
  // failed DROP would let the report print and hide why the test fails.
  ASSERT_EQ(host::testing::ExecuteOn(path_, "DROP TABLE QMTRHD"), "");
  std::vector<std::string> said;
  EXPECT_EQ(Print("P_QMPLIN_TDBANK_GENERIC", {}, &said), "");
  std::string all;
  for (const std::string& t : said) all += t + "|";
  EXPECT_NE(all.find("QMTRHD"), std::string::npos) << all;
}

}  // namespace
}  // namespace screens::matching
