// The open documents a batch generation has just applied one detail to, as
// it read them, for the entry's check of the same applications.
//
// A generation reads each open document of the payer and sums what the
// unposted rows of other batches apply to it before it writes the
// detail's application rows; the entry's insert then checks each row
// against its document and the other unposted rows. Inside the run,
// between the two, nothing writes the documents or the stored application
// rows: the new rows wait in the detail's revision cache, and the check
// leaves the detail's own rows out. So the check takes the outstanding
// amount and the sum of the other rows from here, for a row whose values
// are exactly those the generation read them for, and reads everything
// else as before. The generation keeps the documents for the detail it is
// writing and forgets them when the run ends (CheckedDocumentsScope).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "framework/instance.h"
#include "framework/routines.h"
#include "host/core/decimal.h"
#include "host/services/session.h"

namespace qm::batch {

// What the check reads for one application row.
struct CheckedDocument {
  std::int16_t entry_type = 0;  // the ENTRYTYPE the other rows were summed for
  std::string national;         // the document's national account (IDNATACCT)
  host::core::Decimal applied;  // the row's APPLAMOUNT when it was written
  host::core::Decimal outstanding, elsewhere;
};

struct CheckedDocuments {
  // The detail the documents were applied to: batch, entry, line.
  std::string batch, entry, line;
  // By the row's document number, payer and payment number.
  std::map<std::tuple<std::string, std::string, std::int16_t>, CheckedDocument> rows;

  void Clear() {
    batch.clear();
    entry.clear();
    line.clear();
    rows.clear();
  }
  // The document kept for a row of the detail, or null.
  const CheckedDocument* Find(const std::string& row_batch, const std::string& row_entry,
                              const std::string& row_line, const std::string& document,
                              const std::string& payer, std::int16_t payment) const {
    if (rows.empty() || row_batch != batch || row_entry != entry || row_line != line)
      return nullptr;
    const auto it = rows.find({document, payer, payment});
    return it == rows.end() ? nullptr : &it->second;
  }
};

inline CheckedDocuments* CheckedDocumentsOf(const framework::Instance& in) {
  host::services::Session* session = framework::SessionOf(in);
  return session != nullptr ? &session->ModuleState<CheckedDocuments>("QMCHKDOC") : nullptr;
}

// Keeps the documents for the life of a generation run: none before it,
// none after it, whatever way it ends.
class CheckedDocumentsScope {
 public:
  explicit CheckedDocumentsScope(const framework::Instance& in) : kept_(CheckedDocumentsOf(in)) {
    if (kept_ != nullptr) kept_->Clear();
  }
  ~CheckedDocumentsScope() {
    if (kept_ != nullptr) kept_->Clear();
  }
  CheckedDocumentsScope(const CheckedDocumentsScope&) = delete;
  CheckedDocumentsScope& operator=(const CheckedDocumentsScope&) = delete;
  CheckedDocuments* get() const { return kept_; }

 private:
  CheckedDocuments* kept_;
};

}  // namespace qm::batch
