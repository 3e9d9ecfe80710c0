// The upgrade steps of QM0105 (QMYPINIT), each in its own source: the old
// EFT bank option fields made into named settings (bank_options.cc), the
// EFT bank records converted by their format number (bank_formats.cc), the
// payee bank details rebuilt in their keyed layout (payee_rebuild.cc).
//
// Every step runs inside the activation's one transaction, nested in it as
// a savepoint of its own: a step that fails leaves nothing of itself, and
// the activation then rolls back the rest. A step that cannot begin its
// savepoint fails (it never reports success for work it did not do).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "activation/activation.h"

namespace qm::activation::QMYPINIT {

// A step's failure as the upgrade answers it.
inline constexpr Status kFailed = 1000;
// The size of the old option fields OPTFIELD1 to OPTFIELD5.
inline constexpr int kOptionSize = 50;

// From "56A" to "60A" only: the option fields of formats whose settings
// gained fields of their own (OPTFORMAT, OPTCITTYPE, the statement
// descriptions) are moved into them.
Status ConvertBankOptions(Activation& a);

// The named settings and the format code of every EFT bank, from its format
// number and option fields; the bank account's number into ACCOUNTNO. All
// records or none.
Status ConvertBankFormats(Activation& a);

// One row of the conversion by format number: the format numbers it
// serves, the format code BANKFORMAT takes (null: unchanged; `free_code`
// instead when OPTFORMAT is 0, null: `code` either way), the option field
// (1 to 5; 0: none) each named setting takes, a literal REFERENCE, the
// option field kept as it is (0: none) and whether SWPROOFPAY is set when
// OPTFIELD1 begins with "TRUE".
struct FormatMoves {
  std::int16_t formats[3];
  const char* code;
  const char* free_code;
  std::int8_t account, branch, sort, text, remit, reference, seed;
  const char* literal_reference;
  std::int8_t keep;
  bool proof_flag;
};
// The conversion table; FindFormat gives the row of a format number (null
// when it has none).
std::span<const FormatMoves> FormatTable();
const FormatMoves* FindFormat(std::int16_t format);

// The payee bank details (QMYPMISC) rebuilt from the old unkeyed layout
// (QM0904) through the staging table (QM0914) into the current one (QM0102).
Status RebuildPayees(Activation& a);

// Every payee with a description gets it as its own statement text.
Status StatementDescriptions(Activation& a);

// Runs `step` in a savepoint of its own: its failure rolls the savepoint
// back; one that cannot be begun is a failure.
Status InSavepoint(Activation& a, Status (*step)(Activation& a));

}  // namespace qm::activation::QMYPINIT
