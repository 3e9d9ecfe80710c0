/*
 * Gathers the unpaid schedules of the A/P and A/R ledger views into one list in memory and walks
 * it. Read, First and Last run Load, which calls LoadLedger for the ledgers the key allows, drops
 * rows outside the fixed segments and sorts the rest; they then set position_ and copy that row
 * out. Next and Previous only move position_ through rows_, so they need a successful Read, First
 * or Last before them and show the ledgers as they stood at that call.
 */
#include "open_documents.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/instance.h"
#include "framework/status_rules.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"

namespace host::modules::qm {
namespace {

namespace st = host::status;
using ::qm::framework::IsError;

// Field 14 is the last one copied. The source arrays have 15 entries so that a field number
// indexes them directly; entry 0 is unused.
constexpr int kFieldCount = kPoNumber;

// Where a ledger keeps the open documents, and which of its fields becomes
// each QMBTOB field (0: none).
}  // namespace

std::string QuotedText(const std::uint8_t* p, int size) {
  // A 12-byte field holding 1100 and eight blanks is cut to 1100 before it is quoted.
  std::string_view v(reinterpret_cast<const char*>(p), static_cast<std::size_t>(size));
  while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
  return host::db::FilterQuote(v);
}

struct OpenDocumentWalker::Ledger {
  std::int16_t entry_type;
  const char* roto_id;
  const char* payer_name;  // the ledger view's name of the payer field
  int payer_key;           // its key led by SWPAID and the payer
  int national_key;        // led by SWPAID and the national account; -1: none
  std::int32_t source[kFieldCount + 1];
};

namespace {

constexpr OpenDocumentWalker::Ledger kLedgers[] = {
    {1, "AP0026", "IDVEND", 9, -1, {0, 0, 1, 0, 2, 3, 23, 24, 5, 4, 16, 13, 0, 31, 18}},
    {2, "AR0037", "IDCUST", 10, 11, {0, 0, 1, 7, 2, 3, 23, 24, 5, 4, 16, 13, 0, 26, 18}},
};

bool IsBlank(const std::uint8_t* p, int size) {
  return std::all_of(p, p + size, [](std::uint8_t b) { return b == ' ' || b == 0; });
}

}  // namespace

// Fixes every segment of the key, so Load keeps just the rows equal to the record's whole key; the
// rows of an earlier walk are gone.
Status OpenDocumentWalker::Read(int key, std::uint8_t* record, bool) {
  const int segments = static_cast<int>(TableOf(in_)->def().keys[key].segments.size());
  if (Status s = Load(key, segments, record); s != 0) return s;
  if (rows_.empty()) return st::kNotFound;
  position_ = 0;
  std::memcpy(record, rows_[0].data(), rows_[0].size());
  return 0;
}

Status OpenDocumentWalker::First(int key, int fixed, std::uint8_t* record, bool) {
  if (Status s = Load(key, fixed, record); s != 0) return s;
  if (rows_.empty()) return st::kEndOfFetch;
  position_ = 0;
  std::memcpy(record, rows_.front().data(), rows_.front().size());
  return 0;
}

Status OpenDocumentWalker::Last(int key, int fixed, std::uint8_t* record, bool) {
  if (Status s = Load(key, fixed, record); s != 0) return s;
  if (rows_.empty()) return st::kEndOfFetch;
  position_ = static_cast<long>(rows_.size()) - 1;
  std::memcpy(record, rows_.back().data(), rows_.back().size());
  return 0;
}

Status OpenDocumentWalker::Next(std::uint8_t* record, bool) { return Step(1, record); }
Status OpenDocumentWalker::Previous(std::uint8_t* record, bool) { return Step(-1, record); }

// A step past either end leaves position_ alone: with three rows and position 2, Next reports the
// end and a Previous after it returns row 1.
Status OpenDocumentWalker::Step(int by, std::uint8_t* record) {
  if (position_ < 0) return st::kCursorLost;
  const long to = position_ + by;
  if (to < 0 || to >= static_cast<long>(rows_.size())) return st::kEndOfFetch;
  position_ = to;
  std::memcpy(record, rows_[to].data(), rows_[to].size());
  return 0;
}

Status OpenDocumentWalker::Load(int key, int fixed, const std::uint8_t* record) {
  rows_.clear();
  // Reset before anything can fail: after a failed load Step answers kCursorLost, even if one
  // ledger's rows were already added.
  position_ = -1;
  const host::db::TableDef& def = TableOf(in_)->def();
  const std::vector<int>& segments = def.keys[key].segments;
  fixed = std::clamp(fixed, 0, static_cast<int>(segments.size()));
  // Segments hold field indexes from 0, the enum counts from 1.
  const auto is_fixed = [&](int field) {
    return std::find(segments.begin(), segments.begin() + fixed, field - 1) !=
           segments.begin() + fixed;
  };
  for (const OpenDocumentWalker::Ledger& ledger : kLedgers) {
    if (only_entry_type_ != 0 && ledger.entry_type != only_entry_type_) continue;
    // With ENTRYTYPE fixed at 2, AP0026 is passed over without being opened.
    if (is_fixed(kEntryType)) {
      std::int16_t wanted;
      std::memcpy(&wanted, record + def.fields[kEntryType - 1].offset, sizeof wanted);
      if (wanted != ledger.entry_type) continue;
    }
    if (Status s = LoadLedger(ledger, is_fixed(kPayer), is_fixed(kNationalAccount), record); s != 0)
      return s;
  }
  // The ledger view selected by payer or national account at most; the
  // other fixed segments are held to the record here.
  std::erase_if(rows_, [&](const Row& row) {
    // Needed, for example, in key 1 with the payer fixed: LoadLedger then selects by payer alone,
    // and rows of another national account go here.
    for (int s = 0; s < fixed; ++s) {
      const host::db::FieldDef& f = def.fields[segments[s]];
      if (std::memcmp(row.data() + f.offset, record + f.offset, f.size) != 0) return true;
    }
    return false;
  });
  // The ledgers were appended one after the other, each in its own key's order, so the requested
  // order has to be made here.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
    return TableOf(in_)->CompareKeys(key, a.data(), b.data()) < 0;
  });
  return 0;
}

