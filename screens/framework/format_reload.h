// ZQMain's LoadBankFormats: replaces the company's statement import formats
// (QM0049 with its record-type rows QM0062) by the built-in catalogue, and,
// when asked, the bank transaction codes (QM0050) by theirs.
//
// Every delete and every Process of one reload runs in one database
// transaction on the screen's company link: a reload that fails in any step,
// or a process killed midway, leaves the formats and codes as they were
// (deleting first and refilling after, each step written on its own, would
// leave a company without formats after a failed refill).
#pragma once

#include <functional>
#include <string_view>

#include "host/ui/data_source.h"
#include "screen_services.h"

namespace screens::framework {

// The two versions of the routine.
enum class ReloadVersion {
  kSetupScreens,     // QM6203, QM6201, QM6202
  kMatchingScreen,   // QM6200
};

struct FormatReloadOptions {
  ReloadVersion version = ReloadVersion::kSetupScreens;
  // Runs after each step with its name ("details deleted", "formats
  // reloaded", "codes reloaded"), inside the transaction.
  std::function<void(std::string_view step)> after_step;
};

// Makes the data sources ready (program ID, the screen's session and
// company link, active) unless active, composes formats and details, runs
// the reload and shows 24482 (success) or 24483 (failure, nothing
// changed). Answers True on success.
bool LoadBankFormats(const ScreenServices& services, host::ui::DataSource& formats,
                     host::ui::DataSource& details, host::ui::DataSource& codes,
                     bool reload_codes, const FormatReloadOptions& options = {});

}  // namespace screens::framework
