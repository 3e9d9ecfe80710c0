// QM0012 applied documents (table QMBTSD): what the parts of the view share.
//
// One row per A/P or A/R document that an allocation line of an entry pays
// or receives against. The view is split by concern:
// applied_document_definition.cc (the record, keys, presentations, subviews
// and roll-up pairs), applied_document.cc (Open, record initialisation with
// the line's context, the field rules, Verify, Update, Delete, the
// open-document check at RevisionPost, the stand-alone Post, Process, the
// roll-up into the detail line and the library) and applied_split.cc (the project split of a
// job-related document: command 0 removes it, command 1 makes it).
#pragma once

#include <cstdint>

#include "QMBTSD/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"

namespace qm::batch::applied {

using framework::Instance;
using framework::Status;

// The view names its own fields as its layout does.
using namespace QMBTSD;
inline constexpr std::int32_t kFirstComputed = 40;

// Subview slots, in the order of the subview list: 0 to 2 the composed
// partners, the others opened when first needed.
enum Slot : int {
  kDetail = 0, kAdjustments = 1, kJobCost = 2, kHeaderSlot = 3, kArJobLines = 4,
  kApJobLines = 5, kArDocuments = 6, kApDocuments = 7, kOwnView = 8,
};

// Entry types of the row (and of its line).
inline constexpr std::int16_t kApRow = 1, kArRow = 2;
// The line's allocation modes the rules tell apart.
inline constexpr std::int16_t kAllocNone = 0, kAllocAll = 1, kAllocToPay = 2;
// The instance mode in which RevisionPost skips the open-document check (the
// document adjustments put it while they write).
inline constexpr std::int16_t kModeNoDocumentCheck = 99;

// The context of one instance, taken from the composed detail line at each
// record initialisation.
struct AppliedState {
  std::int16_t alloc_mode = 0, sw_allocate = 0, line_entry_type = 0;
  QmViewHandle header{};
  // The project check of PJCUNAPAMT is satisfied for this record.
  bool project_check_done = false;
};
AppliedState& StateOf(Instance& in);

QmViewHandle DetailOf(const Instance& in);
// The row's entry type: its own ENTRYTYPE, else its line's.
std::int16_t RowEntryType(Instance& in);
bool JobRow(Instance& in);

// applied_document_definition.cc.
extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// The validation routines (1 valid, 0 refused).
int AcceptAll(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidPjcUnapAmt(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidPjcUnapDsc(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidPndAdjAmt(Instance& in, std::int32_t field, const std::uint8_t* value);

// applied_split.cc: command 0 (answers the last Delete's status) and
// command 1 (the last Insert, Update or RevisionPost status).
Status RemoveProjectSplit(Instance& in);
Status SplitToProjects(Instance& in);

}  // namespace qm::batch::applied
