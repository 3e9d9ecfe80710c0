/*
 * Keeps one statement-matching lock per holder, under a name built from the first 12 characters of
 * the bank code, and the stored name doubles as the held flag.
 */
#include "bank_locks.h"


#include "framework/resource_locks.h"
#include "host/core/text.h"

namespace qm::matching {

namespace {
constexpr std::size_t kCodeSize = 12;
}  // namespace

std::string StatementBankLockName(std::string_view bank_code) {
  return "ZQ" + host::core::Trimmed(bank_code.substr(0, kCodeSize));
}

std::string PostingLockName(std::string_view bank_code) {
  return host::core::Trimmed(bank_code.substr(0, kCodeSize));
}

framework::Status HeldBankLock::Take(framework::Instance& in, std::string_view bank_code) {
  // Comes first, even for the same bank, so a refused take leaves no earlier lock behind.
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
