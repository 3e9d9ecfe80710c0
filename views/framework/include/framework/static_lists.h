// Static field lists: a fixed group of fields of another view moved in one
// block transfer (BlkGet or BlkPut) instead of one Get or Put each.
//
// A list is data of the view library: the other view's field numbers in
// transfer order and each field's size (equal to the field's size in that
// view). The transfer block holds the fields packed one after the other in
// list order; unpacking copies each field's bytes to its destination. The
// block is the caller's (or made for the call), so lists share no buffer
// between sessions or runs.
//
// Statuses are the other view's, through the status hand-back (BlkGet
// answers a bad field or size itself). A failing transfer leaves every
// destination unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/runtime/subview_calls.h"

namespace qm::framework {

using host::Status;

struct StaticList {
  std::span<const std::int32_t> fields;
  std::span<const std::int32_t> sizes;

  // The size of the transfer block.
  std::size_t BlockSize() const;
};

// Copies consecutive slices of `block`, each of its size, to the
// destinations in order (as many as both spans have).
void BlkUnpack(const std::uint8_t* block, std::span<std::uint8_t* const> destinations,
               std::span<const std::int32_t> sizes);

// One list and where its fields go.
struct StaticTransfer {
  StaticList list;
  std::span<std::uint8_t* const> destinations;
};

// Block-gets each list from `view`, all reads first, then unpacks them all;
// the first failing read stops and nothing is unpacked.
Status StaticBlkGetAll(QmViewHandle view, std::span<const StaticTransfer> transfers);
// One list into its destinations: the posting routines' StaticBlkGet1 to
// StaticBlkGet3, which differ only in the list they read (its fields go to
// the run's variables). Nothing is unpacked on a failure.
Status StaticBlkGet(QmViewHandle view, const StaticList& list,
                    std::span<std::uint8_t* const> destinations);
// The binding of the posting run's lists: the seven lists of one view
// block-got in order, then one Get of a single 5-byte field of that view
// into `value`, then the seven unpacked. The first failure stops: nothing is
// unpacked and `value` is unchanged.
inline constexpr std::size_t kBindLists = 7;
inline constexpr std::int32_t kBindValueSize = 5;
Status StaticListsBind(QmViewHandle view, std::span<const StaticTransfer, kBindLists> lists,
                       std::int32_t field, std::uint8_t* value);
// The record-image binding: the destinations are the fields' offsets in
// `image`; block-gets the list and unpacks it into the image.
Status StaticFieldPtrsInit(QmViewHandle view, const StaticList& list,
                           std::span<const std::uint16_t> offsets, std::uint8_t* image);
// Block-puts a packed block of the list to `view` (no verification).
Status StaticBlkPut(QmViewHandle view, const StaticList& list, const std::uint8_t* block);

}  // namespace qm::framework
