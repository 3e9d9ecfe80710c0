// The small forms the matching editor opens on its current statement line:
// the posting period frmDate (the line's FISCYR and PERIOD, offered from
// the ledger of the line's entry type) and the optional fields frmOpt (the
// framework's one form over the line's header and detail values). Each
// reports a change through `changed`; the editor then updates the line.
#pragma once

#include <string>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class StatementMatchingScreen;

// The ledger whose fiscal periods a line's entry type posts in: 0 the cash
// book "QM", 1 "AP", 2 "AR".
std::string LedgerOfEntryType(std::int32_t entry_type);
// Shows the line's period on a period picker, offered from the ledger of
// the line's entry type.
void ShowLinePeriod(host::ui::Control& picker, host::ui::DataSource& line);
// Puts the picker's period into the line's FISCYR and PERIOD (verified);
// false with the session's errors shown when the view refused it.
bool PutLinePeriod(framework::ScreenShell& screen, host::ui::Control& picker,
                   host::ui::DataSource& line);

class PostingPeriodForm {
 public:
  PostingPeriodForm(StatementMatchingScreen& screen, host::ui::DataSource& line, bool* changed);
  ~PostingPeriodForm();
  PostingPeriodForm(const PostingPeriodForm&) = delete;
  PostingPeriodForm& operator=(const PostingPeriodForm&) = delete;
  host::ui::Form& form() const { return *form_; }
  void Show(host::ui::Form* owner);

 private:
  void Picked();
  StatementMatchingScreen& screen_;
  host::ui::DataSource& line_;
  bool* changed_;
  host::ui::Form* form_ = nullptr;
  bool showing_ = false;
};

// The line's optional fields (Batch Header at location 0 from `header`,
// Batch Detail at 1 from `detail`), shown modally over `owner`; the form's
// size is kept under "FORM_HEIGHT" and "FORM_WIDTH" of QM6200.
void ShowLineOptionalFields(StatementMatchingScreen& screen, host::ui::DataSource& line,
                            host::ui::DataSource& header, host::ui::DataSource& detail,
                            bool read_only, host::ui::Form* owner);

}  // namespace screens::matching
