// What the Pairline setup screens' tests share of their company: the sample
// company with the statement tables (the format catalogue loaded, and its
// transaction codes when asked), the statement matching options stored, and
// records inserted by ADMIN's own client.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/client/client.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"

namespace screens::matching::testing {

using Row = std::vector<std::pair<const char*, std::string>>;

// Inserts and posts one record of `roto` (every put verified).
inline void InsertRecord(host::client::Client& client, const char* roto, const Row& row) {
  host::client::View v;
  ASSERT_TRUE(client.Open(roto, &v).ok()) << roto;
  ASSERT_TRUE(v.Run(QM_OP_INIT).ok()) << roto;
  for (const auto& [field, value] : row) ASSERT_TRUE(v.Put(field, value, true).ok()) << field;
  ASSERT_TRUE(v.Run(QM_OP_INSERT).ok()) << roto << " " << row[0].second;
  ASSERT_TRUE(v.Run(QM_OP_POST).ok()) << roto;
}

// Reads the record of `roto` that Init's key finds (the one the activation
// made), puts `row` (every put verified), updates and posts it.
inline void UpdateRecord(host::client::Client& client, const char* roto, const Row& row) {
  host::client::View v;
  ASSERT_TRUE(client.Open(roto, &v).ok()) << roto;
  ASSERT_TRUE(v.Run(QM_OP_INIT).ok() && v.Run(QM_OP_READ).ok()) << roto;
  for (const auto& [field, value] : row) ASSERT_TRUE(v.Put(field, value, true).ok()) << field;
  ASSERT_TRUE(v.Run(QM_OP_UPDATE).ok()) << roto << " " << row[0].second;
  ASSERT_TRUE(v.Run(QM_OP_POST).ok()) << roto;
}

// The sample company at `path` with the statement tables (`scratch` holds
// the script). The stored options: receipts "Allocate on Account" (6),
// refunds "Allocate by Due Date" (3), payments "Allocate by Amount" (5), no
// posting: the record the activation made, updated.
inline void MakePairlineCompany(const std::string& path, const std::filesystem::path& scratch,
                                bool codes) {
  std::string error;
  EXPECT_EQ(SampleCompanyCopy(path, &error), 0) << error;
  const std::string script = (scratch / "tables.qms").string();
  std::ofstream(script) << "create QM0049\ncreate QM0062\ncreate QM0050\ncreate QM0051\n"
                           "create QM0405\ncreate QM0406\ncreate QM0069\n"
                           "open f QM0049\nopen r QM0062\ncompose f r -\ncompose r f\n"
                           "process f\nexpect 0\n"
                        << (codes ? "open c QM0050\nprocess c\nexpect 0\n" : "");
  const auto run = host::testing::Shell(host::testing::ShellQuote(QM_PROGRAM) + " run " +
                                        host::testing::ShellQuote(script) + " --company " +
                                        host::testing::ShellQuote(path) + " --user ADMIN");
  EXPECT_EQ(run.exit, 0) << run.output;
  auto on = host::testing::SignOnTo(path, "ADMIN");
  UpdateRecord(on->client, "QM0069",
               {{"ARRCPTALLO", "6"}, {"ARRFNDALLO", "3"}, {"APPAYMALLO", "5"}, {"AUTOPOSTQM", "0"}});
}

}  // namespace screens::matching::testing
