// What the statement views share: catalogue cells put into a record by the
// field names they carry, and the catalogue loaded with its failure posted.
#pragma once

#include <array>
#include <string>

#include "framework/definition.h"
#include "framework/hooks.h"
#include "framework/instance.h"
#include "views/matching/statement_files/statement_catalogue.h"

namespace qm::matching {

// Puts each named cell into the own field of the same name (texts as they
// are, numbers and flags as 16-bit values). Cells naming no field of the
// record are left out.
void FillFromCells(framework::Instance& in, const statements::CatalogueCells& cells);

// Loads the statement catalogue; on failure posts message 37394 with the
// reason (the file and the line) and answers false: nothing is seeded.
bool LoadCatalogue(framework::Instance& in, statements::StatementCatalogue* out);

// Runs an operation of the view on its own record (insert, post, filter
// delete ...).
framework::Status RunOwnOperation(framework::Instance& in, std::int32_t operation,
                                  const char* filter = nullptr, void* out = nullptr);

// The field table of a view whose fields 1 to N are all stored, each made
// by `stored(n)`; and the list exposing them all.
template <int N, typename Stored>
constexpr std::array<framework::FieldEntry, N + 1> AllStoredFields(Stored stored) {
  std::array<framework::FieldEntry, N + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (int n = 1; n <= N; ++n) f[n] = stored(n);
  return f;
}
template <int N>
constexpr std::array<std::int32_t, N> AllFieldNumbers() {
  std::array<std::int32_t, N> e{};
  for (int n = 0; n < N; ++n) e[n] = n + 1;
  return e;
}

// Runs `seed` under a progress meter of `caption` (none when `metered` is
// false). Without a meter nothing is seeded and the caller learns it:
// message 37343, status 1000 (a seeding that did not run is no success).
framework::Status SeedUnderMeter(framework::Instance& in, std::int32_t caption, bool metered,
                                 framework::Status (*seed)(framework::Instance&));

// The hooks of a catalogue view: a single-block table with its record
// defaults and its seeding Process, closing the slots it opened.
framework::Hooks SeedingHooks(framework::Status (*record_init)(framework::Instance&),
                              framework::Status (*process)(framework::Instance&));

}  // namespace qm::matching
