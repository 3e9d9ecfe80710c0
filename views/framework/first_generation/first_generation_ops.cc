// The operations of the first-generation variants that replace a whole
// handler: a view without partners, and a view with its own IdList.

#include "first_generation/first_generation.h"
#include "framework/forms/form_dispatch.h"
#include "framework/routines.h"

namespace qm::framework {

Status OpComposeInfoNone(Call& c) {
  const std::int16_t none = 0;
  return WriteOut(c.request.ptr[1], none);
}

Status OpComposeNone(Call&) { return HandBack(QM_OP_COMPOSE, 0); }

// IdList (-10003): word 5 out list, word 6 in/out count.
Status OpIdListOwn(Call& c) {
  auto* list = static_cast<std::int32_t*>(c.request.ptr[0]);
  auto* count = static_cast<std::int32_t*>(c.request.ptr[1]);
  if (list == nullptr || count == nullptr || *count < 1) return vs::kBufferSize;
  const auto& keys = c.in().def().keys;
  const auto segments = static_cast<std::int32_t>(keys.empty() ? 0 : keys[0].fields.size());
  list[0] = c.in().constants().id_list | segments;
  *count = 1;
  return 0;
}

namespace {

// The variant's handler for a view whose traits use it, the template's
// otherwise.
template <Variant V, Handler Own, Handler Template>
Status ByVariant(Call& c) {
  return TraitsOf(c.library).Uses(V) ? Own(c) : Template(c);
}

constexpr Operation kFirstGenerationOperations[] = {
    {QM_OP_COMPOSE_INFO, false, Snap::kNone,
     ByVariant<Variant::kNoPartners, OpComposeInfoNone, OpComposeInfo>},
    {QM_OP_COMPOSE, true, Snap::kNone,
     ByVariant<Variant::kNoPartners, OpComposeNone, OpCompose>},
    {QM_OP_ID_LIST, true, Snap::kNone, ByVariant<Variant::kOwnIdList, OpIdListOwn, OpIdList>},
};

}  // namespace

const ViewForm kFirstGenerationForm{kFirstGenerationOperations};

}  // namespace qm::framework
