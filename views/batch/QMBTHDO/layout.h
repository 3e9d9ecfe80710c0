// QM0404 optional-field values of an entry header (table QMBTHDO, composed under
// QM0010): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields start at 20, as in every optional-field value view (views/optional).
#pragma once

#include <cstdint>

// The computed fields, which every optional-field value view numbers alike.
namespace qm::batch::optional_value_computed {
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
}  // namespace qm::batch::optional_value_computed

// The stored fields, which every optional-field value view numbers alike after the
// key of its parent record: the view names the key's last field, and these follow
// it (`using enum optional_value_stored<LAST>::Field`).
namespace qm::batch {
template <std::int32_t LastKeyField>
struct optional_value_stored {
  enum Field : std::int32_t {
    OPTFIELD = LastKeyField + 1,
    VALUE,
    TYPE,
    LENGTH,
    DECIMALS,
    ALLOWNULL,
    VALIDATE,
    SWSET,
  };
};
}  // namespace qm::batch

namespace qm::batch::QMBTHDO {

inline constexpr const char* kRotoId = "QM0404";
inline constexpr const char* kTable = "QMBTHDO";

inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
using enum optional_value_stored<ENTRYNO>::Field;
using namespace optional_value_computed;

}  // namespace qm::batch::QMBTHDO
