// CP0051: posting of payroll cheques (table CPPOST, which keeps no rows).
// Process posts the entered cheques (CP0050 status 1) of the banks from
// field 1 to field 2, in one transaction: each writes its Bank Services
// line (BK0840, source application "CP", inserted already in status 3: a
// payroll cheque has no later update) and takes status 3 with the line's
// serial. A failure leaves every cheque as it was.
#include <string>
#include <vector>

#include "framework/chain.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/ledger_documents.h"
#include "modules/module_view.h"

namespace host::modules::cp {
namespace {

using qm::framework::Chain;
using qm::framework::Instance;
using qm::framework::ViewRecord;

constexpr ModuleField kFields[] = {{1, "BANKFROM", kText, 8}, {2, "BANKTO", kText, 8}};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"CP0050", "BK0840"};
enum : int { kChequesSlot, kBankLinesSlot };

std::string BankOf(Instance& in, std::int32_t field) {
  return core::Trimmed(std::string(reinterpret_cast<const char*>(in.FieldPtr(field)), 8));
}

Status PostCheques(Instance& in) {
  namespace sa = qm::framework::standalone;
  for (int slot : {kChequesSlot, kBankLinesSlot})
    if (Status s = sa::SubviewEnsureOpen(in, slot); qm::framework::IsError(s)) return s;
  const ViewRecord cheques = qm::framework::SubviewRecord(in, kChequesSlot),
                   line = qm::framework::SubviewRecord(in, kBankLinesSlot);
  const std::string filter = "STATUS = 1 AND IDBANK >= " + db::FilterQuote(BankOf(in, 1)) +
                             " AND IDBANK <= " + db::FilterQuote(BankOf(in, 2));
  struct Key {
    std::string bank, cheque;
  };
  std::vector<Key> entered;
  Status s = SvBrowse(cheques.view(), filter.c_str(), 1);
  while (!qm::framework::IsError(s) && SvFetch(cheques.view()) == 0)
    entered.push_back({cheques.Raw("IDBANK"), cheques.Raw("CHECKNUM")});
  if (qm::framework::IsError(s)) return s;
  if (entered.empty()) return 0;
  if (qm::framework::IsError(s = qm::framework::TransactionBegin(in))) return s;
  for (const Key& k : entered) {
    Chain c;
    c.Run(SvRecordClear, cheques)
        .PutText(cheques, "IDBANK", k.bank)
        .PutText(cheques, "CHECKNUM", k.cheque)
        .Run(SvRead, cheques);
    ledger::BankLine value;
    value.bank = core::Trimmed(cheques.Text("IDBANK"));
    value.application = "CP";
    value.status = 3;
    value.reference = cheques.Text("CHECKNUM");
    value.date = cheques.Day("CHECKDATE");
    value.fiscal_date = cheques.Day("PERENDDATE");
    value.payor = cheques.Text("EMPLOYEE");
    value.amount = cheques.Dec("AMOUNT");
    value.rate_type = cheques.Text("RATETYPE");
    value.currency = cheques.Text("CURRENCY");
    value.payor_text = cheques.Text("EMPNAME");
    value.description = cheques.Text("TEXTDESC");
    value.comment = cheques.Text("COMMENT");
    std::int32_t serial = 0;
    c.Then([&] { return ledger::InsertBankLine(line, value, &serial); })
        .PutI16(cheques, "STATUS", 3)
        .Then([&] { return cheques.PutI32("BKSERIAL", serial); })
        .Run(SvUpdate, cheques);
    if (c.failed()) {
      qm::framework::TransactionRollback(in);
      return c.status();
    }
  }
  return qm::framework::TransactionCommit(in);
}

const ModuleView kView({.roto_id = "CP0051", .table = "CPPOST", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = PostCheques});

}  // namespace
}  // namespace host::modules::cp

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cp::kView)
