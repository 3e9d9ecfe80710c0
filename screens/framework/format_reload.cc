/*
 * Replaces the import formats, and on request the codes, by deleting stored rows and having the
 * views' Process fill them again. LoadBankFormats picks a VersionRow, opens the data sources and
 * begins a transaction on the database behind the company link. A failed step throws to one catch,
 * so rollback, pointer reset and the closing message stand together after the try. The views must
 * work on that same link, or their writes would fall outside the transaction.
 */
#include "format_reload.h"

#include <cstdint>
#include <string>

#include "QMZQBK/layout.h"
#include "field_names.h"
#include "filter_texts.h"
#include "host/db/database.h"
#include "host/runtime/links.h"
#include "screen_messages.h"
#include "host/runtime/request.h"

namespace screens::framework {

namespace ui = host::ui;
namespace QMZQBK = qm::matching::QMZQBK;

namespace {

constexpr std::int32_t kReloaded = 24482, kNotReloaded = 24483;

// The formats', details' and codes' format number.
constexpr const char* kBankNo = QM_FIELD(QMZQBK, BANKNO);

struct VersionRow {
  const char* program;
  const char* deletes;  // the operator on the number of the formats, details and
                        // (matching screen) codes deleted
  bool count_codes;     // the codes' filter depends on bank 1 having codes
};
constexpr VersionRow kSetupRow{"QM6203", ">=", true};
constexpr VersionRow kMatchingRow{"QM6200", "<=", false};

// A failed step: ends the reload (the transaction is rolled back).
struct Failed {};

void Check(const ui::DataSource& ds) {
  if (ds.LastReturnCode() != 0) throw Failed{};
}

// Program, session and link are set before activation, since the view is opened with them; a data
// source already active is left as it is.
void Ready(const ScreenServices& services, ui::DataSource& ds, const char* program) {
  if (ds.active()) return;
  ds.Set(ui::props::kProgramName, std::string(program));
  ds.SetSession(&services.session->session(), services.company_link->handle());
  ds.Set(ui::props::kActive, true);
}

// The records of the data source's view that match `filter`.
std::int32_t FilterCount(ui::DataSource& ds, const std::string& filter) {
  std::int32_t count = 0;
  // The request takes a writable pointer, so the constant filter is copied first; the count comes
  // back through the second pointer.
  std::string text = filter;
  QmRequest r{};
  r.operation = QM_OP_FILTER_COUNT;
  r.word2 = 0;
  r.ptr[0] = text.data();
  r.ptr[1] = &count;
  if (!ds.view().Send(r).ok()) throw Failed{};
  return count;
}

}  // namespace

bool LoadBankFormats(const ScreenServices& services, ui::DataSource& formats,
                     ui::DataSource& details, ui::DataSource& codes, bool reload_codes,
                     const FormatReloadOptions& options) {
  const VersionRow& row =
      options.version == ReloadVersion::kMatchingScreen ? kMatchingRow : kSetupRow;
  const auto step = [&](std::string_view name) {
    if (options.after_step) options.after_step(name);
  };
  ui::Desktop* desktop = services.desktop;
  if (desktop != nullptr) desktop->mouse_pointer = ui::kPointerHourglass;
  host::db::Database* database = nullptr;
  bool begun = false, done = false;
  try {
    if (services.session == nullptr || services.company_link == nullptr) throw Failed{};
    Ready(services, details, row.program);
    Ready(services, formats, row.program);
    formats.Compose({&details});
    details.Compose({&formats});
    host::runtime::Link link;
    if (host::runtime::LinkFind(services.company_link->handle(), &link) != 0 ||
        link.database == nullptr)
      throw Failed{};
    database = link.database;
    if (database->Begin() != 0) throw Failed{};
    begun = true;

    const std::string bound = options.version == ReloadVersion::kMatchingScreen ? "10000" : "0";
    // The set-up screens delete BANKNO >= "0", the matching screen BANKNO <= "10000". Details and
    // formats share this filter.
    const std::string filter = TextCondition(kBankNo, row.deletes, bound);
    details.FilterDelete(filter, 1);
    Check(details);
    step("details deleted");
    formats.FilterDelete(filter, 1);
    Check(formats);
    formats.Process();
    Check(formats);
    step("formats reloaded");

    if (reload_codes) {
      Ready(services, codes, row.program);
      std::string code_filter = filter;
      if (row.count_codes) {
        // Counted before the delete, which would change the answer. With codes under 000001 the
        // delete starts there and leaves the rows of 000000; with a count of 0 it starts at
        // 000000.
        const bool bank_one_has_codes =
            FilterCount(codes, TextCondition(kBankNo, "=", "000001")) != 0;
        code_filter = TextCondition(kBankNo, ">=", bank_one_has_codes ? "000001" : "000000");
      }
      codes.FilterDelete(code_filter, 1);
      Check(codes);
      codes.Process();
      Check(codes);
      step("codes reloaded");
    }
    begun = false;
    done = database->Commit() == 0;
  } catch (...) {
    done = false;
  }
  // A failure before Begin succeeded leaves begun False, so there is nothing to roll back.
  if (begun) database->Rollback();
  if (desktop != nullptr) desktop->mouse_pointer = ui::kPointerDefault;
  if (services.messages != nullptr) {
    if (done)
      services.messages->ShowInfoMsg("", kReloaded);
    else
      services.messages->ShowErrorMsg("", kNotReloaded);
  }
  return done;
}

}  // namespace screens::framework
