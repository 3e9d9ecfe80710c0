// The per-view form tables, as data, and their lookups.
#include "framework/perview_forms.h"

#include <algorithm>

namespace qm::framework {
namespace {

using O = OpenForm;

// Open form, subview slots and the trailing key-0 segments outside the
// parent link (0: none computed) of every view with its own open form.
constexpr OpenFormRow kOpenForms[] = {
    {"QM0054", O::kFirstGeneration, 30, 0},
    {"QM0072", O::kFirstGeneration, 30, 0},
    {"QM0051", O::kFirstGeneration, 23, 0},
    {"QM0003", O::kFirstGeneration, 18, 0},
    {"QM0005", O::kFirstGeneration, 7, 0},
    {"QM0404", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0408", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0406", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0405", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0519", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0500", O::kFirstGenerationOptionalFields, 4, 0},
    {"QM0407", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0520", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0518", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0514", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0516", O::kFirstGenerationOptionalFields, 5, 0},
    {"QM0068", O::kOneBlock, 14, 0},
    {"QM0019", O::kOneBlock, 13, 0},
    {"QM0069", O::kOneBlock, 8, 0},
    {"QM0004", O::kOneBlock, 7, 0},
    {"QM0001", O::kOneBlock, 6, 0},
    {"QM0101", O::kOneBlock, 3, 0},
    {"QM0024", O::kOneBlockNoHook, 12, 0},
    {"QM0901", O::kOneBlockNoHook, 12, 0},
    {"QM0029", O::kOneBlockNoHook, 11, 0},
    {"QM0035", O::kOneBlockNoHook, 8, 0},
    {"QM0014", O::kOneBlockNoHook, 6, 0},
    {"QM0070", O::kOneBlockNoHook, 4, 0},
    {"QM0008", O::kOneBlockNoHook, 2, 0},
    {"QM0056", O::kWithoutRevisions, 13, 0},
    {"QM0097", O::kWithoutRevisions, 7, 0},
    {"QM0023", O::kWithoutRevisionsNoHook, 10, 0},
    {"QM0028", O::kWithoutRevisionsNoHook, 9, 0},
    {"QM0913", O::kWithoutRevisionsNoHook, 8, 0},
    {"QM0049", O::kWithoutRevisionsNoHook, 5, 0},
    {"QM0910", O::kWithoutRevisionsNoHook, 5, 0},
    {"QM0036", O::kWithoutRevisionsNoHook, 3, 0},
    {"QM0912", O::kWithoutRevisionsNoHook, 3, 0},
    {"QM0900", O::kWithoutRevisionsNoHook, 3, 0},
    {"QM0034", O::kWithoutRevisionsNoHook, 2, 0},
    {"QM0902", O::kWithoutRevisionsNoHook, 2, 0},
    {"QM0065", O::kSingleSlot, 1, 0},
    {"QM0050", O::kSingleSlot, 1, 0},
    {"QM0067", O::kSingleSlot, 1, 0},
    {"QM0911", O::kSingleSlot, 1, 0},
    {"QM0044", O::kSingleSlot, 1, 0},
    {"QM0040", O::kSingleSlot, 1, 0},
    {"QM0903", O::kNoSlots, 0, 0},
    {"QM0093", O::kNoSlots, 0, 0},
    {"QM0060", O::kNoSlots, 0, 0},
    {"QM0053", O::kNoSlots, 0, 0},
    {"QM0061", O::kNoSlots, 0, 0},
    {"QM0037", O::kFourSlots, 4, 0},
    {"QM0043", O::kFourSlots, 4, 0},
    // The parent link is key 0 without its last two (four) segments: six of
    // eight in QM0021, four of eight in QM0022 and QM0027.
    {"QM0021", O::kShortParentLink, 13, 2},
    {"QM0022", O::kShortParentLink, 7, 4},
    {"QM0027", O::kShortParentLink, 7, 4},
    {"QM0026", O::kTemplateOneSlot, 1, 1},
    {"QM0032", O::kTemplateOneSlot, 1, 1},
    {"QM0030", O::kTemplateOneSlot, 1, 1},
};

// A view takes one initialisation form, so its ID belongs in one of these four lists; in two, the
// earlier row of kInitForms wins. The lists stand apart from kOpenForms: QM0041 and QM0046 have no
// open-form row and still open by the template.
constexpr const char* kInitWithoutCalcFields[] = {
    "QM0022", "QM0027", "QM0070", "QM0008", "QM0041", "QM0901", "QM0046", "QM0903", "QM0093",
    "QM0043", "QM0913", "QM0902", "QM0060", "QM0912", "QM0044", "QM0900", "QM0061", "QM0037",
};
constexpr const char* kInitLineNumbered[] = {"QM0021", "QM0032", "QM0026",
                                             "QM0030", "QM0035", "QM0062"};
constexpr const char* kInitResetHeader[] = {"QM0018"};
// The form itself covers the skipped calculated fields. Listing one of these views in
// kInitWithoutCalcFields as well would end the search there and lose the reset of its subviews.
constexpr const char* kInitResetHistory[] = {"QM0023", "QM0036", "QM0049", "QM0028",
                                             "QM0106", "QM0065", "QM0067"};

constexpr FormViews<InitForm> kInitForms[] = {
    {InitForm::kWithoutCalcFields, kInitWithoutCalcFields},
    {InitForm::kLineNumbered, kInitLineNumbered},
    {InitForm::kSubviewResetHeader, kInitResetHeader},
    {InitForm::kSubviewResetHistory, kInitResetHistory},
};

constexpr const char* kComposeParentOnly[] = {"QM0026", "QM0032", "QM0030",
                                              "QM0066", "QM0062", "QM0107"};
constexpr const char* kComposeChildLinks[] = {"QM0019", "QM0009", "QM0029", "QM0049", "QM0028"};
constexpr const char* kComposeOwnMessage[] = {"QM0024"};

constexpr FormViews<ComposeForm> kComposeForms[] = {
    {ComposeForm::kParentSlotOnly, kComposeParentOnly},
    {ComposeForm::kChildLinks, kComposeChildLinks},
    {ComposeForm::kParentCheckOwnMessage, kComposeOwnMessage},
};

constexpr const char* kReadReset[] = {"QM0018"};
constexpr const char* kInsertChildren[] = {"QM0019", "QM0011", "QM0029", "QM0024"};
constexpr const char* kGetNoStoredBlock[] = {"QM0091", "QM0092", "QM0094"};
constexpr const char* kLastKeySeg[] = {"QM0021", "QM0019", "QM0024", "QM0026", "QM0029",
                                       "QM0030", "QM0032", "QM0033", "QM0035"};
constexpr const char* kKeyRead[] = {"QM0023", "QM0099", "QM0092", "QM0094"};
constexpr const char* kCodeRefused[] = {"QM0060", "QM0061"};
constexpr const char* kCodeMessage[] = {"QM0021"};
constexpr const char* kReason[] = {"QM0054", "QM0072"};

// The forms here are bits, so a view may stand in several lists: QM0021 is in kLastKeySeg and
// kCodeMessage and gets 8 | 64 = 72. A routine must keep to one row, because CarriesRoutine looks
// no further than the first row with its bit, while FormsOf gathers all rows.
constexpr FormViews<PerViewRoutine> kRoutines[] = {
    {kReadWithSubviewReset, kReadReset},   {kInsertWithChildren, kInsertChildren},
    {kGetWithoutStoredBlock, kGetNoStoredBlock}, {kLastKeySegInit, kLastKeySeg},
    {kSubviewKeyRead, kKeyRead},           {kBlankCodeRefused, kCodeRefused},
    {kBlankCodeMessage, kCodeMessage},     {kReasonValidator, kReason},
};

// Compares the text, not the pointers, and the whole ID, so case and length must match. The scan
// is linear, and an empty list answers false.
bool Listed(std::span<const char* const> ids, std::string_view roto_id) {
  return std::any_of(ids.begin(), ids.end(), [&](const char* id) { return roto_id == id; });
}

// The form of the first row that lists the view, or `fallback`.
template <typename Form>
Form FormIn(std::span<const FormViews<Form>> rows, std::string_view roto_id, Form fallback) {
  for (const FormViews<Form>& row : rows)
    if (Listed(row.roto_ids, roto_id)) return row.form;
  return fallback;
}

// The open form's row of a view, or null.
const OpenFormRow* OpenRowOf(std::string_view roto_id) {
  // Takes the first row with the ID, so a second row for the same view would have no effect. The
  // pointer leads into the static table and stays valid for the life of the program.
  const auto row = std::find_if(std::begin(kOpenForms), std::end(kOpenForms),
                                [&](const OpenFormRow& r) { return roto_id == r.roto_id; });
  return row != std::end(kOpenForms) ? row : nullptr;
}

}  // namespace

// The braces give blocks, revisions and open hook, in that order. Forms sharing a case are alike
// in these three values; the slot count comes from the view's row instead.
OpenParameters OpenParametersOf(OpenForm form) {
  switch (form) {
    case O::kFirstGeneration:
    case O::kFirstGenerationOptionalFields: return {2, true, true};
    case O::kOneBlock: return {1, true, true};
    case O::kOneBlockNoHook: return {1, true, false};
    case O::kWithoutRevisions: return {1, false, true};
    case O::kWithoutRevisionsNoHook:
    case O::kSingleSlot:
    case O::kNoSlots:
    case O::kFourSlots: return {1, false, false};
    case O::kShortParentLink:
    case O::kTemplateOneSlot: return {0, true, false};
    // The template leaves the switch for the return below, which also serves a form that has no
    // case here: block count from the definition, revisions and hook on.
    case O::kTemplate: break;
  }
  return {0, true, true};
}

// Starts from the template defaults and overwrites only what a table states. QM0024, for example,
// gets kOneBlockNoHook with 12 slots and no parent link, the template initialisation,
// kParentCheckOwnMessage, and routines 2 | 8 = 10.
PerViewForms FormsOf(std::string_view roto_id) {
  PerViewForms forms;
  if (const OpenFormRow* row = OpenRowOf(roto_id)) {
    forms.open = row->form;
    forms.slots = row->slots;
    forms.link_trailing = row->link_trailing;
  }
  forms.init = InitFormOf(roto_id);
  forms.compose = FormIn<ComposeForm>(kComposeForms, roto_id, ComposeForm::kTemplate);
  for (const FormViews<PerViewRoutine>& r : kRoutines)
    if (Listed(r.roto_ids, roto_id)) forms.routines |= r.form;
  return forms;
}

// Eight segments give 8 - 2 = 6 for QM0021, 8 - 4 = 4 for QM0022 and 8 - 1 = 7 for a view without
// a row.
int ParentLinkSegments(std::string_view roto_id, int segments) {
  const int trailing = FormsOf(roto_id).link_trailing;
  // Zero trailing segments means no link, so it is tested before the subtraction, which would
  // otherwise link every segment. The lower bound covers a key shorter than the trailing part: 3
  // segments with 4 trailing give 0.
  return trailing == 0 ? 0 : std::max(0, segments - trailing);
}

bool RevisionsHonoured(std::string_view roto_id) {
  return OpenParametersOf(FormsOf(roto_id).open).revisions;
}

InitForm InitFormOf(std::string_view roto_id) {
  return FormIn<InitForm>(kInitForms, roto_id, InitForm::kTemplate);
}

bool OpenHookRuns(std::string_view roto_id) {
  const OpenFormRow* row = OpenRowOf(roto_id);
  // A missing row means the template, which has the hook. The answer equals the one by way of
  // FormsOf, without its scans of the other tables.
  return row == nullptr || OpenParametersOf(row->form).open_hook;
}

int SubviewSlotsKept(std::string_view roto_id) {
  const OpenFormRow* row = OpenRowOf(roto_id);
  // 0 is a real answer, given for the kNoSlots views such as QM0903, so a caller must test for -1
  // and not for zero.
  return row != nullptr ? row->slots : -1;
}

// Expects a single bit. A combined mask such as 2 | 8 equals no row's form and answers false even
// for a view that has both.
bool CarriesRoutine(std::string_view roto_id, PerViewRoutine routine) {
  for (const FormViews<PerViewRoutine>& r : kRoutines)
    if (r.form == routine) return Listed(r.roto_ids, roto_id);
  return false;
}

// The four accessors hand out spans over the static tables, so nothing is copied and the spans
// never dangle.
std::span<const OpenFormRow> OpenFormTable() { return kOpenForms; }
std::span<const FormViews<InitForm>> InitFormTable() { return kInitForms; }
std::span<const FormViews<ComposeForm>> ComposeFormTable() { return kComposeForms; }
std::span<const FormViews<PerViewRoutine>> RoutineTable() { return kRoutines; }

}  // namespace qm::framework
