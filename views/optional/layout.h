// The computed fields of the optional-field value views (QM0403-QM0408,
// QM0513-QM0520): one implementation (this folder) numbers them alike in every
// view, 20 to 29 after each view's stored fields. Each view's layout.h takes them
// from here; so does the implementation (optional_values.h).
#pragma once

#include <cstdint>

namespace qm::optional::computed_fields {
inline constexpr std::int32_t VALINDEX = 20;
inline constexpr std::int32_t VALIFTEXT = 21;
inline constexpr std::int32_t VALIFMONEY = 22;
inline constexpr std::int32_t VALIFNUM = 23;
inline constexpr std::int32_t VALIFLONG = 24;
inline constexpr std::int32_t VALIFBOOL = 25;
inline constexpr std::int32_t VALIFDATE = 26;
inline constexpr std::int32_t VALIFTIME = 27;
inline constexpr std::int32_t FDESC = 28;
inline constexpr std::int32_t VDESC = 29;
}  // namespace qm::optional::computed_fields
