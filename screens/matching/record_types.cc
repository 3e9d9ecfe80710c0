/*
 * Answers from fixed tables, indexed by import rules 0 to 6, which row fields the list refuses and
 * how the Details dialog switches its settings. ListRefuses searches field names that are joined
 * into groups on first use, while DialogRuleOf copies a row of a compile-time table. The two
 * tables are kept separately, so a change to a rule has to be made in both. A rule outside the
 * range restricts nothing in either.
 */
#include "record_types.h"
#include "QMZQBKDT/layout.h"
#include "screens/framework/field_names.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace screens::matching {

namespace QMZQBKDT = qm::matching::QMZQBKDT;

namespace {

// The reference and description parts of a row.
constexpr std::initializer_list<const char*> kReferenceParts = {
    QM_FIELD(QMZQBKDT, MIDREFOFF), QM_FIELD(QMZQBKDT, MIDREFLEN), QM_FIELD(QMZQBKDT, MIDREFFROM),
    QM_FIELD(QMZQBKDT, MIDREFTO)};
constexpr std::initializer_list<const char*> kDescriptionParts = {
    QM_FIELD(QMZQBKDT, OFFDESC),  QM_FIELD(QMZQBKDT, MIDDESCOFF), QM_FIELD(QMZQBKDT, MIDDESCLEN),
    QM_FIELD(QMZQBKDT, OFFDESC1), QM_FIELD(QMZQBKDT, MIDDSC1OFF), QM_FIELD(QMZQBKDT, MIDDSC1LEN),
    QM_FIELD(QMZQBKDT, OFFDESC2), QM_FIELD(QMZQBKDT, MIDDSC2OFF), QM_FIELD(QMZQBKDT, MIDDSC2LEN)};
// Kept apart from the offsets because rule 0 refuses the description parts but still takes their
// lengths; rules 1 and 5 refuse both.
constexpr std::initializer_list<const char*> kDescriptionLengths = {
    QM_FIELD(QMZQBKDT, LENDESC), QM_FIELD(QMZQBKDT, LENDESC1), QM_FIELD(QMZQBKDT, LENDESC2)};
constexpr std::initializer_list<const char*> kSkip = {
    QM_FIELD(QMZQBKDT, SKIPOFFSET), QM_FIELD(QMZQBKDT, SKIPLENGTH), QM_FIELD(QMZQBKDT, SKIPVALUE)};
constexpr std::initializer_list<const char*> kPositions = {
    QM_FIELD(QMZQBKDT, OFFAMOUNTD), QM_FIELD(QMZQBKDT, OFFAMOUNTC), QM_FIELD(QMZQBKDT, OFFSTMTNO),
    QM_FIELD(QMZQBKDT, OFFSIGN)};

using Fields = std::vector<std::string>;
// Flattens the groups into one list of owned strings. Order and repeats are kept but do not
// matter, as the result is only searched for membership.
Fields Join(std::initializer_list<std::initializer_list<const char*>> parts) {
  Fields out;
  for (const auto& part : parts)
    for (const char* f : part) out.emplace_back(f);
  return out;
}

// The fields the list refuses, by rule.
const std::array<Fields, 7>& Refused() {
  // The position in the array is the rule number, so entries must not be reordered. The lists are
  // built on the first call and shared by later ones.
  static const std::array<Fields, 7> refused = {
      Join({{QM_FIELD(QMZQBKDT, SWSKIPREC), QM_FIELD(QMZQBKDT, RECORDTYPE),
             QM_FIELD(QMZQBKDT, TRANSCODE), QM_FIELD(QMZQBKDT, OFFREF)},
            kReferenceParts,
            kDescriptionParts}),
      Join({{QM_FIELD(QMZQBKDT, RECORDTYPE), QM_FIELD(QMZQBKDT, SWNEGAMT)},
            kSkip,
            {QM_FIELD(QMZQBKDT, OFFREF), QM_FIELD(QMZQBKDT, LENREF)},
            kReferenceParts,
            kDescriptionParts,
            kDescriptionLengths,
            {QM_FIELD(QMZQBKDT, OFFDATE)},
            kPositions}),
      Join({{QM_FIELD(QMZQBKDT, RECORDTYPE), QM_FIELD(QMZQBKDT, SWNEGAMT)},
            kSkip,
            {QM_FIELD(QMZQBKDT, OFFDATE)},
            kPositions}),
      Join({{QM_FIELD(QMZQBKDT, RECORDTYPE), QM_FIELD(QMZQBKDT, SWNEGAMT)},
            kSkip,
            {QM_FIELD(QMZQBKDT, OFFDATE)},
            kPositions}),
      Join({{QM_FIELD(QMZQBKDT, RECORDTYPE)}, kPositions}),
      Join({{QM_FIELD(QMZQBKDT, RECORDTYPE), QM_FIELD(QMZQBKDT, TRANSCODE),
             QM_FIELD(QMZQBKDT, SWNEGAMT)},
            kSkip,
            {QM_FIELD(QMZQBKDT, MIDREFFROM), QM_FIELD(QMZQBKDT, MIDREFTO)},
            kDescriptionParts,
            kDescriptionLengths,
            {QM_FIELD(QMZQBKDT, OFFDATE)},
            kPositions}),
      Join({{QM_FIELD(QMZQBKDT, TRANSCODE), QM_FIELD(QMZQBKDT, SWNEGAMT)}, kSkip}),
  };
  return refused;
}

}  // namespace

bool ListRefuses(std::int32_t rule, std::string_view field) {
  // Tested before the cast below, which would turn a negative rule into a huge index.
  if (rule < 0 || rule > 6) return false;
  const Fields& fields = Refused()[static_cast<std::size_t>(rule)];
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

DialogRule DialogRuleOf(std::int32_t rule) {
  constexpr Switch L = Switch::kLeave, on = Switch::kOn, off = Switch::kOff;
  // Columns follow the member order of DialogRule. Rule 4, for example, turns everything on except
  // record_type and other. Rules 0 and 5 leave record_type, trans_code and negate alone, so what
  // these show then depends on the rule applied before.
  static constexpr DialogRule kRules[7] = {
      {off, L, L, L, on, off, off},         {on, off, on, off, off, off, off},
      {on, off, on, off, off, on, off},     {on, off, on, off, off, on, off},
      {on, off, on, on, on, on, off},       {off, L, L, L, off, off, on},
      {on, on, off, off, off, on, on},
  };
  if (rule < 0 || rule > 6) return {L, L, L, L, L, L, L};
  return kRules[rule];
}

}  // namespace screens::matching
