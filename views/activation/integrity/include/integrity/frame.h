// The run frame the two integrity checks share (QM0099 of the cash book,
// ZQ0099 of statement matching): the application lock "QM", the progress
// meter, the process-log entry, the report on the session's message list
// and the per-check counters.
//
// A report line is a message of the check's application with a priority
// (55 section line, 99 detail line, 3 error line, 0 failure line), handed
// on at once (ErrorList::Deliver). Amount arguments are written with the
// current bank's decimals.
//
// The meter: each check's header sets its text and reads the cancel; the
// per-record texts of a check (Detail) redraw the meter only every
// kDetailStride-th call, so a run over a large company is not spent on
// its meter, and read the cancel each time they do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/instance.h"
#include "framework/system_run.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"

namespace qm::activation::integrity {

using framework::Instance;
using framework::Status;
// The host's names both checks count, compare and filter with.
using host::core::Compare;
using host::core::Decimal;
using host::core::DifferenceOf;
using host::core::SumOf;
using host::core::Trimmed;
using host::db::FilterQuote;

inline constexpr std::int16_t kSection = 55, kDetail = 99, kError = 3, kFailure = 0;
inline constexpr Status kFailed = 1000;
// What Process answers when the run could not do its work: the lock was
// refused, the meter did not open, a view was missing or the user
// cancelled. A run that checked everything answers 0, whatever it found.
inline constexpr Status kNotRun = 1000;
inline constexpr int kDetailStride = 256;
inline constexpr std::string_view kFixParameter = "integrity fix";

// What differs between the two checks' frames.
struct FrameSpec {
  const char* application;   // "QM" or "ZQ": the messages' application
  const char* program;       // the process-log program, 8 characters
  std::int32_t lock_refused, meter_title, meter_missing, another_running, log_text, cancelled;
};

class Frame {
 public:
  Frame(Instance& in, const FrameSpec& spec);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // The application lock: false (after the refusal message) when refused.
  bool Lock();
  // The meter: false (after its message) when it does not open.
  bool OpenMeter();
  // The process-log scan: an active entry of the same program gives the
  // "another running" message and no entry of its own; else an entry.
  void StartLog();
  // A run that may repair does all its repairs in one transaction, from
  // the first check to Finish, which commits them: a run stopped on the
  // way (killed, the machine down) leaves the company as it found it, and
  // the next run finds and repairs all of it again. False when the
  // transaction cannot begin (the run then repairs nothing). A run that
  // only checks reads under one read snapshot to Finish.
  bool BeginRepairs();
  // The cancelled lines (stop set) or the meter at 100; the log entry
  // finished (with errors when `failed`), the meter closed, the lock given
  // back.
  void Finish(bool failed);

  // Whether the run may repair: the run parameter "integrity fix" is "yes"
  // in any case.
  bool FixMode() const;

  void Put(std::int32_t number, std::int16_t priority, std::string_view a1 = {},
           std::string_view a2 = {}, std::string_view a3 = {});
  void Blank();
  // The amount as a report argument: the current decimals.
  std::string Amount(const host::core::Decimal& value) const;
  void set_decimals(int decimals) { decimals_ = decimals; }

  // A check's start: the header as meter text (cancel: stop, answers
  // false), optionally a blank line first, then the header line; the
  // counters reset.
  bool Header(std::int32_t header, bool blank_first = false);
  // A check's end: found and fixed against the title (`both`: the message
  // with found and fixed, `found_only` the one with found alone), then a
  // blank line.
  void Summary(std::int32_t both, std::int32_t found_only, std::int32_t title);
  // A per-record meter text (throttled); false and the stop flag when the
  // user cancelled.
  bool Detail(std::int32_t text, std::string_view detail);
  void Position(int percent);

  Instance& in() { return in_; }
  std::int32_t found = 0, fixed = 0;
  bool stop = false;
  // Set by a check that met a view it needs missing.
  bool missing = false;

 private:
  Instance& in_;
  const FrameSpec& spec_;
  std::string company_;
  bool locked_ = false, meter_ = false, repairing_ = false;
  // A fix repairs batches the users' writes may not touch (one left in
  // posting, say): its writes are a run of the system's own.
  std::optional<framework::SystemRun> repair_run_;
  std::int32_t entry_ = 0;
  int decimals_ = 2;
  int details_ = 0;
};

// The repairs' writes: the operation, then the view's Post, which makes a
// view that keeps revisions write them (a view without any answers a
// warning). The first error status, else the operation's.
Status UpdatePosted(QmViewHandle view);
Status InsertPosted(QmViewHandle view);
Status DeletePosted(QmViewHandle view);

// Texts of the report and of filters.
std::string Number(long long n);
std::string Zero6(long long n);  // "%06ld"

// The keys a filter over one view selects, collected before anything is
// changed (a repair must not move the walk): `take` is called with the
// record of each fetched row. Answers the browse's status (0 when it ran).
template <class Take>
Status Collect(const framework::ViewRecord& view, std::int32_t key, const std::string& filter,
               Take&& take);

}  // namespace qm::activation::integrity

#include "integrity/frame_collect.h"
