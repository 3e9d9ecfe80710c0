// The session services' company data kept in the company database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "host/db/stored_company_data.h"
#include "store_fixture.h"

namespace host::db {
namespace {

using namespace host::services;

class CompanyDataTest : public ::testing::Test {
 protected:
  std::unique_ptr<StoredCompanyData> Open() {
    std::unique_ptr<StoredCompanyData> d;
    std::string error;
    EXPECT_EQ(StoredCompanyData::Open(company_.path(), &d, &error), 0) << error;
    return d;
  }
  testing::TempCompany company_;
  std::unique_ptr<StoredCompanyData> data_ = Open();
};

TEST_F(CompanyDataTest, WhatIsWrittenIsReadBackFromTheFile) {
  ASSERT_EQ(data_->SetProfile({"SAMLTD", "Sample Ltd", "CAD", true, "SP", 12, 2, true}), 0);
  ASSERT_EQ(data_->SetApplication({"GL  ", "67A"}), 0);
  ASSERT_EQ(data_->AddUser({"CLERK", "A clerk"}), 0);
  ASSERT_EQ(data_->SetRight("CLERK   ", "QMTOPOST", true), 0);
  FiscalYear year{2026, {}};
  for (int m = 1; m <= 12; ++m)
    year.periods.push_back({core::Date{20260000 + m * 100 + 1},
                            core::Date{20260000 + m * 100 + core::DaysInMonth(2026, m)}, {}});
  ASSERT_EQ(data_->AddFiscalYear(year), 0);
  ASSERT_EQ(data_->SetPeriodLocked(2026, 3, "QM", true), 0);
  ASSERT_EQ(data_->AddCurrency({"CAD", "Canadian dollar", 2}), 0);
  ASSERT_EQ(data_->AddCurrency({"USD", "US dollar", 2}), 0);
  ASSERT_EQ(data_->AddRateType({"SP", "Spot"}), 0);
  ASSERT_EQ(data_->AddRateTable({"CAD", "SP", "USD", RateOperation::kMultiply,
                                 DateMatching::kEarlier}),
            0);
  ASSERT_EQ(data_->AddRate("CAD", "SP", "USD",
                           {core::Date{20260110}, core::Decimal(13512345, 7), core::Decimal()}),
            0);

  auto again = Open();
  CompanyProfile p;
  ASSERT_EQ(again->Profile(&p), 0);
  EXPECT_EQ(p.name, "Sample Ltd");
  EXPECT_EQ(p.locked_period_action, 2);
  std::vector<Application> apps;
  ASSERT_EQ(again->Applications(&apps), 0);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].code, "GL");
  bool granted = false;
  ASSERT_EQ(again->UserRight("CLERK", "QMTOPOST", &granted), 0);
  EXPECT_TRUE(granted);
  FiscalYear y;
  ASSERT_EQ(again->FiscalYearOf(core::Date{20260315}, &y), 0);
  EXPECT_EQ(y.periods.size(), 12u);
  EXPECT_EQ(y.periods[2].locked_for.count("QM"), 1u);
  DatedRate r;
  ASSERT_EQ(again->FindDatedRate("CAD", "SP", "USD", core::Date{20260120}, RateSearch::kOnOrBefore,
                                 &r),
            0);
  EXPECT_EQ(r.rate, core::Decimal(13512345, 7));
}

// The address travels with the profile; a file of the first layout, which
// has no address columns, is brought up to the present one when opened.
TEST_F(CompanyDataTest, TheAddressIsKeptAndAnOlderFileGainsIt) {
  CompanyProfile written{"SAMLTD", "Sample Ltd", "CAD", true, "SP", 12, 2, true, {}};
  written.address = {"100 Harbour Street", "Suite 400", "", "", "Vancouver", "BC",
                     "V6C 1A1", "Canada", "(604) 555-0100", "(604) 555-0199", "Jane Baker"};
  ASSERT_EQ(data_->SetProfile(written), 0);
  CompanyProfile p;
  ASSERT_EQ(Open()->Profile(&p), 0);
  EXPECT_EQ(p.address.line2 + "|" + p.address.postal_code + "|" + p.address.fax + "|" + p.address.contact,
            "Suite 400|V6C 1A1|(604) 555-0199|Jane Baker");
  data_.reset();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(company_.path().c_str(), &db), SQLITE_OK);
  std::string older = "PRAGMA user_version = 1;";
  for (const char* column : {"address1", "address2", "address3", "address4", "city", "state",
                             "postal_code", "country", "phone", "fax", "contact"})
    older += std::string("ALTER TABLE host_company DROP COLUMN ") + column + ";";
  ASSERT_EQ(sqlite3_exec(db, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  auto upgraded = Open();
  ASSERT_NE(upgraded, nullptr);
  ASSERT_EQ(upgraded->Profile(&p), 0);
  EXPECT_EQ(p.name, "Sample Ltd");
  EXPECT_EQ(p.address.line1 + p.address.city + p.address.contact, "");
  ASSERT_EQ(upgraded->SetProfile(written), 0);
  ASSERT_EQ(Open()->Profile(&p), 0);
  EXPECT_EQ(p.address.city, "Vancouver");
  ASSERT_EQ(sqlite3_open(company_.path().c_str(), &db), SQLITE_OK);
  int version = 0;
  sqlite3_exec(db, "PRAGMA user_version", [](void* out, int, char** v, char**) {
    *static_cast<int*>(out) = std::atoi(v[0]);
    return 0;
  }, &version, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(version, 2);
}

TEST_F(CompanyDataTest, RefusedWritesLeaveNothingBehind) {
  EXPECT_EQ(data_->AddCurrency({"EUR", "Euro", 4}), status::kInvalidValue);
  EXPECT_EQ(data_->SetRight("NOBODY", "QMTOPOST", true), status::kNotFound);
  auto again = Open();
  Currency c;
  EXPECT_EQ(again->FindCurrency("EUR", &c), status::kNotFound);
  User u;
  EXPECT_EQ(again->FindUser("NOBODY", &u), status::kNotFound);
}

TEST_F(CompanyDataTest, ReloadSeesAnotherConnectionsChanges) {
  auto other = Open();
  ASSERT_EQ(other->AddRateType({"AV", "Average"}), 0);
  RateType t;
  EXPECT_EQ(data_->FindRateType("AV", &t), status::kNotFound);
  ASSERT_EQ(data_->Reload(), 0);
  EXPECT_EQ(data_->FindRateType("AV", &t), 0);
}

}  // namespace
}  // namespace host::db
