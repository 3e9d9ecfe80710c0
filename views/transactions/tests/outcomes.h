// What the view tests of this folder check of a call's outcome: that it
// succeeded (else its status and messages), and that a message was posted;
// and the company file kept to be put back between the runs of a crash test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The company file as it is now (its write-ahead log must be empty), put
// back by Restore.
class CompanySnapshot {
 public:
  explicit CompanySnapshot(std::string path) : path_(std::move(path)) {
    namespace fs = std::filesystem;
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    clean_ = !(fs::exists(path_ + "-wal") && fs::file_size(path_ + "-wal") > 0);
  }
  bool clean() const { return clean_; }
  void Restore() const {
    std::filesystem::remove(path_ + "-wal");
    std::filesystem::remove(path_ + "-shm");
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes_;
  }

 private:
  std::string path_, bytes_;
  bool clean_ = false;
};

}  // namespace qm::transactions::outcomes
