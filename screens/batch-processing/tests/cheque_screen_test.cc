// Cheques/Receipts (QM2400) and Batch Entry's Print through the UI model on
// the sample company set up by setup.qms (TDBANK's cheque location MAIN at
// 1001) with the batch of batch.qms: entry 00001 a receipt of 250.00,
// 00002 a payment of 75.50. The suite adds a receipt location FRONT, the
// report forms of both and TDBANK's deposit slip form (as the setup
// wizard writes it). The scripted
// user clicks, types and answers the boxes; printed pages are read back
// with pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "screens/batch-entry/tests/batch_entry_desk.h"
#include "screens/batch-processing/cheque_screen.h"
#include "screens/batch-processing/form_run_screen.h"
#include "host/client/client.h"
#include "host/db/filter.h"
#include "host/report/report.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "screens/framework/tests/signed_on.h"

namespace screens::batch_processing {
namespace {

namespace ui = host::ui;
namespace rpt = host::report;
using framework::test_support::PdfText;

constexpr char kCheque[] = "P_000001;00002;-75.5;0";
constexpr char kReceipt[] = "P_000001;00001;250;0";

TEST(ChequeRules, TheKeyIsReadAsData) {
  const struct {
    const char* key;
    bool given;
    const char* batch;
    const char* entry;
    double amount;
    bool refund;
  } kCases[] = {
      {"P_000001;00002;-75.5;0", true, "000001", "00002", -75.5, false},
      {"P_000001;00002;-75.5;1", true, "000001", "00002", -75.5, true},
      {"p_000001;00001;0;0", true, "000001", "00001", 0, false},
      {"P_000001;00001;250.00;x", true, "000001", "00001", 250, false},
      {"P_000001;00001;75,50;1", true, "000001", "00001", 0, true},  // a point, never a comma
      {"P_000001", true, "000001", "", 0, false},
      {"000001;00002;-75.5;1", false, "", "", 0, false},
      {"", false, "", "", 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    const ChequePrintKey k = ParseChequePrintKey(c.key);
    EXPECT_EQ(k.given, c.given);
    EXPECT_EQ(k.batch, c.batch);
    EXPECT_EQ(k.entry, c.entry);
    EXPECT_DOUBLE_EQ(k.amount, c.amount);
    EXPECT_EQ(k.refund, c.refund);
  }
  EXPECT_EQ(batch_entry::ChequePrintKey("000001", "00002", -75.5, false), kCheque);
  EXPECT_EQ(batch_entry::ChequePrintKey("000001", "00003", -40, true), "P_000001;00003;-40;1");
  EXPECT_EQ(DigitsOnly("10A5 "), "105");
}

TEST(ChequeRules, LocksFormulasAndPostingTypes) {
  EXPECT_EQ(FormLockName(DocumentKind::kCheque, "MAIN "), "CHQMAIN");
  EXPECT_EQ(FormLockName(DocumentKind::kReceipt, "FRONT"), "RCTFRONT");
  EXPECT_EQ(FormLockName(DocumentKind::kDeposit, "FRONT"), "Deposit");
  EXPECT_EQ(FormLockDisplay(DocumentKind::kCheque, "MAIN", "Cheque"), "Cheque (MAIN)");
  EXPECT_EQ(FormLockDisplay(DocumentKind::kDeposit, "", "Deposit"), "Deposit");
  const struct {
    PrintKind print;
    DocumentKind kind;
    const char* batch;
    std::int16_t style, lines;
    std::string want;
  } kCases[] = {
      {PrintKind::kDocument, DocumentKind::kCheque, "000001", 1, 5,
       "{QMBTHD.BATCHID} = \"000001\" AND {QMBTHD.ENTRYNO} = \"00002\""},
      {PrintKind::kDocument, DocumentKind::kDeposit, "000001", 0, 0, "{QMBTHD.BATCHID} = \"000001\""},
      {PrintKind::kAlignment, DocumentKind::kCheque, "000001", 0, 5,
       "{QMBTHD.BATCHID} = \"999999\" AND {QMBTHD.ENTRYNO} = \"99999\""},
      {PrintKind::kAlignment, DocumentKind::kCheque, "000001", 2, 0,
       "{QMBTHD.BATCHID} = \"999999\" AND {QMBTHD.ENTRYNO} = \"99999\" AND "
       "{QMBTDT.DETAILNO} <= \"0000000001\""},
      {PrintKind::kAlignment, DocumentKind::kDeposit, "000001", 2, 7, "{QMBTHD.BATCHID} = \"999999\""},
      {PrintKind::kDocument, DocumentKind::kReceipt, "0\"1", 0, 0,
       "{QMBTHD.BATCHID} = \"0\"\"1\" AND {QMBTHD.ENTRYNO} = \"00002\""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(SpecificationSelection(c.print, c.kind, c.batch, "00002", c.style, c.lines), c.want);
  EXPECT_EQ(DuplicateCheckType(DocumentKind::kCheque, -1), 2);
  EXPECT_EQ(DuplicateCheckType(DocumentKind::kReceipt, 5), 4);
  EXPECT_EQ(DuplicateCheckType(DocumentKind::kReceipt, 0), 2);
  EXPECT_EQ(DuplicateCheckType(DocumentKind::kDeposit, 5), 5);
  EXPECT_EQ(UpdateType(DocumentKind::kCheque), 2);
  EXPECT_EQ(UpdateType(DocumentKind::kReceipt), 4);
}

class ChequePrint : public batch_entry::test_desk::BatchEntryDesk<ChequePrint> {
 public:
  static void MakeCompany(const std::string& company) {
    ASSERT_EQ(Qm("company create " + host::testing::ShellQuote(company) + " --sample"), "");
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    ASSERT_EQ(Run(company, Sample("batch.qms")), "");
    ASSERT_EQ(RunText(company,
                      "open f QM0038\nput f BANKCODE TDBANK\nput f RECORDTYPE C\nput f UNIQUIFIER 1\n"
                      "read f\nput f FMTFILENME QMCHEQUE.RPT\nput f REPSTYLE 1\nput f LINESPPAGE 5\n"
                      "update f\ninit f\nput f BANKCODE TDBANK\nput f RECORDTYPE R\n"
                      "put f UNIQUIFIER 2\nput f LOCATION FRONT\nput f TEXTDESC \"Front desk\"\n"
                      "put f NEXTNO 57\nput f PREFIX RC\nput f FMTFILENME QMRECEIPT.RPT\ninsert f\n"
                      "open b QM0003\nput b BANKCODE TDBANK\nread b\nput b DEPSPEC QM67A/ENG/QMDPST.RPT\n"
                      "update b\npost b\n"),
              "");
    // 000002: one receipt, in a batch that prints deposit slips.
    ASSERT_EQ(RunText(company,
                      "open c QM0009\nopen h QM0010\nopen d QM0011\nopen v QM0404\nopen p QM0014\n"
                      "compose c h\ncompose h c d p v\ncompose d h - - -\ncompose v h\ncompose p h\n"
                      "put c BATCHID 000000\ninit c\nput c TEXTDESC Deposit\nupdate c\n"
                      "init h\nput h REFERENCE R-9\nput h MISCCODE 1000 noverify\n"
                      "put h TEXTDESC \"Cash sale\"\ninit d\nput d SRCECODE RC\nput d ACCTID 4000\n"
                      "put d DTLAMOUNT 120\ninsert d\ninit p\nput p NAME \"Acme Supplies\"\ninsert p\n"
                      "insert h\npost d\nread c\nput c SWPRINTDEP 1\nupdate c\n"),
              "");
  }

 protected:
  void SetUp() override {
    BatchEntryDesk::SetUp();
    meters_ = true;  // the acceptance posts under the desktop's meter
    rpt::SetReportFolder(QM_TEST_REPORTS);
  }

  // A desktop signed on as `user` with QM2400 and QM1200 as qmdesk
  // registers them.
  Desk Desktop(const std::string& user = "ADMIN") {
    Desk d = SignOn(user);
    const framework::ScreenRow* row = framework::FindScreen("AccpacQM2400");
    d.host->Register("QM2400", [this, row](ui::Desktop& desktop) {
      return row->make(*row, desktop, libraries_);
    });
    return d;
  }
  ChequeScreen* OpenCheque(Desk& d, const std::string& key) {
    auto* s = dynamic_cast<ChequeScreen*>(d.host->Open("QM2400", key));
    if (s != nullptr && s->UIAppIsOpen()) {
      s->printer().SetPrintDirectory(out_.path().string());
      s->printer().SetPrintDestination(rpt::kToFile);
    }
    return s;
  }
  // A click on the screen, the password prompt and the destination dialog
  // answered as they come: each prompt the next of `passwords`, the dialog
  // confirmed; `other` answers any other form that opens (true: answered).
  void ClickAnswering(framework::ScreenShell& s, const char* button,
                      std::vector<std::string> passwords = {},
                      std::function<bool(const ui::Form&)> other = {}) {
    user_.Click(button, ui::kNoIndex, s.control().window());
    std::size_t next = 0;
    desktop_.set_idle([&] {
      const ui::Form* top = desktop_.top_modal();
      if (top == nullptr) return false;
      if (top->name() == "frmPW") {
        ++prompts_;
        const std::string typed = next < passwords.size() ? passwords[next++] : std::string();
        user_.Type("txtPassword", typed);
        user_.Click(typed.empty() ? "APP_Close_Button" : "APP_Save_Button");
        return true;
      }
      if (top->name() == "frmPrintDestination") {
        user_.Click("cmdOK");
        return true;
      }
      return other ? other(*top) : false;
    });
    desktop_.DoEvents();
    desktop_.set_idle([] { return false; });
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> pages;
    for (const auto& f : std::filesystem::directory_iterator(out_.path()))
      pages.push_back(PdfText(f.path().string()));
    return pages;
  }
  // Keeps a picture of the printed file whose text shows `shown`, for a look.
  void Picture(const std::string& shown, const std::string& name) const {
    for (const auto& f : std::filesystem::directory_iterator(out_.path()))
      if (PdfText(f.path().string()).find(shown) != std::string::npos)
        return framework::test_support::KeepPdfPicture(f.path().string(), name);
  }
  std::string Stored(const char* view, const std::vector<std::pair<const char*, std::string>>& key,
                     const char* field) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    std::string text = "<none>";
    bool ok = on->client.Open(view, &v).ok();
    for (const auto& [f, value] : key) ok = ok && v.Put(f, value).ok();
    if (ok && v.Run(QM_OP_READ).ok()) v.Get(field, &text);
    v.Close();
    return text;
  }
  std::string NextCheque() {
    return Stored("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "C"}, {"UNIQUIFIER", "1"}}, "NEXTNO");
  }
  void Change(const char* view, const std::vector<std::pair<const char*, std::string>>& key,
              const char* field, const std::string& value) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    bool ok = on->client.Open(view, &v).ok();
    for (const auto& [f, k] : key) ok = ok && v.Put(f, k).ok();
    ok = ok && v.Run(QM_OP_READ).ok() && v.Put(field, value).ok() && v.Run(QM_OP_UPDATE).ok();
    if (ok && std::string(view) == "QM0003") ok = v.Run(QM_OP_POST).ok();
    EXPECT_TRUE(ok) << view << " " << field;
    v.Close();
  }
  void SetChequeForm(const char* field, const std::string& value) {
    Change("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "C"}, {"UNIQUIFIER", "1"}}, field, value);
  }
  // Whether another session can take the form lock now.
  bool LockFree(const char* name) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    bool ok = on->client.Open("QM0038", &v).ok() && v.Put("RESTOLOCK", name).ok() &&
              v.Put("PROCESSCMD", "1").ok() && v.Run(QM_OP_PROCESS).ok();
    if (ok) ok = v.Put("PROCESSCMD", "2").ok() && v.Run(QM_OP_PROCESS).ok();
    v.Close();
    return ok;
  }
  // In a forked process: takes MAIN's lock through QM0038, writes 'y' (or
  // 'n') to `out`, waits for a byte on `in`, gives the lock back and writes
  // whether that went through.
  void HoldMainLock(int in, int out) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    const auto command = [&](const char* c) {
      return v.Put("RESTOLOCK", "CHQMAIN").ok() && v.Put("PROCESSCMD", c).ok() &&
                     v.Run(QM_OP_PROCESS).ok()
                 ? 'y'
                 : 'n';
    };
    char answer = on->client.Open("QM0038", &v).ok() ? command("1") : 'n';
    if (::write(out, &answer, 1) != 1) ::_exit(2);
    char go = 0;
    if (::read(in, &go, 1) != 1) ::_exit(2);
    answer = command("2");
    v.Close();
    if (::write(out, &answer, 1) != 1) ::_exit(2);
  }
  // TDBANK protected by the password "Secret7" (its bytes in hexadecimal) that
  // CLERK gives.
  void ProtectForClerk() {
    Change("QM0003", {{"BANKCODE", "TDBANK"}}, "SWPWACTIVE", "1");
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View k;
    ASSERT_TRUE(on->client.Open("QM0031", &k).ok());
    ASSERT_TRUE(k.Put("BANKCODE", "TDBANK").ok() && k.Put("USERID", "CLERK").ok() &&
                k.Run(QM_OP_READ).ok() && k.Put("USEPW", "1").ok() &&
                k.Put("BANKPW", "53656372657437").ok() && k.Run(QM_OP_UPDATE).ok() &&
                k.Run(QM_OP_POST).ok());
    k.Close();
  }
  void MayPrint(const char* user) {
    for (const char* right : {"QM2400", "QM1200", "QMBTCHES", "QMPSTBL"}) SetRight(user, right, true);
  }
  std::size_t boxes_ = 0, errors_ = 0;
  void Mark() {
    boxes_ = user_.boxes_asked().size();
    errors_ = user_.errors_shown().size();
  }
  std::vector<std::string> Since() const { return Shown(boxes_, errors_); }
  static bool Usable(framework::ScreenShell& s, const char* name, int index = ui::kNoIndex) {
    const ui::Control& c =
        index == ui::kNoIndex ? s.control().Item(name) : s.control().Item(name, index);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  static std::string Caption(framework::ScreenShell& s, const char* name) {
    return s.control().Item(name).Get(ui::props::kCaption).Text();
  }

  host::testing::TempDir out_{"qm-cheques"};
  int prompts_ = 0;
};

// The key decides the layout: a cheque shows no options and the cheque
// headings, a refund qualifies the caption, 0 is a receipt, "p_" is a key,
// and without "P_" the screen is empty in the receipt layout.
TEST_F(ChequePrint, TheKeyChoosesTheLayout) {
  const struct {
    const char* what;
    std::string key;
    bool loaded, cheque;
    const char* caption;
    const char* heading;
  } kCases[] = {
      {"a cheque", kCheque, true, true, "Cheque", "Next Cheque Number"},
      {"a refund", "P_000001;00002;-75.5;1", true, true, "Cheque (Accounts Receivable)",
       "Next Cheque Number"},
      {"amount 0", "P_000001;00001;0;0", true, false, "Cheque", "Next Receipt Number"},
      {"lower case", "p_000001;00001;250;0", true, false, "Cheque", "Next Receipt Number"},
      {"no P_", "000001;00002;-75.5;0", false, false, "Cheque", "Next Receipt Number"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Desk d = Desktop();
    ChequeScreen* s = OpenCheque(d, c.key);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(s->entry_loaded(), c.loaded);
    EXPECT_EQ(s->kind() == DocumentKind::kCheque, c.cheque);
    EXPECT_EQ(Usable(*s, "optPrint", 0), !c.cheque);
    EXPECT_EQ(Usable(*s, "lblOptCheque"), c.cheque);
    EXPECT_EQ(Caption(*s, "lblOptCheque"), c.caption);
    EXPECT_EQ(s->forms().Column("NEXTNO").caption, c.heading);
    if (c.cheque) {
      EXPECT_EQ(Caption(*s, "frameChequeOptions"), "Cheque Options");
      EXPECT_EQ(s->forms().RowCount(), 1);
    }
    s->CloseUIApp();
  }
}

// A key whose sign disagrees with the entry prints nothing.
TEST_F(ChequePrint, AKeyOfTheOtherSignPrintsNothing) {
  Desk d = Desktop();
  ChequeScreen* s = OpenCheque(d, "P_000001;00001;-250;0");
  ASSERT_NE(s, nullptr);
  Mark();
  ClickAnswering(*s, "APP_Print_Button");
  EXPECT_TRUE(Has(Since(), "The entry's amount does not match the cheque or receipt asked for: "
                           "nothing was printed."))
      << testing::PrintToString(Since());
  EXPECT_TRUE(Pages().empty());
  EXPECT_TRUE(LockFree("CHQMAIN"));
  EXPECT_EQ(NextCheque(), "1001");
}

// The cheque of a protected bank: a wrong password prints nothing; the
// right one in other letters prints the specification with its parameters
// and formula, and Yes posts the entry on 1001 and closes the screen.
TEST_F(ChequePrint, AChequeIsPrintedAcceptedAndPosted) {
  ProtectForClerk();
  MayPrint("CLERK");
  Desk d = Desktop("CLERK");
  ChequeScreen* s = OpenCheque(d, kCheque);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->password_required());
  Mark();
  ClickAnswering(*s, "APP_Print_Button", {"wrong"});
  EXPECT_TRUE(Has(Since(), "Invalid Password.")) << testing::PrintToString(Since());
  EXPECT_TRUE(Pages().empty());
  EXPECT_TRUE(LockFree("CHQMAIN"));

  user_.AnswerBox(ui::kAnswerYes);
  Mark();
  ClickAnswering(*s, "APP_Print_Button", {"sECRET7"});
  ASSERT_EQ(user_.boxes_asked().size(), boxes_ + 1) << testing::PrintToString(Since());
  EXPECT_EQ(user_.boxes_asked()[boxes_].prompt, "Was the cheque printed correctly?");
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  // The company's name and address, from its profile, head the cheque.
  for (const char* shown : {"1001", "Acme Supplies", "Batch From [000001] To [000001]",
                            "Entry From [00000] To [99999]", "Office rent", "Sample Company Ltd.",
                            "100 Harbour Street",
                            "Suite 400", "Vancouver", "V6C 1A1"})
    EXPECT_NE(pages[0].find(shown), std::string::npos) << shown << "\n" << pages[0];
  Picture("Acme Supplies", "printed-cheque");
  EXPECT_EQ(NextCheque(), "1002") << testing::PrintToString(Since()) << pages[0];
  EXPECT_EQ(Stored("QM0009", {{"BATCHID", "000001"}}, "STATUS"), "4");
  EXPECT_TRUE(d.host->screens().empty());
  EXPECT_TRUE(LockFree("CHQMAIN"));
}

// No then No leaves a void cheque 1001 and the entry unposted; No then Yes
// prints again on 1002 inside the same command, without a second password.
TEST_F(ChequePrint, ASpoiledChequeIsVoidedAndPrintedAgain) {
  ProtectForClerk();
  MayPrint("CLERK");
  Desk d = Desktop("CLERK");
  ChequeScreen* s = OpenCheque(d, kCheque);
  ASSERT_NE(s, nullptr);
  user_.AnswerBox(ui::kAnswerNo);
  user_.AnswerBox(ui::kAnswerNo);
  Mark();
  ClickAnswering(*s, "APP_Print_Button", {"Secret7"});
  EXPECT_EQ(Since(), (std::vector<std::string>{"Was the cheque printed correctly?",
                                               "Do you want to re-print the cheque?"}));
  EXPECT_EQ(s->printer().selection_criteria(),
            "{QMBTHD.BATCHID} = \"000001\" AND {QMBTHD.ENTRYNO} = \"00002\"");
  EXPECT_EQ(NextCheque(), "1002");
  EXPECT_EQ(Stored("QM0009", {{"BATCHID", "000001"}}, "STATUS"), "0");
  EXPECT_EQ(host::testing::FilterCount(company_, "QM0018",
                                       "BANKCODE = \"TDBANK\" AND REFERENCE = \"        1001\""),
            1);
  EXPECT_TRUE(s->UIAppIsOpen());
  EXPECT_TRUE(LockFree("CHQMAIN"));

  prompts_ = 0;
  user_.AnswerBox(ui::kAnswerNo);
  user_.AnswerBox(ui::kAnswerYes);
  user_.AnswerBox(ui::kAnswerYes);
  Mark();
  ClickAnswering(*s, "APP_Print_Button", {"Secret7"});
  EXPECT_EQ(prompts_, 1);
  EXPECT_EQ(Since(), (std::vector<std::string>{"Was the cheque printed correctly?",
                                               "Do you want to re-print the cheque?",
                                               "Was the cheque printed correctly?"}));
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  std::vector<bool> numbers;
  for (const char* n : {"1002", "1003"}) {
    bool any = false;
    for (const std::string& p : pages) any = any || p.find(std::string("Cheque No.        ") + n) != std::string::npos;
    numbers.push_back(any);
  }
  EXPECT_EQ(numbers, (std::vector<bool>{true, true}));
  EXPECT_EQ(NextCheque(), "1004");
  EXPECT_EQ(Stored("QM0009", {{"BATCHID", "000001"}}, "STATUS"), "4");
  EXPECT_TRUE(d.host->screens().empty());
  EXPECT_TRUE(LockFree("CHQMAIN"));
}

// What is recorded by kind: an advice-only form asks about the advice and
// writes nothing; a receipt is numbered under its prefix; a deposit slip
// prints and records nothing.
TEST_F(ChequePrint, AdvicesReceiptsAndDepositSlips) {
  SetChequeForm("REPSTYLE", "3");
  {
    Desk d = Desktop();
    ChequeScreen* s = OpenCheque(d, kCheque);
    ASSERT_NE(s, nullptr);
    user_.AnswerBox(ui::kAnswerYes);
    Mark();
    ClickAnswering(*s, "APP_Print_Button");
    EXPECT_EQ(Since(), (std::vector<std::string>{"Was the advice printed correctly?"}));
    EXPECT_EQ(NextCheque(), "1001");
    EXPECT_EQ(Stored("QM0009", {{"BATCHID", "000001"}}, "STATUS"), "0");
  }
  {
    Desk d = Desktop();
    ChequeScreen* s = OpenCheque(d, kReceipt);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->kind(), DocumentKind::kReceipt);
    EXPECT_EQ(s->forms().RowCount(), 1);
    EXPECT_TRUE(s->forms().Column("PREFIX").visible);
    EXPECT_FALSE(s->forms().Column("REPSTYLE").visible);
    user_.AnswerBox(ui::kAnswerYes);
    Mark();
    ClickAnswering(*s, "APP_Print_Button");
    EXPECT_EQ(Since(), (std::vector<std::string>{"Was the receipt printed correctly?"}));
    EXPECT_EQ(Stored("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "2"}},
                     "NEXTNO"),
              "58");
    EXPECT_EQ(Stored("QM0010", {{"BATCHID", "000001"}, {"ENTRYNO", "00001"}}, "SWCHQPRN"), "1");
    EXPECT_TRUE(d.host->screens().empty());
    EXPECT_TRUE(LockFree("RCTFRONT"));
  }
  {
    Desk d = Desktop();
    ChequeScreen* s = OpenCheque(d, "P_000002;00001;120;0");
    ASSERT_NE(s, nullptr);
    // The receipt above left Receipt as the user's choice.
    EXPECT_EQ(s->kind(), DocumentKind::kReceipt);
    user_.Click("optPrint", 1, s->control().window());
    desktop_.DoEvents();
    ASSERT_EQ(s->kind(), DocumentKind::kDeposit);
    EXPECT_FALSE(Usable(*s, "avlcQMFORM"));
    EXPECT_TRUE(Usable(*s, "txtDepSpec"));
    Mark();
    ClickAnswering(*s, "APP_Print_Button");
    EXPECT_TRUE(Since().empty()) << testing::PrintToString(Since());
    EXPECT_EQ(s->printer().selection_criteria(), "{QMBTHD.BATCHID} = \"000002\"");
    const std::vector<std::string> pages = Pages();  // the advice, the receipt, the slip
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(std::count_if(pages.begin(), pages.end(),
                            [](const std::string& p) {
                              return p.find("Deposit Slip") != std::string::npos &&
                                     p.find("Cash sale") != std::string::npos &&
                                     p.find("Sample Company Ltd.") != std::string::npos &&
                                     p.find("100 Harbour Street") != std::string::npos;
                            }),
              1);
    Picture("Deposit Slip", "deposit-slip");
    EXPECT_TRUE(s->UIAppIsOpen());
    EXPECT_TRUE(LockFree("Deposit"));
    s->CloseUIApp();
  }
}

// A receipt key of amount 0 is a receipt: checked as a cheque number
// would be, recorded as a receipt, printed without the location's prefix.
TEST_F(ChequePrint, AReceiptOfZeroIsRecordedWithoutItsPrefix) {
  Desk d = Desktop();
  ChequeScreen* s = OpenCheque(d, "P_000001;00001;0;0");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->kind(), DocumentKind::kReceipt);
  user_.AnswerBox(ui::kAnswerYes);
  Mark();
  ClickAnswering(*s, "APP_Print_Button");
  // Checked as a cheque, the view finds no cheque stock of the receipt
  // location's number and says so; the receipt prints and is recorded.
  EXPECT_TRUE(Has(Since(), "Was the receipt printed correctly?")) << testing::PrintToString(Since());
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Receipt No."), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("RC"), std::string::npos) << pages[0];
  EXPECT_EQ(Stored("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "2"}},
                   "NEXTNO"),
            "58");
  EXPECT_EQ(Stored("QM0010", {{"BATCHID", "000001"}, {"ENTRYNO", "00001"}}, "SWCHQPRN"), "1");
}

// A number already used stops the print with the view's message; a
// refused acceptance shows 21704 and leaves the screen open and the
// stock free.
TEST_F(ChequePrint, AUsedNumberAndARefusedAcceptance) {
  Desk d = Desktop();
  ChequeScreen* s = OpenCheque(d, kCheque);
  ASSERT_NE(s, nullptr);
  user_.AnswerBox(ui::kAnswerNo);
  user_.AnswerBox(ui::kAnswerNo);
  ClickAnswering(*s, "APP_Print_Button");  // a void 1001
  Change("QM0003", {{"BANKCODE", "TDBANK"}}, "SWDUPCHECK", "0");
  SetChequeForm("NEXTNO", "1001");
  Mark();
  ClickAnswering(*s, "APP_Print_Button");
  EXPECT_EQ(Pages().size(), 1u);
  EXPECT_EQ(Since(), (std::vector<std::string>{"Number 1001 has already been used: nothing was "
                                               "printed. Change the next number of the form "
                                               "location."}));
  EXPECT_TRUE(LockFree("CHQMAIN"));

  // Another process posting holds "QMPOST": the acceptance is refused.
  SetChequeForm("NEXTNO", "1002");
  batch_entry::test_desk::PostingHeldElsewhere posting(company_);
  ASSERT_TRUE(posting.held());
  user_.AnswerBox(ui::kAnswerYes);
  Mark();
  ClickAnswering(*s, "APP_Print_Button");
  ASSERT_TRUE(posting.Release());
  const std::vector<std::string> shown = Since();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](const std::string& t) { return t.rfind("Error updating files.", 0) == 0; }))
      << testing::PrintToString(shown);
  EXPECT_EQ(Stored("QM0009", {{"BATCHID", "000001"}}, "STATUS"), "0");
  EXPECT_TRUE(s->UIAppIsOpen());
  EXPECT_TRUE(LockFree("CHQMAIN"));
  s->CloseUIApp();
}

