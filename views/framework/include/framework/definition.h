// The static description of a view that every view library carries: its
// stored table and computed block, keys, per-field table, exposed fields,
// subviews with their key links, roll-up pairs and presentation lists.
//
// The tables are read-only data that a library declares once (constexpr
// arrays referenced through spans); the framework reads nothing else to learn
// a view's shape, so a new view is its tables plus its hooks (hooks.h). The
// host is handed the stored block as a host::db::TableDef (TableDefOf); the
// key list it needs is derived from the key table, so a key is written once.
//
// Field numbers are the indexes into the per-field table, 1-based: they follow
// the stored fields in stored order, skip the four audit fields (which have
// field records but no number) and may leave gaps (entries with block -1).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/core/date_time.h"
#include "host/core/field_type.h"
#include "host/db/table_def.h"
#include "host/runtime/request.h"

namespace qm::framework {

struct Instance;

// Pseudo fields accepted by Get and Put beside the defined field numbers
// (their numbers are the request header's QM_FIELD_*).
inline constexpr std::int32_t kFieldEtag = QM_FIELD_ETAG;
inline constexpr std::int32_t kFieldRevisionCache = QM_FIELD_REVISION_CACHE;
inline constexpr std::int32_t kFieldInstanceWord = QM_FIELD_INSTANCE_WORD;
inline constexpr std::int32_t kFieldAlwaysOne = QM_FIELD_ALWAYS_ONE;
inline constexpr std::int32_t kFieldRevisionDirty = QM_FIELD_REVISION_DIRTY;
inline constexpr std::int32_t kFieldMode = QM_FIELD_MODE;
inline constexpr std::int32_t kFieldViewName = QM_FIELD_VIEW_NAME;
inline constexpr std::int32_t kFieldRecordTail = QM_FIELD_RECORD_TAIL;

// Run-time attribute bits of a field (the per-field table's definition bits
// exclusive-or 6 at open).
inline constexpr std::uint32_t kAttrChanged = 0x1;
inline constexpr std::uint32_t kAttrAccessible = 0x2;
inline constexpr std::uint32_t kAttrEditable = 0x4;
inline constexpr std::uint32_t kAttrKeySegment = 0x8;
inline constexpr std::uint32_t kAttrPrimaryKey = 0x80;
inline constexpr std::uint32_t kAttrSuppressed = 0x200;

// Per-field flag: validate this field on every put, verify flag or not.
inline constexpr std::uint32_t kFieldAlwaysValidate = 1;
// Per-field flag of a text field whose value moves as bytes, never read as
// text: Put stores the caller's bytes as they are, zero bytes included
// (blank-padded only past the bytes given), where a text otherwise ends at
// its first zero byte.
inline constexpr std::uint32_t kFieldTakesBytes = 2;

// One field record of a block (the host's 18-byte field record).
struct FieldRecord {
  const char* name;  // up to 10 characters
  std::uint16_t offset;
  std::uint16_t size;
  host::core::FieldType type;
  std::uint16_t decimals;  // packed decimals only

