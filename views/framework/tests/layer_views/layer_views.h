// A layer over a fixture partner, both test libraries serving QT0047: the
// partner (QMFWLPRT) is the batch test view (compose_views/compose_views.h),
// the layer (QMFWLAYR) adds three fields of its own. Both also carry the
// field block exports, so that two libraries with the same export names are
// loaded side by side.
//
// QTYCLASS follows the partner's row: 1 when its QTYTOTAL is 100 or more.
// The layer's Insert, Update and Delete hooks log their operation (WriteLog
// in the session) and answer kRefusedByHook when NOTE is "REFUSE".
#pragma once

#include <cstdint>
#include <vector>

namespace qm::framework::layerviews {

inline constexpr const char* kRotoId = "QT0047";
inline constexpr int kPartnerFields = 6;
inline constexpr std::int32_t kIdList = 347;
inline constexpr char kWriteLogOwner[] = "QMFWLAYR";
inline constexpr std::int16_t kRefusedByHook = 1234;

struct WriteLog {
  std::vector<std::int32_t> operations;
};
inline constexpr const char* kPostWarning =
    "WARNING: qtlayerPost is no longer supported on non-revisioned views.";
inline constexpr const char* kRevisionPostWarning =
    "WARNING: qtlayerRevisionPost is no longer supported on non-revisioned views.";

// Own field numbers (the layer's table); callers name them by 32-bit ID.
namespace own {
enum Field : std::int32_t {
  kBankCode = 1,  // text 12
  kQtyClass = 2,  // 16-bit, computed from the partner's row, read-only
  kNote = 3,      // text 10
};
}  // namespace own

// The application letters "QT" in the high 16 bits.
constexpr std::int32_t OwnId(std::int32_t number) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>('Q') << 24) |
                                   (static_cast<std::uint32_t>('T') << 16) |
                                   static_cast<std::uint32_t>(number));
}

}  // namespace qm::framework::layerviews
