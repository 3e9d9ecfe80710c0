// The rows of the open-document view QM0017 (QMBTOB), computed from the
// ledgers' own open-document views: A/P AP0026 (ENTRYTYPE 1) and A/R AR0037
// (ENTRYTYPE 2). Nothing is stored: every walk asks the ledger views afresh,
// so the view always shows what the ledgers hold now.
//
// OpenDocumentWalker is the walk behind Read and the fetches of a QM0017
// instance (views/framework/include/framework/browse/browse_walker.h). A walk reads the unpaid
// payment schedules (SWPAID 0) of the ledgers its fixed key segments allow:
// a fixed ENTRYTYPE reads one ledger, a fixed payer (key 0) or national
// account (key 1) selects in the ledger view by that value; the other
// conditions of a browse are the framework's to test on each row. The rows
// of one walk are kept in key order until the next First, Last or Read.
//
// Statuses: as the walker contract; a ledger view that cannot be opened or
// that fails a fetch ends the walk with its status (the ledger view posts
// its own message). Nothing is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/browse/browse_walker.h"

namespace host::modules::qm {

// QMBTOB's field numbers (the stored order is the same).
enum OpenDocumentField : std::int32_t {
  kEntryType = 1,   // 1 A/P, 2 A/R
  kPayer,           // customer or vendor
  kNationalAccount, // A/R national account of the customer; blank for A/P
  kDocument,
  kPayment,
  kDocumentType,
  kDocumentDate,
  kDueDate,
  kDiscountDate,
  kAmountDue,
  kDiscountAvailable,
  kSkip,            // 1: nothing is left to pay on the schedule
  kJob,
  kPoNumber,
  // The allocation layers' partners only (partner_walk.h): the ledger
  // fields the Apply Amounts form lists and filters, under the ledger's
  // names.
  kSwPaid,            // always 0: only unpaid schedules are rows
  kDocumentBalance,   // AMTPYMRMTC
  kMaxDiscount,       // AMTDSCRMTC
  kDocumentAmount,    // AMTDUETC
  kOrderNumber,       // IDORDRNBR
  kCustomerPo,        // A/R IDCUSTPO, A/P IDPONBR (the purchase order again)
  kShipment,          // IDSHIPNBR (A/R)
  kPartnerFieldCount = kShipment,
};

// A text field's value as a filter literal: trailing blanks and zero bytes
// are padding, the rest goes through the one quoting routine.
std::string QuotedText(const std::uint8_t* p, int size);

class OpenDocumentWalker : public ::qm::framework::BrowseWalker {
 public:
  struct Ledger;  // a ledger's open-document view and its field numbers

  // `only_entry_type`: 1 or 2 reads that ledger alone (the allocation
  // views' partners, which have no ENTRYTYPE in their keys); 0 both.
  explicit OpenDocumentWalker(::qm::framework::Instance& in, std::int16_t only_entry_type = 0)
      : in_(in), only_entry_type_(only_entry_type) {}

  Status Read(int key, std::uint8_t* record, bool lock) override;
  Status First(int key, int fixed, std::uint8_t* record, bool lock) override;
  Status Last(int key, int fixed, std::uint8_t* record, bool lock) override;
  Status Next(std::uint8_t* record, bool lock) override;
  Status Previous(std::uint8_t* record, bool lock) override;
  Status SetServerFilter(const host::db::Filter&, const host::db::SqlClause&, int) override {
    return 0;  // every row is tested by the fetch loop
  }

 private:
  using Row = std::vector<std::uint8_t>;
  // Reads the rows whose first `fixed` segments of key `key` equal those of
  // *record, sorted in that key's order.
  Status Load(int key, int fixed, const std::uint8_t* record);
  Status LoadLedger(const Ledger& ledger, bool by_payer, bool by_national,
                    const std::uint8_t* record);
  Status Step(int by, std::uint8_t* record);

  ::qm::framework::Instance& in_;
  std::int16_t only_entry_type_;
  std::vector<Row> rows_;
  long position_ = -1;  // -1: no position
};

}  // namespace host::modules::qm
