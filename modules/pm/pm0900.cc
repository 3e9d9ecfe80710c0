// PM0900: posting of Project and Job Costing documents (table PMPOST, which
// keeps no rows). Process posts the documents of transaction type field 1
// (5 charges, PM0054; 7 costs, PM0420) whose document number lies between
// fields 3 and 4: each takes POSTSTAT 1. Fields 5 and 6 are switches taken
// as they are; another transaction type posts nothing.
#include <cstring>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/runtime/subview_calls.h"
#include "modules/module_view.h"

namespace host::modules::pm {
namespace {

using qm::framework::Instance;
using qm::framework::IsError;

constexpr ModuleField kFields[] = {
    {1, "TRANSTYPE", kInt16, 2}, {3, "FROMDOC", kText, 16}, {4, "TODOC", kText, 16},
    {5, "SWPOST1", kInt16, 2},   {6, "SWPOST2", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 3};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"PM0054", "PM0420"};
constexpr std::int16_t kCharges = 5, kCosts = 7, kPosted = 1;
// The documents' fields: unique number, document number, posting state.
constexpr std::int32_t kUnique = 1, kDocument = 2, kPostState = 30;

std::string TextOf(Instance& in, std::int32_t field) {
  return std::string(reinterpret_cast<const char*>(in.FieldPtr(field)), 16);
}

Status Post(Instance& in) {
  namespace sa = qm::framework::standalone;
  std::int16_t type = 0;
  std::memcpy(&type, in.FieldPtr(1), sizeof type);
  if (type != kCharges && type != kCosts) return 0;
  const int slot = type == kCharges ? 0 : 1;
  Status s = sa::SubviewEnsureOpen(in, slot);
  if (IsError(s)) return s;
  const QmViewHandle documents = sa::SubviewPair(in, slot);
  const std::string from = TextOf(in, 3), to = TextOf(in, 4);
  std::vector<std::int32_t> found;
  s = SvBrowse(documents, "", 1);
  while (!IsError(s) && SvFetch(documents) == 0) {
    std::string number(16, ' ');
    std::int32_t unique = 0;
    SvGet(documents, kDocument, number.data(), 16);
    SvGet(documents, kUnique, &unique, sizeof unique);
    if (from <= number && number <= to) found.push_back(unique);
  }
  for (std::int32_t unique : found) {
    s = SvPut(documents, kUnique, &unique, sizeof unique, 0);
    if (!IsError(s)) s = SvRead(documents);
    if (!IsError(s)) s = SvPut(documents, kPostState, &kPosted, sizeof kPosted, 0);
    if (!IsError(s)) s = SvUpdate(documents);
    if (IsError(s)) return s;
  }
  return 0;
}

const ModuleView kView({.roto_id = "PM0900", .table = "PMPOST", .fields = kFields,
                        .keys = kKeys, .partners = kPartners},
                       Hooks{.process = Post});

}  // namespace
}  // namespace host::modules::pm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::pm::kView)
