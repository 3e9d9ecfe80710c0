// What the distribution sets screen's files share: the names of its
// controls, the methods that change what it offers, a header field's
// control, a set's lines filter and what a lines grid event names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "QMDISTD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/control.h"

namespace screens::setup::distribution_sets_parts {

namespace D = qm::setup::QMDISTD;

inline constexpr char kSourceDescription[] = "customSRCEDESC";
inline constexpr char kDistPrefix[] = "fecQMDISTH_";
inline constexpr char kDistCalc[] = "APP_CalcDist_Button";
inline constexpr char kDistMethod[] = "fecQMDISTH_CODEMETH";
// The methods (CODEMETH) that change what the screen offers.
inline constexpr std::int32_t kAmountsTyped = 1, kByPercentage = 2;

inline std::string DistControl(std::string_view field) { return kDistPrefix + std::string(field); }
inline std::string Arg(const host::ui::Event& e, std::size_t i) {
  return e.args.size() > i ? e.args[i].Text() : std::string();
}
inline bool IsToggle(const std::string& field) {
  return field == QM_FIELD(D, PUTXINCL1) || field == QM_FIELD(D, SATXINCL1) ||
         field == QM_FIELD(D, SWFORADJ);
}
inline std::string LinesFilter(const std::string& code) {
  return framework::TextCondition(QM_FIELD(D, DISTCODE), "=", code);
}

}  // namespace screens::setup::distribution_sets_parts
