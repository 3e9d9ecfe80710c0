/*
 * Stateless helpers for screens: they format numbers, turn loosely typed values into dates, pack
 * and split words and bytes, build bank filters, and look up passwords, periods and party names.
 * Values that may be dates go through AsDate, and each function picks its own answer when that
 * fails. The functions that need the session, the desktop or the company link get them in a
 * ScreenServices and test the pointers they use for null, so a missing service leads to a fallback
 * result instead of a crash. Failures are mostly shown to the user here and then turned into an
 * ordinary return value.
 */
#include "defaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "QMBANK/layout.h"
#include "QMGLEN/layout.h"
#include "field_names.h"
#include "filter_texts.h"
#include "host/core/field_text.h"
#include "host/core/text.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/password_verifier.h"
#include "host/services/session.h"
#include "screen_messages.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "view_access.h"

namespace screens::framework {
namespace AP0015 = host::modules::AP0015;
namespace AR0024 = host::modules::AR0024;
namespace QMBANK = qm::setup::QMBANK;
namespace QMGLEN = qm::glentries::QMGLEN;

namespace ui = host::ui;

namespace {

// Compared exactly, after blanks are trimmed from the session's user ID; this user gets the
// default filter without the bank list being read.
constexpr char kAllBanksUser[] = "ADMIN";

// Pads on the left, or keeps only the last `width` characters of a longer text. A width of 0
// therefore gives an empty string.
std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() >= width) return text.substr(text.size() - width);
  return std::string(width - text.size(), ' ') + text;
}

// A filter that no record passes, on a text field.
std::string Nothing(const std::string& field) {
  return "(" + field + " = \"\" AND " + field + " != \"\")";
}

}  // namespace

// Numbers are printed with fixed decimals (negative counts as 0), other values and booleans as
// their own text, and both are right-aligned. For example 1234.5 with 2 decimals and width 10
// gives three blanks and "1234.50". A width of 0 or less gives an empty string.
std::string FormatNumberField(const ui::Value& value, std::int16_t decimals, std::int16_t width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (!value.is_numeric() || value.is_bool()) return RightAligned(value.Text(), w);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals > 0 ? static_cast<int>(decimals) : 0,
                value.Number());
  return RightAligned(buffer, w);
}

// Reads a number of the form YYYYMMDD; whatever fails the range test gives 1 January 1980. Days up
// to 31 pass for every month, so 20230231 becomes 1 February plus 30 days, which is 3 March 2023.
host::core::Date NumberToDate(std::int32_t number) {
  const int year = number / 10000, month = number / 100 % 100, day = number % 100;
  const host::core::Date fallback{19800101};
  // Only a number of eight digits is a date (a seven-digit one is no
  // year of four digits).
  if (number < 10000000 || year > 9998 || month < 1 || month > 12 || day < 1 || day > 31) return fallback;
  // The first of the month, then the days: a day past the month's end runs
  // on into the next month.
  host::core::Date out;
  if (host::core::DateAddDays(host::core::Date{year * 10000 + month * 100 + 1}, day - 1, &out) !=
      0)
    return fallback;
  return out;
}

namespace {

constexpr std::int32_t kDateError = 10166, kInvalidDateFormat = 10093;

// A value taken as a date: a text in the display or the digit form, or a
// number of the digit form. False for anything else and for the empty date.
bool AsDate(const ui::Value& value, host::core::Date* out) {
  // Booleans and empty values are turned away before the conversion to text, so the parser never
  // sees them. `out` is written only on success.
  if (value.empty() || value.is_bool()) return false;
  std::string text = value.Text();
  host::core::Date d;
  if (host::core::DateParse(text, &d) != 0 || d.IsEmpty()) return false;
  *out = d;
  return true;
}

// Without a message module nothing is shown, but the callers still go on to return their
// substitute date.
void ShowDateError(MessageModule* messages, const ui::Value& value) {
  if (messages == nullptr) return;
  const std::string text =
      messages->GetMsg(kDateError, "\"" + value.Text() + "\" is no date.");
  std::string title;
  messages->ShowMsgBox(text, ui::kBoxCritical | ui::kBoxOk, &title);
}

}  // namespace