// The next number takes digits only, and only from a holder of
// "QMEDITNO"; a specification is stored trimmed in capitals and only when
// a report answers to it.
TEST_F(ChequePrint, TheLocationListGuardsItsNumbersAndSpecifications) {
  MayPrint("CLERK");
  SetRight("CLERK", "QMEDITNO", false);
  {
    Desk d = Desktop("CLERK");
    ChequeScreen* s = OpenCheque(d, kCheque);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->forms().Column("NEXTNO").editable);
    user_.Cell(s->forms().name(), ui::CellAction::kType, 1, s->forms().ColumnOf("NEXTNO"), "5000",
               s->control().window());
    desktop_.DoEvents();
    EXPECT_EQ(NextCheque(), "1001");
    s->CloseUIApp();
  }
  SetRight("CLERK", "QMEDITNO", true);
  Desk d = Desktop("CLERK");
  ChequeScreen* s = OpenCheque(d, kCheque);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->forms().Column("NEXTNO").editable);
  const auto type = [&](const char* field, const char* text) {
    Mark();
    user_.Cell(s->forms().name(), ui::CellAction::kType, 1, s->forms().ColumnOf(field), text,
               s->control().window());
    desktop_.DoEvents();
  };
  type("NEXTNO", "10A5");
  EXPECT_EQ(NextCheque(), "105");
  const struct {
    const char* typed;
    const char* stored;
    bool refused;
  } kSpecs[] = {
      {" qmcheque.rpt", "QMCHEQUE.RPT", false},
      {"QM[CHEQUE].RPT", "QMCHEQUE.RPT", true},
      {"NOSUCH.RPT", "QMCHEQUE.RPT", true},
      {"qmreceipt.rpt ", "QMRECEIPT.RPT", false},
  };
  for (const auto& c : kSpecs) {
    SCOPED_TRACE(c.typed);
    type("FMTFILENME", c.typed);
    EXPECT_EQ(Stored("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "C"}, {"UNIQUIFIER", "1"}},
                     "FMTFILENME"),
              c.stored);
    EXPECT_EQ(Has(Since(), host::core::Trimmed(host::ui::Upper(c.typed)) +
                               " is not a specification report: choose a report file of the report "
                               "folder."),
              c.refused)
        << testing::PrintToString(Since());
  }
  s->CloseUIApp();
}

