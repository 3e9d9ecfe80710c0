// QM0096 statement matching: the settings template, the user's settings
// rows (QM0090) and the default rule and format of a rule set.
#include "QMPLIN/user_settings.h"

#include <cstdint>
#include <string>

#include "QMPLIN/statement_matching.h"
#include "QMZQBK/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQMUL/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/view_record.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/csv_items.h"
#include "host/services/files.h"
#include "host/services/session.h"

namespace qm::matching::QMPLIN {

using namespace framework;
namespace rules = QMZQDF;
namespace formats = QMZQBK;
namespace mul = QMZQMUL;

namespace {


// The settings a user's row keeps and the record's field each goes to, in
// the order they are put: DEFCODE before BANKNO, since a put of DEFCODE
// gives the row its rule's format number.
struct Setting {
  std::int32_t row, own;
  bool text;
};
constexpr Setting kSettings[] = {
    {mul::DEFCODE, DFAULTCODE, true},     {mul::SWCLREREC, SWPURGE, false},
    {mul::SWCLREPOST, SWCLEAR, false},    {mul::SWMATCHAMT, SWAMOUNTS, false},
    {mul::SWMTCHUNRC, SWUNRECON, false},  {mul::REMARKS, REMARKS, true},
    {mul::BANKNO, BANKNO, false},         {mul::BANKINFILE, BANKINFILE, true},
    {mul::IMPFILE, IMPORTFILE, true},     {mul::SWLATRSTDT, SWLATRSTDT, false},
    {mul::SWMATCHERR, SWMATCHERR, false}, {mul::MATCHFLD, MATCHFLD, false},
};

// The user's first row of the record's bank on the settings view: true
// when there is one (the view's record holds it).
bool FindUserRow(Instance& in, const ViewRecord& row) {
  const std::string filter = "USERID = " + host::db::FilterQuote(SessionUser(in)) +
                             " AND BANKCODE = " + host::db::FilterQuote(FieldText(in, BANKCODE)) +
                             " AND UNIQUIFIER >= 0";
  if (IsError(SvOrder(row.view(), 0))) return false;
  if (IsError(SvBrowse(row.view(), filter.c_str(), 1))) return false;
  return SvFetch(row.view()) == 0;
}

// Puts the record's settings into the row, stopping at the first failure.
Status PutSettings(Instance& in, const ViewRecord& row) {
  Chain c;
  for (const Setting& s : kSettings) {
    if (s.text)
      c.PutText(row, s.row, FieldText(in, s.own));
    else
      c.PutI16(row, s.row, FieldInt16(in, s.own));
  }
  return c.status();
}

// One item of the settings template: a text of `width` characters or a
// whole number, and the record's field it goes to (0: read, not kept).
struct TemplateItem {
  bool text;
  std::size_t width;
  std::int32_t field;
};
constexpr TemplateItem kHeader{true, 9, 0};
constexpr TemplateItem kVersion{true, 4, VERSION};
constexpr TemplateItem kItems[] = {
    {true, 250, REMARKS},  {true, 250, IMPORTFILE}, {true, 3, 0},         {false, 0, BANKNO},
    {false, 0, SWAMOUNTS}, {false, 0, SWCLEAR},     {false, 0, SWUNRECON}, {false, 0, SWPURGE},
    {true, 12, 0},         {true, 12, DFAULTCODE},  {true, 50, BANKINFILE},
};
constexpr std::size_t kRuleSetItem = 9;  // index of DFAULTCODE in kItems

// Reads one item into its field; false (38351 posted) when it cannot be read.
// `position` counts the items from 1, for the message.
bool ReadItem(Instance& in, host::services::csv::ItemFile& file, const TemplateItem& item,
              int position, std::string* text) {
  if (item.text) {
    if (file.ReadText(item.width, text) != 0) {
      ErrPost(in, kTemplateItem, MessageArg::Text(std::to_string(position)));
      return false;
    }
    SessionTrace(in, *text);
    if (item.field != 0) SetFieldText(in, item.field, *text);
    return true;
  }
  std::int32_t n = 0;
  if (file.ReadNumber(&n) != 0 || n < INT16_MIN || n > INT16_MAX) {
    ErrPost(in, kTemplateItem, MessageArg::Text(std::to_string(position)));
    return false;
  }
  SessionTrace(in, "Import Long");
  SetFieldInt16(in, item.field, static_cast<std::int16_t>(n));
  return true;
}

// A row of the template's settings for a user who has none for the bank
// (the row's own checks apply to the insert).
void InsertTemplateRow(Instance& in) {
  QmViewHandle v;
  if (in.InMode(kModeNoChecks) || !OpenSlotView(in, kUserSettingsSlot, &v)) return;
  const ViewRecord row = SubviewRecord(in, kUserSettingsSlot);
  if (FindUserRow(in, row)) return;
  Chain c;
  c.Run(SvInit, row)
      .PutText(row, mul::BANKCODE, FieldText(in, BANKCODE))
      .Then([&] { return PutSettings(in, row); })
      .Run(SvInsert, row);
  if (c.failed()) SessionTrace(in, "Failed to insert record into QMZQMUL");
}

}  // namespace

bool OtherRule(Instance& in, const std::string& code, ViewRecord* out) {
  QmViewHandle v;
  if (!Slot(in, kRulesSlot, &v)) return false;
  const std::string filter =
      "DFAULTCODE = " + host::db::FilterQuote(code) + " AND CATEGORY = \"OTHER\"";
  if (IsError(SvOrder(v, 1)) || IsError(SvBrowse(v, filter.c_str(), 1))) return false;
  if (SvFetch(v) != 0) return false;
  if (out != nullptr) *out = SubviewRecord(in, kRulesSlot);
  return true;
}

Status DefaultRuleAndFormat(Instance& in) {
  ViewRecord rule;
  if (!OtherRule(in, FieldText(in, DFAULTCODE), &rule)) return kNotDone;
  SetFieldText(in, DFAULTDESC, rule.Text(rules::DFAULTDESC));
  SetFieldInt16(in, BANKNO, rule.I16(rules::BANKNO));
  QmViewHandle v;
  if (!Slot(in, kFormatSlot, &v)) return kNotDone;
  const ViewRecord format = SubviewRecord(in, kFormatSlot);
  Chain c;
  c.Run(SvInit, format).PutI16(format, formats::BANKNO, FieldInt16(in, BANKNO)).Run(SvRead, format);
  if (c.failed()) return kNotDone;
  SetFieldText(in, FMTNAME, format.Text(formats::FMTNAME));
  SetFieldInt16(in, FORMAT, format.I16(formats::FORMAT));
  return 0;
}

Status SaveSettings(Instance& in) {
  QmViewHandle v;
  if (!OpenSlotView(in, kUserSettingsSlot, &v)) return 0;
  const ViewRecord row = SubviewRecord(in, kUserSettingsSlot);
  // The row keeps the user's own settings as they are, without the checks
  // and put effects of a row the user enters.
  const bool found = FindUserRow(in, row);
  Chain c;
  if (!found) c.Run(SvInit, row).PutText(row, mul::BANKCODE, FieldText(in, BANKCODE));
  c.Mode(row, kModeSystemWriter, true)
      .Then([&] { return PutSettings(in, row); })
      .Run(found ? SvUpdate : SvInsert, row);
  row.Mode(0, true);
  return c.status();
}

Status ReadUserSettings(Instance& in) {
  QmViewHandle v;
  if (in.InMode(kModeNoChecks) || !OpenSlotView(in, kUserSettingsSlot, &v)) return 0;
  const ViewRecord row = SubviewRecord(in, kUserSettingsSlot);
  if (!FindUserRow(in, row)) {
    for (std::int32_t f : {DFAULTCODE, REMARKS, BANKINFILE, IMPORTFILE}) SetFieldText(in, f, "");
    SetFieldInt16(in, SWCLEAR, 0);
    SetFieldInt16(in, MATCHFLD, 0);
    for (std::int32_t f : {SWPURGE, SWAMOUNTS, SWUNRECON, BANKNO, SWLATRSTDT, SWMATCHERR})
      SetFieldInt16(in, f, 1);
    return 0;
  }
  for (const Setting& s : kSettings) {
    if (s.text)
      SetFieldText(in, s.own, row.Text(s.row));
    else
      SetFieldInt16(in, s.own, row.I16(s.row));
  }
  DefaultRuleAndFormat(in);
  return 0;
}

void RememberTemplate(Instance& in) {
  const std::string code = FieldText(in, BANKCODE);
  host::services::Session* s = SessionOf(in);
  if (code.empty() || s == nullptr || s->preferences() == nullptr) return;
  s->preferences()->Write(s->user_id(), kTemplateProgram, code, FieldText(in, TEMPLATE));
}

Status ReadTemplate(Instance& in) {
  if (FieldInt16(in, BATCHTYPE) == 3) return 0;
  const std::string path = FieldText(in, TEMPLATE);
  if (path.empty()) return 0;
  host::services::csv::ItemFile file;
  const Status opened = file.Open(path);
  if (opened == host::status::kInvalidValue) {
    ErrPost(in, kImportFileMissing, MessageArg::Text(path));
    return 0;
  }
  if (opened != 0) return 0;
  std::string text;
  if (!ReadItem(in, file, kHeader, 1, &text) || text != "RECONCILE") return 0;
  if (!ReadItem(in, file, kVersion, 2, &text) || text != "5.4A") return 0;
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    if (!ReadItem(in, file, kItems[i], static_cast<int>(i) + 3, &text)) return 0;
    if (i == kRuleSetItem) DefaultRuleAndFormat(in);
  }
  SessionTrace(in, "Read Template Complete");
  InsertTemplateRow(in);
  return 0;
}

}  // namespace qm::matching::QMPLIN
