// The operations a view form answers in place of the template.
//
// A form (the process-view form, forms/process_form.h) replaces a few
// handlers of the operation table for the libraries built on it; every other
// operation goes to the template's dispatcher unchanged. A replaced handler
// runs with the same per-request frame as a template one: the instance's
// per-request state is saved and restored around it, the listener snapshot
// is taken before it and the notifications run after it on an outermost
// request, and its status goes through request completion. An unknown or
// foreign handle answers the runtime's 30040, as the template does.
//
// A library built on a form declares its exports with
// QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(library, form) instead of
// QM_VIEW_LIBRARY_ENTRY_POINTS.
#pragma once

#include <cstdint>
#include <span>

#include "framework/operations.h"

namespace qm::framework {

// A form's operation rows are rows of the template's own table.
using FormSnap = Snap;
using FormOperation = Operation;

struct ViewForm {
  std::span<const Operation> operations;
  // identifyEntry: null keeps the template's answers.
  std::int16_t (*identify)(const ViewLibrary& library, QmIdentify* block) = nullptr;
  // A form this one extends: operations not listed above are looked up there
  // before they fall to the template.
  const ViewForm* base = nullptr;
};

std::int16_t FormDispatch(const ViewLibrary& library, const ViewForm& form, QmRequest* request);
std::int16_t FormIdentify(const ViewLibrary& library, const ViewForm& form, QmIdentify* block);

}  // namespace qm::framework

#define QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(library, form)                              \
  extern "C" std::int16_t rotoEntry(QmRequest* request) {                            \
    return ::qm::framework::FormDispatch(library, form, request);                    \
  }                                                                                   \
  extern "C" std::int16_t identifyEntry(QmIdentify* block) {                         \
    return ::qm::framework::FormIdentify(library, form, block);                      \
  }                                                                                   \
  QM_VIEW_LIBRARY_SUBVIEW_COUNT((library).definition)