  host::core::FieldShape shape() const { return {type, size, decimals}; }
};

// A block of the record: block 0 is the stored table (named, with keys),
// block 1 the computed fields (no name; absent when `fields` is empty).
struct BlockDef {
  const char* table_name;  // stored block: up to 8 characters
  std::uint16_t length;
  std::span<const FieldRecord> fields;
};

// A value list or mask that presents a field (the presentation descriptor).
// Kind 'M': a mask whose text is application string `mask_string`, or, with
// `mask_string` 0, the text `texts` itself (a mask a view builds at run time,
// see TextLengthMask). Kind 'L':
// `values` with their application strings `strings`. Kind 'I': `values` with
// their texts in the library, packed zero-terminated in `texts`.
struct Presentation {
  char kind;
  std::int32_t count;
  std::uint16_t mask_string;
  const char* texts;
  const std::int16_t* values;
  const std::uint16_t* strings;
};

// A field validation routine: answers 1 (valid) or 0 (invalid) for `value`
// (the field's size, in the field's type) and puts any status it wants
// reported into the instance's pending status.
using Validator = int (*)(Instance& instance, std::int32_t field, const std::uint8_t* value);

// One entry of the per-field table (entry 0 unused).
struct FieldEntry {
  std::uint16_t description;  // application string of the field's description
  std::int32_t block;         // -1: the number is not defined
  std::int32_t index;         // field record within the block
  Validator validate;         // or null
  const Presentation* presentation;  // or null
  std::uint32_t flags;        // kFieldAlwaysValidate, kFieldTakesBytes
  std::uint32_t attributes;   // definition bits; run time starts at attributes ^ 6
};

// One key of the key table: the name string, the flags handed to the store
// (0 unique, 3 on the batch views' secondary keys) and the segments as field
// numbers.
struct KeyEntry {
  std::uint16_t name_string;
  std::uint16_t flags;
  std::span<const std::int32_t> fields;
};

// Flags of a subview entry.
inline constexpr std::uint8_t kSubviewListen = 1;  // register as the subview's listener
inline constexpr std::uint8_t kSubviewLazy = 2;    // open on first use, close after use

// One entry of the subview list: entry 0 the composed parent, then the view's
// own subviews.
struct SubviewEntry {
  const char* roto_id;       // 6 characters
  std::uint32_t open_flags;  // added to the flags the subview is opened with
  std::uint32_t key;         // key order set on the subview before its key is read
  std::uint32_t own_link;    // nonzero: open on a database link of its own
  std::uint8_t flags;        // kSubviewListen, kSubviewLazy
};

// One link key of subview slot 1: the own fields matched in order with the
// subview's key segments.
struct KeyLink {
  std::span<const std::int32_t> own_fields;
};

// Own field rolled into the composed parent's field.
struct RollupPair {
  std::int32_t own;
  std::int32_t parent;
};

struct ViewDefinition {
  BlockDef stored;
  BlockDef computed;                      // fields empty: no computed block
  std::span<const FieldEntry> fields;     // indexed by field number; [0] unused
  std::span<const std::int32_t> exposed;  // FieldByIndex order
  std::span<const KeyEntry> keys;         // key 0 first
  std::span<const SubviewEntry> subviews; // [0] the parent
  std::span<const KeyLink> slot1_links;
  std::span<const RollupPair> rollups;
  // Storage indexes of the stored block (field numbers each), for the
  // store's queries that no key serves (host::db::TableDef::indexes): no
  // keys of the view.
  std::span<const std::span<const std::int32_t>> indexes = {};
};

// Compose slot kinds (per view, by slot number).
inline constexpr std::int8_t kSlotNone = -1;
inline constexpr std::int8_t kSlotParent = 0;
inline constexpr int kSlotCount = 5;

// The per-library constants beside the tables.
struct LibraryConstants {
  const char* roto_id;        // "QT0403"
  const char* source_name;    // "qmbtdtoo": names the view in trace lines
  const char* version;        // three characters, e.g. "56A"
  host::core::Date version_date;
  std::uint16_t description_string;  // the view's description (identify 4, field 999999998)
  std::uint16_t name_string;         // first argument of every template message
  std::int32_t capabilities;         // Capabilities answer (31)
  std::int32_t permissions;          // 1 insert, 2 update, 4 delete, 8 read and fetch
  std::int32_t id_list;              // first IdList entry (305)
  std::int8_t slot_kinds[kSlotCount];
};

// ---- Lookups over a definition. ----

// These four run on every Get and Put (several times each), so they are
// inline.

// The block count: 1, or 2 with a computed block.
inline int BlockCount(const ViewDefinition& d) { return d.computed.fields.empty() ? 1 : 2; }
inline const BlockDef& Block(const ViewDefinition& d, int block) {
  return block == 0 ? d.stored : d.computed;
}
// True when 1 <= n <= the highest entry and the entry's block is not -1.
inline bool FieldDefined(const ViewDefinition& d, std::int32_t n) {
  if (n < 1 || static_cast<std::size_t>(n) >= d.fields.size()) return false;
  const FieldEntry& e = d.fields[n];
  if (e.block < 0 || e.block >= BlockCount(d)) return false;
  return e.index >= 0 && static_cast<std::size_t>(e.index) < Block(d, e.block).fields.size();
}
// The field record of a defined field number (FieldDefined must hold).
inline const FieldRecord& FieldOf(const ViewDefinition& d, std::int32_t n) {
  const FieldEntry& e = d.fields[n];
  return Block(d, e.block).fields[e.index];
}
// The field record of a stored position (0-based, audit fields included).
int StoredPosition(const ViewDefinition& d, std::int32_t n);  // -1 when not stored
// Stored or computed field records of field number n's block.
int BlockOf(const ViewDefinition& d, std::int32_t n);
// The number of exposed fields.
int ExposedCount(const ViewDefinition& d);

// The stored block as the table store takes it: field records in stored
// order and the key list derived from the key table.
host::db::TableDef TableDefOf(const ViewDefinition& d);

// Field names are blank-padded 10-character texts in buffers.
inline constexpr int kFieldNameSize = 10;
inline constexpr int kTableNameSize = 8;
// Writes `name` blank-padded to `size` characters (no terminator).
void CopyPadded(const char* name, char* out, int size);

}  // namespace qm::framework
