// What the view tests of this folder check of a call's outcome: that it
// succeeded (else its status and messages), and that a message was posted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/client/client.h"

namespace qm::transactions::outcomes {

inline ::testing::AssertionResult Done(const host::client::Outcome& o) {
  if (o.ok()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "status " << o.status << " " << o.refused;
  for (const std::string& line : host::client::OutcomeLines(o)) failure << "\n  " << line;
  return failure;
}

inline bool Posted(const host::client::Outcome& o, std::int32_t number) {
  for (const auto& m : o.messages)
    if (m.number == number) return true;
  return false;
}

}  // namespace qm::transactions::outcomes
