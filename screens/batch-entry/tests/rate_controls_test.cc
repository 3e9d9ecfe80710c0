// The rate controls of Batch Entry through the UI model, on the sample
// company with a third and a fourth currency (EUR, and JPY without
// decimals, with their rates to CAD) and TDBANK made a multicurrency bank:
// batch 000001 of batch.qms at TDBANK (CAD entries), 000002 at USBANK (USD)
// without entries, where the entry currency is typed, 000003 at USBANK,
// posted, and 000004 at USBANK with a USD entry and a JPY entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_entry_desk.h"
#include "screens/batch-entry/batch_entry_screen.h"
#include "host/testing/company.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"

namespace screens::batch_entry {
namespace {

namespace ui = host::ui;

constexpr char kUsBatch[] = "000002";
constexpr char kPostedUsBatch[] = "000003";
constexpr char kTwoCurrencyBatch[] = "000004";

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// What the rate controls show, as the arranging leaves them.
struct Rates {
  bool rate_type_enabled, entry_rate_shown, entry_rate_enabled, bank_rate_shown;
  bool operator==(const Rates&) const = default;
};
void PrintTo(const Rates& r, std::ostream* os) {
  *os << "{type " << r.rate_type_enabled << " entry rate shown " << r.entry_rate_shown
      << " enabled " << r.entry_rate_enabled << " bank rate " << r.bank_rate_shown << "}";
}

class BatchEntryRates : public test_desk::BatchEntryDesk<BatchEntryRates> {
 public:
  static void MakeCompany(const std::string& company) {
    CreateFromSample(company, [](std::string& sample) {
      Replace(sample, "USD\tUS Dollar\t2\n",
              "USD\tUS Dollar\t2\nEUR\tEuro\t2\nJPY\tYen\t0\n");
      Replace(sample, "CAD\tSP\tUSD\t1\t3\n",
              "CAD\tSP\tUSD\t1\t3\nCAD\tSP\tEUR\t1\t3\nCAD\tSP\tJPY\t1\t3\n");
      Replace(sample, "CAD\tSP\tUSD\t2025-01-01\t1.3500000\t0\n",
              "CAD\tSP\tUSD\t2025-01-01\t1.3500000\t0\nCAD\tSP\tEUR\t2025-01-01\t1.5000000\t0\n"
              "CAD\tSP\tJPY\t2025-01-01\t0.0100000\t0\n");
      // TDBANK keeps CAD but takes other currencies too.
      Replace(sample, "(416) 555-0101\t0\tCAD", "(416) 555-0101\t1\tCAD");
    });
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    ASSERT_EQ(Run(company, Sample("batch.qms")), "");
    ASSERT_EQ(RunText(company,
                      "open c QM0009\nopen h QM0010\nopen d QM0011\nopen p QM0014\n"
                      "compose c h\ncompose h c d p -\ncompose d h - - -\ncompose p h\n"
                      // 000002: USBANK, no entries.
                      "put c BATCHID 000000\ninit c\nput c BANKCODE USBANK\nupdate c\nexpect 0\n"
                      // 000003: USBANK, one USD payment, posted.
                      "put c BATCHID 000000\ninit c\nput c BANKCODE USBANK\nupdate c\nexpect 0\n"
                      "init h\nput h REFERENCE 5001\nput h MISCCODE 1000 noverify\n"
                      "put h BT2GLCURSR USD\nput h TEXTDESC Supplies\ninit d\nput d SRCECODE PY\n"
                      "put d ACCTID 6100\nput d CREDITAMT 30\ninsert d\nexpect 0\ninit p\n"
                      "insert p\ninsert h\nexpect 0\npost d\nput c SWTOPOST 1\nupdate c\n"
                      "expect 0\nopen q QM0095\nput q BATCHIDFR 000003\nput q BATCHIDTO 000003\n"
                      "process q\nexpect 0\n"),
              "");
    // 000004: USBANK, a USD entry and a JPY entry of one line each.
    ASSERT_EQ(RunText(company,
                      "open c QM0009\nopen h QM0010\nopen d QM0011\nopen p QM0014\n"
                      "compose c h\ncompose h c d p -\ncompose d h - - -\ncompose p h\n"
                      "put c BATCHID 000000\ninit c\nput c BANKCODE USBANK\nupdate c\nexpect 0\n"
                      "init h\nput h REFERENCE 6001\nput h MISCCODE 1000 noverify\n"
                      "put h BT2GLCURSR USD\nput h TEXTDESC Dollars\ninit d\nput d SRCECODE PY\n"
                      "put d ACCTID 6100\nput d CREDITAMT 30.5\ninsert d\nexpect 0\ninit p\n"
                      "insert p\ninsert h\nexpect 0\npost d\n"
                      "init h\nput h REFERENCE 6002\nput h MISCCODE 1000 noverify\n"
                      "put h BT2GLCURSR JPY\nput h TEXTDESC Yen\ninit d\nput d SRCECODE PY\n"
                      "put d ACCTID 6100\nput d CREDITAMT 3050\ninsert d\nexpect 0\ninit p\n"
                      "insert p\ninsert h\nexpect 0\npost d\n"),
              "");
  }