Status OpenDocumentWalker::LoadLedger(const Ledger& ledger, bool by_payer, bool by_national,
                                      const std::uint8_t* record) {
  const host::db::TableDef& def = TableOf(in_)->def();
  const auto field = [&](int f) -> const host::db::FieldDef& { return def.fields[f - 1]; };
  std::string filter = "SWPAID = 0";
  int order = ledger.payer_key;
  if (by_payer) {
    filter += std::string(" AND ") + ledger.payer_name + " = " +
              QuotedText(record + field(kPayer).offset, field(kPayer).size);
  } else if (by_national) {
    const host::db::FieldDef& n = field(kNationalAccount);
    // A/P has no national accounts: its rows carry a blank one.
    if (ledger.national_key < 0) {
      // A blank account still reads the A/P rows; another value can match none, so the result is
      // success without rows.
      if (!IsBlank(record + n.offset, n.size)) return 0;
    } else {
      filter += " AND IDNATACCT = " + QuotedText(record + n.offset, n.size);
      order = ledger.national_key;
    }
  }

  QmViewHandle view{0, 0};
  Status s = OpenViewBeside(in_, ledger.roto_id, &view);
  if (IsError(s)) return s;
  s = SvOrder(view, order);
  if (!IsError(s)) s = SvBrowse(view, filter.c_str(), 1);
  while (!IsError(s)) {
    s = SvFetch(view);
    // Running out of rows is the normal end of the loop and must not reach the caller as an error.
    if (s == st::kNoMoreRecords) {
      s = 0;
      break;
    }
    if (IsError(s)) break;
    Row row(record, record + RecordLengthOf(in_));
    const std::int16_t entry_type = ledger.entry_type;
    std::memcpy(row.data() + field(kEntryType).offset, &entry_type, sizeof entry_type);
    for (int f = kPayer; f <= kFieldCount && !IsError(s); ++f) {
      const host::db::FieldDef& d = field(f);
      if (ledger.source[f] != 0)
        s = SvGet(view, ledger.source[f], row.data() + d.offset, d.size);
      else if (d.type == core::FieldType::kText)
        std::memset(row.data() + d.offset, ' ', d.size);
    }
    if (IsError(s)) break;
    // The test is for zero only, so the amount's scale does not matter.
    core::Int128 due = 0;
    const host::db::FieldDef& amount = field(kAmountDue);
    core::PackedReadUnscaled(row.data() + amount.offset, amount.size, &due);
    const std::int16_t skip = due == 0 ? 1 : 0;
    std::memcpy(row.data() + field(kSkip).offset, &skip, sizeof skip);
    rows_.push_back(std::move(row));
  }
  // Reached from every exit of the loop, failed ones included, so the view is closed each time. An
  // error of the walk outranks one of the close.
  const Status closed = host::runtime::CloseAndRelease(view);
  return IsError(s) ? s : (IsError(closed) ? closed : 0);
}

}  // namespace host::modules::qm
