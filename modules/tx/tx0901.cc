// TX0901: Tax Services tax calculation, the tax of one detail line for the
// authorities of its tax group.
//
// The view stores nothing. Its rows, one per authority, live with the open
// instance (its view state) from Insert until Cancel or
// Close, and its one record is the process form's parameter block. A caller
// runs one calculation as:
//   Cancel                          drops the rows of an earlier calculation;
//   per authority: put 1 (code), 2 and 3 (the authority's limits), 4; Insert
//                                   adds the authority's row (a blank or
//                                   repeated code: 1140, nothing added);
//   put 5 (decimals), 6; Init       starts the line: the record is
//                                   initialised but keeps 5 and 6, every
//                                   row's line values and results are cleared;
//   per authority: put 7, 8 (code), 11 (rate), 12 (tax included), 13, 38,
//   39; Update                      sets the row of authority 8 (none: 1020);
//   put 10 (amount), 14, 15 (inclusive mode 1 none, 2 mixed, 3 all), 16;
//   Process                         computes every row (tax_calculation.h);
//   Browse "" and Fetch             gives the rows in the order inserted (a
//                                   descending browse the reverse), each with
//                                   19 the rate, 26 the tax, 37 the taxable base.
// Process refuses with 1140 an inclusive mode outside 1 to 3 and decimals
// outside 0 to 3, and with 1000 a result the amount fields cannot hold; the
// rows keep their earlier results then. Browse refuses any filter but a
// blank one (1140): the rows are few and a caller wants them all. Fields 2,
// 3, 4, 6, 7, 13, 14, 16, 38 and 39 are kept as given; the calculation does
// not use them. Create and Drop answer 0 and touch no table.
#include <cstring>
#include <string>
#include <vector>

#include "framework/forms/process_form.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "modules/module_view.h"
#include "tax_calculation.h"

