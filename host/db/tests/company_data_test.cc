// The session services' company data kept in the company database.
#include <gtest/gtest.h>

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
