// identifyEntry of a layer: versions are the newer of the layer's and the
// partner's; the tables are the partner's (the layer has none).
#include <cstring>
#include <new>

#include "framework/status_rules.h"
#include "host/core/date_time.h"
#include "host/runtime/runtime.h"
#include "layer/layer_state.h"

namespace qm::framework {
namespace {

constexpr int kLayerVersionSize = 3;

// Selector 1 (version and date) or 2 (protocol version).
Status LayerVersion(const LayerLibrary& layer, host::runtime::LibraryHandle partner,
                    QmIdentify& b) {
  const bool dated = b.selector == 1;
  if (b.buffer == nullptr || b.size < kLayerVersionSize || (dated && b.second == nullptr))
    return vs::kBufferSize;
  // The layer's own answer first, then the partner's over it when newer.
  QmIdentify own = b;
  char mine[kLayerVersionSize];
  std::uint8_t my_date[5] = {};
  own.buffer = mine;
  own.second = my_date;
  Status s = Identify(layer.view, &own);
  if (IsError(s)) return s;
  char theirs[kLayerVersionSize];
  std::uint8_t their_date[5];
  std::memcpy(theirs, mine, kLayerVersionSize);
  std::memcpy(their_date, my_date, sizeof their_date);
  if (dated) host::runtime::VersionQuery(partner, b.session, theirs, their_date);
  else host::runtime::ProtocolVersion(partner, b.session, theirs);
  const int by_version = std::memcmp(theirs, mine, kLayerVersionSize);
  host::core::Date d1, d2;
  const bool later = dated && host::core::DateRead(their_date, &d2) == 0 &&
                     host::core::DateRead(my_date, &d1) == 0 && d2.ymd > d1.ymd;
  const bool partner_newer = by_version > 0 || (by_version == 0 && later);
  std::memcpy(b.buffer, partner_newer ? theirs : mine, kLayerVersionSize);
  if (dated) std::memcpy(b.second, partner_newer ? their_date : my_date, sizeof my_date);
  return 0;
}

Status LayerAnswer(const LayerLibrary& layer, QmIdentify& b) {
  if (b.selector != 1 && b.selector != 2 && b.selector != 5 && b.selector != 6)
    return Identify(layer.view, &b);
  host::runtime::LibraryHandle partner = 0;
  if (host::runtime::Load(LayerPartnerRotoId(layer), b.session, &partner, true) != 0)
    return vs::kSubviewLoad;
  Status s;
  if (b.selector <= 2) {
    s = LayerVersion(layer, partner, b);
  } else {
    // 1081 for a names buffer of fewer than 8 characters, as the partner answers.
    s = b.selector == 6 && (b.buffer == nullptr || b.size < kTableNameSize)
            ? vs::kBufferSize
            : host::runtime::Identify(partner, &b);
  }
  host::runtime::Release(partner);
  return s;
}

}  // namespace

std::int16_t LayerIdentify(const LayerLibrary& layer, QmIdentify* block) {
  if (block == nullptr) return vs::kGeneral;
  try {
    return LayerAnswer(layer, *block);
  } catch (const std::bad_alloc&) {
    return vs::kNoMemory;
  } catch (...) {
    return vs::kGeneral;
  }
}

}  // namespace qm::framework
