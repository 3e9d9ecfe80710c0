/*
 * Passes requests to the common dispatch together with their form, and identify calls to the
 * nearest routine along the base chain.
 */
#include "framework/forms/form_dispatch.h"

#include "framework/routines.h"

namespace qm::framework {

std::int16_t FormDispatch(const ViewLibrary& library, const ViewForm& form, QmRequest* request) {
  return Dispatch(library, request, &form);
}

std::int16_t FormIdentify(const ViewLibrary& library, const ViewForm& form, QmIdentify* block) {
  const ViewForm* f = &form;
  while (f != nullptr && f->identify == nullptr) f = f->base;
  // Null blocks stop here: IdentifyProcess reads the selector without a null test.
  if (block == nullptr || f == nullptr) return Identify(library, block);
  try {
    return f->identify(library, block);
  } catch (...) {
    return vs::kGeneral;
  }
}

}  // namespace qm::framework
