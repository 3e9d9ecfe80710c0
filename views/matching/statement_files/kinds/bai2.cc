// BAI2 files: delimited records typed by their first field; a "16" record
// is a transaction, the "88" records after it continue its text, and the
// file ends with its "99" trailer. Each account ("03" to "49") closes with
// a trailer giving its control total (the sum of the amounts of its "03"
// and "16" records) and its record count; a trailer that disagrees with the
// records read is reported beside the lines, never refused (files exist
// whose trailers were edited by hand).
#include <algorithm>

#include "views/matching/statement_files/reader_run.h"

namespace qm::matching::statements::detail {
namespace {

using host::core::Int128;

// A field's amount: an optional sign and digits (the record's closing "/"
// and blanks aside); anything else, and an empty field, counts 0.
Int128 FieldAmount(std::string_view field) {
  std::string t = host::core::TrimmedBlanksAndTrailingNuls(field.substr(0, field.find('/')));
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.erase(0, 1);
  }
  if (t.empty() || t.size() > 30 || !std::all_of(t.begin(), t.end(), IsDigit)) return 0;
  Int128 v = 0;
  for (char c : t) v = v * 10 + (c - '0');
  return negative ? -v : v;
}

std::int64_t Clamped(Int128 v) {
  constexpr Int128 kMax = INT64_MAX, kMin = INT64_MIN;
  return static_cast<std::int64_t>(std::clamp(v, kMin, kMax));
}

std::string Figure(Int128 v) { return std::to_string(Clamped(v)); }

class Bai2Structure final : public StructureCheck {
 public:
  void Record(Run& r) override {
    const std::string type = host::core::TrimmedBlanksAndTrailingNuls(r.Take(r.fmt.offimprecs, 2));
    if (type.empty()) return;
    last_ = type;
    last_line_ = r.record_line;
    // The account figures follow the standard's layout: a delimited file
    // whose record code is its first field.
    if (!r.Delimited() || r.fmt.offimprecs != 0) return;
    if (type == "88") {
      if (in_account_) ++count_;
      if (summary_continues_) Summary(r, 1);
      return;
    }
    summary_continues_ = false;
    if (type == "03") {
      in_account_ = true;
      count_ = 1;
      total_ = 0;
      slot_ = kTypeCode;
      Summary(r, 3);
      summary_continues_ = true;
    } else if (type == "16" && in_account_) {
      ++count_;
      total_ += FieldAmount(r.fields[2]);
    } else if (type == "49" && in_account_) {
      ++count_;
      Compare(r);
      in_account_ = false;
    }
  }

  void AtEnd(Run& r) const override {
    if (last_ == "99") return;
    // The run's fields still hold the last record read.
    r.RefuseAt("The BAI2 file is incomplete: it does not end with its file trailer (99).",
               last_line_, r.record_line == last_line_ ? r.RecordText() : std::string());
  }

  bool Recognises(const Run& r) const override {
    return host::core::TrimmedTrailingBlanksAndNuls(r.cur_type) == "01";
  }

 private:
  // Where a field of an account summary stands: its groups are a type code,
  // an amount, an item count and a funds type, which some funds types
  // follow with more fields ("S" three amounts, "V" a date and a time, "D"
  // a count and that many pairs).
  enum Slot { kTypeCode, kAmount, kItemCount, kFundsType, kExtra, kDistributionCount };

  // The summary fields of the record from field `from` on ("03" records go
  // on in "88" records).
  void Summary(const Run& r, int from) {
    for (int i = from; i < r.field_count; ++i) {
      const std::string_view f = r.fields[i];
      switch (slot_) {
        case kTypeCode: slot_ = kAmount; break;
        case kAmount: total_ += FieldAmount(f); slot_ = kItemCount; break;
        case kItemCount: slot_ = kFundsType; break;
        case kFundsType: {
          const std::string funds = host::core::TrimmedBlanksAndTrailingNuls(f.substr(0, f.find('/')));
          extra_ = funds == "S" ? 3 : funds == "V" ? 2 : 0;
          slot_ = funds == "D" ? kDistributionCount : extra_ > 0 ? kExtra : kTypeCode;
          break;
        }
        case kDistributionCount:
          extra_ = std::clamp<Int128>(FieldAmount(f), 0, 1000) * 2;
          slot_ = extra_ > 0 ? kExtra : kTypeCode;
          break;
        case kExtra:
          if (--extra_ <= 0) slot_ = kTypeCode;
          break;
      }
      if (f.find('/') != std::string_view::npos) return;  // the record's end
    }
  }

  void Compare(Run& r) {
    const Int128 stated_total = FieldAmount(r.fields[1]);
    const Int128 stated_count = FieldAmount(r.fields[2]);
    if (stated_total == total_ && stated_count == count_) return;
    ReadNotice& n = r.Note(ReadNotice::Kind::kTrailerDiffers,
                           "The account trailer (49) does not agree with the account's records: "
                           "its control total is " + Figure(stated_total) + ", the records read add up to " +
                           Figure(total_) + "; its record count is " + Figure(stated_count) + ", " +
                           Figure(count_) + " records were read.");
    n.stated_total = Clamped(stated_total);
    n.read_total = Clamped(total_);
    n.stated_count = Clamped(stated_count);
    n.read_count = Clamped(count_);
  }

  std::string last_;
  int last_line_ = 0;
  bool in_account_ = false, summary_continues_ = false;
  Int128 total_ = 0, count_ = 0;
  Slot slot_ = kTypeCode;
  Int128 extra_ = 0;
};

}  // namespace

namespace bai2 {
bool IsContinuation(const Run& r) {
  return host::core::TrimmedTrailingBlanksAndNuls(r.cur_type) == kContinuation;
}
}  // namespace bai2

std::unique_ptr<StructureCheck> MakeBai2Structure() { return std::make_unique<Bai2Structure>(); }

}  // namespace qm::matching::statements::detail