// Another process printing on MAIN holds its lock: the print is refused
// with the stock named and issues no number; once the other lets go the
// print goes through and leaves no lock behind.
TEST_F(ChequePrint, TwoProcessesNeverPrintOnOneStock) {
  int to[2], from[2];
  ASSERT_EQ(::pipe(to), 0);
  ASSERT_EQ(::pipe(from), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    HoldMainLock(to[0], from[1]);
    ::_exit(0);
  }
  char taken = 0;
  ASSERT_EQ(::read(from[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  Desk d = Desktop();
  ChequeScreen* s = OpenCheque(d, kCheque);
  ASSERT_NE(s, nullptr);
  for (const char* button : {"APP_Print_Button", "App_Align_Button"}) {
    Mark();
    ClickAnswering(*s, button);
    EXPECT_EQ(Since(), (std::vector<std::string>{"Cheque (MAIN) printing is being used by another user."}));
  }
  EXPECT_TRUE(Pages().empty());
  EXPECT_EQ(NextCheque(), "1001");
  char go = 'g', released = 0;
  ASSERT_EQ(::write(to[1], &go, 1), 1);
  ASSERT_EQ(::read(from[0], &released, 1), 1);
  EXPECT_EQ(released, 'y');
  ::waitpid(pid, nullptr, 0);
  for (int fd : {to[0], to[1], from[0], from[1]}) ::close(fd);

  user_.AnswerBox(ui::kAnswerYes);
  Mark();
  ClickAnswering(*s, "App_Align_Button");  // an alignment form on 1001
  EXPECT_TRUE(Since().empty()) << testing::PrintToString(Since());
  EXPECT_EQ(NextCheque(), "1002");
  user_.AnswerBox(ui::kAnswerYes);
  ClickAnswering(*s, "APP_Print_Button");
  EXPECT_EQ(NextCheque(), "1003");
  EXPECT_EQ(Pages().size(), 2u);
  EXPECT_TRUE(LockFree("CHQMAIN"));
}

// ---- Batch Entry's Print

class EntryPrint : public ChequePrint {
 protected:
  // A desktop whose QM2400 logs its key; `meanwhile` runs while it is open.
  Desk EntryDesk(const std::string& user, std::function<void()> meanwhile = {}) {
    Desk d = SignOn(user);
    d.host->Register("QM2400", [this, meanwhile](ui::Desktop&) {
      return std::make_unique<host::desktop::StubScreen>("QM2400", &launched_,
                                                         [meanwhile](const std::string&) {
                                                           if (meanwhile) meanwhile();
                                                           return std::string();
                                                         });
    });
    return d;
  }
  std::vector<std::string> launched_;
};

// The key of each kind of entry, and the batch locked again with a new
// entry shown when the cheque screen returns.
TEST_F(EntryPrint, PrintOpensTheChequeScreenWithTheEntrysKey) {
  const struct {
    const char* entry;
    const char* key;
  } kCases[] = {
      {"00002", "QM2400 P_000001;00002;-75.5;0"},
      {"00001", "QM2400 P_000001;00001;250;0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    launched_.clear();
    Desk d = EntryDesk("ADMIN");
    batch_entry::BatchEntryScreen* s = Open(d, std::string("P_QMBANKZQ000001") + c.entry);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Usable(*s, "APP_Print_Button"));
    user_.AnswerBox(ui::kAnswerYes);  // the reference is overwritten
    Mark();
    Click(*s, "APP_Print_Button");
    EXPECT_EQ(Since(), (std::vector<std::string>{"The reference number has been manually entered "
                                                 "and will be overwritten. Continue printing?"}));
    EXPECT_EQ(launched_, (std::vector<std::string>{c.key}));
    EXPECT_EQ(s->locked_batch(), "000001");
    EXPECT_EQ(s->state().EntryMode, batch_entry::kNewEntry);
    EXPECT_FALSE(Usable(*s, "APP_Print_Button"));
    s->CloseUIApp();
  }
}

// Unsaved changes: 20404 and Print disabled; a deposit-slip batch never
// asks about the reference; a batch another desktop took meanwhile is
// left read-only with 26118.
TEST_F(EntryPrint, PrintGuardsTheBatchAndItsLock) {
  {
    Desk d = EntryDesk("ADMIN");
    batch_entry::BatchEntryScreen* s = Open(d, "P_QMBANKZQ00000100002");
    ASSERT_NE(s, nullptr);
    Type(*s, "fecQMBTHD_TEXTDESC", "Office rent, March");
    ASSERT_TRUE(Usable(*s, framework::kSaveButton));
    Mark();
    s->PrintEntryCheque();
    EXPECT_EQ(Since(), (std::vector<std::string>{"You must save the batch before printing."}));
    EXPECT_TRUE(launched_.empty());
    EXPECT_FALSE(Usable(*s, "APP_Print_Button"));
    s->CloseUIApp();
  }
  {
    launched_.clear();
    Desk d = EntryDesk("ADMIN");
    batch_entry::BatchEntryScreen* s = Open(d, "P_QMBANKZQ00000200001");
    ASSERT_NE(s, nullptr);
    Mark();
    Click(*s, "APP_Print_Button");
    EXPECT_TRUE(Since().empty()) << testing::PrintToString(Since());
    EXPECT_EQ(launched_, (std::vector<std::string>{"QM2400 P_000002;00001;120;0"}));
    s->CloseUIApp();
  }
  {
    launched_.clear();
    std::unique_ptr<Desk> other;
    Desk d = EntryDesk("ADMIN", [&] {
      // Another desktop opens the batch while the cheque screen runs.
      other = std::make_unique<Desk>(SignOn("ADMIN"));
      batch_entry::BatchEntryScreen* o = Open(*other, "P_QMBANKZQ00000100001");
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->locked_batch(), "000001");
    });
    batch_entry::BatchEntryScreen* s = Open(d, "P_QMBANKZQ00000100002");
    ASSERT_NE(s, nullptr);
    user_.AnswerBox(ui::kAnswerYes);
    Mark();
    Click(*s, "APP_Print_Button");
    EXPECT_TRUE(Has(Since(), "Batch 000001 is being edited by another user. You may view but "
                             "cannot modify its contents."))
        << testing::PrintToString(Since());
    EXPECT_EQ(s->locked_batch(), "");
    EXPECT_TRUE(s->state().BatchViewOnly);
    s->CloseUIApp();
  }
}

// ---- The form runs (QM2300)

TEST(FormRunRules, FindersAndFiltersByMode) {
  const struct {
    RunMode mode;
    bool by_detail;
    TransactionFinderView want;
  } kCases[] = {
      {RunMode::kReceipts, false,
       {"QM0018", "REFERENCE", {181, 5, 4, 26, 16}, 2, "BANKCODE = \"TDBANK\""}},
      {RunMode::kReceipts, true, {"QM0019", "RCPTNO", {17, 2, 8, 20, 19}, 17, "BANKCODE = \"TDBANK\""}},
      {RunMode::kDeposits, false,
       {"QM0018", "REFERENCE", {2, 5, 4, 26, 16}, 2, "BANKCODE = \"TDBANK\" AND SWDEPBTCH = 1"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(TransactionFinder(c.mode, c.by_detail, "TDBANK"), c.want);
  EXPECT_EQ(BatchFinderFilter(RunMode::kCheques, "TDBANK"), "ACTIVESW = \"A\" AND BANKCODE = \"TDBANK\"");
  EXPECT_EQ(BatchFinderFilter(RunMode::kDeposits, "TDBANK"),
            "SWPRINTDEP = 1 AND ACTIVESW = \"A\" AND BANKCODE = \"TDBANK\"");
  EXPECT_EQ(FormLocationFilter(RunMode::kCheques, "TD\"BANK"),
            "BANKCODE = " + host::db::FilterQuote("TD\"BANK") + " AND RECORDTYPE = \"C\"");
  EXPECT_EQ(FormLocationFilter(RunMode::kReceipts, "TDBANK"), "BANKCODE = \"TDBANK\" AND RECORDTYPE = \"R\"");
  EXPECT_EQ(FormLocationFilter(RunMode::kDeposits, "TDBANK"), "BANKCODE = \"TDBANK\"");
}

class FormRun : public ChequePrint {
 protected:
  FormRunScreen* OpenRun(Desk& d) {
    const framework::ScreenRow* row = framework::FindScreen("AccpacQM2300");
    d.host->Register("QM2300", [this, row](ui::Desktop& desktop) {
      return MakeFormRunScreen(*row, desktop, libraries_);
    });
    return dynamic_cast<FormRunScreen*>(d.host->Open("QM2300"));
  }
  void Choose(FormRunScreen& s, const char* control, int index = ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
};

// The modes as a table: the lists and ranges shown, the columns, the
// transaction view the reference finder reads; on the user's default bank.
TEST_F(FormRun, TheModesShowTheirListsAndRanges) {
  SetRight("CLERK", "QM2300", true);
  Desk d = Desktop("CLERK");
  FormRunScreen* s = OpenRun(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->UIAppIsOpen());
  ASSERT_TRUE(s->bank_loaded());
  EXPECT_EQ(s->loaded_bank(), "TDBANK");
  const struct {
    const char* what;
    int mode;
    bool unposted, by_detail;
    bool forms, batches;
    int rows;
    bool prefix, style;
    const char* transactions;
  } kCases[] = {
      {"cheques", 0, true, false, true, true, 1, false, true, "QM0018"},
      {"receipts of unposted batches", 1, true, false, true, true, 1, true, false, "QM0018"},
      {"posted receipts", 1, false, false, true, false, 1, false, false, "QM0018"},
      {"receipts by detail", 1, false, true, true, false, 1, false, false, "QM0019"},
      {"deposit slips", 2, false, false, false, false, 1, false, false, "QM0018"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Choose(*s, "optPrintType", c.mode);
    if (s->unposted() != c.unposted) Choose(*s, "chkUnpostedBatches");
    if (s->by_detail() != c.by_detail) Choose(*s, "chkReceiptByDetail");
    EXPECT_EQ(static_cast<int>(s->mode()), c.mode);
    EXPECT_EQ(Usable(*s, "avlcQMFORM"), c.forms);
    EXPECT_EQ(Usable(*s, "avlcQMBANK"), !c.forms);
    EXPECT_EQ(Usable(*s, "fecQMPRACHK_BATCHID", 0), c.batches);
    EXPECT_EQ(Usable(*s, "fecQMPRACHK_TRANS", 0), !c.batches);
    EXPECT_EQ((c.forms ? s->forms() : s->deposits()).RowCount(), c.rows);
    if (c.forms) {
      EXPECT_EQ(s->forms().Column("PREFIX").visible, c.prefix);
      EXPECT_EQ(s->forms().Column("REPSTYLE").visible, c.style);
    }
    if (!c.batches) {
      EXPECT_EQ(s->control().Item("fecQMPRACHK_TRANS", 1).Get(ui::props::kText).Text(), "zzzzzzzzzzzz");
      EXPECT_EQ(s->ds("dsQMTRANS").Get(ui::props::kViewID).Text(), c.transactions);
    }
  }
  s->CloseUIApp();
}

// Both screens head the location list alike, each from its own texts: the
// cheque screen's library (its last column "Cheque Specification" for
// cheques) and the form runs' messages ("Check Specification").
TEST_F(FormRun, BothScreensHeadTheLocationListFromTheirOwnTexts) {
  SetRight("CLERK", "QM2300", true);
  const std::vector<std::string> kFields = {"LOCATION",  "TEXTDESC",   "NEXTNO",    "PREFIX",
                                            "REPSTYLE",  "REPFORMAT",  "LINESPPAGE", "FMTFILENME"};
  const std::vector<std::string> kReceipts = {
      "Location",      "Description",    "Next Receipt Number",  "Prefix", "Report Style",
      "Report Format", "Lines Per Page", "Receipt Specification"};
  std::vector<std::string> cheques = kReceipts;
  cheques[2] = "Next Cheque Number";
  cheques[6] = "Advice Lines Per Page";
  const auto headings = [&](ui::ViewGrid& list) {
    std::vector<std::string> shown;
    for (const std::string& field : kFields) shown.push_back(list.Column(field).caption);
    return shown;
  };
  {
    Desk d = Desktop("CLERK");
    FormRunScreen* s = OpenRun(d);
    ASSERT_NE(s, nullptr);
    cheques[7] = "Check Specification";
    EXPECT_EQ(headings(s->forms()), cheques);
    Choose(*s, "optPrintType", 1);
    EXPECT_EQ(headings(s->forms()), kReceipts);
    s->CloseUIApp();
  }
  cheques[7] = "Cheque Specification";
  for (const auto& [key, want] : {std::pair{std::string(kCheque), cheques},
                                  std::pair{std::string("P_000001;00001;250;0"), kReceipts}}) {
    SCOPED_TRACE(key);
    Desk d = Desktop();
    ChequeScreen* s = OpenCheque(d, key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(headings(s->forms()), want);
    s->CloseUIApp();
  }
}

// The location list: a receipt stock shows its prefix, a specification is
// stored trimmed and in capitals, a letter in NEXTNO is dropped, and
// without "QMEDITNO" the column takes no typing.
TEST_F(FormRun, TheLocationListKeepsItsRules) {
  SetRight("CLERK", "QM2300", true);
  SetRight("CLERK", "QMEDITNO", true);
  {
    Desk d = Desktop("CLERK");
    FormRunScreen* s = OpenRun(d);
    ASSERT_NE(s, nullptr);
    Choose(*s, "optPrintType", 1);
    ASSERT_EQ(s->forms().RowCount(), 1);
    EXPECT_TRUE(s->forms().Column("PREFIX").visible);
    EXPECT_EQ(s->forms().FieldText(1, s->forms().ColumnOf("PREFIX")), "RC");
    const auto type = [&](const char* field, const char* text) {
      user_.Cell(s->forms().name(), ui::CellAction::kType, 1, s->forms().ColumnOf(field), text,
                 s->control().window());
      desktop_.DoEvents();
    };
    const auto receipt_form = [&](const char* field) {
      return Stored("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "2"}}, field);
    };
    type("FMTFILENME", " qmdeposit.rpt");
    EXPECT_EQ(receipt_form("FMTFILENME"), "QMDEPOSIT.RPT");
    EXPECT_TRUE(s->locations_modified());
    Mark();
    type("FMTFILENME", "Q[1].RPT");
    EXPECT_EQ(receipt_form("FMTFILENME"), "QMDEPOSIT.RPT");
    EXPECT_EQ(Since().size(), 1u);
    type("NEXTNO", "6x1");
    EXPECT_EQ(receipt_form("NEXTNO"), "61");
    s->CloseUIApp();
  }
  SetRight("CLERK", "QMEDITNO", false);
  Desk d = Desktop("CLERK");
  FormRunScreen* s = OpenRun(d);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->forms().Column("NEXTNO").editable);
  Choose(*s, "optPrintType", 1);
  EXPECT_FALSE(s->forms().Column("NEXTNO").editable);
  s->CloseUIApp();
}

TEST(AcceptRejectRules, NumbersClampsAndCommands) {
  EXPECT_EQ(NumbersOfRun(1001, 5), (RunNumbers{1001, 1005}));
  EXPECT_EQ(NumbersOfRun(0, 0), (RunNumbers{1, 1}));
  const RunNumbers run{1001, 1005};
  const struct {
    std::int32_t accept, reject, want_accept, want_reject;
  } kClamps[] = {
      {1003, 1004, 1003, 1004}, {999, 1004, 1001, 1004}, {2000, 2000, 1005, 1005},
      {1003, 99, 1003, 1003},   {1004, 1002, 1004, 1004}, {1001, 1005, 1001, 1005},
  };
  for (const auto& c : kClamps) {
    std::int32_t a = c.accept, r = c.reject;
    ClampUntil(run, &a, &r);
    EXPECT_EQ(std::pair(a, r), std::pair(c.want_accept, c.want_reject)) << c.accept << " " << c.reject;
  }
  const struct {
    RunAnswer answer;
    NumberingCall want;
  } kCalls[] = {
      {{RunAnswerMode::kAcceptAll, kEveryNumber, kEveryNumber}, {true, 2, 1001, kEveryNumber, kEveryNumber}},
      {{RunAnswerMode::kRejectAll, 0, kEveryNumber}, {true, 0, 1001, kEveryNumber, 0}},
      {{RunAnswerMode::kPartial, 1003, 1004}, {true, 2, 1001, 1004, 1003}},
      {{RunAnswerMode::kPartial, 0, 0}, {false, 0, 0, 0, 0}},  // a confirmed Cancel
  };
  for (const auto& c : kCalls) EXPECT_EQ(CallOfAnswer(c.answer, 1001), c.want);
}

// The dialog as the user answers it over cheques 1001..1005: accept all,
// reject all, partial 1003/1004, a start typed below the run; without
// "QMCHKRUN" the close box is no way out; with it a confirmed Cancel
// answers nothing to record.
TEST_F(FormRun, TheAcceptRejectDialogTakesItsAnswers) {
  SetRight("CLERK", "QM2300", true);
  SetRight("CLERK", "QMCHKRUN", false);
  const RunNumbers run{1001, 1005};
  {
    Desk d = Desktop("CLERK");
    FormRunScreen* s = OpenRun(d);
    ASSERT_NE(s, nullptr);
    const struct {
      const char* what;
      std::function<void()> answer;
      RunAnswer want;
    } kCases[] = {
        {"accept all", [&] { user_.Click("APP_Save_Button"); },
         {RunAnswerMode::kAcceptAll, kEveryNumber, kEveryNumber}},
        {"reject all",
         [&] {
           user_.Click("optChecks", 1);
           user_.Click("APP_Save_Button");
         },
         {RunAnswerMode::kRejectAll, 0, kEveryNumber}},
        {"partial",
         [&] {
           user_.Click("optChecks", 2);
           user_.Type("txtLastCheck", "1003", 0);
           user_.Type("txtLastCheck", "1004", 1);
           user_.Click("APP_Save_Button");
         },
         {RunAnswerMode::kPartial, 1003, 1004}},
        {"a start below the run",
         [&] {
           user_.Click("optChecks", 2);
           user_.Type("txtLastCheck", "999", 0);
           user_.Type("txtLastCheck", "1002", 1);
           user_.Click("APP_Save_Button");
         },
         {RunAnswerMode::kPartial, 1001, 1002}},
        {"the close box without the right",
         [&] {
           user_.Close();
           user_.Click("APP_Save_Button");
         },
         {RunAnswerMode::kAcceptAll, kEveryNumber, kEveryNumber}},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.what);
      c.answer();
      EXPECT_EQ(s->AskRun(true, run), c.want);
    }
    s->CloseUIApp();
  }
  SetRight("CLERK", "QMCHKRUN", true);
  Desk d = Desktop("CLERK");
  FormRunScreen* s = OpenRun(d);
  ASSERT_NE(s, nullptr);
  user_.AnswerBox(ui::kAnswerYes);
  user_.Click("APP_Close_Button");
  Mark();
  const RunAnswer cancelled = s->AskRun(true, run);
  EXPECT_EQ(cancelled, (RunAnswer{RunAnswerMode::kPartial, 0, 0}));
  EXPECT_FALSE(CallOfAnswer(cancelled, run.first).send);
  ASSERT_EQ(Since().size(), 1u);
  EXPECT_EQ(Since()[0].rfind("This will cancel the entire cheque run", 0), 0u) << Since()[0];
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
  s->CloseUIApp();
}

// ---- The runs

// An answer of the accept/reject dialog as a case: the input that gives it
// on a run of cheques 1001..1005, what the next number becomes, what is
// said, and whether 000003's fourth payment was printed.
struct AnswerCase {
  const char* what;
  bool may_cancel;
  std::function<void(ui::ScriptedDriver&)> answer;
  const char* next;
  const char* said;
  const char* last_entry_printed;
};

// Five unpaid cheques in two batches ready to post: 000001's payment of
// 75.50 and four payments of 000003 (10, 20, 30, 40), made once into a
// template each case copies. TDBANK's cheque location MAIN prints the
// declared specification QMRUNTEST (a page of its parameters and formula)
// unless a case names another.
class FormRunPrint : public FormRun {
 protected:
  void SetUp() override {
    FormRun::SetUp();
    UseRunCompany();
    rpt::ReportDefinition d;
    d.id = "QMSPECS[QMRUNTEST.rpt]";
    d.name = "QMRUNTEST.RPT";
    d.parameters = {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON", "ADDR1", "ADDR2", "ADDR3",
                    "ADDR4", "POSTAL", "STATE", "CITY", "COUNTRY", "PHONE", "FAX", "CONTACT",
                    "BANKCODE", "DOCPREFIX", "NEXTDOCNO", "NODETAILLINES", "RANGEFROMTOBATCHES",
                    "RANGEFROMTOENTRIES", "ALIGNMNT", "RANGEFROMTORECEIPTS", "Bank Code"};
    rpt::Declare(d);
  }
  // A fresh copy of the run company as company_.
  void UseRunCompany() {
    const std::filesystem::path runs = std::filesystem::path(company_).parent_path() / "runs.db";
    if (!std::filesystem::exists(runs)) {
      const std::string made = runs.string() + ".new";
      std::filesystem::copy_file(company_, made);
      std::string script =
          "open c QM0009\nopen h QM0010\nopen d QM0011\nopen v QM0404\nopen p QM0014\n"
          "compose c h\ncompose h c d p v\ncompose d h - - -\ncompose v h\ncompose p h\n"
          "put c BATCHID 000001\nread c\nput c SWTOPOST 1\nupdate c\n"
          "put c BATCHID 000000\ninit c\nput c TEXTDESC Cheques\nupdate c\n";
      for (const char* amount : {"10", "20", "30", "40"}) {
        script += std::string("init h\nput h MISCCODE 1000 noverify\nput h TEXTDESC \"Payment ") +
                  amount + "\"\ninit d\nput d SRCECODE PY\nput d ACCTID 6100\nput d CREDITAMT " +
                  amount + "\ninsert d\ninit p\nput p NAME \"Payee " + amount +
                  "\"\ninsert p\ninsert h\npost d\n";
      }
      script += "read c\nput c SWTOPOST 1\nupdate c\n";
      ASSERT_EQ(RunText(made, script), "");
      ASSERT_EQ(RunText(made, "open f QM0038\nput f BANKCODE TDBANK\nput f RECORDTYPE C\n"
                              "put f UNIQUIFIER 1\nread f\nput f FMTFILENME QMRUNTEST.RPT\n"
                              "update f\n"),
                "");
      std::filesystem::rename(made, runs);
    }
    company_ = (std::filesystem::path(company_).parent_path() / ("r" + std::to_string(++runs_) + ".db")).string();
    std::filesystem::copy_file(runs, company_);
  }
  FormRunScreen* OpenPrinting(Desk& d) {
    FormRunScreen* s = OpenRun(d);
    if (s != nullptr && s->UIAppIsOpen()) {
      s->printer().SetPrintDirectory(out_.path().string());
      s->printer().SetPrintDestination(rpt::kToFile);
    }
    return s;
  }
  // A click on the screen; the password prompt, the destination dialog and
  // the accept/reject dialog answered as they come (`answer` posts the
  // dialog's input; none: the dialog is not expected).
  void Press(FormRunScreen& s, const char* button, std::function<void()> answer = {},
             std::vector<std::string> passwords = {}) {
    dialogs_ = 0;
    ClickAnswering(s, button, std::move(passwords), [&](const ui::Form& top) {
      if (top.name() != "frmQMPrAutoQuery" || !answer) return false;
      ++dialogs_;
      answer();
      answer = {};
      return true;
    });
  }
  // The text with every run of blanks and line breaks as one blank: a long
  // formula wraps on the page.
  static std::string Joined(const std::string& text) {
    std::string out;
    for (char c : text) {
      const bool blank = c == ' ' || c == '\n' || c == '\f' || c == '\r';
      if (!blank) out += c;
      else if (!out.empty() && out.back() != ' ') out += ' ';
    }
    return out;
  }
  std::string Entry(const char* batch, const char* entry, const char* field) {
    return Stored("QM0010", {{"BATCHID", batch}, {"ENTRYNO", entry}}, field);
  }
  // Each case on a fresh company, run by CLERK: the dialog answered, the
  // next number, what is said, the last payment's print switch.
  void RunAnswers(const std::vector<AnswerCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      UseRunCompany();
      SetRight("CLERK", "QM2300", true);
      for (const char* right : {"QMPSTBL", "QM1500", "QMBTCHES"}) SetRight("CLERK", right, true);
      SetRight("CLERK", "QMCHKRUN", c.may_cancel);
      Desk d = Desktop("CLERK");
      FormRunScreen* s = OpenPrinting(d);
      ASSERT_NE(s, nullptr);
      if (c.may_cancel) user_.AnswerBox(ui::kAnswerYes);  // 23707
      user_.Type("fecQMPRACHK_BATCHID", "000001", 0, s->control().window());
      desktop_.DoEvents();
      Mark();
      Press(*s, "APP_Print_Button", [&] { c.answer(user_); });
      EXPECT_EQ(dialogs_, 1);
      EXPECT_TRUE(Has(Since(), c.said)) << testing::PrintToString(Since());
      EXPECT_EQ(NextCheque(), c.next);
      EXPECT_EQ(Entry("000003", "00004", "SWCHQPRN"), c.last_entry_printed);
      EXPECT_TRUE(LockFree("CHQMAIN"));
      s->CloseUIApp();
    }
    EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
  }
  int runs_ = 0;
  int dialogs_ = 0;
};

// A cheque run over 000001..999999: the page holds the run's formula and
// parameters; accepted whole, the five cheques take 1001..1005 and a second
// run finds nothing to print.
TEST_F(FormRunPrint, AChequeRunPrintsItsFormulaAndAcceptsItsCheques) {
  Desk d = Desktop();
  FormRunScreen* s = OpenPrinting(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->bank_loaded());
  user_.Type("fecQMPRACHK_BATCHID", "000001", 0, s->control().window());
  desktop_.DoEvents();
  Mark();
  Press(*s, "APP_Print_Button", [&] { user_.Click("APP_Save_Button"); });
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(s->documents(), 5);
  EXPECT_TRUE(Has(Since(), "5 cheques were processed.")) << testing::PrintToString(Since());
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const std::string formula =
      "{QMBCTL.BANKCODE} = \"TDBANK\" AND {QMBTHD.BATCHID} >= \"000001\" AND "
      "{QMBTHD.BATCHID} <= \"999999\" AND {QMBTHD.ENTRYNO} >= \"00000\" AND "
      "{QMBTHD.ENTRYNO} <= \"99999\" AND {QMBTHD.TOTAMOUNT} < 0 AND  "
      "(ISNULL({QMBTHD.NOSUBDETL}) OR ({QMBTHD.NOSUBDETL} <> -1)) AND {QMBCTL.SWTOPOST} <> 0 AND "
      "{QMBCTL.STATUS} <> 3 AND {QMBTHD.SWCHQPRN} = 0 AND {QMBCTL.SRCELEDGER} = \"QM\"";
  EXPECT_EQ(s->printer().selection_criteria(), formula);
  EXPECT_NE(Joined(pages[0]).find(Joined(formula)), std::string::npos) << pages[0];
  for (const char* shown : {"1001", "TDBANK", "Batch From [000001] To [999999]"})
    EXPECT_NE(pages[0].find(shown), std::string::npos) << shown << "\n" << pages[0];
  EXPECT_EQ(NextCheque(), "1006");
  EXPECT_EQ(Entry("000001", "00002", "SWCHQPRN"), "1");
  EXPECT_EQ(host::core::Trimmed(Entry("000003", "00004", "REFERENCE")), "1005");
  EXPECT_TRUE(LockFree("CHQMAIN"));

  // The second run's check reads the accepted batches (closed to entry
  // saves) and says only that nothing is left to print.
  Mark();
  Press(*s, "APP_Print_Button");
  EXPECT_EQ(Since(), std::vector<std::string>{"No active batches or batches ready to post were "
                                              "found in the selected range."});
  EXPECT_EQ(Pages().size(), 1u);
  EXPECT_EQ(NextCheque(), "1006");
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
  s->CloseUIApp();
}

// Align: the question defaults to No; No numbers nothing, Yes records an
// alignment form on the next number. File > Print alone takes the lock too.
TEST_F(FormRunPrint, AlignmentAsksAndNumbersOneForm) {
  Desk d = Desktop();
  FormRunScreen* s = OpenPrinting(d);
  ASSERT_NE(s, nullptr);
  const std::string question =
      "Do you want to increment the cheque number in order to create an alignment cheque?";
  user_.AnswerBox(ui::kAnswerNo);
  Mark();
  Press(*s, "APP_Align_Button");
  ASSERT_EQ(Since(), (std::vector<std::string>{question}));
  EXPECT_NE(user_.boxes_asked().back().style & ui::kBoxDefaultButton2, 0);
  EXPECT_EQ(NextCheque(), "1001");
  ASSERT_EQ(Pages().size(), 1u);
  EXPECT_NE(Pages()[0].find("Y"), std::string::npos);
  EXPECT_NE(s->printer().selection_criteria().find("{QMBTHD.SWCHQPRN} = 0"), std::string::npos);

  user_.AnswerBox(ui::kAnswerYes);
  Mark();
  Press(*s, "APP_Align_Button");
  EXPECT_EQ(Since(), (std::vector<std::string>{question}));
  EXPECT_EQ(NextCheque(), "1002");
  EXPECT_EQ(Stored("QM0043", {{"REGTYPE", "0"}, {"REFERENCE", "        1001"}, {"BANKCODE", "TDBANK"}},
                   "STATUS"),
            "1");
  EXPECT_EQ(Entry("000001", "00002", "SWCHQPRN"), "0");  // the cheque itself still to print
  EXPECT_TRUE(LockFree("CHQMAIN"));

  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
  s->CloseUIApp();
}

// The answers over cheques 1001..1005: accept all, reject all, partial
// 1003/1004.
TEST_F(FormRunPrint, TheAnswersNumberTheRun) {
  RunAnswers({
      {"accept all", false, [](ui::ScriptedDriver& u) { u.Click("APP_Save_Button"); }, "1006",
       "5 cheques were processed.", "1"},
      {"reject all", false,
       [](ui::ScriptedDriver& u) {
         u.Click("optChecks", 1);
         u.Click("APP_Save_Button");
       },
       "1006", "5 cheques were processed.", "0"},
      {"partial 1003/1004", false,
       [](ui::ScriptedDriver& u) {
         u.Click("optChecks", 2);
         u.Type("txtLastCheck", "1003", 0);
         u.Type("txtLastCheck", "1004", 1);
         u.Click("APP_Save_Button");
       },
       "1005", "4 cheques were processed.", "0"},
  });
}

// A start typed below the run is clamped; without "QMCHKRUN" the close box
// is no way out but an answer; a confirmed Cancel writes nothing and says 0.
TEST_F(FormRunPrint, TheStartIsClampedAndOnlyTheRightLeavesWithoutAnAnswer) {
  RunAnswers({
      {"a start of 999 clamped", false,
       [](ui::ScriptedDriver& u) {
         u.Click("optChecks", 2);
         u.Type("txtLastCheck", "999", 0);
         u.Type("txtLastCheck", "1001", 1);
         u.Click("APP_Save_Button");
       },
       "1002", "One cheque was processed.", "0"},
      {"the close box without QMCHKRUN", false,
       [](ui::ScriptedDriver& u) {
         u.Close();
         u.Click("APP_Save_Button");
       },
       "1006", "5 cheques were processed.", "1"},
      {"a confirmed Cancel", true, [](ui::ScriptedDriver& u) { u.Click("APP_Close_Button"); }, "1001",
       "0 cheques were processed.", "0"},
  });
}

// No dialog after an advice style (3 or 4), a deposit slip run or a run of
// posted receipts; nothing is numbered.
TEST_F(FormRunPrint, AdvicesDepositsAndPostedReceiptsAskNothing) {
  SetChequeForm("REPSTYLE", "3");
  Change("QM0003", {{"BANKCODE", "TDBANK"}}, "DEPSPEC", "QMRUNTEST.RPT");
  Change("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "2"}}, "FMTFILENME",
         "QMRUNTEST.RPT");
  Desk d = Desktop();
  FormRunScreen* s = OpenPrinting(d);
  ASSERT_NE(s, nullptr);
  user_.AnswerBox(ui::kAnswerNo);  // 21668: not advices only
  Mark();
  Press(*s, "APP_Print_Button");
  EXPECT_EQ(Since(), (std::vector<std::string>{
                         "Do you want to print advices only for already printed cheques?"}));
  EXPECT_EQ(s->printer().selection_criteria().find("SWCHQPRN"), std::string::npos);
  // Style 4, advices only: the cheques already printed.
  SetChequeForm("REPSTYLE", "4");
  Choose(*s, "optPrintType", 1);
  Choose(*s, "optPrintType", 0);
  user_.AnswerBox(ui::kAnswerYes);
  Mark();
  Press(*s, "APP_Print_Button");
  EXPECT_EQ(Since(), (std::vector<std::string>{
                         "Do you want to print advices only for already printed cheques?"}));
  EXPECT_NE(s->printer().selection_criteria().find("AND {QMBTHD.SWCHQPRN} = 1 AND"), std::string::npos)
      << s->printer().selection_criteria();

  Choose(*s, "optPrintType", 2);
  Press(*s, "APP_Print_Button");
  EXPECT_NE(s->printer().selection_criteria().find("{QMBCTL.SWPRINTDEP} <> 0"), std::string::npos);

  Choose(*s, "optPrintType", 1);
  Choose(*s, "chkUnpostedBatches");
  ASSERT_FALSE(s->unposted());
  Press(*s, "APP_Print_Button");
  EXPECT_EQ(s->printer().selection_criteria(),
            "{QMTRDT.BANKCODE} = \"TDBANK\" AND {QMTRHD.REFERENCE} >= \"            \" AND "
            "{QMTRHD.REFERENCE} <= \"zzzzzzzzzzzz\" AND {QMTRHD.BANKAMOUNT} >= 0");
  EXPECT_EQ(Pages().size(), 4u);
  EXPECT_EQ(NextCheque(), "1001");
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
  EXPECT_TRUE(LockFree("CHQMAIN"));
  EXPECT_TRUE(LockFree("Deposit"));
  EXPECT_TRUE(LockFree("RCTFRONT"));
  s->CloseUIApp();
}

// Runs of posted transactions print on the layouts over the transaction
// tables: after the five cheques were accepted, the deposit slip run over
// every reference lists their transactions; the receipt run (amounts of at
// least zero) lists none of them.
TEST_F(FormRunPrint, PostedRunsPrintOnTheirOwnLayouts) {
  Change("QM0003", {{"BANKCODE", "TDBANK"}}, "DEPSPEC", "QMPDEPOSIT.RPT");
  Change("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "2"}}, "FMTFILENME",
         "QMPRECEIPT.RPT");
  Desk d = Desktop();
  FormRunScreen* s = OpenPrinting(d);
  ASSERT_NE(s, nullptr);
  Press(*s, "APP_Print_Button", [&] { user_.Click("APP_Save_Button"); });
  ASSERT_EQ(NextCheque(), "1006");
  ASSERT_EQ(Pages().size(), 1u);
  for (int mode : {2, 1}) {
    SCOPED_TRACE(mode);
    Choose(*s, "optPrintType", mode);
    if (s->unposted()) Choose(*s, "chkUnpostedBatches");
    ASSERT_FALSE(s->unposted());
    Mark();
    Press(*s, "APP_Print_Button");
    EXPECT_TRUE(Since().empty()) << testing::PrintToString(Since());
  }
  std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  const auto has = [](const std::string& page, const char* what) {
    return page.find(what) != std::string::npos;
  };
  const auto deposit = std::find_if(pages.begin(), pages.end(),
                                    [&](const std::string& p) { return has(p, "Deposit slip"); });
  ASSERT_NE(deposit, pages.end());
  for (const char* shown : {"1001", "1005", "TDBANK", "Receipt From [", "-75.50"})
    EXPECT_TRUE(has(*deposit, shown)) << shown << "\n" << *deposit;
  const auto receipt = std::find_if(pages.begin(), pages.end(), [&](const std::string& p) {
    return !has(p, "Deposit slip") && !has(p, "QMRUNTEST");
  });
  ASSERT_NE(receipt, pages.end());
  EXPECT_FALSE(has(*receipt, "1005")) << *receipt;
  EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
  s->CloseUIApp();
}

// A receipt run of unposted batches asks too: 000001's receipt of 250.00
// takes FRONT's next number 57 and is marked printed.
TEST_F(FormRunPrint, AReceiptRunIsAcceptedOnTheReceiptStock) {
  Change("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "2"}}, "FMTFILENME",
         "QMRUNTEST.RPT");
  Desk d = Desktop();
  FormRunScreen* s = OpenPrinting(d);
  ASSERT_NE(s, nullptr);
  Choose(*s, "optPrintType", 1);
  ASSERT_TRUE(s->unposted());
  Mark();
  Press(*s, "APP_Print_Button", [&] { user_.Click("APP_Save_Button"); });
  EXPECT_EQ(dialogs_, 1);
  EXPECT_TRUE(Has(Since(), "One receipt was processed.")) << testing::PrintToString(Since());
  EXPECT_NE(s->printer().selection_criteria().find("{QMBTHD.TOTAMOUNT} >= 0"), std::string::npos);
  EXPECT_EQ(Stored("QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "R"}, {"UNIQUIFIER", "2"}}, "NEXTNO"),
            "58");
  EXPECT_EQ(Entry("000001", "00001", "SWCHQPRN"), "1");
  EXPECT_EQ(NextCheque(), "1001");
  EXPECT_TRUE(LockFree("RCTFRONT"));
  s->CloseUIApp();
}

// A protected bank: a wrong password prints nothing and numbers nothing;
// the right one prints. A bank, batch or reference typed that does not
// exist shows the view's message and the field is cleared.
TEST_F(FormRunPrint, PasswordsAndBadInput) {
  ProtectForClerk();
  SetRight("CLERK", "QM2300", true);
  for (const char* right : {"QMPSTBL", "QM1500", "QMBTCHES"}) SetRight("CLERK", right, true);
  Desk d = Desktop("CLERK");
  FormRunScreen* s = OpenPrinting(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->password_required());
  Mark();
  Press(*s, "APP_Print_Button", {}, {"wrong"});
  EXPECT_EQ(Since(), (std::vector<std::string>{"Invalid Password."}));
  EXPECT_TRUE(Pages().empty());
  EXPECT_TRUE(LockFree("CHQMAIN"));
  Press(*s, "APP_Print_Button", [&] { user_.Click("APP_Save_Button"); }, {"Secret7"});
  EXPECT_EQ(Pages().size(), 1u);
  EXPECT_EQ(NextCheque(), "1006");

  const auto typed = [&](const char* control, int index, const char* text) {
    Mark();
    user_.Type(control, text, index, s->control().window());
    desktop_.DoEvents();
    const ui::Control& c =
        index == ui::kNoIndex ? s->control().Item(control) : s->control().Item(control, index);
    return std::pair(Since().size(), c.Get(ui::props::kText).Text());
  };
  const auto [bank_messages, bank] = typed("fecQMPRACHK_BANKCODE", ui::kNoIndex, "NOSUCH");
  EXPECT_GE(bank_messages, 1u);
  EXPECT_EQ(host::core::Trimmed(bank), "");
  EXPECT_FALSE(s->bank_loaded());
  typed("fecQMPRACHK_BANKCODE", ui::kNoIndex, "TDBANK");
  ASSERT_TRUE(s->bank_loaded());
  const auto [batch_messages, batch] = typed("fecQMPRACHK_BATCHID", 0, "777777");
  EXPECT_GE(batch_messages, 1u);
  EXPECT_EQ(host::core::Trimmed(batch), "");
  Choose(*s, "optPrintType", 1);
  Choose(*s, "chkUnpostedBatches");
  const auto [reference_messages, reference] = typed("fecQMPRACHK_TRANS", 0, "NOSUCHREF");
  EXPECT_GE(reference_messages, 1u);
  EXPECT_EQ(host::core::Trimmed(reference), "");
  // The cheques accepted above are transactions of the bank: a reference
  // of one is taken, as is an existing batch.
  EXPECT_EQ(typed("fecQMPRACHK_TRANS", 0, "1003"), std::pair(std::size_t{0}, std::string("1003")));
  Choose(*s, "chkUnpostedBatches");
  EXPECT_EQ(typed("fecQMPRACHK_BATCHID", 0, "000003"), std::pair(std::size_t{0}, std::string("000003")));
  s->CloseUIApp();
}

// Two processes on location MAIN. While the other holds the lock, Print
// and Align are refused with the stock named and number nothing. Then both
// press Align (answering Yes) many times at once: each press either
// numbers one alignment form or is refused so, every number is issued once
// (the next number moved on by exactly the forms numbered), and no lock is
// left behind.
TEST_F(FormRunPrint, TwoProcessesNeverNumberOneStockTwice) {
  const std::string in_use = "Cheque (MAIN) printing is being used by another user.";
  const std::string question =
      "Do you want to increment the cheque number in order to create an alignment cheque?";
  int to[2], from[2];
  ASSERT_EQ(::pipe(to), 0);
  ASSERT_EQ(::pipe(from), 0);
  constexpr int kPresses = 12;
  // Presses Align kPresses times on a desktop of this process: the forms
  // numbered, or -1 when something other than the two outcomes was shown.
  const auto press_align = [&](int* refused) {
    Desk d = Desktop();
    FormRunScreen* s = OpenPrinting(d);
    if (s == nullptr || !s->UIAppIsOpen()) return -1;
    int numbered = 0;
    bool queued = false;  // a refused press asks nothing: its answer waits
    for (int i = 0; i < kPresses; ++i) {
      if (!queued) user_.AnswerBox(ui::kAnswerYes);
      queued = true;
      Mark();
      Press(*s, "APP_Align_Button");
      const std::vector<std::string> shown = Since();
      if (shown == std::vector<std::string>{question}) {
        ++numbered;
        queued = false;
      } else if (shown == std::vector<std::string>{in_use}) {
        ++*refused;
      } else {
        return -1;
      }
      ::usleep(20000);  // the user's moment between two presses
    }
    s->CloseUIApp();
    return numbered;
  };
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Phase 1: hold the lock until told; phase 2: press Align with the parent.
    HoldMainLock(to[0], from[1]);
    char start = 0;
    if (::read(to[0], &start, 1) != 1) ::_exit(2);
    int refused = 0;
    const int numbered = press_align(&refused);
    const int result[2] = {numbered, refused};
    if (::write(from[1], result, sizeof result) != sizeof result) ::_exit(2);
    ::_exit(0);
  }
  char taken = 0;
  ASSERT_EQ(::read(from[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  {
    Desk d = Desktop();
    FormRunScreen* s = OpenPrinting(d);
    ASSERT_NE(s, nullptr);
    for (const char* button : {"APP_Print_Button", "APP_Align_Button"}) {
      Mark();
      Press(*s, button);
      EXPECT_EQ(Since(), (std::vector<std::string>{in_use})) << button;
    }
    EXPECT_TRUE(Pages().empty());
    EXPECT_EQ(NextCheque(), "1001");
    s->CloseUIApp();
  }
  char go = 'g', released = 0;
  ASSERT_EQ(::write(to[1], &go, 1), 1);
  ASSERT_EQ(::read(from[0], &released, 1), 1);
  EXPECT_EQ(released, 'y');

  ASSERT_EQ(::write(to[1], &go, 1), 1);
  int refused = 0;
  const int numbered = press_align(&refused);
  int child[2] = {-1, -1};
  ASSERT_EQ(::read(from[0], child, sizeof child), static_cast<ssize_t>(sizeof child));
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {to[0], to[1], from[0], from[1]}) ::close(fd);
  ASSERT_GE(numbered, 0);
  ASSERT_GE(child[0], 0) << "the other process saw something else";
  EXPECT_EQ(numbered + refused, kPresses);
  EXPECT_EQ(child[0] + child[1], kPresses);
  EXPECT_GT(numbered + child[0], 0);
  EXPECT_EQ(NextCheque(), std::to_string(1001 + numbered + child[0]))
      << numbered << " + " << child[0] << " numbered, " << refused << " + " << child[1] << " refused";
  EXPECT_TRUE(LockFree("CHQMAIN"));
}

}  // namespace
}  // namespace screens::batch_processing
