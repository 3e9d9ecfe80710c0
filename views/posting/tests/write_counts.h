// How often a posting run writes each row: the store's write observer
// counts the changes of one run in the test's own process, per kind and
// table.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/client/client.h"
#include "host/db/write_observer.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"

namespace qm::posting::testing {

// The changes of one run per kind and table.
using WriteCounts = std::map<std::pair<host::db::WriteKind, std::string>, int>;

inline void CountRowWrite(host::db::WriteKind kind, std::string_view table, void* context) {
  ++(*static_cast<WriteCounts*>(context))[{kind, std::string(table)}];
}

// Runs QM0095 over batch `batch` with the run's `puts` (field, value) in a
// session of this process; the changes it made, and its answer in *status.
inline WriteCounts PostCountingWrites(
    const std::string& company, const std::string& batch,
    std::initializer_list<std::pair<const char*, const char*>> puts, int* status) {
  WriteCounts counts;
  auto on = host::testing::SignOnTo(
      company, "ADMIN", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
  EXPECT_NE(on, nullptr);
  if (on == nullptr) return counts;
  host::client::View run;
  EXPECT_TRUE(on->client.Open("QM0095", &run).ok());
  EXPECT_TRUE(run.Put("BATCHIDFR", batch).ok() && run.Put("BATCHIDTO", batch).ok());
  for (const auto& [field, value] : puts) EXPECT_TRUE(run.Put(field, value).ok()) << field;
  host::db::SetWriteObserver(&CountRowWrite, &counts);
  *status = run.Run(QM_OP_PROCESS).status;
  host::db::SetWriteObserver(nullptr);
  run.Close();
  return counts;
}

}  // namespace qm::posting::testing
