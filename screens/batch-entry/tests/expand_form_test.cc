// The expand form through the UI model, opened by the zoom buttons of the
// Batch Entry screen as a bookkeeper opens it, on the sample company with
// the EFT application: batch 000001 at TDBANK (CAD) of batch.qms, then
// expand_company.qms's batches at USBANK (USD): 000002 posted, EFT batch
// 000003 paying payee 1000 in CAD (two stored EFT accounts) and payee 2000
// in USD (none), 000004 without entries, where a new receipt from customer
// 1200 (USD) is typed, and transfer batch 000005 to TDBANK (CAD).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "batch_entry_desk.h"
#include "screens/batch-entry/batch_entry_screen.h"
#include "screens/batch-entry/expand_form.h"
#include "host/client/client.h"
#include "host/testing/company.h"
#include "host/runtime/request.h"
#include "host/ui/field_edit.h"

namespace screens::batch_entry {
namespace {

namespace ui = host::ui;

constexpr char kPostedBatch[] = "000002";
constexpr char kEftPayments[] = "000003";
constexpr char kReceipts[] = "000004";
constexpr char kTransfers[] = "000005";
constexpr int kEftTabIndex = 3;

class Expand : public test_desk::BatchEntryDesk<Expand> {
 public:
  static void MakeCompany(const std::string& company) {
    // The sample company with the EFT application.
    CreateFromSample(company, [](std::string& sample) {
      const std::string apps = "[host:applications]\ncode\tversion\n";
      ASSERT_NE(sample.find(apps), std::string::npos);
      sample.insert(sample.find(apps) + apps.size(), "YP\t67A\n");
    });
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    ASSERT_EQ(Run(company, Sample("batch.qms")), "");
    ASSERT_EQ(Run(company, std::string(QM_SOURCE_DIR) +
                               "/screens/batch-entry/tests/expand_company.qms"),
              "");
  }

 protected:
  // The screen on an entry (the batch and entry as a key opens them).
  BatchEntryScreen* OpenEntry(Desk& d, const char* batch, const char* entry) {
    BatchEntryScreen* s =
        Open(d, std::string(*entry == '\0' ? "P_QMBCTL" : "P_QMBANKZQ") + batch + entry);
    EXPECT_NE(s, nullptr);
    if (s != nullptr && *entry != '\0') {
      EXPECT_EQ(s->state().CurrentEntryNo, entry);
    }
    return s;
  }
  // Presses a zoom button of the screen, queues `inside` (the scripted
  // user's input and looks while the expand form is open), then closes the
  // form: its Close button where it shows one, else the close box.
  void Zoom(BatchEntryScreen& s, const char* control, const std::function<void()>& inside) {
    user_.Button(control, ui::kButtonZoom, ui::kNoIndex, s.control().window());
    inside();
    user_.Call([this] {
      ui::Form* f = desktop_.top_modal();
      if (f == nullptr || f->name() != "frmBtchEx") return;
      for (const char* close : {"cmdClose", "cmdRatesClose"}) {
        if (Usable(*f, close)) {
          user_.Click(close, ui::kNoIndex, f->window());
          return;
        }
      }
      user_.Close(f->window());
    });
    desktop_.DoEvents();
    EXPECT_EQ(desktop_.top_modal(), nullptr);
  }
  // As `user`, the payee details of an entry of the EFT batch, opened on
  // their EFT tab with `inside` queued there; answers whether the form kept
  // a change.
  bool OnEftTab(const std::string& user, const char* entry, const std::function<void()>& inside) {
    Desk d = SignOn(user);
    BatchEntryScreen* s = OpenEntry(d, kEftPayments, entry);
    if (s == nullptr) return false;
    Zoom(*s, "fecQMBTHD_MISCCODE", [&] {
      user_.Cell("SSTab", ui::CellAction::kClick, kEftTabIndex);
      inside();
    });
    const bool kept = !s->state().DialogCancelled;
    s->CloseUIApp();
    return kept;
  }
  // Runs `look` on the expand form when the scripted user comes to it.
  void Look(const std::function<void(ui::Form&)>& look) {
    user_.Call([this, look] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(f->name(), "frmBtchEx");
      look(*f);
    });
  }
  // A field of an entry's payee as a view client of `user` reads it.
  std::string PayeeField(const char* batch, const char* entry, const char* field) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View p;
    std::string text;
    EXPECT_TRUE(on->client.Open("QM0014", &p).ok());
    EXPECT_TRUE(p.Put("BATCHID", batch).ok());
    EXPECT_TRUE(p.Put("ENTRYNO", entry).ok());
    EXPECT_TRUE(p.Put("DETAILNO", "0000000200").ok());
    EXPECT_TRUE(p.Run(QM_OP_READ).ok());
    EXPECT_TRUE(p.Get(field, &text).ok());
    p.Close();
    return text;
  }
  static bool Usable(const ui::Form& f, const std::string& name) {
    const ui::Control& c = f.Item(name);
    return c.EffectiveVisible() && c.EffectiveEnabled();
  }
  static bool Visible(const ui::Form& f, const std::string& name) {
    return f.Item(name).EffectiveVisible();
  }
  // A control's own flag, whatever its container shows.
  static bool Set(const ui::Form& f, const std::string& name, const char* flag) {
    return f.Item(name).Get(flag).Bool();
  }
  static std::string Text(const ui::Form& f, const std::string& name) {
    return f.Item(name).Get(ui::props::kText).Text();
  }
  static std::string TabCaption(const ui::Form& f, int tab) {
    const ui::Control& tabs = f.Item("SSTab");
    return tab < static_cast<int>(tabs.items().size()) ? tabs.items()[tab] : "";
  }
};

