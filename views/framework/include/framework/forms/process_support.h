// Support routines the process views' own code calls beside the template:
// the process-log record a run fills before each line it logs, and the
// composition of the six batch views that the bank retrieval views open.
//
// Both work on what the caller hands them and keep nothing: the record is
// the caller's (one per run), so runs of different sessions never share it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/instance.h"
#include "host/runtime/subview_calls.h"
#include "host/services/process_log.h"

namespace qm::framework {

// Fills `record` for one process-log line: the message `number` formatted
// with the three texts (as MessageFormat does) cut to 199 characters and
// blank-padded, the run's 6-character key and 8-character program name (the
// name saved when the run started, e.g. "QMPOST  "), both blank-padded, and
// the two values 200. Nothing is posted or written; the caller then hands the
// record to the session's process log.
void ErrTextBuild(const Instance& in, std::string_view run_key, std::string_view program,
                  std::int32_t number, std::string_view text1, std::string_view text2,
                  std::string_view text3, host::services::ProcessLogRecord* record);

// One batch view and the partners handed to its Compose, in order; null is
// an empty slot (a zero handle pair). Taken from the views' traits rows.
struct BatchComposition {
  const char* roto_id;
  std::array<const char*, 4> partners;
  int partner_count;
};
std::span<const BatchComposition> BatchViewsPartners();

// Composes the six batch views, given as handle pairs in the order of
// BatchViewsPartners (their traits rows' positions, view_traits.h): for
// each in turn the runtime is told the number of partners and the view is
// composed with their pairs. The first failing Compose (or announcement)
// ends the step with its status; views composed before it stay composed.
// 1081 when `views` does not hold six pairs.
Status BatchViewsCompose(std::span<const QmViewHandle> views);

}  // namespace qm::framework
