// The reconciliation screen's test fixtures: the banks and rows of the
// sample company the screen's tests open, the screen opened on a desktop of
// its own with the scripted user, and the steps a test plays in a dialog.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/meter/scripted_meter.h"
#include "host/services/session.h"
#include "host/testing/answer_after.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/language_libraries.h"
#include "host/ui/field_edit.h"
#include "host/ui/script.h"
#include "reconciliation_company.h"
#include "screens/reconciliation/reconciliation_screen.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screen_user.h"

namespace screens::reconciliation::testing {

namespace ui = host::ui;
namespace desk = host::desktop;

// SAVINGS: the bank-statement case and the cells' cases; CHEQUE and
// ABCDEFGHIJKL plain banks after it in code order; PROTECT asks the clerk
// a password.
inline const std::vector<Entry>& SavingsEntries() {
  static const std::vector<Entry> entries = {
      {"SAVINGS", "A1", 1, "2023-11-15", "50.00", 0},
      {"SAVINGS", "A2", 2, "2023-12-01", "-20.00", 3, "0", {{"ORIGAMOUNT", "-20.00"}}},
      {"SAVINGS", "A3", 3, "2024-02-20", "30.00", 1, "30.00"},
      {"SAVINGS", "A4", 4, "2024-04-01", "40.00", 0},
      {"SAVINGS", "         123", 5, "2024-03-10", "100.00", 1, "100.00"},
      {"SAVINGS", "C1", 6, "2024-03-05", "-75.25", 2, "-70.00"},
      {"SAVINGS", "C2", 7, "2024-03-06", "10.00", 1, "10.00", {{"SWTRLOCKED", "1"}}},
      {"SAVINGS", "C3", 8, "2024-03-07", "15.00", 0, "0"},
      {"SAVINGS", "         Q\"1", 9, "2024-03-08", "5.00", 0},
      {"SAVINGS", "P1", 10, "2024-03-09", "7.00", 0, "0", {{"SWPLIN", "1"}, {"SWZQSTATUS", "0"}}},
      {"SAVINGS", "P2", 11, "2024-03-11", "8.00", 1, "8.00", {{"SWPLIN", "1"}, {"SWZQSTATUS", "4"}}},
      {"SAVINGS", "P3", 12, "2024-03-12", "9.00", 1, "9.00", {{"ZQIMPSTAT", "6"}}},
      {"SAVINGS", "Q1", 13, "2024-03-01", "1.00", 0},
      {"SAVINGS", "          Q\"", 14, "2024-03-02", "2.00", 0},
      {"SAVINGS", "PP", 15, "2024-03-13", "3.00", 4},  // partially posted
      // The reconcile toggle's cases.
      {"SAVINGS", "M6", 16, "2024-03-14", "4.00", 0, "0", {{"SWPLIN", "1"}, {"ZQIMPSTAT", "6"}}},
      {"SAVINGS", "M8", 17, "2024-03-14", "4.50", 0, "0", {{"SWPLIN", "1"}, {"ZQIMPSTAT", "8"}}},
      {"SAVINGS", "RV", 18, "2024-03-14", "6.00", 3, "0", {{"ORIGAMOUNT", "6.00"}}},
      {"SAVINGS", "BS", 19, "2024-03-14", "12.00", 1, "12.00", {{"CLEARDINBS", "1"}}},
      // Marks: 000110 is marked already.
      {"SAVINGS", "000100", 20, "2024-03-15", "11.00", 0},
      {"SAVINGS", "000110", 21, "2024-03-16", "22.00", 0, "0", {{"SWMARKED", "1"}}},
      {"SAVINGS", "000120", 22, "2024-03-17", "33.00", 0},
  };
  return entries;
}

// RANGES: thirty plain entries of March 2024, R01 to R30, each dated the
// day of its number with its number as amount (R11 to R15 negative); every
// fifth reconciled; R07 and R08 marked; R28 a deposit and R27 a transfer;
// R29 and R30 matched through Pairline and posted.
inline const std::vector<Entry>& RangeEntries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> out;
    for (int i = 1; i <= 30; ++i) {
      char reference[8], date[16];
      std::snprintf(reference, sizeof reference, "R%02d", i);
      std::snprintf(date, sizeof date, "2024-03-%02d", i);
      const std::string amount = std::to_string(i >= 11 && i <= 15 ? -i : i) + ".00";
      const bool reconciled = i % 5 == 0 || i >= 29;
      Fields more = {{"TEXTDESC", std::string("Entry ") + reference}};
      if (i == 7 || i == 8) more.push_back({"SWMARKED", "1"});
      if (i == 28) more.push_back({"SWDEPBTCH", "1"});
      if (i == 27) more.push_back({"BATCHTYPE", "1"});
      if (i >= 29) more.insert(more.end(), {{"SWPLIN", "1"}, {"SWZQSTATUS", "4"}});
      out.push_back({"RANGES", reference, 100 + i, date, amount, reconciled ? 1 : 0,
                     reconciled ? amount : "0", more});
    }
    return out;
  }();
  return entries;
}

