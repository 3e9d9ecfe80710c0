// CS0006 answers the rates the host keeps: rates written through the host's
// company data are read, browsed and fetched through the view (by the qm
// program, as a view would), and the rate each browse finds is the one the
// host's rate lookup answers for the same date.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/db/stored_company_data.h"
#include "host/services/rates.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace host::modules::cs {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;
using services::DateMatching;
using services::RateOperation;

core::Decimal D(const char* text) {
  core::Decimal d;
  EXPECT_EQ(core::Decimal::Parse(text, &d), 0);
  return d;
}

// What the views rely on: the date matching of the table, then the rate of a
// date (=), the nearest later (>=, ascending) or earlier (<=, descending).
constexpr const char* kScript = R"(
create CS0006
open r CS0006
browse r "HOMECUR = \"CAD\" AND SOURCECUR = \"USD\" AND RATETYPE = \"SP\""
fetch r
expect r DATEMATCH 2
expect r RATEOPER 1
expect r RATEDATE 2025-01-01
browse r "HOMECUR = \"CAD\" AND SOURCECUR = \"USD\" AND RATETYPE = \"SP\" AND RATEDATE >= 20250110"
fetch r
expect r RATEDATE 2025-01-15
expect r RATE 1.36
browse r "HOMECUR = \"CAD\" AND SOURCECUR = \"USD\" AND RATETYPE = \"SP\" AND RATEDATE <= 20250110" desc
fetch r
expect r RATEDATE 2025-01-01
expect r RATE 1.35
fetch r
expect 1021
browse r "HOMECUR = \"CAD\" AND SOURCECUR = \"USD\" AND RATETYPE = \"SP\" AND RATEDATE = 20250110"
fetch r
expect 1021
browse r "HOMECUR = \"CAD\" AND SOURCECUR = \"EUR\""
fetch r
expect 1021
browse r ""
fetch r
fetch r
fetch r
expect r RATEDATE 2025-02-01
expect r SPREAD 0.01
fetch r
expect 1021
init r
put r HOMECUR CAD
put r RATETYPE SP
put r SOURCECUR USD
put r RATEDATE 2025-01-15
read r
expect r RATE 1.36
put r RATEDATE 2025-01-16
read r
expect 1020
put r RATE 2
put r RATEDATE 2025-03-01
insert r
expect 103
expect message 32710
)";

TEST(CurrencyRates, TheViewAnswersTheHostsRates) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-cs-rates");
  const std::string company = (dir / "company.db").string();
  const std::string qm = ShellQuote(QM_PROGRAM);
  const auto made = Shell(qm + " company create " + ShellQuote(company) + " --currency CAD");
  ASSERT_EQ(made.exit, 0) << made.output;
  {
    std::unique_ptr<db::StoredCompanyData> data;
    std::string error;
    ASSERT_EQ(db::StoredCompanyData::Open(company, &data, &error), 0) << error;
    services::Currency usd{"USD", "US Dollar", 2};
    ASSERT_EQ(data->AddCurrency(usd), 0);
    services::RateType sp;
    if (data->FindRateType("SP", &sp) != 0) {
      ASSERT_EQ(data->AddRateType({"SP", "Spot"}), 0);
    }
    ASSERT_EQ(data->AddRateTable({"CAD", "SP", "USD", RateOperation::kMultiply, DateMatching::kLater}),
              0);
    ASSERT_EQ(data->AddRate("CAD", "SP", "USD", {core::Date{20250101}, D("1.35"), D("0")}), 0);
    ASSERT_EQ(data->AddRate("CAD", "SP", "USD", {core::Date{20250115}, D("1.36"), D("0")}), 0);
    ASSERT_EQ(data->AddRate("CAD", "SP", "USD", {core::Date{20250201}, D("1.37"), D("0.01")}), 0);

    // The host's own lookup for the date the script browses from.
    services::FoundRate found;
    ASSERT_EQ(services::LookupRate(*data, "CAD", "SP", "USD", core::Date{20250110}, &found), 0);
    EXPECT_EQ(found.rate_date.ymd, 20250115);
    EXPECT_EQ(found.rate, D("1.36"));
  }
  const std::string script = (dir / "rates.qms").string();
  std::ofstream(script) << kScript;
  const auto run = Shell(qm + " run " + ShellQuote(script) + " --company " + ShellQuote(company));
  EXPECT_EQ(run.exit, 0) << run.output;
}

}  // namespace
}  // namespace host::modules::cs
