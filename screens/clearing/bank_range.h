// What the two clearing screens share: the bank range's filter, a bank
// locked and released through the clearing process view's commands 10 and
// 11, the question for a bank in use, and date arithmetic on the views'
// date texts.
#pragma once

#include <string>
#include <string_view>

#include "host/core/date_time.h"
#include "host/core/text.h"
#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "screens/framework/screen_messages.h"

namespace screens::clearing {

// "(BANKCODE >= from AND BANKCODE <= to)", each code a quoted value: a code
// holding a quote or backslash matches only itself.
std::string BankRangeFilter(std::string_view from, std::string_view to);

// Whether two ranges are the same banks, without regard to letter case.
bool SameRange(std::string_view from, std::string_view to, std::string_view last_from,
               std::string_view last_to);

// The bank locked for this session through QM0092 command 10: true when
// the view answered 0. What the view posts for a refusal is taken off the
// session's list: the refusal is the answer.
bool LockBank(host::ui::DataSource& clearing, const std::string& bank,
              framework::MessageModule& messages);
// Command 11 for the bank; the answer is not looked at.
void UnlockBank(host::ui::DataSource& clearing, const std::string& bank);

// Reads the list's rows again when it goes: a walk of the list's data
// source leaves it on another record than the list's current row, which
// the list would otherwise take for the record it shows.
class ListRefresh {
 public:
  explicit ListRefresh(host::ui::ViewGrid& list) : list_(list) {}
  ~ListRefresh() { list_.Refresh(); }
  ListRefresh(const ListRefresh&) = delete;
  ListRefresh& operator=(const ListRefresh&) = delete;

 private:
  host::ui::ViewGrid& list_;
};

// A switch of the list (CLEARBANK, CLEARHIST) shown as "Yes" or "No" in
// its cell-text event; other columns keep their text.
void ShowSwitch(host::ui::Event& e);

// A bank's switch of the list flipped (1 becomes 0, anything else 1) and
// the bank updated.
void ToggleSwitch(host::ui::DataSource& banks, const std::string& field);

// "Cannot clear bank CODE as it is in use. Clear remaining banks?" (No the
// default): true for Yes.
bool ClearRemainingBanks(framework::MessageModule& messages, std::string_view bank);

// A view's date text as a date (empty: the empty date).
host::core::Date DateOf(const host::ui::Value& value);
// `days` days before `date`.
host::core::Date DaysBefore(host::core::Date date, std::int64_t days);
// The date as the views take it ("YYYY-MM-DD").
std::string DateText(host::core::Date date);

}  // namespace screens::clearing