void InitDateControl(ui::Control& picker, host::core::Date session_date) {
  const std::pair<const char*, ui::Value> steps[] = {
      {"Format", 3},
      {"MaxDate", "9999-12-31"},
      {"MinDate", "1900-01-31"},
      {ui::props::kValue, host::core::DateDisplay(session_date)},
  };
  // Each property has its own try block, so a picker that refuses one still gets the others. The
  // value comes last, after the format and the limits it has to fit.
  for (const auto& [property, value] : steps) {
    try {
      picker.Set(property, value);
    } catch (...) {
    }
  }
}

// The result has two shapes: a valid date comes back as plain digits, anything else shows the
// error and gives today as month-day-year, so 20240305 becomes "03-05-2024".
std::string DateToYMDText(MessageModule* messages, const ui::Value& value, host::core::Date today) {
  host::core::Date d;
  if (AsDate(value, &d)) return host::core::DateDigits(d);
  ShowDateError(messages, value);
  const std::string digits = host::core::DateDigits(today);
  return digits.substr(4, 2) + "-" + digits.substr(6, 2) + "-" + digits.substr(0, 4);
}

std::string DateToYYYYMMDD(host::core::Date date) { return host::core::DateDisplay(date); }

std::string DateToYYYYMMDD(MessageModule* messages, ui::Value* value,
                           host::core::Date session_date, host::core::Date today) {
  // Blank input must be caught before AsDate, which rejects it and would bring up the error box.
  // Here it means the session date, which is also written back to `value`; in the error case below
  // `value` stays as it was.
  if (value->empty() || (value->is_text() && host::core::TrimBlanksBothEnds(value->Text()).empty())) {
    *value = host::core::DateDisplay(session_date);
    return value->Text();
  }
  host::core::Date d;
  if (AsDate(*value, &d)) return host::core::DateDigits(d);
  ShowDateError(messages, *value);
  return host::core::DateDigits(today);
}

// False can also mean that a side is no date or that `op` is unknown, so it does not prove the
// opposite relation. Callers that need the difference must check the values first.
bool CompareDates(MessageModule* messages, const ui::Value& a, const ui::Value& b,
                  std::string_view op) {
  host::core::Date x, y;
  if (!AsDate(a, &x) || !AsDate(b, &y)) {
    if (messages != nullptr) messages->PutErrorMsg("", kInvalidDateFormat, "YYYYMMDD.");
    return false;
  }
  if (op == "<") return x < y;
  if (op == "<=") return x <= y;
  if (op == "=") return x == y;
  if (op == ">") return x > y;
  if (op == ">=") return x >= y;
  return false;
}

// A control that refuses the change is skipped so that the rest are still cleared; the form's
// error list is emptied at the end in any case.
void ClearToolTips(ui::Form& form) {
  for (ui::Control* control : form.Controls()) {
    if (!control->Has(ui::props::kToolTipText)) continue;
    try {
      control->Set(ui::props::kToolTipText, std::string());
    } catch (...) {
    }
  }
  form.errors().Clear();
}

// The result is signed: 0x34 and 0x12 give 0x1234, while a high byte of 0x80 or more gives a
// negative number.
std::int16_t MAKEWORD(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}
std::int32_t MAKEDWORD(std::int16_t low, std::int16_t high) {
  // Both halves go through uint16_t first. Without that a negative low word would be sign-extended
  // and overwrite the high word; with it, low -1 and high 0 give 65535.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                                   (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high))
                                    << 16));
}
std::int16_t LOWORD(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
}
std::int16_t HIWORD(std::int32_t value) {
  // The shift is done on the unsigned value so that no sign bits are drawn in; the cast then gives
  // the word its own sign.
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(value) >> 16);
}
std::uint8_t LOBYTE(std::int16_t value) {
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0xFF);
}
std::uint8_t HIBYTE(std::int16_t value) {
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
}
// Takes the first two bytes, low byte first, and ignores the rest; a shorter text gives 0.
std::int16_t GetInt(std::string_view text) {
  if (text.size() < 2) return 0;
  return MAKEWORD(static_cast<std::uint8_t>(text[0]), static_cast<std::uint8_t>(text[1]));
}
// Low word first, as in GetInt: the bytes 1, 0, 2, 0 give the words 1 and 2, which make 0x00020001
// or 131073. Fewer than four bytes give 0.
std::int32_t GetLong(std::string_view text) {
  if (text.size() < 4) return 0;
  return MAKEDWORD(GetInt(text.substr(0, 2)), GetInt(text.substr(2, 2)));
}

