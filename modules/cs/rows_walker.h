// A browse walk over records the view makes itself instead of its table's:
// the rates that the host keeps (CS0006) and the result rows of a query
// (CS0120). The view puts one into Instance::walker; Read, Browse and Fetch
// then run unchanged over these records, and the fetch loop tests every
// record against the browse filter as it does for a table.
//
// The records are whole stored records of the instance's table, held in
// key 0 order (the views that use it have one key). Every key number walks
// key 0. Statuses follow the cursor's contract (browse_walker.h): 119 when
// Read finds nothing, 121 when a walk finds nothing or runs past its end,
// 122 when Next or Previous have no position; a failing call leaves the
// record and the position unchanged. Records are never locked.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/browse/browse_walker.h"
#include "host/db/table_def.h"

namespace host::modules::cs {

using Record = std::vector<std::uint8_t>;

class RowsWalker final : public qm::framework::BrowseWalker {
 public:
  // `rows` in any order; they are sorted by key 0 of `def`.
  RowsWalker(const host::db::TableDef& def, std::vector<Record> rows);

  host::Status Read(int key, std::uint8_t* record, bool lock) override;
  host::Status First(int key, int fixed, std::uint8_t* record, bool lock) override;
  host::Status Last(int key, int fixed, std::uint8_t* record, bool lock) override;
  host::Status Next(std::uint8_t* record, bool lock) override;
  host::Status Previous(std::uint8_t* record, bool lock) override;
  // The fetch loop filters every record itself; there is no server to ask.
  host::Status SetServerFilter(const host::db::Filter&, const host::db::SqlClause&, int) override {
    return 0;
  }

 private:
  // Compares the first `segments` segments of key 0 of two records.
  int Compare(const std::uint8_t* a, const std::uint8_t* b, std::size_t segments) const;
  host::Status Stand(std::size_t at, std::uint8_t* record);

  const host::db::TableDef& def_;
  std::vector<Record> rows_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t at_ = kNone;
};

// A record of the table with every field blank.
Record BlankRecord(const host::db::TableDef& def);

// Insert, Update and Delete of a view whose records are not its table's:
// status 103 with message 32710 naming the view and the operation; nothing
// is written.
host::Status RefuseWrite(qm::framework::Instance& in);

// The hooks `h` with Insert, Update and Delete refused by RefuseWrite.
constexpr qm::framework::Hooks WithoutWrites(qm::framework::Hooks h) {
  h.insert = RefuseWrite;
  h.update = RefuseWrite;
  h.remove = RefuseWrite;
  return h;
}

}  // namespace host::modules::cs
