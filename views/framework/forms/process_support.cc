/*
 * Fills process-log records and links the views of the batch group to one another. The group comes
 * from the traits rows with a positive batch position, sorted once and then shared by later calls.
 * Composition walks that list beside the caller's handles and turns partner roto IDs into handles
 * by index, so the handles must arrive in the order BatchViewsPartners reports.
 */
#include "framework/forms/process_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/message_posting.h"
#include "framework/status_rules.h"
#include "framework/view_traits.h"
#include "host/runtime/call_context.h"
#include "host/core/text.h"

namespace qm::framework {
namespace {

constexpr std::int16_t kLogValue = 200;

// The batch group's views from their traits rows, in the order of their
// positions (view_traits.h, BatchMember).
std::vector<BatchComposition> GroupFromRows() {
  std::vector<const ViewTraits*> members;
  for (const ViewTraits& row : TraitsRows())
    if (row.batch.position > 0) members.push_back(&row);
  // Rows with equal positions would come out in no fixed order, so positions must be distinct for
  // handles to match their views.
  std::sort(members.begin(), members.end(), [](const ViewTraits* a, const ViewTraits* b) {
    return a->batch.position < b->batch.position;
  });
  std::vector<BatchComposition> group;
  for (const ViewTraits* row : members)
    group.push_back({row->roto_id, row->batch.partners, row->batch.partner_count});
  return group;
}

// An index found in `group` is used on `views`, so the two must run parallel; a null or unknown ID
// gives {0, 0}.
QmViewHandle PairOf(std::span<const BatchComposition> group,
                    std::span<const QmViewHandle> views, const char* roto_id) {
  if (roto_id == nullptr) return {0, 0};
  for (std::size_t i = 0; i < group.size(); ++i)
    if (std::string_view(group[i].roto_id) == roto_id) return views[i];
  return {0, 0};
}

}  // namespace

void ErrTextBuild(const Instance& in, std::string_view run_key, std::string_view program,
                  std::int32_t number, std::string_view text1, std::string_view text2,
                  std::string_view text3, host::services::ProcessLogRecord* record) {
  // Starts as blanks at full width, so whatever the formatter leaves untouched stays a space.
  std::string text(host::services::kProcessLogTextWidth, ' ');
  MessageFormat(in, number, text1, text2, text3, text.data(), static_cast<int>(text.size()));
  record->text = std::move(text);
  record->key = host::core::Fixed(run_key, host::services::kProcessLogKeyWidth);
  record->program = host::core::Fixed(program, host::services::kProcessLogProgramWidth);
  record->value1 = record->value2 = kLogValue;
}

std::span<const BatchComposition> BatchViewsPartners() {
  static const std::vector<BatchComposition> group = GroupFromRows();
  return group;
}

Status BatchViewsCompose(std::span<const QmViewHandle> views) {
  const std::span<const BatchComposition> group = BatchViewsPartners();
  if (views.size() != group.size()) return vs::kBufferSize;
  Status s = 0;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const BatchComposition& b = group[i];
    // A row's partner_count must stay within these four places; places past it keep their initial
    // value.
    std::array<QmViewHandle, 4> partners{};
    for (int p = 0; p < b.partner_count; ++p) partners[p] = PairOf(group, views, b.partners[p]);
    // A nonzero status stops here, while a non-error status from SvCompose is merged and the loop
    // goes on. Views composed before a failure stay composed.
    if (Status a = host::runtime::SetComposeHandleCount(views[i], b.partner_count); a != 0)
      return a;
    s = Merge(s, SvCompose(views[i], partners.data()));
    if (IsError(s)) return s;
  }
  return s;
}

}  // namespace qm::framework
