// The defaults of a new record of an old-layout batch view.
#include "old_batch/old_batch.h"

#include <cstring>
#include <string>

#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::old_batch {

namespace {

// Fills a new record of an old-layout view from its default lists. The init routine finds the
// parent in slot 0, picks one list, and applies it and then the common list entry by entry. Each
// entry is matched to a field by name at run time, and a name that is not found is skipped
// silently.
std::int32_t NumberOf(const framework::Instance& in, const char* name) {
  const auto& d = in.def();
  for (std::int32_t n = 1; n < static_cast<std::int32_t>(d.fields.size()); ++n)
    if (framework::FieldDefined(d, n) && Same(framework::FieldOf(d, n).name, name)) return n;
  return 0;
}

void Apply(framework::Instance& in, const Default& d, QmViewHandle parent) {
  const std::int32_t field = NumberOf(in, d.field);
  if (field == 0) return;
  switch (d.kind) {
    case Default::kText:
      framework::SetFieldText(in, field, d.text);
      return;
    case Default::kNumber: {
      const framework::FieldRecord& f = framework::FieldOf(in.def(), field);
      // Type is tested before size, so a 3-byte decimal such as DOCLINE never reaches the integer
      // branches.
      if (f.type == FieldType::kDecimal)
        framework::SetFieldDecimal(in, field, host::core::Decimal::FromInt(d.number));
      else if (f.size == 4)
        framework::SetFieldInt32(in, field, d.number);
      else
        framework::SetFieldInt16(in, field, static_cast<std::int16_t>(d.number));
      return;
    }
    case Default::kToday:
      if (const host::services::Session* session = framework::SessionOf(in))
        framework::SetFieldDate(in, field, session->date());
      return;
    case Default::kFromParent: {
      // The parent's value as it holds it (the same type and size).
      const framework::FieldRecord& f = framework::FieldOf(in.def(), field);
      std::string value(static_cast<std::size_t>(f.size), ' ');
      // On a failed read the field keeps its earlier value.
      if (!host::IsError(SvGet(parent, d.number, value.data(), f.size)))
        std::memcpy(in.FieldPtr(field), value.data(), value.size());
      return;
    }
  }
}

}  // namespace

framework::Status OldBatchInit(framework::Instance& in, const InitDefaults& defaults) {
  if (defaults.trace != nullptr) framework::SessionTrace(in, defaults.trace);
  const QmViewHandle parent = framework::ComposedPair(in, 0);
  // A parent alone is not enough: a view with an empty composed list still uses its standalone
  // one.
  const bool composed = parent.instance != 0 && !defaults.composed.empty();
  for (const Default& d : composed ? defaults.composed : defaults.alone) Apply(in, d, parent);
  // Runs last, so these values win over the chosen list.
  for (const Default& d : defaults.always) Apply(in, d, parent);
  return 0;
}

}  // namespace qm::activation::old_batch