// What the bookkeeper sees of the form on one entry.
struct Seen {
  std::string caption;
  std::string code_caption;   // mode 1: the payee code's caption
  bool keep_totals = false;   // mode 1
  bool rates_tab = false;     // mode 1: the Rates tab offered
  bool payee_rate = false;    // mode 1: the payee's rate typed
  bool payee_amount = false;  // mode 1: the payee amount shown
  bool rate_type = false;     // mode 2: rate type and date typed
  bool rate_locked = false;   // mode 2
  bool panel_close = false;   // mode 2: the rate panel's Close
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{" << s.caption << "|" << s.code_caption << " keep " << s.keep_totals << " rates "
      << s.rates_tab << " payee rate " << s.payee_rate << " amount " << s.payee_amount
      << " type " << s.rate_type << " locked " << s.rate_locked << " close " << s.panel_close
      << "}";
}

TEST_F(Expand, TheFormFollowsTheEntryItIsOpenedOn) {
  struct Case {
    const char* what;
    const char* batch;
    const char* entry;
    const char* zoom;
    bool single_currency;
    Seen seen;
  };
  // The batch as it opens (its first entry, or a new one), no entry key.
  constexpr char kOpening[] = "";
  const Case cases[] = {
      {"a customer payee in the bank's currency", kReceipts, kOpening, "fecQMBTHD_MISCCODE", false,
       {"Customer Code Details", "&Customer Number", false, true, false, false}},
      {"a miscellaneous payee in the functional currency", kEftPayments, "00001",
       "fecQMBTHD_MISCCODE", false,
       {"Miscellaneous Code Details", "&Miscellaneous Code", true, false, false, false}},
      {"a single-currency company", kReceipts, kOpening, "fecQMBTHD_MISCCODE", true,
       {"Customer Code Details", "&Customer Number", false, false, false, false}},
      {"an entry in the functional currency: its bank rate", kEftPayments, "00001",
       "fecQMBTHD_BK2GLRATE_EX", false,
       {"Bank - Multicurrency Details", "", false, false, false, false, false, true, true}},
      {"an entry in the bank's currency", kEftPayments, "00002", "fecQMBTHD_BT2GLRATE_EX", false,
       {"Source - Multicurrency Details", "", false, false, false, false, true, false, true}},
      {"a transfer batch: the transfer bank's rate", kTransfers, "00001", "fecQMBTHD_MISCCODE",
       false,
       {"Transfer Bank - Multicurrency Details", "", false, false, false, false, false, true, true}},
      {"a posted batch", kPostedBatch, kOpening, "fecQMBTHD_BT2GLRATE_EX", false,
       {"Source - Multicurrency Details", "", false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a copy of the company of its own
    if (c.single_currency) {
      std::unique_ptr<host::db::StoredCompanyData> data;
      ASSERT_EQ(host::db::StoredCompanyData::Open(company_, &data), 0);
      host::services::CompanyProfile profile;
      ASSERT_EQ(data->Profile(&profile), 0);
      profile.multicurrency = false;
      ASSERT_EQ(data->SetProfile(profile), 0);
    }
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = OpenEntry(d, c.batch, c.entry);
    ASSERT_NE(s, nullptr);
    if (c.batch == kReceipts) {
      // A new receipt from customer 1200, typed.
      ASSERT_EQ(s->state().EntryMode, kNewEntry);
      ASSERT_TRUE(s->ds("dsQMBTHD").Put("ENTRYTYPE", ui::Value(2)));
      ASSERT_TRUE(s->ds("dsQMBTHD").Put("MISCCODE", ui::Value("1200")));
    }
    const std::string before = s->ds("dsQMBTHD").FieldValue("BT2GLRATE").Text();
    EXPECT_TRUE(static_cast<ui::FieldEditControl&>(s->control().Item(c.zoom)).zoom_button());
    Seen seen;
    bool looked = false;
    Zoom(*s, c.zoom, [&] { Look([&](ui::Form& f) {
      looked = true;
      seen.caption = f.Get(ui::props::kCaption).Text();
      if (Visible(f, "SSTab")) {
        seen.code_caption = f.Item("fecQMBTMS_MISCCODE").Get(ui::props::kCaption).Text();
        seen.keep_totals = Visible(f, "fecQMBTMS_SWKEEPTOT");
        seen.rates_tab = !TabCaption(f, 2).empty();
        seen.payee_rate = seen.rates_tab && Set(f, "fecQMBTHD_MS2GLRATE_MD", ui::props::kEnabled);
        seen.payee_amount =
            seen.rates_tab && Set(f, "fecQMBTHD_MISCAMOUNT_MD", ui::props::kVisible);
        EXPECT_EQ(TabCaption(f, 0), "&Address");
        EXPECT_FALSE(Visible(f, "pnlMCRates"));
      } else {
        seen.rate_type = Usable(f, "fecRateRTTYP_MC") && Usable(f, "fecRateDATE_MC");
        seen.rate_locked = f.Item("fecRateRATE_MC").Get(ui::props::kLocked).Bool();
        seen.panel_close = Visible(f, "cmdRatesClose");
        EXPECT_FALSE(Visible(f, "fecQMBTMS_MISCCODE"));
      }
    }); });
    EXPECT_TRUE(looked);
    EXPECT_EQ(seen, c.seen);
    // Opened and closed without a change: cancelled, the entry as it was.
    EXPECT_TRUE(s->state().DialogCancelled);
    EXPECT_FALSE(s->state().ExpandFormLoaded);
    EXPECT_EQ(s->ds("dsQMBTHD").FieldValue("BT2GLRATE").Text(), before);
    EXPECT_TRUE(user_.faults().empty()) << testing::PrintToString(user_.faults());
    s->CloseUIApp();
  }
}

// Unapproved EFT details (payee 2000 has no stored account): CLERK types
// them but cannot approve, neither on the form nor through a view client of
// his own; ADMIN approves and the details lock at once, and stay approved.
TEST_F(Expand, OnlyAHolderOfTheRightApprovesEftDetails) {
  SetRight("CLERK", "QM1200", true);
  SetRight("CLERK", "QMBTCHES", true);
  ASSERT_EQ(PayeeField(kEftPayments, "00002", "SWAPPROVED"), "0");
  {
    SCOPED_TRACE("CLERK");
    EXPECT_TRUE(OnEftTab("CLERK", "00002", [&] {
      user_.Type("fecQMBTMS_BANKNAME", "Clerk's Bank");
      user_.Type("fecQMBTMS_ACCOUNT", "444");
      user_.Type("fecQMBTMS_SWAPPROVED", "1");  // refused: the switch is disabled
      user_.Call([this] {
        ASSERT_FALSE(desktop_.refused().empty());
        EXPECT_EQ(desktop_.refused().back().input.control, "fecQMBTMS_SWAPPROVED");
      });
      Look([&](ui::Form& f) {
        EXPECT_EQ(TabCaption(f, kEftTabIndex), "&EFT");
        EXPECT_TRUE(Usable(f, "fecQMBTMS_BANKNAME"));
        EXPECT_FALSE(Usable(f, "fecQMBTMS_SWAPPROVED"));
        EXPECT_EQ(Text(f, "fecQMBTMS_BANKNAME"), "Clerk's Bank");
      });
    }));
    // The view's word at the save: the details are not approved yet.
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "Entry 00002 is paid by EFT but the payee's bank details are not approved."});
  }
  EXPECT_EQ(PayeeField(kEftPayments, "00002", "BANKNAME"), "Clerk's Bank");
  EXPECT_EQ(PayeeField(kEftPayments, "00002", "SWAPPROVED"), "0");
  {
    SCOPED_TRACE("CLERK through a view client");
    auto on = host::testing::SignOnTo(company_, "CLERK");
    host::client::View p;
    ASSERT_TRUE(on->client.Open("QM0014", &p).ok());
    for (const auto& [field, value] :
         {std::pair{"BATCHID", kEftPayments}, {"ENTRYNO", "00002"}, {"DETAILNO", "0000000200"}}) {
      ASSERT_TRUE(p.Put(field, value).ok());
    }
    ASSERT_TRUE(p.Run(QM_OP_READ).ok());
    for (bool verify : {true, false}) {
      EXPECT_EQ(p.Put("SWAPPROVED", "1", verify).status, 1060) << verify;
      std::string approved;
      EXPECT_TRUE(p.Get("SWAPPROVED", &approved).ok());
      EXPECT_EQ(approved, "0");
    }
    EXPECT_TRUE(p.Run(QM_OP_UPDATE).ok());
    p.Close();
  }
  EXPECT_EQ(PayeeField(kEftPayments, "00002", "SWAPPROVED"), "0");
  {
    SCOPED_TRACE("ADMIN");
    EXPECT_TRUE(OnEftTab("ADMIN", "00002", [&] {
      Look([&](ui::Form& f) { EXPECT_TRUE(Usable(f, "fecQMBTMS_SWAPPROVED")); });
      user_.Type("fecQMBTMS_SWAPPROVED", "1");
      Look([&](ui::Form& f) {
        // Locked at once, the switch with the details.
        EXPECT_FALSE(Usable(f, "fecQMBTMS_SWAPPROVED"));
        for (const char* field : kEftDetailFields) {
          EXPECT_FALSE(Usable(f, std::string("fecQMBTMS_") + field)) << field;
        }
      });
    }));
  }
  EXPECT_EQ(PayeeField(kEftPayments, "00002", "SWAPPROVED"), "1");
  EXPECT_EQ(PayeeField(kEftPayments, "00002", "ACCOUNT"), "444");
}

// Approved details of payee 1000 at USBANK: the stored account shown and the
// chooser by how many accounts the payee has there and what the payee
// record holds; an account chosen is copied into the payee.
TEST_F(Expand, StoredEftAccountsFillApprovedDetails) {
  struct Case {
    const char* what;
    bool one_account;    // the default account deleted, 111 left
    bool blank_account;  // the payee's account blanked
    const char* shown;   // the stored account shown
    bool chooser;
  };
  const Case cases[] = {
      {"two accounts, the payee's kept", false, false, "222", true},
      {"two accounts, none on the payee: the default", false, true, "222", true},
      {"one account, none on the payee", true, true, "111", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string script;
    if (c.one_account) {
      script += "open y QM0102\nput y MISCCODE 1000\nput y BANKCODE USBANK\nput y UNIQUIFIER 2\n"
                "read y\nexpect 0\ndelete y\nexpect 0\npost y\nexpect 0\n";
    }
    if (c.blank_account) {
      // A standalone payee view takes no EFT defaults at its update.
      script += "open p QM0014\nput p BATCHID 000003\nput p ENTRYNO 00001\n"
                "put p DETAILNO 0000000200\nread p\nexpect 0\nput p ACCOUNT \"\" noverify\n"
                "update p\nexpect 0\npost p\nexpect 0\n";
    }
    if (!script.empty()) {
      ASSERT_EQ(RunText(company_, script), "");
    }
    ASSERT_EQ(PayeeField(kEftPayments, "00001", "SWAPPROVED"), "1");
    const std::string account = PayeeField(kEftPayments, "00001", "ACCOUNT");
    // Looked at only: the payee as it was.
    EXPECT_FALSE(OnEftTab("ADMIN", "00001", [&] {
      Look([&](ui::Form& f) {
        EXPECT_EQ(Text(f, "fecQMYPMISC_ACCOUNT"), c.shown);
        EXPECT_EQ(Usable(f, "fecQMYPMISC_MISCCODE"), c.chooser);
        EXPECT_FALSE(Usable(f, "fecQMBTMS_BANKNAME"));
      });
    }));
    EXPECT_EQ(PayeeField(kEftPayments, "00001", "ACCOUNT"), account);
  }
  SCOPED_TRACE("another account chosen");
  SetUp();
  EXPECT_TRUE(OnEftTab("ADMIN", "00001", [&] {
    user_.Button("fecQMYPMISC_MISCCODE", ui::kButtonFinder);
    user_.Cell("lstRows", ui::CellAction::kClick, 0);
    user_.Click("cmdSelect");
    Look([&](ui::Form& f) { EXPECT_EQ(Text(f, "fecQMBTMS_ACCOUNT"), "111"); });
  }));
  const std::pair<const char*, const char*> copied[] = {
      {"ACCOUNT", "111"}, {"BANKNAME", "First National"}, {"BRANCH", "0042"},
      {"BANKID", "ACH-4455"}, {"EFTDESC", "Supplies via First National"}, {"SWAPPROVED", "1"}};
  for (const auto& [field, value] : copied) {
    EXPECT_EQ(PayeeField(kEftPayments, "00001", field), value) << field;
  }
}

// A payee whose bank takes a payment type (EITYPE 1): the type chosen
// becomes the first four characters of BANKID, the rest kept.
TEST_F(Expand, APaymentTypeLeadsTheBankId) {
  ASSERT_EQ(RunText(company_,
                    "open p QM0014\nput p BATCHID 000003\nput p ENTRYNO 00001\n"
                    "put p DETAILNO 0000000200\nread p\nexpect 0\nput p EITYPE 1\n"
                    "put p BANKID ACH-4455\nupdate p\nexpect 0\npost p\nexpect 0\n"),
            "");
  EXPECT_TRUE(OnEftTab("ADMIN", "00001", [&] {
    Look([&](ui::Form& f) {
      EXPECT_TRUE(Usable(f, "lPaymentType"));
      EXPECT_EQ(Text(f, "lPaymentType"), "ACH-");
      EXPECT_EQ(f.Item("lPaymentType").items().size(), 14u);
    });
    user_.Type("lPaymentType", "TT");
  }));
  EXPECT_EQ(PayeeField(kEftPayments, "00001", "BANKID"), "TT  4455");
}

// A rate typed in the entry's multicurrency details stays in the entry's
// rate block: the panel's amounts follow it, and once the entry is saved a
// view client reads it. A rate type the view refuses is shown from the
// session's error list and changes nothing; the rate date's finder lists
// the block's own rates.
TEST_F(Expand, ARateTypedStaysWithTheEntry) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenEntry(d, kEftPayments, "00002");
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size();
  Zoom(*s, "fecQMBTHD_BT2GLRATE_EX", [&] {
    Look([&](ui::Form& f) { EXPECT_EQ(Text(f, "fecFUNCAMOUNT_MC"), "-55.60"); });
    user_.Type("fecRateRTTYP_MC", "ZZ");
    Look([&](ui::Form& f) {
      // Refused: the errors shown, the typing kept, the entry's as it was.
      EXPECT_GT(user_.errors_shown().size(), errors);
      EXPECT_EQ(Text(f, "fecRateRTTYP_MC"), "ZZ");
      EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsQMBTHD").FieldValue("BT2GLRTTYP").Text()), "SP");
    });
    user_.Button("fecRateDATE_MC", ui::kButtonFinder);
    user_.Call([this] {
      ASSERT_NE(desktop_.top_modal(), nullptr);
      EXPECT_EQ(desktop_.top_modal()->name(), "frmFinder");
    });
    user_.Click("cmdCancel");
    Look([&](ui::Form& f) {
      const ui::Finder& finder =
          static_cast<ui::FieldEditControl&>(f.Item("fecRateDATE_MC")).finder();
      EXPECT_EQ(finder.ViewID, "CS0006");
      EXPECT_EQ(finder.Filter,
                "(HOMECUR = \"CAD\") AND (RATETYPE = \"SP\") AND (SOURCECUR = \"USD\")");
      // The four rates of the sample's USD, from the first.
      EXPECT_EQ(finder.rows().size(), 5u);
    });
    user_.Type("fecRateRATE_MC", "1.35");
    Look([&](ui::Form& f) {
      EXPECT_EQ(Text(f, "fecRateRATE_MC"), "1.3500000");
      EXPECT_EQ(Text(f, "fecFUNCAMOUNT_MC"), "-54.00");
    });
  });
  EXPECT_FALSE(s->state().DialogCancelled);
  ui::DataSource& header = s->ds("dsQMBTHD");
  header.Update();
  auto on = host::testing::SignOnTo(company_, "ADMIN");
  host::client::View h;
  ASSERT_TRUE(on->client.Open("QM0010", &h).ok());
  ASSERT_TRUE(h.Put("BATCHID", kEftPayments).ok());
  ASSERT_TRUE(h.Put("ENTRYNO", "00002").ok());
  ASSERT_TRUE(h.Run(QM_OP_READ).ok());
  std::string rate;
  EXPECT_TRUE(h.Get("BT2GLRATE", &rate).ok());
  EXPECT_EQ(rate, "1.3500000");
  h.Close();
  s->CloseUIApp();
}

// A rate typed and then put back as the form opened with it is no change:
// the form answers cancelled and the entry's rate is as it was.
TEST_F(Expand, ARatePutBackAsItOpenedKeepsNothing) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenEntry(d, kEftPayments, "00002");
  ASSERT_NE(s, nullptr);
  const std::string opened =
      host::core::TrimmedBlanksBothEnds(s->ds("dsQMBTHD").FieldValue("BT2GLRATE").Text());
  ASSERT_NE(opened, "1.3500000");
  Zoom(*s, "fecQMBTHD_BT2GLRATE_EX", [&] {
    user_.Type("fecRateRATE_MC", "1.35");
    Look([&](ui::Form& f) { EXPECT_EQ(Text(f, "fecRateRATE_MC"), "1.3500000"); });
    user_.Type("fecRateRATE_MC", opened);
  });
  EXPECT_TRUE(s->state().DialogCancelled);
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsQMBTHD").FieldValue("BT2GLRATE").Text()), opened);
  s->CloseUIApp();
}

