// What the EFT bank codes screen's files share: the names of the bank's
// code and format controls.
#pragma once

namespace screens::setup::eft_bank_codes_parts {

inline constexpr char kYpBankCode[] = "fecQMBANK_BANKCODE";
inline constexpr char kYpFormat[] = "fecQMYPBANK_BANKFORMAT";

}  // namespace screens::setup::eft_bank_codes_parts
