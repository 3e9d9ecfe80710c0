// The fourteen optional-field value views and what sets each apart.
#include <cstring>

#include "optional_values.h"

namespace qm::optional {
namespace {

using host::core::FieldType;

constexpr KeyField kBatchDetail[] = {{"BATCHID", FieldType::kText, 6},
                                     {"ENTRYNO", FieldType::kText, 5},
                                     {"DETAILNO", FieldType::kText, 10}};
constexpr KeyField kBatchHeader[] = {{"BATCHID", FieldType::kText, 6},
                                     {"ENTRYNO", FieldType::kText, 5}};
constexpr KeyField kRule[] = {{"DFAULTCODE", FieldType::kText, 12},
                              {"BANKNO", FieldType::kInt16, 2},
                              {"CATEGORY", FieldType::kText, 12},
                              {"TRANSCODE", FieldType::kText, 30},
                              {"UNIQUIFIER", FieldType::kInt16, 2}};
constexpr KeyField kStatementLine[] = {{"BANKCODE", FieldType::kText, 12},
                                       {"REFERENCE", FieldType::kText, 30},
                                       {"COUNTER", FieldType::kInt32, 4}};
constexpr KeyField kTransactionDetail[] = {{"BANKCODE", FieldType::kText, 12},
                                           {"REFERENCE", FieldType::kText, 12},
                                           {"UNIQUIFIER", FieldType::kInt32, 4},
                                           {"DETAILNO", FieldType::kText, 10}};
constexpr KeyField kTransactionHeader[] = {{"BANKCODE", FieldType::kText, 12},
                                           {"REFERENCE", FieldType::kText, 12},
                                           {"UNIQUIFIER", FieldType::kInt32, 4}};
constexpr KeyField kJournalDetail[] = {{"POSTSEQ", FieldType::kInt32, 4},
                                       {"POSTENTRY", FieldType::kInt32, 4},
                                       {"POSTDETAIL", FieldType::kInt32, 4}};
constexpr KeyField kJournalHeader[] = {{"POSTSEQ", FieldType::kInt32, 4},
                                       {"POSTENTRY", FieldType::kInt32, 4}};

constexpr Generation A = Generation::kA;
constexpr Generation B = Generation::kB;

// roto, table, source, parent, key, location, VALUES, desc., keys, gen.,
// record defaults, handle fields, no audit stamp (the revision depth is the
// traits row's).
constexpr ViewParams kViews[] = {
    {"QM0403", "QMBTDTO", "qmbtdtoo", "QM0011", kBatchDetail, 1, 91, 16950, {1015, 1016}, A, true, {0, 0}, false},
    {"QM0404", "QMBTHDO", "qmbthdoo", "QM0010", kBatchHeader, 0, 100, 8700, {1015, 1016}, A, true, {0, 0}, false},
    {"QM0405", "QMZQDFDO", "qmzqdfdoo", "QM0051", kRule, 1, 41, 9975, {1710, 1711}, B, true, {67, 68}, false},
    {"QM0406", "QMZQDFHO", "qmzqdfhoo", "QM0051", kRule, 0, 41, 9975, {1710, 1711}, B, true, {65, 66}, false},
    {"QM0407", "QMRIMPDO", "qmrimpdoo", "QM0042", kStatementLine, 1, 69, 1950, {1045, 1046}, B, true, {0, 0}, false},
    {"QM0408", "QMRIMPHO", "qmrimphoo", "QM0042", kStatementLine, 0, 69, 9200, {1050, 1051}, B, true, {0, 0}, false},
    {"QM0513", "QMTRDTO", "qmtrdtoo", "QM0019", kTransactionDetail, 1, 88, 17100, {1027, 1028}, B, false, {0, 0}, false},
    {"QM0514", "QMTRHDO", "qmtrhdoo", "QM0018", kTransactionHeader, 0, 93, 17250, {1024, 1025}, B, false, {0, 0}, false},
    {"QM0515", "QMHSDTO", "qmhsdtoo", "QM0024", kTransactionDetail, 1, 84, 17400, {1725, 1726}, B, true, {0, 0}, false},
    {"QM0516", "QMHSHDO", "qmhshdoo", "QM0023", kTransactionHeader, 0, 89, 17550, {1721, 1722}, B, true, {0, 0}, false},
    {"QM0517", "QMPJDTO", "qmpjdtoo", "QM0029", kJournalDetail, 1, 70, 17700, {1733, 1734}, B, false, {0, 0}, true},
    {"QM0518", "QMPJHDO", "qmpjhdoo", "QM0028", kJournalHeader, 0, 71, 17850, {1730, 1731}, B, false, {0, 0}, false},
    {"QM0519", "QMADJDO", "qmadjdoo", "QM0059", kStatementLine, 1, 69, 1950, {1045, 1046}, B, true, {0, 0}, false},
    {"QM0520", "QMADJHO", "qmadjhoo", "QM0059", kStatementLine, 0, 69, 9200, {1050, 1051}, B, true, {0, 0}, false},
};

}  // namespace

std::span<const ViewParams> AllParams() { return kViews; }

const ViewParams* FindParams(std::string_view roto_id) {
  for (const ViewParams& p : kViews)
    if (roto_id == p.roto_id) return &p;
  return nullptr;
}

bool UnderBatchEntry(const ViewParams& params) {
  return params.parent_key.data() == kBatchDetail || params.parent_key.data() == kBatchHeader;
}

// Asked on every presentation and put of the view: the row is found once
// per library (its constants) and thread.
const ViewParams& ParamsOf(const Instance& in) {
  struct Found {
    const void* constants = nullptr;
    const ViewParams* params = nullptr;
  };
  thread_local Found last;
  const void* constants = &in.constants();
  if (last.constants != constants || last.params == nullptr)
    last = {constants, FindParams(in.constants().roto_id)};
  return *last.params;
}

}  // namespace qm::optional
