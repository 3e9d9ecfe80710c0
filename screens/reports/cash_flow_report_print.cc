// The cash-flow report screen's Print: the ticked banks' passwords, the
// projection computed under its named lock and the report printed over it
// with its parameters.
#include "cash_flow_report_screen.h"

#include <algorithm>
#include <string>

#include "host/core/text.h"
#include "host/ui/names.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/screen_messages.h"
#include "cash_flow_report_parts.h"

namespace screens::reports {

namespace ui = host::ui;
using ui::Value;
using namespace cash_flow_parts;
using framework::ReportPrinter;

void CashFlowReportScreen::DoPrint() {
  computed_ = false;
  if (!CheckSelectedBankPasswords()) {
    desktop().mouse_pointer = ui::kPointerDefault;
    return;
  }
  ComputeAndPrint();
}

// Company bank security on: every ticked bank whose password security is
// on asks its password, in the grid's order; the first refusal stops.
bool CashFlowReportScreen::CheckSelectedBankPasswords() {
  if (!main().applications().security_on) return true;
  return AskBankPasswords(ds(kBanks), [](ui::DataSource& bank) { return bank.FieldValue(kSelect).Int() != 0; });
}

void CashFlowReportScreen::ComputeAndPrint() {
  if (Printing()) return;
  desktop().DoEvents();
  framework::ResourceLocks locks(services());
  // The projection is the company's: held from before the compute until
  // its print is done, so no other desktop replaces it in between.
  if (!locks.LockResource(kCashFlowLock)) {
    messages().ClearErrors();
    messages().ShowErrorMsg("", kComputeRunning);
    return;
  }
  SetEnabled(false);
  std::string failure;
  ui::DataSource& print = ds(kPrint);
  bool refused = false, print_failed = false;
  try {
    print.Put(QM_FIELD(Flow, ACCTIDFR),
              Value(host::core::TrimBlanksBothEnds(
                  control().Item(kRange, 0).Get(ui::props::kText).Text())),
              false);
    print.Put(QM_FIELD(Flow, ACCTIDTO),
              Value(host::core::TrimBlanksBothEnds(
                  control().Item(kRange, 1).Get(ui::props::kText).Text())),
              false);
    print.Put(QM_FIELD(Flow, PROCESSCMD), Value(1), false);
    computed_ = true;
    print.Process();
  } catch (const ui::UiException& e) {
    errors().Clear();
    if (print.LastReturnCode() != 0) {
      refused = true;
    } else {
      print_failed = true;
      failure = e.error().description;
    }
  }
  if (refused || print.LastReturnCode() != 0) {
    messages().ShowErrors();
  } else if (!print_failed) {
    try {
      // Not printed (not opened, cancelled at its destination, failed):
      // 20002 with the run-time error's text, empty when there is none.
      if (!PrintCashflowReport()) {
        print_failed = true;
        failure = errors().current().description;
      }
    } catch (const ui::UiException& e) {
      errors().Clear();
      print_failed = true;
      failure = e.error().description;
    }
  }
  locks.UnlockResource(kCashFlowLock);
  desktop().DoEvents();
  SetEnabled(true);
  if (print_failed) messages().ShowErrorMsg("", kPrintFailed, Value(failure));
}

bool CashFlowReportScreen::PrintCashflowReport() {
  if (Printing()) return false;
  return PrintReport("qmcflw", [this](ReportPrinter& printer) { SetParameters(printer); });
}

void CashFlowReportScreen::SetParameters(ReportPrinter& printer) {
  const auto param = [&](const std::string& name, const std::string& value) {
    SetParameter(printer, name, value);
  };
  SetStandardParameters(printer);
  const int periods = std::clamp(Int(QM_FIELD(Flow, NOPERIODS)), 0, Flow::kMaxPeriods);
  param("MCON", main().company().multicurrency ? "1" : "0");
  param("COLTO", std::to_string(periods));
  param("STARTINGYEAR", "Year Selected: " + std::string(host::core::TrimBlanksBothEnds(
                                                Text(QM_FIELD(Flow, FISCYR)))));
  param("STARTINGPERIOD", "Starting Period: " + std::to_string(Int(QM_FIELD(Flow, STRTPERIOD))) +
                              " for " + std::to_string(periods) + " Periods.");
  // The range line: a segment's range is what the run worked with.
  const std::int32_t sort = Int(QM_FIELD(Flow, SORTSEQ));
  std::string from = control().Item(kRange, 0).Get(ui::props::kText).Text();
  std::string to = control().Item(kRange, 1).Get(ui::props::kText).Text();
  std::string prefix;
  std::size_t blanks = kAccountLength;
  if (sort == 0) {
    prefix = messages().GetMsg(kAccountsPrefix);
  } else if (sort == 1) {
    prefix = messages().GetMsg(kSourcesPrefix);
    blanks = kSourceLength;
  } else {
    prefix = "G/L Segment";
    from = host::core::TrimBlanksBothEnds(Text(QM_FIELD(Flow, ACCTIDFR)));
    to = host::core::TrimBlanksBothEnds(Text(QM_FIELD(Flow, ACCTIDTO)));
    control().Item(kRange, 0).Set(ui::props::kText, from);
    control().Item(kRange, 1).Set(ui::props::kText, to);
  }
  framework::PrintModule::SetRangeParam(printer, services(), Value(from), Value(to),
                                        static_cast<std::int16_t>(blanks), &prefix, "0");
  NoteParameter("RANGEFROMTO0");
  for (int n = 1; n <= periods; ++n) {
    const std::string i = std::to_string(n);
    param("PD" + i, " Period " + Text(QM_FIELD_N(Flow, DATESTRT, , n).c_str()) + " to " +
                        Text(QM_FIELD_N(Flow, DATEEND, , n).c_str()));
  }
}

}  // namespace screens::reports
