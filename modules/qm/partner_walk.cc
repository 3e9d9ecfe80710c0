/*
 * Streams one ledger view's unpaid schedules and keeps the rows already fetched, so that a walk
 * can turn back. First and Last call Start, which opens the browse on view_; Step then moves
 * position_ through rows_ and calls Pull for one more row when it runs off the end. Read uses
 * read_view_ instead and leaves its row in read_ with after_read_ set; the following Next or
 * Previous calls Resume to move position_ there before it steps. A walk must have been started
 * before Next or Previous can return a row.
 */
#include "partner_walk.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/instance.h"
#include "framework/status_rules.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "open_documents.h"

namespace host::modules::qm {
namespace {

namespace st = host::status;
using ::qm::framework::IsError;

// The key fields of the ledger's key 0 (payer, document, payment number):
// how a Read finds one schedule.
constexpr OpenDocumentField kReadKey[] = {kPayer, kDocument, kPayment};

}  // namespace

LedgerDocumentWalker::~LedgerDocumentWalker() {
  // open_ is set only once both views are open, so the two are closed together or not at all.
  if (open_) {
    host::runtime::CloseAndRelease(view_);
    host::runtime::CloseAndRelease(read_view_);
  }
}

Status LedgerDocumentWalker::OpenLedger() {
  if (open_) return 0;
  Status s = OpenViewBeside(in_, ledger_.roto_id, &view_);
  if (IsError(s)) return s;
  s = OpenViewBeside(in_, ledger_.roto_id, &read_view_);
  // The first view is given back here because the destructor skips both while open_ is false; a
  // later call starts over with two fresh opens.
  if (IsError(s)) {
    host::runtime::CloseAndRelease(view_);
    return s;
  }
  open_ = true;
  return 0;
}

bool LedgerDocumentWalker::Shared(std::string_view name) const {
  // The search value is a string_view, so the names are compared by their text and not by pointer.
  return std::find(ledger_.shared_names.begin(), ledger_.shared_names.end(), name) !=
         ledger_.shared_names.end();
}

bool LedgerDocumentWalker::WholeLedgerFilter(const std::string& text, std::string* filter) const {
  *filter = "SWPAID = 0";
  if (text.empty()) return true;
  const host::db::FilterLookup all = host::db::TableLookup(TableOf(in_)->def());
  // Hiding the fields that are not shared makes the compile fail on them. On AMTDUE > 0 the result
  // is false, since AMTDUE is no ledger name; a test on AMTDUETC passes.
  const host::db::FilterLookup lookup = [&](std::string_view name, host::db::FilterField* out) {
    return Shared(name) && all(name, out);
  };
  host::db::Filter compiled;
  // Compiled only to check the names; the ledger view receives the text itself. The parentheses
  // added below keep an OR in the text from letting paid schedules in.
  if (host::db::Filter::Compile(text, lookup, &compiled) != 0) return false;
  *filter += " AND (" + text + ")";
  return true;
}

// False means the filter cannot go down whole and nothing was counted. True means the answer is in
// *status, and *count is set only when that is 0.
bool LedgerDocumentWalker::CountWithoutWalk(const std::string& text, std::int64_t* count,
                                            Status* status) {
  std::string filter;
  if (!WholeLedgerFilter(text, &filter)) return false;
  // The keyed reads' view counts: the walk's browse stays where it stands.
  if (*status = OpenLedger(); *status != 0) return true;
  std::int32_t n = 0;
  *status = SvFilterCount(read_view_, filter.c_str(), 0, &n);
  if (IsError(*status)) return true;
  *status = 0;
  *count = n;
  return true;
}

std::string LedgerDocumentWalker::LedgerFilter(int key, int fixed, const std::uint8_t* record) const {
  const host::db::TableDef& def = TableOf(in_)->def();
  // The browse goes down whole when the ledger view knows every field it
  // names under the same name and type.
  std::string filter;
  if (WholeLedgerFilter(BrowseTextOf(in_), &filter)) return filter;
  filter = "SWPAID = 0";
  // Otherwise the fixed text segments (the payer, the national account).
  const std::vector<int>& segments = def.keys[key].segments;
  // Leaving a segment out only widens the selection. In A/R key 10 with two segments fixed, SWPAID
  // is skipped as a number, being in the filter already, and IDCUST is added.
  for (int i = 0; i < fixed && i < static_cast<int>(segments.size()); ++i) {
    const host::db::FieldDef& f = def.fields[segments[i]];
    if (f.type != core::FieldType::kText || !Shared(f.name)) continue;
    filter += " AND " + f.name + " = " + QuotedText(record + f.offset, f.size);
  }
  return filter;
}

Status LedgerDocumentWalker::RowOfLedger(QmViewHandle view, const std::uint8_t* from, Row* row) {
  const host::db::TableDef& def = TableOf(in_)->def();
  row->assign(from, from + RecordLengthOf(in_));
  const auto field = [&](int f) -> const host::db::FieldDef& { return def.fields[f - 1]; };
  const std::int16_t entry_type = ledger_.entry_type;
  std::memcpy(row->data() + field(kEntryType).offset, &entry_type, sizeof entry_type);
  // The source list's length sets the last field: 22 entries reach field 21. Fields without a
  // source are overwritten too, so nothing of the bytes in `from` shows through in them.
  for (int f = kPayer; f < static_cast<int>(ledger_.source.size()); ++f) {
    const host::db::FieldDef& d = field(f);
    if (ledger_.source[f] != 0) {
      if (Status s = SvGet(view, ledger_.source[f], row->data() + d.offset, d.size); IsError(s))
        return s;
    } else if (d.type == core::FieldType::kText) {
      std::memset(row->data() + d.offset, ' ', d.size);
    } else if (f != kSkip) {
      std::memset(row->data() + d.offset, 0, d.size);
    }
  }
  core::Int128 due = 0;
  const host::db::FieldDef& amount = field(kAmountDue);
  core::PackedReadUnscaled(row->data() + amount.offset, amount.size, &due);
  const std::int16_t skip = due == 0 ? 1 : 0;
  std::memcpy(row->data() + field(kSkip).offset, &skip, sizeof skip);
  return 0;
}

Status LedgerDocumentWalker::Start(int key, int fixed, const std::uint8_t* record, bool ascending) {
  // All walk state is reset before the first call that can fail. If one does, walking_ stays false
  // and a later Next finds no rows instead of going on with the old walk.
  rows_.clear();
  position_ = -1;
  walking_ = false;
  started_ = true;
  after_read_ = false;
  key_ = key;
  ascending_ = ascending;
  if (Status s = OpenLedger(); s != 0) return s;
  // The partner's key number is passed on unchanged, which holds only while its key list matches
  // the ledger view's number for number.
  if (Status s = SvOrder(view_, key); IsError(s)) return s;
  const std::string filter = LedgerFilter(key, fixed, record);
  if (Status s = SvBrowse(view_, filter.c_str(), ascending ? 1 : 0); IsError(s)) return s;
  walking_ = true;
  return 0;
}

Status LedgerDocumentWalker::Pull() {
  // Once the browse has ended or failed, it is not fetched from again until the next Start.
  if (!walking_) return st::kEndOfFetch;
  Status s = SvFetch(view_);
  if (s == st::kNoMoreRecords) {
    walking_ = false;
    return st::kEndOfFetch;
  }
  if (IsError(s)) {
    walking_ = false;
    return s;
  }
  Row row;
  if (s = RowOfLedger(view_, rows_.empty() ? RecordImageOf(in_).data() : rows_.back().data(), &row); s != 0) return s;
  rows_.push_back(std::move(row));
  return 0;
}

Status LedgerDocumentWalker::First(int key, int fixed, std::uint8_t* record, bool) {
  if (Status s = Start(key, fixed, record, true); s != 0) return s;
  return Step(true, record);
}

Status LedgerDocumentWalker::Last(int key, int fixed, std::uint8_t* record, bool) {
  // The browse runs backwards, so the first row pulled is the last in key order and lands at
  // rows_[0].
  if (Status s = Start(key, fixed, record, false); s != 0) return s;
  return Step(true, record);
}

Status LedgerDocumentWalker::Next(std::uint8_t* record, bool) {
  if (Status s = Resume(); s != 0) return s;
  // After Last the walk descends, so Next goes back over the rows kept and Previous fetches new
  // ones.
  return Step(ascending_, record);
}

Status LedgerDocumentWalker::Previous(std::uint8_t* record, bool) {
  if (Status s = Resume(); s != 0) return s;
  return Step(!ascending_, record);
}

Status LedgerDocumentWalker::Step(bool along, std::uint8_t* record) {
  if (!started_) return st::kCursorLost;
  long to = position_ + (along ? 1 : -1);
  if (to < 0) return st::kEndOfFetch;
  // `to` is at most one past the rows kept, so a single Pull is enough. Its failure leaves
  // position_ where it was.
  if (to >= static_cast<long>(rows_.size())) {
    if (Status s = Pull(); s != 0) return s;
    to = static_cast<long>(rows_.size()) - 1;
  }
  position_ = to;
  std::memcpy(record, rows_[to].data(), rows_[to].size());
  return 0;
}

Status LedgerDocumentWalker::Resume() {
  if (!after_read_) return 0;
  after_read_ = false;
  if (!started_) return st::kCursorLost;
  // Follows the direction of the walk, since the search below needs rows_ sorted by this same
  // comparison.
  const auto before = [&](const Row& a, const Row& b) {
    const int c = TableOf(in_)->CompareKeys(key_, a.data(), b.data());
    return ascending_ ? c < 0 : c > 0;
  };
  // The rows walked are in walk order: the record read is found among them
  // by its key, or lies further on.
  auto at = std::lower_bound(rows_.begin(), rows_.end(), read_, before);
  while (at == rows_.end()) {
    if (Status s = Pull(); s != 0) return s == st::kEndOfFetch ? 0 : s;
    // Taken anew after each Pull, because growing rows_ can invalidate the iterator.
    at = rows_.end() - 1;
    if (before(*at, read_)) at = rows_.end();
  }
  position_ = at - rows_.begin();
  // A record that no longer stands there leaves the walk before its place.
  if (TableOf(in_)->CompareKeys(key_, at->data(), read_.data()) != 0) --position_;
  return 0;
}

// Finds the schedule by payer, document and payment whatever `key` is, then compares the whole of
// `key`: in key 4 a record with another due date gives kNotFound.
Status LedgerDocumentWalker::Read(int key, std::uint8_t* record, bool) {
  if (Status s = OpenLedger(); s != 0) return s;
  const host::db::TableDef& def = TableOf(in_)->def();
  // Reads go through a view of their own: the walk's browse stays where
  // it stands.
  Status s = SvOrder(read_view_, 0);
  for (std::size_t i = 0; i < std::size(kReadKey) && !IsError(s); ++i) {
    const host::db::FieldDef& f = def.fields[kReadKey[i] - 1];
    s = SvPut(read_view_, ledger_.source[kReadKey[i]], record + f.offset, f.size, 0);
  }
  if (!IsError(s)) s = SvRead(read_view_);
  if (s == st::kNotFound || s == st::kNoMoreRecords) return st::kNotFound;
  if (IsError(s)) return s;
  Row row;
  if (s = RowOfLedger(read_view_, record, &row); s != 0) return s;
  const host::db::FieldDef& paid = def.fields[kSwPaid - 1];
  std::int16_t paid_value = 0;
  std::memcpy(&paid_value, row.data() + paid.offset, sizeof paid_value);
  // The keyed read can also hit a paid schedule, which is not a row of this view.
  if (paid_value != 0 || TableOf(in_)->CompareKeys(key, row.data(), record) != 0)
    return st::kNotFound;
  std::memcpy(record, row.data(), row.size());
  read_ = std::move(row);
  // A Read in another key than the walk's has no place in its order, so the walk then goes on from
  // where it stood.
  after_read_ = started_ && key == key_;
  return 0;
}

}  // namespace host::modules::qm
