// Key order of records, as the table's indexes order them.
#pragma once

#include <cstdint>

#include "host/db/table_def.h"

namespace host::db {

// <0, 0 or >0 as record a sorts before, with or after record b in key
// `key` (segments only): texts and byte strings byte by byte as unsigned
// (BLOB order), packed fields by value (a field of zero bytes as zero, as
// it is stored), integers and reals by value.
int CompareKeyValues(const TableDef& def, int key, const std::uint8_t* a, const std::uint8_t* b);
// The same over the first `segments` segments of key `key`.
int CompareKeyPrefix(const TableDef& def, int key, int segments, const std::uint8_t* a,
                     const std::uint8_t* b);

}  // namespace host::db