namespace host::modules::tx {
namespace {

using namespace qm::framework;
using Image = std::vector<std::uint8_t>;

enum Field : std::int32_t {
  kAuthority = 1, kDecimals = 5, kLines = 6, kLine = 7, kLineAuthority = 8, kAmount = 10,
  kRate = 11, kIncluded = 12, kGroupSwitch = 13, kCommand = 14, kInclusiveMode = 15,
  kOption = 16, kRateUsed = 19, kTax = 26, kTaxableBase = 37, kGroupSwitch2 = 38,
  kGroupReference = 39,
};

constexpr ModuleField kFields[] = {
    {1, "AUTHORITY", kText, 12},        {2, "MINTAX", kDecimal, 10, 3},
    {3, "MAXTAX", kDecimal, 10, 3},     {4, "AUTHDATA", kText, 20},
    {5, "DECIMALS", kInt16, 2},         {6, "LINES", kInt16, 2},
    {7, "LINE", kInt16, 2},             {8, "LINEAUTH", kText, 12},
    {10, "AMOUNT", kDecimal, 10, 3},    {11, "RATE", kDecimal, 8, 5},
    {12, "TAXINCL", kInt16, 2},         {13, "GRPSWITCH", kInt16, 2},
    {14, "CALCCMD", kInt16, 2},         {15, "INCLMODE", kInt16, 2},
    {16, "CALCOPTION", kInt16, 2},      {19, "TAXRATE", kDecimal, 8, 5},
    {26, "TAXAMOUNT", kDecimal, 10, 3}, {37, "TAXBASE", kDecimal, 10, 3},
    {38, "GRPSWITCH2", kInt16, 2},      {39, "GRPREF", kText, 12},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

// A line's own values and results: what Init clears in every row.
constexpr std::int32_t kLineFields[] = {kLine,           kLineAuthority, kAmount,  kRate,
                                        kIncluded,       kGroupSwitch,   kCommand, kInclusiveMode,
                                        kOption,         kRateUsed,      kTax,     kTaxableBase,
                                        kGroupSwitch2,   kGroupReference};
// What Update takes into the authority's row.
constexpr std::int32_t kUpdateFields[] = {kLine,        kRate,         kIncluded,
                                          kGroupSwitch, kGroupSwitch2, kGroupReference};
// What Process copies into every row beside the results.
constexpr std::int32_t kProcessFields[] = {kDecimals, kLines,         kAmount,
                                           kCommand,  kInclusiveMode, kOption};
constexpr int kMaxDecimals = 3;  // the decimals of the tax and base fields
constexpr const char* kViewName = "Tax Calculation";

// The view's state of an instance: the calculation's rows, freed at Close.
struct Calculation {
  std::vector<Image> rows;  // record images, in the order inserted
  std::size_t next = 0;     // rows fetched so far in the running browse
};

Calculation& CalculationOf(Instance& in) { return ViewStateOf<Calculation>(in); }

// ---- Field access on the record and on row images ----

const FieldRecord& Rec(const Instance& in, std::int32_t f) { return FieldOf(in.def(), f); }
std::uint8_t* In(Instance& in, Image& image, std::int32_t f) {
  return image.data() + Rec(in, f).offset;
}
Image& Record(Instance& in) { return RecordImageOf(in); }

void CopyField(Instance& in, Image& from, Image& to, std::int32_t f) {
  std::memcpy(In(in, to, f), In(in, from, f), Rec(in, f).size);
}
std::int16_t Int16(Instance& in, Image& image, std::int32_t f) {
  std::int16_t v = 0;
  std::memcpy(&v, In(in, image, f), sizeof v);
  return v;
}
std::string Text(Instance& in, Image& image, std::int32_t f) {
  std::string t(reinterpret_cast<const char*>(In(in, image, f)), Rec(in, f).size);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}
Status ReadDecimal(Instance& in, Image& image, std::int32_t f, core::Decimal* out) {
  const FieldRecord& r = Rec(in, f);
  return core::PackedRead(In(in, image, f), r.size, r.decimals, out);
}
Status WriteDecimal(Instance& in, Image& image, std::int32_t f, const core::Decimal& v) {
  const FieldRecord& r = Rec(in, f);
  return core::PackedWrite(v, r.size, r.decimals, In(in, image, f));
}

Status Refuse(Instance& in, Status status, const std::string& value) {
  PostMessage(SessionOf(in), msg::kInvalidValue, MessageArg::Text(kViewName),
              MessageArg::Text(value));
  return status;
}

Image* FindRow(Instance& in, Calculation& c, const std::string& authority) {
  for (Image& row : c.rows)
    if (Text(in, row, kAuthority) == authority) return &row;
  return nullptr;
}

// ---- Hooks ----

Status InsertRow(Instance& in) {
  Calculation& c = CalculationOf(in);
  const std::string code = Text(in, Record(in), kAuthority);
  if (code.empty() || FindRow(in, c, code) != nullptr)
    return Refuse(in, vs::kInvalidValue, code.empty() ? "AUTHORITY" : code);
  c.rows.push_back(Record(in));
  return 0;
}

Status UpdateRow(Instance& in) {
  Calculation& c = CalculationOf(in);
  const std::string code = Text(in, Record(in), kLineAuthority);
  Image* row = FindRow(in, c, code);
  if (row == nullptr) return Refuse(in, vs::kNotFound, code.empty() ? "LINEAUTH" : code);
  for (std::int32_t f : kUpdateFields) CopyField(in, Record(in), *row, f);
  return 0;
}

// The results go into copies of the rows first, so that a refusal leaves
// the rows as they were.
Status ProcessRows(Instance& in) {
  Calculation& c = CalculationOf(in);
  const std::int16_t mode = Int16(in, Record(in), kInclusiveMode);
  const std::int16_t decimals = Int16(in, Record(in), kDecimals);
  if (mode < 1 || mode > 3)
    return Refuse(in, vs::kInvalidValue, "INCLMODE " + std::to_string(mode));
  if (decimals < 0 || decimals > kMaxDecimals)
    return Refuse(in, vs::kInvalidValue, "DECIMALS " + std::to_string(decimals));
  core::Decimal amount;
  std::vector<AuthorityRate> rates(c.rows.size());
  Status s = ReadDecimal(in, Record(in), kAmount, &amount);
  for (std::size_t i = 0; s == 0 && i < c.rows.size(); ++i) {
    s = ReadDecimal(in, c.rows[i], kRate, &rates[i].rate);
    rates[i].included = Int16(in, c.rows[i], kIncluded) != 0;
  }
  std::vector<AuthorityTax> taxes;
  if (s == 0) s = CalculateTax(amount, rates, static_cast<InclusiveMode>(mode), decimals, &taxes);
  std::vector<Image> rows = c.rows;
  for (std::size_t i = 0; s == 0 && i < rows.size(); ++i) {
    for (std::int32_t f : kProcessFields) CopyField(in, Record(in), rows[i], f);
    s = WriteDecimal(in, rows[i], kRateUsed, rates[i].rate);
    if (s == 0) s = WriteDecimal(in, rows[i], kTax, taxes[i].tax);
    if (s == 0) s = WriteDecimal(in, rows[i], kTaxableBase, taxes[i].taxable_base);
  }
  if (s != 0) return Refuse(in, vs::kGeneral, "AMOUNT");
  c.rows = std::move(rows);
  c.next = 0;
  RestartBrowse(in);
  return 0;
}

constexpr Hooks MakeHooks() {
  Hooks h;
  h.insert = InsertRow;
  h.update = UpdateRow;
  h.process = ProcessRows;
  return h;
}
constexpr Hooks kHooks = MakeHooks();

// ---- Operations that replace the process form's ----

Status OpInitLine(Call& call) {
  Instance& in = call.in();
  Calculation& c = CalculationOf(in);
  Image kept = Record(in);
  Status s = OpInit(call);
  if (IsError(s)) return s;
  for (std::int32_t f : {kDecimals, kLines}) CopyField(in, kept, Record(in), f);
  for (Image& row : c.rows)
    for (std::int32_t f : kLineFields) core::FieldBlank(Rec(in, f).shape(), In(in, row, f));
  c.next = 0;
  return s;
}

Status OpCancelRows(Call& call) {
  Instance& in = call.in();
  CalculationOf(in) = Calculation{};
  return OpCancel(call);
}

Status StartBrowse(Instance& in, const char* filter, bool ascending) {
  const std::string text = filter != nullptr ? filter : "";
  if (text.find_first_not_of(' ') != std::string::npos)
    return Refuse(in, vs::kInvalidValue, text);
  StartOwnBrowse(in, ascending);
  return 0;
}
Status OpBrowseRows(Call& call) {
  return StartBrowse(call.in(), static_cast<const char*>(call.request.ptr[0]),
                     call.request.word4 != 0);
}
Status OpFilterSelectRows(Call& call) {
  return StartBrowse(call.in(), static_cast<const char*>(call.request.ptr[0]),
                     (call.request.word2 & 1) != 0);
}

Status FetchRow(Instance& in, std::int32_t name) {
  if (Status p = PermissionCheck(in, 8, name)) return p;
  Calculation& c = CalculationOf(in);
  if (TakeBrowseRestart(in)) c.next = 0;
  if (c.next >= c.rows.size()) return vs::kEndOfFetch;
  const std::size_t i = BrowseAscending(in) ? c.next : c.rows.size() - 1 - c.next;
  ++c.next;
  Record(in) = c.rows[i];
  CleanRecord(in);
  OwnRecordFetched(in);
  return 0;
}
Status OpFetchRow(Call& call) { return FetchRow(call.in(), 32720 + QM_OP_FETCH); }
Status OpFetchLockRow(Call& call) { return FetchRow(call.in(), 32720 + QM_OP_FETCH_LOCK); }
Status OpFilterFetchRow(Call& call) { return FetchRow(call.in(), msg::kNameFilterFetch); }

using S = Snap;
constexpr Operation kOperations[] = {
    {QM_OP_INIT, true, S::kAttributes, OpInitLine},
    {QM_OP_CANCEL, true, S::kAttributes, OpCancelRows},
    {QM_OP_BROWSE, true, S::kNone, OpBrowseRows},
    {QM_OP_FILTER_SELECT, true, S::kAttributes, OpFilterSelectRows},
    {QM_OP_FETCH, true, S::kAttributes, OpFetchRow},
    {QM_OP_FETCH_LOCK, true, S::kAttributes, OpFetchLockRow},
    {QM_OP_FILTER_FETCH, true, S::kAttributes, OpFilterFetchRow},
};
const ViewForm kForm{kOperations, nullptr, &kProcessForm};

const ModuleView kView({"TX0901", "TXCALC", kFields, kKeys}, kHooks);

}  // namespace
}  // namespace host::modules::tx

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(host::modules::tx::kView.library(), host::modules::tx::kForm)
