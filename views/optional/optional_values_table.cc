// The fourteen optional-field value views and what sets each apart.
#include <cstring>
#include <iterator>

#include "optional_values.h"
#include "views/batch/QMADJDO/layout.h"
#include "views/batch/QMADJHO/layout.h"
#include "views/batch/QMBTDTO/layout.h"
#include "views/batch/QMBTHDO/layout.h"
#include "views/matching/QMRIMPDO/layout.h"
#include "views/matching/QMRIMPHO/layout.h"
#include "views/matching/QMZQDFDO/layout.h"
#include "views/matching/QMZQDFHO/layout.h"
#include "views/transactions/QMHSDTO/layout.h"
#include "views/transactions/QMHSHDO/layout.h"
#include "views/transactions/QMPJDTO/layout.h"
#include "views/transactions/QMPJHDO/layout.h"
#include "views/transactions/QMTRDTO/layout.h"
#include "views/transactions/QMTRHDO/layout.h"

namespace qm::optional {
namespace {

using host::core::FieldType;

// The numbers of a view's fields after its parent key, from its layout.
#define QM_VALUE_FIELDS(layout, key)                                                      \
  FieldNumbers {                                                                          \
    static_cast<std::int32_t>(std::size(key)), layout::OPTFIELD, layout::VALUE,           \
        layout::TYPE, layout::LENGTH, layout::DECIMALS, layout::ALLOWNULL,                \
        layout::VALIDATE, layout::SWSET                                                   \
  }

// Three key fields, so k is 3 and the fields after the key must be numbered OPTFIELD 4, VALUE 5
// and so on up to SWSET 11. UnderBatchEntry recognises a batch view by the address of this array,
// so a batch row has to name this very array and not an equal copy.
constexpr KeyField kBatchDetail[] = {{"BATCHID", FieldType::kText, 6},
                                     {"ENTRYNO", FieldType::kText, 5},
                                     {"DETAILNO", FieldType::kText, 10}};
// The first two fields of the detail key: k is 2, which puts OPTFIELD at 3 and SWSET at 10. Its
// address matters to UnderBatchEntry in the same way.
constexpr KeyField kBatchHeader[] = {{"BATCHID", FieldType::kText, 6},
                                     {"ENTRYNO", FieldType::kText, 5}};
// Shared by the two rows that have handle fields. ParentLinkStep puts fields 1 to k, here 1 to 5,
// into the parent before the handles, so order and sizes have to agree with the parent's own key.
constexpr KeyField kRule[] = {{"DFAULTCODE", FieldType::kText, 12},
                              {"BANKNO", FieldType::kInt16, 2},
                              {"CATEGORY", FieldType::kText, 12},
                              {"TRANSCODE", FieldType::kText, 30},
                              {"UNIQUIFIER", FieldType::kInt16, 2}};
// Serves four rows under two parents, QM0042 and QM0059. REFERENCE is 30 bytes here but 12 in the
// transaction keys, so the two kinds of key can't stand in for each other.
constexpr KeyField kStatementLine[] = {{"BANKCODE", FieldType::kText, 12},
                                       {"REFERENCE", FieldType::kText, 30},
                                       {"COUNTER", FieldType::kInt32, 4}};
// Four key fields, so OPTFIELD is number 5 and SWSET number 12.
constexpr KeyField kTransactionDetail[] = {{"BANKCODE", FieldType::kText, 12},
                                           {"REFERENCE", FieldType::kText, 12},
                                           {"UNIQUIFIER", FieldType::kInt32, 4},
                                           {"DETAILNO", FieldType::kText, 10}};
constexpr KeyField kTransactionHeader[] = {{"BANKCODE", FieldType::kText, 12},
                                           {"REFERENCE", FieldType::kText, 12},
                                           {"UNIQUIFIER", FieldType::kInt32, 4}};
// Has as many fields as kBatchDetail and kStatementLine. AllNumberedInOrder compares counts, not
// names or sizes, so the choice of key in a row needs care.
constexpr KeyField kJournalDetail[] = {{"POSTSEQ", FieldType::kInt32, 4},
                                       {"POSTENTRY", FieldType::kInt32, 4},
                                       {"POSTDETAIL", FieldType::kInt32, 4}};
constexpr KeyField kJournalHeader[] = {{"POSTSEQ", FieldType::kInt32, 4},
                                       {"POSTENTRY", FieldType::kInt32, 4}};

// Short names for the generation column of kViews. A stands in the two batch rows alone, where the
// hooks set SWSET along with the value.
constexpr Generation A = Generation::kA;
constexpr Generation B = Generation::kB;

// roto, table, source, parent, key, the numbers of the fields after it,
// location, VALUES, desc., keys, gen., record defaults, handle fields, no
// audit stamp (the revision depth is the traits row's).
constexpr ViewParams kViews[] = {
    {"QM0403", "QMBTDTO", "qmbtdtoo", "QM0011", kBatchDetail, QM_VALUE_FIELDS(batch::QMBTDTO, kBatchDetail), 1, 91, 16950, {1015, 1016}, A, true, {0, 0}, false},
    {"QM0404", "QMBTHDO", "qmbthdoo", "QM0010", kBatchHeader, QM_VALUE_FIELDS(batch::QMBTHDO, kBatchHeader), 0, 100, 8700, {1015, 1016}, A, true, {0, 0}, false},
    {"QM0405", "QMZQDFDO", "qmzqdfdoo", "QM0051", kRule, QM_VALUE_FIELDS(matching::QMZQDFDO, kRule), 1, 41, 9975, {1710, 1711}, B, true, {67, 68}, false},
    {"QM0406", "QMZQDFHO", "qmzqdfhoo", "QM0051", kRule, QM_VALUE_FIELDS(matching::QMZQDFHO, kRule), 0, 41, 9975, {1710, 1711}, B, true, {65, 66}, false},
    {"QM0407", "QMRIMPDO", "qmrimpdoo", "QM0042", kStatementLine, QM_VALUE_FIELDS(matching::QMRIMPDO, kStatementLine), 1, 69, 1950, {1045, 1046}, B, true, {0, 0}, false},
    {"QM0408", "QMRIMPHO", "qmrimphoo", "QM0042", kStatementLine, QM_VALUE_FIELDS(matching::QMRIMPHO, kStatementLine), 0, 69, 9200, {1050, 1051}, B, true, {0, 0}, false},
    {"QM0513", "QMTRDTO", "qmtrdtoo", "QM0019", kTransactionDetail, QM_VALUE_FIELDS(transactions::QMTRDTO, kTransactionDetail), 1, 88, 17100, {1027, 1028}, B, false, {0, 0}, false},
    {"QM0514", "QMTRHDO", "qmtrhdoo", "QM0018", kTransactionHeader, QM_VALUE_FIELDS(transactions::QMTRHDO, kTransactionHeader), 0, 93, 17250, {1024, 1025}, B, false, {0, 0}, false},
    {"QM0515", "QMHSDTO", "qmhsdtoo", "QM0024", kTransactionDetail, QM_VALUE_FIELDS(transactions::QMHSDTO, kTransactionDetail), 1, 84, 17400, {1725, 1726}, B, true, {0, 0}, false},
    {"QM0516", "QMHSHDO", "qmhshdoo", "QM0023", kTransactionHeader, QM_VALUE_FIELDS(transactions::QMHSHDO, kTransactionHeader), 0, 89, 17550, {1721, 1722}, B, true, {0, 0}, false},
    {"QM0517", "QMPJDTO", "qmpjdtoo", "QM0029", kJournalDetail, QM_VALUE_FIELDS(transactions::QMPJDTO, kJournalDetail), 1, 70, 17700, {1733, 1734}, B, false, {0, 0}, true},
    {"QM0518", "QMPJHDO", "qmpjhdoo", "QM0028", kJournalHeader, QM_VALUE_FIELDS(transactions::QMPJHDO, kJournalHeader), 0, 71, 17850, {1730, 1731}, B, false, {0, 0}, false},
    {"QM0519", "QMADJDO", "qmadjdoo", "QM0059", kStatementLine, QM_VALUE_FIELDS(batch::QMADJDO, kStatementLine), 1, 69, 1950, {1045, 1046}, B, true, {0, 0}, false},
    {"QM0520", "QMADJHO", "qmadjhoo", "QM0059", kStatementLine, QM_VALUE_FIELDS(batch::QMADJHO, kStatementLine), 0, 69, 9200, {1050, 1051}, B, true, {0, 0}, false},
};

// Build numbers the stored fields in the order it adds them: the parent
// key, then OPTFIELD, VALUE ... SWSET (the audit fields have no number).
// Each view's layout must number them so.
constexpr bool NumberedInOrder(const FieldNumbers& n) {
  // The order of this list is the rule being checked: entry i must have the number k + 1 + i. With
  // k = 3, TYPE is entry 2 and must be number 6.
  const std::int32_t after_key[] = {n.opt_field, n.value,      n.type,     n.length,
                                    n.decimals,  n.allow_null, n.validate, n.sw_set};
  // The bound 8 is the length of after_key, so a field added to the list needs the bound raised
  // with it.
  for (std::int32_t i = 0; i < 8; ++i)
    if (after_key[i] != n.k + 1 + i) return false;
  return true;
}
// Checks each row twice: its numbers against the stored order, and k, taken from the key given to
// QM_VALUE_FIELDS, against the length of the key column. A row that names a five-field key in one
// place and a three-field key in the other is caught by the second test.
constexpr bool AllNumberedInOrder() {
  for (const ViewParams& p : kViews)
    if (!NumberedInOrder(p.numbers) || p.numbers.k != static_cast<std::int32_t>(p.parent_key.size()))
      return false;
  return true;
}
// Makes a renumbered layout stop the build. The hooks read and write fields by these numbers, so a
// wrong one would otherwise touch another field of the record at run time.
static_assert(AllNumberedInOrder());

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run and keeps the
// row order of kViews.
std::span<const ViewParams> AllParams() { return kViews; }

// Compares the text of the ID, so a caller may pass one from any storage. The row returned belongs
// to the static table and must not be freed; an ID that no row carries gives null.
const ViewParams* FindParams(std::string_view roto_id) {
  for (const ViewParams& p : kViews)
    if (roto_id == p.roto_id) return &p;
  return nullptr;
}

// Tells a batch view by which key array its row refers to, not by the key's contents. That is true
// for QM0403 and QM0404, and BatchGuard asks the guard for those alone before an insert, update or
// delete.
bool UnderBatchEntry(const ViewParams& params) {
  return params.parent_key.data() == kBatchDetail || params.parent_key.data() == kBatchHeader;
}

// Gives the hooks the row that steers them. They call it afresh on nearly every operation instead
// of keeping the row, which is why the search tries the cheap address comparison first.
const ViewParams& ParamsOf(const Instance& in) {
  // The library's constants carry its row's own roto ID (LibraryOf), so the
  // row is found by that address without comparing texts; by the text for
  // any other library.
  const char* roto_id = in.constants().roto_id;
  for (const ViewParams& p : kViews)
    if (p.roto_id == roto_id) return p;
  // Precondition: the instance's roto ID is one of those in kViews. The result is a reference, so
  // there is no way to report an unknown ID here; code that can't be sure of the ID should use
  // FindParams and test for null.
  return *FindParams(roto_id);
}

}  // namespace qm::optional
