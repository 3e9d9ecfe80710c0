#include "record_types.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace screens::matching {

namespace {

// The reference and description parts of a row.
constexpr std::initializer_list<const char*> kReferenceParts = {
    "MIDREFOFF", "MIDREFLEN", "MIDREFFROM", "MIDREFTO"};
constexpr std::initializer_list<const char*> kDescriptionParts = {
    "OFFDESC", "MIDDESCOFF", "MIDDESCLEN", "OFFDESC1", "MIDDSC1OFF",
    "MIDDSC1LEN", "OFFDESC2", "MIDDSC2OFF", "MIDDSC2LEN"};
constexpr std::initializer_list<const char*> kDescriptionLengths = {"LENDESC", "LENDESC1",
                                                                    "LENDESC2"};
constexpr std::initializer_list<const char*> kSkip = {"SKIPOFFSET", "SKIPLENGTH", "SKIPVALUE"};
constexpr std::initializer_list<const char*> kPositions = {"OFFAMOUNTD", "OFFAMOUNTC",
                                                           "OFFSTMTNO", "OFFSIGN"};

using Fields = std::vector<std::string>;
Fields Join(std::initializer_list<std::initializer_list<const char*>> parts) {
  Fields out;
  for (const auto& part : parts)
    for (const char* f : part) out.emplace_back(f);
  return out;
}

// The fields the list refuses, by rule.
const std::array<Fields, 7>& Refused() {
  static const std::array<Fields, 7> refused = {
      Join({{"SWSKIPREC", "RECORDTYPE", "TRANSCODE", "OFFREF"}, kReferenceParts,
            kDescriptionParts}),
      Join({{"RECORDTYPE", "SWNEGAMT"}, kSkip, {"OFFREF", "LENREF"}, kReferenceParts,
            kDescriptionParts, kDescriptionLengths, {"OFFDATE"}, kPositions}),
      Join({{"RECORDTYPE", "SWNEGAMT"}, kSkip, {"OFFDATE"}, kPositions}),
      Join({{"RECORDTYPE", "SWNEGAMT"}, kSkip, {"OFFDATE"}, kPositions}),
      Join({{"RECORDTYPE"}, kPositions}),
      Join({{"RECORDTYPE", "TRANSCODE", "SWNEGAMT"}, kSkip, {"MIDREFFROM", "MIDREFTO"},
            kDescriptionParts, kDescriptionLengths, {"OFFDATE"}, kPositions}),
      Join({{"TRANSCODE", "SWNEGAMT"}, kSkip}),
  };
  return refused;
}

}  // namespace

bool ListRefuses(std::int32_t rule, std::string_view field) {
  if (rule < 0 || rule > 6) return false;
  const Fields& fields = Refused()[static_cast<std::size_t>(rule)];
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

DialogRule DialogRuleOf(std::int32_t rule) {
  constexpr Switch L = Switch::kLeave, on = Switch::kOn, off = Switch::kOff;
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