BankFilter BankSecurityFilter(const ScreenServices& services, std::string_view first,
                              std::string_view last, std::string* field,
                              std::string_view default_filter, bool marker) {
  BankFilter out;
  host::services::Session* session =
      services.session != nullptr && services.session->IsOpened() ? &services.session->session()
                                                                  : nullptr;
  // This way out comes before `field` is filled in, so the caller's field name stays untouched and
  // `bank_filter` and `banks` keep their initial values.
  if (session != nullptr &&
      (!session->application_security() || host::core::TrimBlanksBothEnds(session->user_id()) == kAllBanksUser)) {
    out.filter = std::string(default_filter);
    out.used_default = true;
    return out;
  }
  // An empty name is replaced in the caller's string too, so the caller learns which field the
  // filter is on.
  if (field->empty()) *field = QM_FIELD(QMBANK, BANKCODE);
  if (*field == "QMGLBANK") *field = QM_FIELD(QMGLEN, BANK);  // the G/L entries' bank
  const std::string nothing = Nothing(*field);
  // Both filters start out passing no record. Every return from here to the end of the browse,
  // including a missing session and a failed open or browse, therefore shows no banks instead of
  // all of them.
  out.bank_filter = Nothing(QM_FIELD(QMBANK, BANKCODE));
  out.filter = nothing;
  if (session == nullptr) return out;

  ViewAccess banks(services);
  if (banks.ViewOpen(QMBANK::kRotoId, "QM") == 0) {
    if (services.desktop != nullptr)
      services.desktop->MsgBox("Error opening qm0003. " + banks.failure_description());
    return out;
  }
  std::string range;
  // With neither end given the range stays empty and the browse is not limited by bank code.
  if (!first.empty() || !last.empty())
    range = TextRange(QM_FIELD(QMBANK, BANKCODE), first, last);
  if (!banks.ViewBrowse(range, true)) {
    if (services.messages != nullptr)
      services.messages->ShowErrorMsg(
          "Error opening Bank Accounts Security for bank account validation. " +
          banks.failure_description());
    banks.ViewClose();
    return out;
  }
  std::string list, bank_list;
  bool protected_bank = false;
  int count = 0;
  while (banks.MoveNext()) {
    const std::string code(
        host::core::TrimBlanksBothEnds(banks.ViewGet(QM_FIELD(QMBANK, BANKCODE)).Text()));
    // One such bank among those read is enough to switch the whole result from the default filter
    // to the explicit list.
    if (banks.ViewGet(QM_FIELD(QMBANK, SWPWACTIVE)).Int() != 0) protected_bank = true;
    out.banks.push_back(code);
    // The same codes build two lists: one on the caller's field, and one on the bank table's own
    // code field with each condition in parentheses. The separator is left out for the first bank
    // only.
    list += (count == 0 ? "" : " OR ") + TextCondition(*field, "=", code);
    bank_list += std::string(count == 0 ? "(" : " OR (") + TextCondition(QM_FIELD(QMBANK, BANKCODE), "=", code) + ")";
    ++count;
  }
  banks.ViewClose();
  if (count == 0) return out;  // no bank of the range visible: nothing
  // The outer parentheses keep the OR chain together as one operand when the filter is joined to
  // other conditions with AND.
  if (marker || protected_bank) {
    out.filter = "(" + list + ")";
    out.bank_filter = "(" + bank_list + ")";
    return out;
  }
  // No listed bank calls for the restriction, so the caller's own filter serves; `bank_filter`
  // still names the banks that were read.
  out.filter = std::string(default_filter);
  out.used_default = true;
  out.bank_filter = "(" + bank_list + ")";
  return out;
}

