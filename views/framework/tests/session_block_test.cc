// The session block's loaders on the sample company.
#include "framework/session_block.h"

#include <string>

#include "host/services/tests/sample_company.h"
#include "support_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

template <std::size_t N>
std::string Text(const FixedText<N>& field) {
  return std::string(field.data(), N);
}

class SessionBlockTest : public SupportTest {
 protected:
  // A session on the sample company: GL and AP at 67A, AR at 66A, CP at
  // 68A, YP at 67A; SAMLTD, CAD, multicurrency, SP, security on.
  Instance& SampleInstance(const ViewLibrary& library = tv::kLibrary) {
    sample_ = host::services::testing::SignOn(host::services::testing::SampleCompany());
    return Bare(*sample_, library);
  }
  void CreateYpTable() {
    host::db::TableDef def;
    def.name = "QMYPMISC";
    def.record_length = 10;
    def.fields.push_back({"CODE", 0, 10, host::core::FieldType::kText, 0});
    def.keys.push_back({0, {0}});
    ASSERT_EQ(db_->CreateTable(def), 0) << db_->last_error();
  }
  void TearDown() override {
    SupportTest::TearDown();
    sample_.reset();
  }
  std::unique_ptr<host::services::Session> sample_;
};

TEST_F(SessionBlockTest, LoadersFillTheBlockFromTheCompany) {
  for (const bool yp_table : {false, true}) {
    if (yp_table) CreateYpTable();
    Instance& in = SampleInstance();
    ASSERT_EQ(SessionBlockLoad(in), 0);
    const SessionBlock& b = Own(in).support.session_block;
    // An older AR counts for nothing; CP counts from 67A on; the EFT
    // application needs its table.
    EXPECT_EQ(b.app_gl, 1);
    EXPECT_EQ(b.app_ap, 1);
    EXPECT_EQ(b.app_ar, 0);
    EXPECT_EQ(b.app_pm, 0);
    EXPECT_EQ(b.app_payroll, 1);
    EXPECT_EQ(b.app_yp, yp_table ? 1 : 0);
    EXPECT_EQ(Text(b.company_id), "SAMLTD");
    EXPECT_EQ(Text(b.company_name), "Sample Company Ltd." + std::string(41, ' '));
    EXPECT_EQ(Text(b.home_currency), "CAD");
    EXPECT_EQ(b.multicurrency, 1);
    EXPECT_EQ(Text(b.rate_type), "SP");
    EXPECT_EQ(b.session_date, host::core::Date{20240215});
    EXPECT_EQ(Text(b.user_id), "ADMIN   ");
    EXPECT_EQ(b.security, 1);
    EXPECT_EQ(Text(b.language), "ENG");
  }
}

TEST_F(SessionBlockTest, ViewRunsOnlyItsOwnLoaders) {
  static const LibraryConstants kIntegrity = [] {
    LibraryConstants k = tv::kLibrary.constants;
    k.roto_id = "QM0099";  // the application check only
    return k;
  }();
  static const ViewLibrary kLibrary{tv::kLibrary.definition, kIntegrity, tv::kLibrary.hooks};
  Instance& in = SampleInstance(kLibrary);
  ASSERT_EQ(SessionBlockOpen(in), 0);
  EXPECT_EQ(Own(in).support.session_block.app_gl, 1);
  EXPECT_EQ(Own(in).support.session_block.company_id, (FixedText<6>{}));
  EXPECT_TRUE(Own(in).support.session_block.session_date.IsEmpty());
}

}  // namespace
}  // namespace qm::framework::testing