// The payee of a posted entry is looked at: the payee code is disabled but
// its zoom opens the details, every frame disabled; closing keeps and
// writes nothing.
TEST_F(Expand, APostedEntrysPayeeIsOnlyLookedAt) {
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenEntry(d, kPostedBatch, "");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->state().BatchViewOnly);
  ASSERT_FALSE(s->control().Item("fecQMBTHD_MISCCODE").EffectiveEnabled());
  const std::string entry = s->state().CurrentEntryNo;
  const std::string name = PayeeField(kPostedBatch, entry.c_str(), "NAME");
  bool opened = false;
  Zoom(*s, "fecQMBTHD_MISCCODE", [&] {
    Look([&](ui::Form& f) {
      opened = true;
      EXPECT_EQ(f.Get(ui::props::kCaption).Text(), "Miscellaneous Code Details");
      for (const char* frame : {"frameAddress", "frameBanks"}) {
        EXPECT_FALSE(Set(f, frame, ui::props::kEnabled)) << frame;
      }
    });
    // The disabled frame takes no typing.
    user_.Type("fecQMBTMS_NAME", "Changed while posted");
    user_.Call([this, refused = desktop_.refused().size()] {
      EXPECT_GT(desktop_.refused().size(), refused);
    });
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(s->state().DialogCancelled);
  EXPECT_FALSE(s->control().Item(framework::kSaveButton).EffectiveEnabled());
  EXPECT_EQ(PayeeField(kPostedBatch, entry.c_str(), "NAME"), name);
  s->CloseUIApp();
}

// A saved vendor payment of the EFT batch whose payee failed its check
// (its EFT details not approved): only the EFT tab may change, whichever
// tab is chosen; the stored account's button stays off.
TEST_F(Expand, APayeeThatFailedItsCheckLeavesOnlyTheEftTab) {
  ASSERT_EQ(RunText(company_,
                    // The bank's A/P clearing account takes the allocation line.
                    "open b QM0003\nput b BANKCODE USBANK\nread b\nput b SWCLRACCT 1\n"
                    "put b ACCTAPCLR 1200\nupdate b\nexpect 0\npost b\n"
                    "open c QM0009\nopen h QM0010\nopen d QM0011\nopen p QM0014\n"
                    "compose c h\ncompose h c d p -\ncompose d h - - -\ncompose p h\n"
                    "put c BATCHID 000003\nread c\nexpect 0\ninit h\nput h ENTRYTYPE 1\n"
                    "put h MISCCODE 1100\nput h TEXTDESC Engineering\ninit d\n"
                    "put d SRCECODE AP\nput d CREDITAMT 60\ninsert d\nexpect 0\n"
                    // Paid on account of a document named later (mode 3).
                    "put h ALLOCMODE 3 noverify\nput h APPLAMOUNT 60 noverify\ninsert h\n"
                    "expect 0\npost d\n"),
            "");
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenEntry(d, kEftPayments, "00003");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state().EntryMode, kSavedEntry);
  ASSERT_EQ(s->ds("dsQMBTHD").FieldValue("ENTRYTYPE").Int(), 1);
  ASSERT_FALSE(s->state().PayeeChangeAllowed);
  auto only_eft = [&](ui::Form& f) {
    for (const char* frame : {"frameAddress", "frameBanks", "frameRates"}) {
      EXPECT_FALSE(Set(f, frame, ui::props::kEnabled)) << frame;
    }
    EXPECT_TRUE(Set(f, "frameEFT", ui::props::kEnabled));
    EXPECT_FALSE(Set(f, "fecQMYPMISC_MISCCODE", ui::props::kEnabled));
  };
  Zoom(*s, "fecQMBTHD_MISCCODE", [&] {
    Look(only_eft);
    user_.Cell("SSTab", ui::CellAction::kClick, kEftTabIndex);
    Look(only_eft);
    user_.Cell("SSTab", ui::CellAction::kClick, 0);
    Look(only_eft);
  });
  s->CloseUIApp();

  // A payee that passed its check: each tab's frame is usable on its tab.
  Desk other = SignOn("ADMIN");
  BatchEntryScreen* ok = OpenEntry(other, kEftPayments, "00001");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ok->state().PayeeChangeAllowed);
  Zoom(*ok, "fecQMBTHD_MISCCODE", [&] {
    Look([&](ui::Form& f) { EXPECT_TRUE(Set(f, "frameAddress", ui::props::kEnabled)); });
  });
  ok->CloseUIApp();
}

TEST(PaymentType, TakesTheFirstFourCharactersOfTheBankId) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"ACH-4455", "TT", "TT  4455"}, {"", "RTGS", "RTGS"},  {"AB", "TT", "TT  "},
      {"XCHQ123456", "BT", "BT  123456"}, {"PAY 99", "XRTS", "XRTS99"}, {"ACH-4455", "", "    4455"}};
  for (const auto& [id, code, result] : cases) {
    EXPECT_EQ(WithPaymentType(id, code), result) << id << " " << code;
  }
}

}  // namespace
}  // namespace screens::batch_entry
