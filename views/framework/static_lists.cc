/*
 * Moves lists of fields between a view and the caller, one block request per list, with the values
 * packed end to end in the block. Reads land in temporary blocks and are spread to the
 * destinations only once every read has succeeded, so a failed read leaves all destinations
 * untouched. The single-list, image and bind reads share that one path, while a put hands the
 * caller's packed block straight on.
 */
#include "framework/static_lists.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

#include "framework/status_rules.h"

namespace qm::framework {

std::size_t StaticList::BlockSize() const {
  return std::accumulate(sizes.begin(), sizes.end(), std::size_t{0},
                         [](std::size_t sum, std::int32_t size) {
                           return sum + static_cast<std::size_t>(size > 0 ? size : 0);
                         });
}

// Stops at the shorter of the two spans. A size of zero or less takes no room in the block, as in
// BlockSize: sizes 6, 0, 30 copy from offsets 0 and 6 and leave the second destination alone.
void BlkUnpack(const std::uint8_t* block, std::span<std::uint8_t* const> destinations,
               std::span<const std::int32_t> sizes) {
  const std::size_t n = std::min(destinations.size(), sizes.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (sizes[i] <= 0) continue;
    std::memcpy(destinations[i], block, static_cast<std::size_t>(sizes[i]));
    block += sizes[i];
  }
}

namespace {

Status BlkGet(QmViewHandle view, const StaticList& list, std::vector<std::uint8_t>* block) {
  block->assign(list.BlockSize(), 0);
  return SvBlkGet(view, static_cast<std::int32_t>(list.fields.size()), list.fields.data(),
                  list.sizes.data(), block->data());
}

// Every list read, then `between`, then every list unpacked; the first
// failure stops before anything is unpacked.
Status ReadThenUnpack(QmViewHandle view, std::span<const StaticTransfer> transfers,
                      const std::function<Status()>& between) {
  std::vector<std::vector<std::uint8_t>> blocks(transfers.size());
  Status status = 0;
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    // A warning is carried along in the merged status; only an error ends the reads.
    status = Merge(status, BlkGet(view, transfers[i].list, &blocks[i]));
    if (IsError(status)) return status;
  }
  if (between) {
    status = Merge(status, between());
    if (IsError(status)) return status;
  }
  for (std::size_t i = 0; i < transfers.size(); ++i)
    BlkUnpack(blocks[i].data(), transfers[i].destinations, transfers[i].list.sizes);
  return status;
}

}  // namespace

Status StaticBlkGetAll(QmViewHandle view, std::span<const StaticTransfer> transfers) {
  return ReadThenUnpack(view, transfers, nullptr);
}

Status StaticBlkGet(QmViewHandle view, const StaticList& list,
                    std::span<std::uint8_t* const> destinations) {
  const StaticTransfer transfer{list, destinations};
  return StaticBlkGetAll(view, {&transfer, 1});
}

Status StaticListsBind(QmViewHandle view, std::span<const StaticTransfer, kBindLists> lists,
                       std::int32_t field, std::uint8_t* value) {
  std::uint8_t got[kBindValueSize] = {};
  // The field goes into a local buffer first, so value changes only when the lists were unpacked
  // too. With a null value the field is still read, and its failure still holds back the lists.
  const Status s = ReadThenUnpack(view, lists, [&] {
    return SvGet(view, field, got, kBindValueSize);
  });
  if (!IsError(s) && value != nullptr) std::memcpy(value, got, kBindValueSize);
  return s;
}

// Offsets pair with the list's fields by index, and image must have room for each field's size at
// its offset.
Status StaticFieldPtrsInit(QmViewHandle view, const StaticList& list,
                           std::span<const std::uint16_t> offsets, std::uint8_t* image) {
  std::vector<std::uint8_t*> destinations;
  destinations.reserve(offsets.size());
  for (std::uint16_t offset : offsets) destinations.push_back(image + offset);
  return StaticBlkGet(view, list, destinations);
}

// The block must be packed in list order, as BlkUnpack reads it; the closing 0 is the verify
// argument.
Status StaticBlkPut(QmViewHandle view, const StaticList& list, const std::uint8_t* block) {
  return SvBlkPut(view, static_cast<std::int32_t>(list.fields.size()), list.fields.data(),
                  list.sizes.data(), block, 0);
}

}  // namespace qm::framework
