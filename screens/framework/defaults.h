// QMDEFS, the defaults and small conversions every screen carries: number
// fields, dates from numbers, word and byte packing, the bank password of a
// bank record and the filter that limits bank lists to the banks a user may
// use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"
#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/value.h"
#include "screen_services.h"

namespace screens::framework {

class MessageModule;

// Exactly `width` characters: a number with `decimals` decimals (none when
// 0 or less), right-aligned, the rightmost `width` kept; any other value
// right-aligned as text.
std::string FormatNumberField(const host::ui::Value& value, std::int16_t decimals,
                              std::int16_t width);
// The date yyyymmdd names; 1980-01-01 when the number has not eight
// digits, the year is above 9998, the month outside 1-12 or the day outside
// 1-31. A day past the month's end runs on into the next month.
host::core::Date NumberToDate(std::int32_t number);

// Dates. The system's short date form is the display form "YYYY-MM-DD"
// (host/core/date_time.h); a value "taken as a date" is a text in that form
// or in the digit form "YYYYMMDD" (a number of that form too). A value that
// is no date shows 10166 "Date Error. %s" in a critical box (`messages`).

// Sets a date picker to the custom format (3), the range 1900-01-31 to
// 9999-12-31 and the session date; each failing step is passed over.
void InitDateControl(host::ui::Control& picker, host::core::Date session_date);
// The date as "yyyymmdd"; no date: the box, then today as "mm-dd-yyyy"
// (month, day and year with the system's date separator "-").
std::string DateToYMDText(MessageModule* messages, const host::ui::Value& value,
                          host::core::Date today);
// An empty *value becomes the session date in the short date form (in the
// caller's variable too) and is answered so; a date given as a Date answers
// its short form; any other value is taken as a date and answers
// "YYYYMMDD". No date: the box, then today as "YYYYMMDD".
std::string DateToYYYYMMDD(MessageModule* messages, host::ui::Value* value,
                           host::core::Date session_date, host::core::Date today);
std::string DateToYYYYMMDD(host::core::Date date);
// Both values taken as dates and compared by "<", "<=", "=", ">" or ">=";
// another operator answers False. A value that is no date puts 10093 with
// "YYYYMMDD." into the session's error list and answers False.
bool CompareDates(MessageModule* messages, const host::ui::Value& a, const host::ui::Value& b,
                  std::string_view op);
// Empties the tool tip text of every control of the form.
void ClearToolTips(host::ui::Form& form);

std::int16_t MAKEWORD(std::uint8_t low, std::uint8_t high);
std::int32_t MAKEDWORD(std::int16_t low, std::int16_t high);
std::int16_t LOWORD(std::int32_t value);
std::int16_t HIWORD(std::int32_t value);
std::uint8_t LOBYTE(std::int16_t value);
std::uint8_t HIBYTE(std::int16_t value);
// MAKEWORD of the codes of the first two characters; 0 for a shorter text.
std::int16_t GetInt(std::string_view text);
// MAKEDWORD of GetInt of characters 1-2 and 3-4; 0 for a shorter text.
std::int32_t GetLong(std::string_view text);

// What BankSecurityFilter answers.
struct BankFilter {
  std::string filter;       // the filter to use
  bool used_default = false;
  std::string bank_filter;  // the same banks on BANKCODE, each test in parentheses
  // The banks of the range the user may use (trimmed codes); empty when
  // every bank is allowed (used_default without security) or none is.
  std::vector<std::string> banks;
};

// The filter that limits a list or a report on `field` to the banks of the
// range (first to last bank code) that the user may use. Whenever the
// company's application security is on and the user is not ADMIN, the banks
// are those the bank view QM0003 shows the user, each code quoted with
// FilterQuote; no bank of the range visible, or the bank view failing,
// selects nothing (the filter fails closed). With no password-protected bank
// among them and no `marker`, the default filter is answered. `field`: empty
// means "BANKCODE", "QMGLBANK" means "BANK" (the caller's variable too).
BankFilter BankSecurityFilter(const ScreenServices& services, std::string_view first,
                              std::string_view last, std::string* field,
                              std::string_view default_filter, bool marker = false);

// The bank record's password switch (SWBNKPW) into *asked, and its stored
// BANKPW value, trimmed, for CheckBankPassword. Empty with a message
// ("Error retrieving user bank password. ") when the data source is missing
// or a field cannot be read.
std::string GetBankPassword(const ScreenServices& services, host::ui::DataSource* bank,
                            bool* asked);

// The fiscal period of a date as text ("1" to "13"), from the company's
// fiscal calendar; a date outside every fiscal year gives its calendar
// month.
std::string CalcAccpacPeriod(const ScreenServices& services, host::core::Date date);
// CalcAccpacPeriod of the value taken as a date; empty when it is no date.
std::string PeriodOfDate(const ScreenServices& services, const host::ui::Value& value);
// The name of the customer (IDCUST, NAMECUST) or vendor (VENDORID,
// VENDNAME) read through the caller's data source on the customer or vendor
// view: empty when the ID is blank, Accounts Receivable (Payable) is not
// active in the company, there is no data source or no such record.
std::string CustomerName(const ScreenServices& services, std::string_view id,
                         host::ui::DataSource* customers);
std::string VendorName(const ScreenServices& services, std::string_view id,
                       host::ui::DataSource* vendors);

}  // namespace screens::framework
