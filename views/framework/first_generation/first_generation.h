// The first generation of view libraries: the small operations that the
// simpler variants of template routines answer with.
//
// Most libraries replace some template routines by variants without the
// parent link, undo image, key links or roll-ups; which variants a view uses
// is its traits row's (view_traits.h, Variant). The request dispatch is the
// template's: only the handler behind an operation code differs. A view
// whose row does not list a variant keeps the template's routine.
#pragma once

#include "framework/operations.h"
#include "framework/view_traits.h"

namespace qm::framework {

// The handlers of the variants that replace a whole operation.
// ComposeInfo (2) of a view without partners: the 16-bit count 0, with or
// without a buffer; 1081 without a count pointer.
Status OpComposeInfoNone(Call& c);
// Compose (3) of a view without partners: hands 0 back with operation 3.
Status OpComposeNone(Call& c);
// IdList (-10003): count 1 and the library's IdList constant ORed with key
// 0's segment count; the flags are not looked at. 1081 without room for one.
Status OpIdListOwn(Call& c);

// The rows every dispatch consults after a library's own form and before the
// template's table (dispatch.cc): ComposeInfo, Compose and IdList answer as
// above for the views whose traits list kNoPartners and kOwnIdList, and as
// the template for every other view.
extern const ViewForm kFirstGenerationForm;

}  // namespace qm::framework
