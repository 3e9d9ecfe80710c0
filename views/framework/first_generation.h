// The first generation of view libraries: which simpler variant of a
// template routine each view uses, and the small operations those variants
// answer with.
//
// Most libraries replace some template routines by variants without the
// parent link, undo image, key links or roll-ups; the views that use each
// variant are kept here as data, by roto ID, beside the IdList answers of
// the views with their own IdList, the slot counts of the stand-alone form
// and which session-block loaders each view's OpenHook runs. The request
// dispatch is the template's: only the handler behind an operation code
// differs. A view not listed for a variant keeps the template's routine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/operations.h"

namespace qm::framework {

enum class Variant : std::uint8_t {
  // ComposeInfo answers 0 views; Compose links nothing and answers 0.
  kNoPartners,
  // Put without the undo image, the slot-1 key link, the parent link and the
  // push into a subview; the field-changed hook runs for every accepted value.
  kPutWithoutUndo,
  // Insert, Update and Delete without roll-ups; no roll-up snapshot.
  kRecordsWithoutRollups,
  // Verify without the verification tail (no SubviewLoadHook, slot 1 stays).
  kVerifyWithoutTail,
  // Process runs the view's ProcessHook and hands its status back.
  kProcessThroughHook,
  // IdList answers one identifier: the view's base ORed with key 0's
  // segment count (OpIdListOwn).
  kOwnIdList,
  // The stand-alone slot routines (standalone_slots.h), one slot per entry
  // of the subview list.
  kPlainSubviewSlots,
  // Compose slot kind 5 for every slot of the subview list (slot 0 kind 0
  // in the views that take a parent).
  kAllSlotsPlain,
  // Attribute initialisation at Open without the per-slot key-link marks.
  kAttributesWithoutLinks,
  // RevisionList: a key length other than key 0's answers 114.
  kStrictRevisionList,
};
inline constexpr int kVariantCount = 10;

struct VariantViews {
  Variant variant;
  std::span<const char* const> roto_ids;  // ascending
};
// Every variant but kPlainSubviewSlots, whose views are those of
// PlainSlotCounts.
std::span<const VariantViews> VariantTable();
bool UsesVariant(std::string_view roto_id, Variant variant);
// The same for the view of an open instance (its library's roto ID): what
// the template routines ask before the steps a variant leaves out.
bool UsesVariant(const Instance& in, Variant variant);

// The IdList answer of a view with its own IdList: base | segments.
struct IdListAnswer {
  const char* roto_id;
  std::int32_t base;
  std::int32_t segments;  // of key 0
  std::int32_t answer;
};
std::span<const IdListAnswer> IdListAnswers();
// Null for a view without its own IdList.
const IdListAnswer* IdListAnswerOf(std::string_view roto_id);

// The number of stand-alone slots of a view with plain subview slots (the
// entries of its subview list), or 0 for a view without them.
struct PlainSlotCount {
  const char* roto_id;
  int slots;
};
std::span<const PlainSlotCount> PlainSlotCounts();
int PlainSlotsOf(std::string_view roto_id);

// The views among kAllSlotsPlain whose slot 0 is their composed parent.
std::span<const char* const> ViewsTakingParent();
// The compose kind of a slot in a kAllSlotsPlain view: 0 for the parent
// slot of a view that takes one, else 5.
int AllPlainSlotKind(std::string_view roto_id, int slot);

// Which session-block loaders a view's OpenHook runs (session_block.h).
enum class SessionLoaders : std::uint8_t { kNone, kApps, kAppsAndProfile, kAll };
struct SessionLoaderViews {
  SessionLoaders loaders;
  std::span<const char* const> roto_ids;  // ascending
};
std::span<const SessionLoaderViews> SessionLoaderTable();
SessionLoaders SessionLoadersOf(std::string_view roto_id);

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
// above for the views listed for kNoPartners and kOwnIdList, and as the
// template for every other view. The roto ID is looked at only when one of
// these three operations runs.
extern const ViewForm kFirstGenerationForm;

}  // namespace qm::framework
