// The source code check the setup views share: a code typed into a view
// must be a cash book source code (QM0004).
//
// The caller names its stand-alone subview slot of QM0004; the slot is
// opened for the check and closed afterwards whatever it finds. Answers 1
// when the code exists (its 30-character description into `description`
// when given) and 0 when it is refused: message 37309 with the code, or
// nothing of its own when QM0004 cannot be opened (the open has posted the
// host's message). In instance mode 6 the check is skipped (1). Nothing of
// the calling record is changed.
#pragma once

#include <string>
#include <string_view>

#include "framework/instance.h"

namespace qm::setup {

inline constexpr std::int32_t kMsgSourceCodeMissing = 37309;

int SourceCodeCheck(framework::Instance& in, int slot, std::string_view code,
                    std::string* description = nullptr);

}  // namespace qm::setup
