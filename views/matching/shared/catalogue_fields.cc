/*
 * Fills view records from catalogue cells and supplies the steps around a seeding: load the
 * catalogue, run the seed under a meter, call the view's own operations. A failed load or meter
 * posts its message here, so the caller only has to stop.
 */
#include "catalogue_fields.h"

#include "framework/session_lines.h"
#include "framework/messages.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "framework/forms/single_block.h"
#include "framework/slots.h"

namespace qm::matching {

using namespace framework;
using host::core::FieldType;

constexpr std::int32_t kCatalogueUnreadable = 37394, kNoMeter = 37343;

void FillFromCells(Instance& in, const statements::CatalogueCells& cells) {
  const ViewDefinition& d = in.def();
  // Starts at 1 because entry 0 of a field table is a placeholder, not a field.
  for (std::int32_t n = 1; n < static_cast<std::int32_t>(d.fields.size()); ++n) {
    if (!FieldDefined(d, n)) continue;
    const FieldRecord& f = FieldOf(d, n);
    const auto cell = cells.find(std::string_view(f.name));
    if (cell == cells.end()) continue;
    // Fields of other types stay untouched even when a cell carries their name.
    if (f.type == FieldType::kText)
      framework::SetFieldText(in, n, cell->second);
    else if (f.type == FieldType::kInt16 || f.type == FieldType::kBool)
      framework::SetFieldInt16(in, n,
                               f.type == FieldType::kBool ? statements::CellFlag(cells, f.name)
                                                          : statements::CellNumber(cells, f.name));
  }
}

bool LoadCatalogue(Instance& in, statements::StatementCatalogue* out) {
  std::string error;
  if (statements::StatementCatalogueLoad(out, &error)) return true;
  PostMessage(SessionOf(in), kCatalogueUnreadable, MessageArg::Text(error));
  return false;
}

Status RunOwnOperation(Instance& in, std::int32_t operation, const char* filter, void* out) {
  QmRequest r{};
  r.operation = operation;
  r.ptr[0] = const_cast<char*>(filter);
  r.ptr[1] = out;
  return RunOwn(in, r);
}

Status SeedUnderMeter(Instance& in, std::int32_t caption, bool metered,
                      Status (*seed)(Instance&)) {
  framework::SessionTrace(in, "In DO_PROCESSETC");
  // The meter is opened only when `metered` is true, and an answer of 0 means there is none.
  if (metered && MeterOpen(in, caption) == 0) {
    PostViewMessage(in, kNoMeter);
    return 1000;
  }
  // The status is kept rather than returned at once, so the meter is closed after a failed seed
  // too.
  const Status s = seed(in);
  if (metered) MeterClose(in);
  return s;
}

Hooks SeedingHooks(Status (*record_init)(Instance&), Status (*process)(Instance&)) {
  Hooks h = framework::SingleBlockHooks(record_init);
  h.process = process;
  h.close = framework::CloseWithSlots;
  return h;
}

}  // namespace qm::matching
