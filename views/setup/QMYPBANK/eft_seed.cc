// Sealing and opening the EFT banks' signing seeds (eft_seed.h): a table
// of sealed values keyed by the bank code.
#include "eft_seed.h"

#include "views/shared/sealed_values.h"

namespace qm::setup::eft_seed {
namespace {

constexpr sealed::Table kSeeds{"QMYPSEED", "BANKCODE", 12, kSeedSize};

}  // namespace

std::string KeyFilePath(std::string_view database_path) {
  return sealed::KeyFilePath(database_path);
}

host::Status Store(host::db::Database& db, std::string_view bank_code, std::string_view seed) {
  return sealed::Store(db, kSeeds, bank_code, seed);
}

host::Status Remove(host::db::Database& db, std::string_view bank_code) {
  return sealed::Remove(db, kSeeds, bank_code);
}

host::Status Reveal(host::db::Database& db, std::string_view bank_code, std::string* out) {
  return sealed::Reveal(db, kSeeds, bank_code, out);
}

}  // namespace qm::setup::eft_seed
