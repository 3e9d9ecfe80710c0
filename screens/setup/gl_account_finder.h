// The finder the setup screens give a field that holds a G/L account (the
// bank's accounts, a source code's default account).
#pragma once

#include "host/ui/field_edit.h"

namespace screens::setup {

// A finder over the G/L accounts (GL0001): the formatted account, its
// description, whether it is active and field 4 shown, the account ID
// returned.
void FindGLAccounts(host::ui::Finder& finder);

}  // namespace screens::setup
