// More of the batch loop on the sample company: a bank the posting user may
// not use.
#include <gtest/gtest.h>

#include <string>

#include "batch_scripts.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using testing::BatchPosting;

// A bank closed by bank security to a user who may post: the batch control
// view does not show that user the bank's batches, so the run posts
// nothing of them and writes no posting-error row; the batch stays as it
// was (ready, not posted) and posts whole for a user who may use the bank.
TEST_F(BatchPosting, ABankTheUserMayNotUseLeavesTheBatchUnchanged) {
  Make({.entries = {{"U1", "100"}}, .bank = "USBANK"});
  Check("open b QM0003\nput b BANKCODE USBANK\nread b\nput b SWPWACTIVE 1\nupdate b\n"
        "expect 0\npost b\nexpect 0\n");
  company_.Sql("INSERT INTO host_user_rights VALUES ('CLERK', 'QMPSTBL'), "
               "('CLERK', 'QMBTCHES')");
  company_.Text(testing::PostScript("000001", "000001") +
                    "expect 0\nexpect message 37364 \"User CLERK may not use bank USBANK.\"\n"
                    "expect message 37967\n",
                "CLERK");
  Check(std::string("open e QM0041\nbrowse e \"\"\nfetch e\nexpect error\n") +
        testing::kNothingPosted);
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
}

}  // namespace
}  // namespace qm::posting
