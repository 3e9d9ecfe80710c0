// TableAddFields: a list of fields added to a stored table behind an anchor,
// through the table store's restructure.
#include "framework/table_fields.h"

#include <algorithm>

#include "framework/meters.h"
#include "framework/routines.h"
#include "host/core/text.h"
#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "host/db/restructure.h"
#include "instance_access.h"

namespace qm::framework {

namespace {
constexpr std::int32_t kAddingFields = 37415;    // meter text, with the description
constexpr std::int32_t kNotRestructured = 37277;  // mode 1, with the table name
constexpr std::int32_t kNotRestructuredOther = 37278;
constexpr std::size_t kDescriptionSize = 30;
}  // namespace

// All fields go to the store in a single restructure request, not one request per field.
int TableAddFields(Instance& in, std::string_view table, std::span<const NewField> fields,
                   std::string_view description, std::string_view anchor, int mode,
                   int* meter_position) {
  host::services::Session* session = SessionOf(in);
  const std::string name = host::core::Trimmed(table);
  // After a failed restructure the store's own reason is posted ahead of the message that names
  // the table.
  const auto refused = [&](bool with_store_reason) {
    if (with_store_reason && Own(in).database != nullptr)
      PostHostError(session, Own(in).database->last_error());
    PostMessage(session, mode == 1 ? kNotRestructured : kNotRestructuredOther,
                MessageArg::Text(name));
    return kFieldsNotAdded;
  };
  // An empty list has to be turned away here, because fields.front() is read below.
  if (Own(in).database == nullptr || fields.empty()) return refused(false);
  // Only the first field is looked up, and finding it counts the whole list as present. Any status
  // other than 0, an error included, goes on to the restructure.
  if (mode == 1) {
    host::db::FieldDef stored;
    const Status s = host::db::ReadFieldLayout(*Own(in).database, name,
                                               host::core::Trimmed(fields.front().name), &stored);
    if (s == 0) return kFieldsPresent;
  }
  host::db::RestructureRequest request{name, {}, {}};
  // Each field is placed behind the one before it, which keeps the list's order: with anchor A and
  // fields B and C, B goes after A and C after B.
  std::string after = host::core::Trimmed(anchor);
  for (const NewField& f : fields) {
    std::string field = host::core::Trimmed(f.name);
    request.fields.push_back({field, f.size, f.type, f.decimals, after, f.default_bytes});
    after = std::move(field);
  }
  MeterText(in, kAddingFields, host::core::Fixed(description, kDescriptionSize));
  const Status s = host::db::Restructure(*Own(in).database, request);
  if (!host::DbSucceeded(s)) return refused(true);
  // Moves the caller's meter on by two steps, capped at 100: from 98 it shows 99 and 100, from 99
  // it shows 100 twice.
  if (meter_position != nullptr)
    for (int step = 0; step < 2; ++step) {
      *meter_position = std::min(100, *meter_position + 1);
      MeterPos(in, *meter_position);
    }
  return kFieldsAdded;
}

}  // namespace qm::framework
