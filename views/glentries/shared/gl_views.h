// What the QM G/L entry views, their writers and the transfer to G/L
// batches share: the options fields they read and the options read itself.
#pragma once

#include <cstdint>

#include "host/core/status.h"
#include "host/runtime/subview_calls.h"

namespace qm::glentries {

// Fields of the options view (QM0001) the G/L side reads.
namespace options {
inline constexpr const char* kTable = "QMOPTIO";
inline constexpr std::int32_t OPTIONID = 1;
inline constexpr std::int32_t TRNSFRGL = 2;
inline constexpr std::int32_t CONSOLDATE = 3;
inline constexpr std::int32_t NPSTSEQN = 6;
inline constexpr std::int32_t GLCONSOLN = 9;
inline constexpr std::int32_t APPNTOBTCH = 13;
inline constexpr std::int32_t AUTOPOSTGL = 19;
}  // namespace options

// Init, the key "QM01" and Read on an open options view: the Read's status
// (or the first failing step's).
host::Status ReadOptions(QmViewHandle options);

}  // namespace qm::glentries