class Reconciliation : public ScreenUser {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  void SetUp() override { MakeCompanyData(); }
  // The banks, their rows and the clerk's rights (a test of another
  // company's rows makes its own): the sample company with them, made once
  // per build and copied over the test's company.
  virtual void MakeCompanyData() {
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramTemplated(
        "reconciliation-banks",
        [](const std::string& path, std::string* error) -> host::Status {
          if (const host::Status s = SampleCompanyCopy(path, error); s != 0) return s;
          AddBanks(path);
          if (!::testing::Test::HasFatalFailure()) return 0;
          *error = "the banks could not be added";
          return host::status::kHostFailure;
        },
        {std::string(QM_SOURCE_DIR) + "/modules/sample",
         std::string(QM_SOURCE_DIR) + "/resources/eft"});
    std::string error;
    ASSERT_EQ(host::testing::CopyOver(copy, company_.path(), &error), 0) << error;
  }
  static void AddBanks(const std::string& path) {
    std::string why;
    {
      auto on = host::testing::SignOnTo(path, "ADMIN");
      ASSERT_TRUE(AddSourcesAndTdBank(on->client, &why)) << why;
      auto& db = on->on->database();
      ASSERT_TRUE(CopyRecord(db, "QMBANK", MarchBank("SAVINGS", {{"BALRUNOPEN", "-50.00"}, {"BALRUNCURR", "125.50"}}), &why)) << why;
      ASSERT_TRUE(CopyRecord(db, "QMBANK", MarchBank("CHEQUE"), &why)) << why;
      ASSERT_TRUE(CopyRecord(db, "QMBANK", MarchBank("ABCDEFGHIJKL"), &why)) << why;
      ASSERT_TRUE(CopyRecord(db, "QMBANK", MarchBank("PROTECT", {{"SWPWACTIVE", "1"}}), &why)) << why;
      ASSERT_TRUE(CopyRecord(db, "QMBANK", MarchBank("RANGES"), &why)) << why;
      ASSERT_TRUE(WriteEntries(*on, SavingsEntries(), &why)) << why;
      ASSERT_TRUE(WriteEntries(*on, RangeEntries(), &why)) << why;
    }
    // The clerk may use the screen and reconcile; his security row of
    // PROTECT asks a password.
    {
      auto on = host::testing::SignOnTo(path, "ADMIN");
      host::client::View k;
      ASSERT_TRUE(on->client.Open("QM0031", &k).ok());
      for (const char* bank : {"PROTECT", "SAVINGS", "RANGES"}) {
        ASSERT_TRUE(k.Run(QM_OP_INIT).ok());
        const bool protect = std::string(bank) == "PROTECT";
        for (auto [field, value] :
             {std::pair<const char*, const char*>{"BANKCODE", bank}, {"USERID", "CLERK"},
              {"USEPW", protect ? "1" : "0"}, {"BANKPW", protect ? kClerkPasswordHex : ""}}) {
          if (std::string(value).empty()) continue;
          ASSERT_TRUE(k.Put(field, value).ok()) << field;
        }
        ASSERT_TRUE(k.Run(QM_OP_INSERT).ok()) << bank;
      }
      ASSERT_TRUE(k.Run(QM_OP_POST).ok());
    }
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(path, &data), 0);
    for (const char* right : {"QM6100", "QMRECON"}) ASSERT_EQ(data->SetRight("CLERK", right, true), 0);
  }

  // The screen on a desktop of its own signed on as `user` (`desk` names
  // another desktop of the same user); `queued`: shown from the input
  // queue, after what the test queued before.
  std::unique_ptr<ReconciliationScreen> Open(const std::string& user = "ADMIN",
                                             const std::string& key = {},
                                             const std::string& desk = {}, bool queued = false) {
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = user;
    settings.date = session_date_;
    settings.help_path = help_path_;
    // The bank view's range commands run under the desktop's meter.
    settings.meters = desktop_meters_ ? host::meter::DesktopMeters(desktop_)
                                      : host::meter::ScriptedMeterFactory(meter_script_);
    desk::DesktopSignOn& sign_on = SignOn(settings, desk);
    auto screen = std::make_unique<ReconciliationScreen>(*framework::FindScreen("AccpacQM6100"),
                                                         desktop_, libraries_);
    screen->SetSessionID(sign_on.id());
    screen->SetObjectHandle(sign_on.NewObjectHandle("QM6100", ""));
    screen->SetObjectKey(key);
    screen->wait_pause = [] {};
    if (queued) {
      ReconciliationScreen* shown = screen.get();
      user_.Call([shown] { shown->Show(); });
      return screen;  // the test queues the rest, then dispatches
    } else {
      screen->Show();
    }
    desktop_.DoEvents();
    EXPECT_TRUE(screen->UIAppIsOpen());
    return screen;
  }

  void Cell(ReconciliationScreen& s, ui::CellAction action, int row, int col,
            const std::string& text = {}) {
    user_.Cell("avlcQMTRHD", action, row, col, text, s.control().window());
    desktop_.DoEvents();
  }
  // The grid's references as they show, in order.
  static std::vector<std::string> References(ReconciliationScreen& s) {
    std::vector<std::string> out;
    ui::ViewGrid& g = s.grid();
    for (int r = 1; r <= g.RowCount(); ++r) out.push_back(g.CellText(r, g.ColumnOf("REFERENCE")));
    return out;
  }
  static int RowOf(ReconciliationScreen& s, const std::string& reference) {
    ui::ViewGrid& g = s.grid();
    for (int r = 1; r <= g.RowCount(); ++r) {
      std::string text = g.CellText(r, g.ColumnOf("REFERENCE"));
      text.erase(0, text.find_first_not_of(' '));
      if (text == reference) return r;
    }
    return 0;
  }

  // A stored field of a SAVINGS transaction (its reference as stored), and
  // of the SAVINGS bank record, read through the runtime.
  std::string Stored(const std::string& reference, const char* field) {
    int uniquifier = 0;
    for (const Entry& e : SavingsEntries())
      if (e.reference == reference) uniquifier = e.uniquifier;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::string text;
    EXPECT_TRUE(on->client.Open("QM0018", &v).ok());
    EXPECT_TRUE(v.Put("BANKCODE", "SAVINGS").ok() && v.Put("REFERENCE", reference).ok() &&
                v.Put("UNIQUIFIER", std::to_string(uniquifier)).ok() && v.Run(QM_OP_READ).ok())
        << reference;
    v.Get(field, &text);
    return text;
  }
  std::pair<std::string, std::string> BankBalances() {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::string bank, running;
    EXPECT_TRUE(on->client.Open("QM0003", &v).ok());
    EXPECT_TRUE(v.Put("BANKCODE", "SAVINGS").ok() && v.Run(QM_OP_READ).ok());
    v.Get("BALBANK", &bank);
    v.Get("BALRUNBANK", &running);
    return {bank, running};
  }
  void SetRights(const std::string& user, const std::vector<std::pair<const char*, bool>>& rights) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    for (const auto& [right, on] : rights) ASSERT_EQ(data->SetRight(user, right, on), 0) << right;
  }
  // A right press on a row's cell, then what the user does in the pop-up.
  void Popup(ReconciliationScreen& s, int row, const std::vector<std::string>& clicks = {}) {
    user_.Cell("avlcQMTRHD", ui::CellAction::kRightClick, row, 1, {}, s.control().window());
    for (const std::string& c : clicks) user_.Click(c, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  std::vector<std::string> AskedSince(std::size_t from) const {
    std::vector<std::string> out;
    for (auto i = from; i < user_.boxes_asked().size(); ++i) out.push_back(user_.boxes_asked()[i].prompt);
    return out;
  }

  // Off: the views' meters are scripted and draw nothing (a dialog's queued
  // input stays its own).
  bool desktop_meters_ = true;
  host::core::Date session_date_{};  // empty: today
  std::string help_path_;             // the desktop's help folder, "" for none
  std::shared_ptr<host::meter::MeterScript> meter_script_ = std::make_shared<host::meter::MeterScript>();
  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
};

// ---- The dialogs

// What the user does in a dialog, queued after the click that opens it.
struct Step {
  enum Kind { kClick, kType, kPick, kCall, kButton, kCell, kKey } kind;
  std::string control;
  int index = ui::kNoIndex;
  std::string text = {};
  std::function<void()> call = {};
  ui::CellAction action = ui::CellAction::kClick;
  int col = 0;
};
inline Step Tap(std::string control, int index = ui::kNoIndex) { return {Step::kClick, std::move(control), index}; }
inline Step Typed(std::string control, int index, std::string text) {
  return {Step::kType, std::move(control), index, std::move(text)};
}
inline Step Pick(std::string control, int row) { return {Step::kPick, std::move(control), row}; }
// A cell of a list: clicked, typed into, double clicked or its button.
inline Step OnCell(std::string control, ui::CellAction action, int row, int col,
                   std::string text = {}) {
  return {Step::kCell, std::move(control), row, std::move(text), {}, action, col};
}
// A key pressed on the control that has the focus.
inline Step KeyDown(int key) { return {Step::kKey, {}, key}; }
inline Step Then(std::function<void()> call) { return {Step::kCall, {}, ui::kNoIndex, {}, std::move(call)}; }
// A field edit control's button (its kind in `index`).
inline Step Press(std::string control, std::int32_t kind) { return {Step::kButton, std::move(control), kind}; }

class ReconciliationDialogs : public Reconciliation {
 protected:
  ReconciliationDialogs() { desktop_meters_ = false; }
  // Opens the dialog with `opener` (a toolbar button) and plays the steps.
  void Dialog(ReconciliationScreen& s, const char* opener, const std::vector<Step>& steps) {
    user_.Click(opener, ui::kNoIndex, s.control().window());
    for (const Step& st : steps) {
      switch (st.kind) {
        case Step::kClick: user_.Click(st.control, st.index); break;
        case Step::kType: user_.Type(st.control, st.text, st.index); break;
        case Step::kPick: user_.Cell(st.control, ui::CellAction::kClick, st.index); break;
        case Step::kCell: user_.Cell(st.control, st.action, st.index, st.col, st.text); break;
        case Step::kKey: user_.Key(st.index); break;
        case Step::kCall: user_.Call(st.call); break;
        case Step::kButton: user_.Button(st.control, st.index); break;
      }
    }
    desktop_.DoEvents();
  }
  std::unique_ptr<ReconciliationScreen> OpenBankNamed(const std::string& bank,
                                                      const std::string& user = "ADMIN") {
    auto s = Open(user);
    Type(*s, "fecQMBANK_BANKCODE", bank);
    EXPECT_EQ(s->last_bank(), bank);
    return s;
  }
  static std::vector<std::string> Refs(ReconciliationScreen& s) {
    std::vector<std::string> out;
    for (std::string r : References(s)) {
      r.erase(0, r.find_first_not_of(' '));
      out.push_back(r);
    }
    return out;
  }
  // A stored field of every RANGES transaction, by reference.
  std::map<std::string, std::string> RangeFields(const char* field) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::map<std::string, std::string> out;
    EXPECT_TRUE(on->client.Open("QM0018", &v).ok());
    EXPECT_TRUE(v.Browse("BANKCODE = \"RANGES\"", true).ok());
    while (v.Run(QM_OP_FETCH).ok()) {
      std::string reference, value;
      v.Get("REFERENCE", &reference);
      v.Get(field, &value);
      reference.erase(0, reference.find_first_not_of(' '));
      out[reference.substr(0, reference.find_last_not_of(' ') + 1)] = value;
    }
    return out;
  }
  std::string BankField(const char* bank, const char* field) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::string text;
    EXPECT_TRUE(on->client.Open("QM0003", &v).ok());
    EXPECT_TRUE(v.Put("BANKCODE", bank).ok() && v.Run(QM_OP_READ).ok());
    v.Get(field, &text);
    return text;
  }
  std::vector<std::string> ShownSince(std::size_t from) const {
    const auto all = Shown();
    return std::vector<std::string>(all.begin() + static_cast<long>(from), all.end());
  }
};

using host::testing::AnswerAfter;

}  // namespace screens::reconciliation::testing