 protected:
  static Rates Seen(const BatchEntryScreen& s) {
    auto item = [&](const char* name) -> const ui::Control& { return s.control().Item(name); };
    return {item("fecQMBTHD_BT2GLRTTYP").EffectiveEnabled(),
            item("fecQMBTHD_BT2GLRATE").EffectiveVisible(),
            item("fecQMBTHD_BT2GLRATE").EffectiveVisible() &&
                item("fecQMBTHD_BT2GLRATE").EffectiveEnabled(),
            item("fecQMBTHD_BK2GLRATE").EffectiveVisible()};
  }
  static std::string Text(const BatchEntryScreen& s, const char* name) {
    return s.control().Item(name).Get(ui::props::kText).Text();
  }
};

// The four rows of the arranging, on entries of USBANK (USD, functional
// CAD) and of the CAD bank: the first row that fits decides; the rate type
// shown never changes.
TEST_F(BatchEntryRates, TheEntryCurrencyArrangesTheRateControls) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + kUsBatch);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->state().MulticurrencyBank);
  ASSERT_EQ(s->state().EntryMode, kNewEntry);
  const std::string rate_type = Text(*s, "fecQMBTHD_BT2GLRTTYP");
  EXPECT_FALSE(rate_type.empty());
  struct Case {
    const char* currency;
    Rates rates;
  };
  const Case cases[] = {
      // S = H and B != S: only the bank rate.
      {"CAD", {true, false, false, true}},
      // S != H and B = S: the entry rate, with its finder and zoom.
      {"USD", {true, true, true, false}},
      // A third currency: both rates.
      {"EUR", {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency);
    ASSERT_TRUE(s->control().Item("fecQMBTHD_BT2GLCURSR").EffectiveEnabled());
    Type(*s, "fecQMBTHD_BT2GLCURSR", c.currency);
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsQMBTHD").FieldValue("BT2GLCURSR").Text()),
              c.currency);
    EXPECT_EQ(Seen(*s), c.rates);
    EXPECT_EQ(s->ButtonOff("fecQMBTHD_BT2GLRATE", ui::kButtonFinder), !c.rates.entry_rate_enabled);
    EXPECT_EQ(s->ButtonOff("fecQMBTHD_BT2GLRATE", ui::kButtonZoom), !c.rates.entry_rate_enabled);
    EXPECT_EQ(Text(*s, "fecQMBTHD_BT2GLRTTYP"), rate_type);
  }
  // Choosing the same bank again changes nothing.
  const Rates before = Seen(*s);
  EXPECT_FALSE(s->ApplyBankChange());
  EXPECT_EQ(Seen(*s), before);
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsQMBTHD").FieldValue("BT2GLCURSR").Text()), "EUR");
  s->CloseUIApp();

  // S = H and B = S (a CAD entry at the CAD bank): the entry rate shown
  // but disabled, its buttons off; the entry currency cannot be changed
  // (the entry's currency lock, after the arranging).
  Desk other = SignOn("ADMIN");
  BatchEntryScreen* cad = Open(other, "P_QMBCTL000001");
  ASSERT_NE(cad, nullptr);
  ASSERT_TRUE(cad->state().MulticurrencyBank);
  EXPECT_EQ(Seen(*cad), (Rates{false, true, false, false}));
  EXPECT_TRUE(cad->ButtonOff("fecQMBTHD_BT2GLRATE", ui::kButtonFinder));
  EXPECT_TRUE(cad->ButtonOff("fecQMBTHD_BT2GLRATE", ui::kButtonZoom));
  EXPECT_FALSE(cad->control().Item("fecQMBTHD_BT2GLCURSR").EffectiveEnabled());
  cad->CloseUIApp();
}

// A posted USBANK batch: the rates are only looked at, through their two
// zoom buttons.
TEST_F(BatchEntryRates, APostedBatchLeavesOnlyTheZoomButtons) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + kPostedUsBatch);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->state().BatchViewOnly);
  ASSERT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsQMBTHD").FieldValue("BT2GLCURSR").Text()), "USD");
  for (const char* c : {"fecQMBTHD_BT2GLCURSR", "fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE",
                        "fecQMBTHD_BK2GLRATE", "fecQMBTHD_MISCCODE", "fecQMBTHD_ENTRYTYPE"}) {
    EXPECT_FALSE(s->control().Item(c).Get(ui::props::kEnabled).Bool()) << c;
  }
  for (const char* c : {"fecQMBTHD_BT2GLRATE_EX", "fecQMBTHD_BK2GLRATE_EX"}) {
    EXPECT_TRUE(s->control().Item(c).Get(ui::props::kEnabled).Bool()) << c;
  }
  s->CloseUIApp();
}

// The detail grid's amounts show the entry currency's decimals, read from
// the header once per draw: moving to an entry of another currency, the
// next draw shows the new decimals, in the snapshot's cells and in a cell
// asked alone.
TEST_F(BatchEntryRates, TheLinesAmountsFollowTheEntrysCurrency) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = Open(d, std::string("P_QMBCTL") + kTwoCurrencyBatch);
  ASSERT_NE(s, nullptr);
  auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBTDT"));
  const int credit = grid.ColumnOf("CREDITAMT");
  ASSERT_NE(credit, 0);
  struct Case {
    const char* entry;
    const char* currency;
    const char* shown;
  };
  const Case cases[] = {{"00001", "USD", "30.50"}, {"00002", "JPY", "3050"},
                        {"00001", "USD", "30.50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Type(*s, "fecQMBTHD_ENTRYNO", c.entry);
    ASSERT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsQMBTHD").FieldValue("BT2GLCURSR").Text()),
              c.currency);
    ASSERT_GE(grid.RowCount(), 1);
    const auto& cells = grid.ShownCells();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0][credit - 1], c.shown);
    EXPECT_EQ(grid.CellText(1, credit), c.shown);
  }
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::batch_entry