std::string GetBankPassword(const ScreenServices& services, ui::DataSource* bank, bool* asked) {
  *asked = false;
  try {
    // Raised inside the try block, so a null source is reported to the user like any other read
    // failure and the function returns an empty string.
    if (bank == nullptr) ui::Raise(ui::kErrInvalidCall, "GetBankPassword", "No data source.");
    *asked = bank->FieldValue(QM_FIELD(QMBANK, SWBNKPW)).Int() != 0;
    const ui::DSField& field = bank->Field(QM_FIELD(QMBANK, BANKPW));
    const std::string text = bank->FieldValue(QM_FIELD(QMBANK, BANKPW)).Text();
    if (field.type != host::core::FieldType::kBytes) return std::string(host::core::TrimBlanksBothEnds(text));
    // A bytes field reads as hexadecimal digits: the stored bytes are what
    // the check compares, and a blank value (all zero bytes or blanks) is
    // no stored password.
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!host::core::FieldFromText({field.type, field.size, 0}, text, &bytes, &error))
      ui::Raise(ui::kErrInvalidCall, "GetBankPassword", error);
    if (host::services::VerifierBlank(bytes.data(), static_cast<int>(bytes.size()))) return {};
    // Built from the byte range and not from a C string, so zero bytes inside the value are kept.
    return std::string(bytes.begin(), bytes.end());
  } catch (const ui::UiException& e) {
    if (services.messages != nullptr)
      services.messages->ShowErrorMsg(std::string("Error retrieving user bank password. ") +
                                      e.what());
  } catch (...) {
    if (services.messages != nullptr)
      services.messages->ShowErrorMsg("Error retrieving user bank password. ");
  }
  return {};
}

// Without an open session, or when the calendar has no answer for the date, the calendar month
// stands in: 20240315 / 100 is 202403, and % 100 leaves "3", with no leading zero.
std::string CalcAccpacPeriod(const ScreenServices& services, host::core::Date date) {
  host::services::FiscalPeriodRef period;
  if (services.session != nullptr && services.session->IsOpened() &&
      host::services::PeriodOfDate(services.session->session(), date, &period) == 0)
    return std::to_string(period.period);
  return std::to_string(date.ymd / 100 % 100);
}

// Unlike the conversions above, a value that is no date gives an empty string without any message.
std::string PeriodOfDate(const ScreenServices& services, const ui::Value& value) {
  host::core::Date date;
  return AsDate(value, &date) ? CalcAccpacPeriod(services, date) : std::string();
}

namespace {

// The name field of the record `id` names, read through `ds`, when the
// application is active in the company.
std::string PartyName(const ScreenServices& services, std::string_view id, ui::DataSource* ds,
                      std::string_view application, const char* key, const char* name) {
  // The cheap tests come first, so a blank ID or a missing source never causes the list of
  // applications to be read.
  if (host::core::TrimBlanksBothEnds(id).empty() || ds == nullptr || services.company_link == nullptr) return {};
  std::vector<host::services::Application> active;
  // A failure to read the list counts as the application not being active.
  if (services.company_link->ActiveApplications(&active) != 0 ||
      std::none_of(active.begin(), active.end(),
                   [&](const auto& a) { return a.code == application; }))
    return {};
  try {
    // The key is put into the caller's data source itself, and the name is read from there only
    // once Read has succeeded. A record that is not found gives an empty name, silently.
    if (!ds->Put(key, ui::Value(std::string(id))) || !ds->Read()) return {};
    return std::string(host::core::TrimBlanksBothEnds(ds->FieldValue(name).Text()));
  } catch (const ui::UiException&) {
    return {};
  }
}

}  // namespace

// Needs "AR" active in the company; `customers` must be a source that carries the AR0024 fields.
std::string CustomerName(const ScreenServices& services, std::string_view id,
                         ui::DataSource* customers) {
  return PartyName(services, id, customers, "AR", QM_FIELD(AR0024, IDCUST),
                   QM_FIELD(AR0024, NAMECUST));
}

// The same lookup for "AP", on the AP0015 fields.
std::string VendorName(const ScreenServices& services, std::string_view id,
                       ui::DataSource* vendors) {
  return PartyName(services, id, vendors, "AP", QM_FIELD(AP0015, VENDORID),
                   QM_FIELD(AP0015, VENDNAME));
}

}  // namespace screens::framework
