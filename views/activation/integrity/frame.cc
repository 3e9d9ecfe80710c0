/*
 * Carries one run of a check from lock to release: Lock, OpenMeter, StartLog and BeginRepairs note
 * in members what they obtained, and Finish gives back what those members say is held. In between,
 * Header starts a check, Detail follows its records and Summary closes it, sharing found, fixed
 * and stop. Report lines go through Put and Blank to the session's error list and are dropped when
 * there is no session. A cancel only sets stop; the calling check has to end its own walk.
 */
#include "integrity/frame.h"

#include <cstdio>
#include <utility>

#include "framework/meters.h"
#include "framework/transaction_modes.h"
#include "framework/routines.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"

namespace qm::activation::integrity {

namespace {

constexpr std::size_t kLogTextSize = 199;

// Folds only the ASCII letters A to Z, so "YES" and "Yes" both match "yes"; texts of different
// length never match, so the caller trims first.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

namespace {

Status Posted(Status (*op)(QmViewHandle), QmViewHandle view) {
  const Status s = op(view);
  if (host::IsError(s)) return s;
  const Status posted = ::SvPost(view);
  return host::IsError(posted) ? posted : s;
}

}  // namespace

Status UpdatePosted(QmViewHandle view) { return Posted(::SvUpdate, view); }
Status InsertPosted(QmViewHandle view) { return Posted(::SvInsert, view); }
Status DeletePosted(QmViewHandle view) { return Posted(::SvDelete, view); }

std::string Number(long long n) { return std::to_string(n); }

// The width is a minimum and counts a minus sign: 42 gives 000042, -42 gives -00042 and 1234567
// stays whole.
std::string Zero6(long long n) {
  char text[24];
  std::snprintf(text, sizeof text, "%06lld", n);
  return text;
}

Frame::Frame(Instance& in, const FrameSpec& spec) : in_(in), spec_(spec) {
  walk_failed = false;
  if (const host::services::Session* s = framework::SessionOf(in_)) company_ = s->company_id();
}

Frame::~Frame() {
  // Covers a run that ends without Finish: it is closed as failed. Finish clears all three
  // members, so a finished run is not closed twice.
  if (meter_ || locked_ || entry_ != 0) Finish(true);
  framework::ReadSnapshotEnd(in_);
}

bool Frame::Lock() {
  host::services::Session* s = framework::SessionOf(in_);
  locked_ = s != nullptr && s->locks() != nullptr &&
            s->locks()->ApplicationLock(company_, "QM", 1) == host::services::kAppLockDone;
  if (!locked_) Put(spec_.lock_refused, kSection);
  return locked_;
}

bool Frame::OpenMeter() {
  host::services::Session* s = framework::SessionOf(in_);
  std::string title;
  if (s != nullptr) s->AppString(spec_.application, spec_.meter_title, &title);
  meter_ = framework::MeterOpenTitled(in_, title, 1, 1) != 0;
  if (!meter_) Put(spec_.meter_missing, kSection);
  return meter_;
}

void Frame::StartLog() {
  host::services::Session* s = framework::SessionOf(in_);
  if (s == nullptr) return;
  host::services::ProcessLog& log = s->process_log();
  std::vector<host::services::ProcessLogListing> entries;
  if (log.List(&entries) == 0) {
    for (const auto& e : entries) {
      if (host::core::Fixed(e.record.program, 8) != host::core::Fixed(spec_.program, 8)) continue;
      if (!log.Active(e.number)) continue;
      Put(spec_.another_running, kSection);
      // entry_ stays 0 here, so Finish leaves the log alone; the run itself goes on.
      return;
    }
  }
  std::string text;
  s->AppString(spec_.application, spec_.log_text, &text);
  if (text.size() > kLogTextSize) text.resize(kLogTextSize);
  host::services::ProcessLogRecord record{text, company_, spec_.program, 0, 0};
  if (log.Add(record, &entry_) != 0) entry_ = 0;
}

bool Frame::BeginRepairs() {
  if (!FixMode()) {
    // A check that repairs nothing reads the company as of one moment, and
    // its many reads take one lock of the file rather than one each.
    framework::ReadSnapshotBegin(in_);
    return true;
  }
  repairing_ = !framework::IsError(framework::TransactionBegin(in_));
  // The system run starts only once the transaction is open, and Finish ends it after the commit.
  if (repairing_) repair_run_.emplace(in_, "integrity fix");
  return repairing_;
}

void Frame::Finish(bool failed) {
  framework::ReadSnapshotEnd(in_);
  // The commit comes before the log entry is ended, so a failed commit is logged as an error, and
  // before the lock is given back. `failed` does not hold it back: repairs made before a cancel
  // are committed too.
  if (repairing_ && framework::IsError(framework::TransactionCommit(in_))) {
    framework::TransactionRollback(in_);
    failed = true;
  }
  repair_run_.reset();
  repairing_ = false;
  if (stop) {
    Blank();
    Put(spec_.cancelled, kSection);
  } else if (meter_) {
    Position(100);
  }
  host::services::Session* s = framework::SessionOf(in_);
  if (entry_ != 0 && s != nullptr)
    s->process_log().End(entry_, failed ? host::services::ProcessLogState::kCompletedWithErrors
                                        : host::services::ProcessLogState::kCompleted);
  entry_ = 0;
  if (meter_) framework::MeterClose(in_);
  meter_ = false;
  if (locked_ && s != nullptr && s->locks() != nullptr)
    s->locks()->ApplicationLock(company_, "QM", 0);
  locked_ = false;
}

bool Frame::FixMode() const {
  const host::services::Session* s = framework::SessionOf(in_);
  return s != nullptr && SameNoCase(host::core::Trimmed(s->RunParameter(kFixParameter)), "yes");
}

void Frame::Put(std::int32_t number, std::int16_t priority, std::string_view a1,
                std::string_view a2, std::string_view a3) {
  host::services::Session* s = framework::SessionOf(in_);
  if (s == nullptr) return;
  const std::string t1 = host::core::Trimmed(a1), t2 = host::core::Trimmed(a2), t3 = host::core::Trimmed(a3);
  s->errors().Post(spec_.application, number, priority, {t1, t2, t3});
  s->errors().Deliver();
}

void Frame::Blank() {
  host::services::Session* s = framework::SessionOf(in_);
  if (s == nullptr) return;
  s->errors().PostText(kSection, "");
  s->errors().Deliver();
}

std::string Frame::Amount(const host::core::Decimal& value) const {
  host::core::Decimal rounded;
  if (value.Rescale(decimals_, &rounded) != 0) rounded = value;
  return rounded.ToString();
}

bool Frame::Header(std::int32_t header, bool blank_first) {
  // A count of zero makes Detail show the header at once; the second reset lets the first record's
  // text show as well. On a cancel no header line is put and the counters keep the previous
  // check's values.
  details_ = 0;
  if (!Detail(header, {})) return false;
  details_ = 0;
  if (blank_first) Blank();
  Put(header, kSection);
  found = fixed = 0;
  return true;
}

void Frame::Summary(std::int32_t both, std::int32_t found_only, std::int32_t title) {
  std::string text;
  if (const host::services::Session* s = framework::SessionOf(in_))
    s->AppString(spec_.application, title, &text);
  // The title moves with the message: 5 found and 3 fixed pass "5", "3" and the title, while 5
  // found and none fixed pass "5" and the title second.
  if (fixed > 0)
    Put(both, kDetail, Number(found), Number(fixed), text);
  else
    Put(found_only, kDetail, Number(found), text);
  Blank();
}

bool Frame::Detail(std::int32_t text, std::string_view detail) {
  // With a stride of 256, calls 1, 257 and 513 after a Header redraw; those between answer true
  // without reading the cancel, even when stop is already set.
  if (details_++ % kDetailStride != 0) return true;
  std::string line;
  if (const host::services::Session* s = framework::SessionOf(in_))
    line = s->errors().Format(spec_.application, text, {detail, {}, {}});
  if (framework::MeterLine(in_, std::move(line)) == 1) {
    stop = true;
    return false;
  }
  return true;
}

void Frame::Position(int percent) {
  if (framework::MeterPos(in_, percent) == 1) stop = true;
}

}  // namespace qm::activation::integrity
