#include "framework/forms/process_support.h"

#include <algorithm>
#include <string>

#include "framework/message_posting.h"
#include "framework/status_rules.h"
#include "host/runtime/call_context.h"

namespace qm::framework {
namespace {

constexpr std::int16_t kLogValue = 200;

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

constexpr std::array<BatchComposition, 6> kBatchViews = {{
    {"QM0009", {"QM0010", nullptr, nullptr, nullptr}, 1},
    {"QM0010", {"QM0009", "QM0011", "QM0014", "QM0404"}, 4},
    {"QM0011", {"QM0010", nullptr, nullptr, "QM0403"}, 4},
    {"QM0014", {"QM0010", nullptr, nullptr, nullptr}, 1},
    {"QM0404", {"QM0010", nullptr, nullptr, nullptr}, 1},
    {"QM0403", {"QM0011", nullptr, nullptr, nullptr}, 1},
}};

QmViewHandle PairOf(std::span<const QmViewHandle> views, const char* roto_id) {
  if (roto_id == nullptr) return {0, 0};
  for (std::size_t i = 0; i < kBatchViews.size(); ++i)
    if (std::string_view(kBatchViews[i].roto_id) == roto_id) return views[i];
  return {0, 0};
}

}  // namespace

void ErrTextBuild(const Instance& in, std::string_view run_key, std::string_view program,
                  std::int32_t number, std::string_view text1, std::string_view text2,
                  std::string_view text3, host::services::ProcessLogRecord* record) {
  std::string text(host::services::kProcessLogTextWidth, ' ');
  MessageFormat(in, number, text1, text2, text3, text.data(), static_cast<int>(text.size()));
  record->text = std::move(text);
  record->key = Padded(run_key, host::services::kProcessLogKeyWidth);
  record->program = Padded(program, host::services::kProcessLogProgramWidth);
  record->value1 = record->value2 = kLogValue;
}

std::span<const BatchComposition> BatchViewsPartners() { return kBatchViews; }

Status BatchViewsCompose(std::span<const QmViewHandle> views) {
  if (views.size() != kBatchViews.size()) return vs::kBufferSize;
  Status s = 0;
  for (std::size_t i = 0; i < kBatchViews.size(); ++i) {
    const BatchComposition& b = kBatchViews[i];
    std::array<QmViewHandle, 4> partners{};
    for (int p = 0; p < b.partner_count; ++p) partners[p] = PairOf(views, b.partners[p]);
    if (Status a = host::runtime::SetComposeHandleCount(views[i], b.partner_count); a != 0)
      return a;
    s = Merge(s, SvCompose(views[i], partners.data()));
    if (IsError(s)) return s;
  }
  return s;
}

}  // namespace qm::framework
