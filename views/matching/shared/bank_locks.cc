#include "bank_locks.h"

#include <algorithm>

#include "framework/resource_locks.h"
#include "host/core/text.h"

namespace qm::matching {

namespace {
constexpr std::size_t kCodeSize = 12;

std::string Trimmed(std::string_view code) {
  return host::core::Trimmed(code.substr(0, std::min(code.size(), kCodeSize)));
}
}  // namespace

std::string StatementBankLockName(std::string_view bank_code) {
  return "ZQ" + Trimmed(bank_code);
}

std::string PostingLockName(std::string_view bank_code) { return Trimmed(bank_code); }

framework::Status HeldBankLock::Take(framework::Instance& in, std::string_view bank_code) {
  Release(in);
  const std::string name = StatementBankLockName(bank_code);
  const framework::Status s = framework::ResourceLock(in, name);
  if (s == 0) name_ = name;
  return s;
}

void HeldBankLock::Release(framework::Instance& in) {
  if (!held()) return;
  framework::ResourceUnlock(in, name_);
  name_.clear();
}

}  // namespace qm::matching
