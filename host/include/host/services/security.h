// Security rights of the session's user.
//
// A right is granted by resource name: a screen's program ID ("QM1200") or a
// named right ("QMBTCHES" see all users' batches, "QMTOPOST" set a batch
// ready to post, "YPALLOW" offer the EFT batch type). The user "ADMIN" holds
// every right, and so does every user while application security is off for
// the company; otherwise the company's data decides.
#pragma once

#include <string_view>

#include "host/core/status.h"

namespace host::services {

class Session;

// kNotFound when the session's user no longer exists (security on, user not
// ADMIN); the store's status on failure; *granted untouched on any failure.
Status HasRight(const Session& session, std::string_view resource, bool* granted);

}  // namespace host::services
