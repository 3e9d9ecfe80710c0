// Single-layout files (every record a transaction) and files of typed
// records (records of the type TRNRECTYPE are transactions, the others
// carry header values such as the statement date).
#include "views/matching/statement_files/reader_run.h"

namespace qm::matching::statements::detail {
namespace records {

// The next line of a typed file starts from the last date read (a header
// record's date holds for the lines under it), else the session date.
void AfterWrite(Run& r) {
  r.SetDateFromParts();
  if (r.date.IsEmpty()) {
    r.year = r.options.session_date.year();
    r.month = r.options.session_date.month();
    r.day = r.options.session_date.day();
    r.SetDateFromParts();
  }
}

}  // namespace records

std::unique_ptr<StructureCheck> MakeOfxStructure();
std::unique_ptr<StructureCheck> MakeBai2Structure();
std::unique_ptr<StructureCheck> MakeMt940Structure();
// Single-layout and typed files have no structure of their own to check.
std::unique_ptr<StructureCheck> MakeStructureCheck(FileKind kind) {
  switch (kind) {
    case FileKind::kBai2: return MakeBai2Structure();
    case FileKind::kOfx: return MakeOfxStructure();
    case FileKind::kMt940: return MakeMt940Structure();
    default: return std::make_unique<StructureCheck>();
  }
}

}  // namespace qm::matching::statements::detail
