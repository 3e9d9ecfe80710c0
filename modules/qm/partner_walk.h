// The walk of an allocation layer's partner (QMBTOBAR beneath QM0047,
// QMBTOBAP beneath QM0048): the unpaid payment schedules of one ledger's
// open-document view (A/R AR0037, A/P AP0026), streamed from that view in
// the ledger's own key order.
//
// The partner's keys are the ledger view's keys with the same numbers and
// the same segments (key 3 is the PO number order in both, key 10 of A/R the
// customer's documents, and so on: docs/host.md maps the Apply Amounts
// form's orders to them). So a browse of the partner in key N is a browse of
// the ledger view in key N: rows come back in key order as the ledger walks
// them, one fetch at a time, and nothing is sorted here. The browse filter
// goes down to the ledger view as it stands when every field it names has
// the ledger's name and type (the Apply Amounts form's filters do); else the
// ledger view gets the unpaid rows of the fixed payer or national account
// and the framework tests the rest on each row, as it tests every row
// anyway.
//
// The rows walked so far are kept in walk order, so that Previous (Next in
// a descending walk) steps back over them; a Read goes through a second
// ledger view, so a Read in the middle of a walk leaves the walk's browse
// where it stands and the walk goes on from the record read.
//
// Statuses: as the walker contract; a ledger view that cannot be opened or
// fails a fetch ends the walk with its status (the ledger view posts its own
// message). Nothing is thrown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/browse/browse_walker.h"
#include "host/runtime/request.h"

namespace host::modules::qm {

class LedgerDocumentWalker : public ::qm::framework::BrowseWalker {
 public:
  struct Ledger {
    std::int16_t entry_type;  // 1 A/P, 2 A/R
    const char* roto_id;
    // The ledger view's field behind each partner field (by partner field
    // number, 0 for none: blank text or zero).
    std::span<const std::int32_t> source;
    // The partner fields whose name and type are the ledger view's.
    std::span<const char* const> shared_names;
  };

  LedgerDocumentWalker(::qm::framework::Instance& in, const Ledger& ledger)
      : in_(in), ledger_(ledger) {}
  ~LedgerDocumentWalker() override;

  Status Read(int key, std::uint8_t* record, bool lock) override;
  Status First(int key, int fixed, std::uint8_t* record, bool lock) override;
  Status Last(int key, int fixed, std::uint8_t* record, bool lock) override;
  Status Next(std::uint8_t* record, bool lock) override;
  Status Previous(std::uint8_t* record, bool lock) override;
  Status SetServerFilter(const host::db::Filter&, const host::db::SqlClause&, int) override {
    return 0;  // the browse text is taken at the start of each walk
  }
  // The rows come from the ledger view: the partner's table stays empty.
  bool WalksTable() const override { return false; }
  // A filter the ledger view takes whole (see LedgerFilter) is counted by
  // the ledger view: its count of the unpaid rows the filter selects.
  bool CountWithoutWalk(const std::string& text, std::int64_t* count, Status* status) override;

  // The filter the ledger view browses with for a walk that fixes `fixed`
  // segments of `key` in *record (exposed for the tests).
  std::string LedgerFilter(int key, int fixed, const std::uint8_t* record) const;

 private:
  using Row = std::vector<std::uint8_t>;
  Status OpenLedger();
  // The ledger view's filter for the browse text `text` when the ledger
  // view knows every field it names under the same name and type; false
  // when it does not.
  bool WholeLedgerFilter(const std::string& text, std::string* filter) const;
  // Whether a partner field has the ledger view's name and type.
  bool Shared(std::string_view name) const;
  Status Start(int key, int fixed, const std::uint8_t* record, bool ascending);
  // The next row of the ledger's walk appended to rows_; 121 at its end.
  Status Pull();
  Status RowOfLedger(QmViewHandle view, const std::uint8_t* from, Row* row);
  // Along the walk (true) or back over the rows walked.
  Status Step(bool along, std::uint8_t* record);
  // After a Read: stands on the record read in the rows walked, or walks
  // again from the start up to it.
  Status Resume();

  ::qm::framework::Instance& in_;
  const Ledger& ledger_;
  QmViewHandle view_{0, 0};       // the walk's browse
  QmViewHandle read_view_{0, 0};  // keyed reads
  bool open_ = false;
  int key_ = 0;
  bool ascending_ = true;
  bool walking_ = false;   // the ledger's browse has rows left
  bool started_ = false;   // a walk was started (First or Last)
  std::vector<Row> rows_;  // the rows walked, in walk order
  long position_ = -1;     // in rows_; -1: none
  Row read_;               // the record of the last Read, when it moved
  bool after_read_ = false;
};

}  // namespace host::modules::qm
