// The statement-matching lock of a bank: what the statement matching
// process view (QM0096) holds while a bank is put into it and what the
// per-user settings view (QM0090) holds for each bank a user selects for a
// multi-bank import, so that one user at a time works on a bank.
//
// The name is "ZQ" followed by the whole 12-character bank code, which with
// the company ID in front fills the 20 bytes of a resource name. Cutting the
// code to 10 characters would let two banks whose codes differ only in
// their last two characters share one lock and shut each other out.
//
// The posting lock of command 7 is the bank code alone, the name the bank
// reconciliation view (QM0094) holds for its bank: reconciling by hand,
// posting a statement and clearing a bank exclude each other.
#pragma once

#include <string>
#include <string_view>

#include "framework/instance.h"

namespace qm::matching {

// The caller's part of the statement-matching lock name of `bank_code`
// (trailing blanks do not count).
std::string StatementBankLockName(std::string_view bank_code);
// The caller's part of the posting lock name of `bank_code`.
std::string PostingLockName(std::string_view bank_code);

// One statement-matching bank lock an instance holds (empty: none).
class HeldBankLock {
 public:
  const std::string& name() const { return name_; }
  bool held() const { return !name_.empty(); }
  bool holds(std::string_view bank_code) const {
    return held() && name_ == StatementBankLockName(bank_code);
  }
  // Takes the bank's lock (releasing one held before): 0, or the lock's
  // status when another session holds it (nothing held then).
  framework::Status Take(framework::Instance& in, std::string_view bank_code);
  // Gives the held lock back; nothing when none is held.
  void Release(framework::Instance& in);

 private:
  std::string name_;
};

}  // namespace qm::matching
