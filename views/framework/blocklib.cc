/*
 * Collects field numbers with pointers to the caller's buffers in a heap block, then reads or
 * writes them on one view. BlockBegin makes the block, BlockField adds to it, and BlockGet and
 * BlockPut both go through CarryOut, which picks the form of the request and normally frees the
 * block. The buffers must therefore outlive that call, and the block pointer must not be used
 * after it unless BlockSuppressCancel kept the block.
 */
#include "framework/blocklib.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/status_rules.h"
#include "host/runtime/completion.h"
#include "host/runtime/subview_calls.h"

namespace qm::framework {
namespace {

constexpr std::int32_t kFirstCapacity = 100;
constexpr std::int32_t kGrowth = 50;
constexpr std::size_t kAreaLimit = 65535;  // a block request's work area is 16-bit sized

QmViewHandle Target(const FieldBlock& b) { return {b.runtime_handle, b.view}; }

Status One(const FieldBlock& b, const BlockEntry& e, bool put, std::int16_t verify) {
  return put ? SvPut(Target(b), e.field, e.buffer, e.size, verify)
             : SvGet(Target(b), e.field, e.buffer, e.size);
}

// One block request through a work area: field numbers, sizes, then the
// values one after another in list order.
Status Packed(const FieldBlock& b, bool put, std::int16_t verify) {
  std::size_t values = 0;
  for (std::int32_t i = 0; i < b.count; ++i) values += static_cast<std::size_t>(b.list[i].size);
  // Number and size take four bytes each per field: sizes 12, 4 and 2 need 24 + 18 = 42 bytes,
  // with the values starting at byte 24.
  const std::size_t area = 8 * static_cast<std::size_t>(b.count) + values;
  if (area > kAreaLimit) {
    host::runtime::Trace("BLOCKLIB: " + std::to_string(b.count) + " fields need " +
                         std::to_string(area) + " bytes, more than one block request carries");
    return kBlockFailed;
  }
  auto* fields = static_cast<std::int32_t*>(std::malloc(area + 1));
  if (fields == nullptr) return kBlockFailed;
  auto* sizes = fields + b.count;
  auto* bytes = reinterpret_cast<std::uint8_t*>(sizes + b.count);
  std::size_t at = 0;
  for (std::int32_t i = 0; i < b.count; ++i) {
    fields[i] = b.list[i].field;
    sizes[i] = b.list[i].size;
    if (put) std::memcpy(bytes + at, b.list[i].buffer, static_cast<std::size_t>(b.list[i].size));
    at += static_cast<std::size_t>(b.list[i].size);
  }
  const Status s = put ? SvBlkPut(Target(b), b.count, fields, sizes, bytes, verify)
                       : SvBlkGet(Target(b), b.count, fields, sizes, bytes);
  // Any status but 0, warnings included, leaves the caller's buffers untouched.
  if (!put && s == 0) {
    at = 0;
    for (std::int32_t i = 0; i < b.count; ++i) {
      std::memcpy(b.list[i].buffer, bytes + at, static_cast<std::size_t>(b.list[i].size));
      at += static_cast<std::size_t>(b.list[i].size);
    }
  }
  std::free(fields);
  return s;
}

Status CarryOut(FieldBlock* b, bool put, std::int16_t verify) {
  if (b == nullptr) return kBlockFailed;
  // A spoiled block sends nothing to the view, not even the fields added before the error, and is
  // freed here.
  if (b->error != 0) {
    BlockCancel(b);
    return kBlockFailed;
  }
  // An empty block matches no branch below and succeeds without a request.
  Status s = 0;
  if (b->count == 1) {
    s = One(*b, b->list[0], put, verify);
  } else if (b->count > 1 && b->separate != 0) {
    // Any status but 0, warnings included, ends the run.
    for (std::int32_t i = 0; i < b->count && s == 0; ++i) s = One(*b, b->list[i], put, verify);
  } else if (b->count > 1) {
    s = Packed(*b, put, verify);
  }
  // The flag covers one success: the next get or put frees the block unless it is set again. A
  // failure frees the block despite the flag.
  if (s == 0 && b->suppress_cancel != 0) {
    b->suppress_cancel = 0;
    return 0;
  }
  BlockCancel(b);
  return s;
}

}  // namespace

FieldBlock* BlockBegin(std::uint32_t runtime_handle, std::uint32_t view) {
  auto* b = static_cast<FieldBlock*>(std::calloc(1, sizeof(FieldBlock)));
  if (b == nullptr) return nullptr;
  b->list = static_cast<BlockEntry*>(std::calloc(kFirstCapacity, sizeof(BlockEntry)));
  if (b->list == nullptr) {
    std::free(b);
    return nullptr;
  }
  b->runtime_handle = runtime_handle;
  b->view = view;
  b->capacity = kFirstCapacity;
  return b;
}

void BlockField(FieldBlock* b, std::int32_t field, void* buffer, std::int16_t size) {
  if (b == nullptr || b->error != 0) return;
  // A negative size cannot be carried out: the block is spoiled, as when
  // memory runs short, and says so at its get or put.
  if (size < 0) {
    b->error = 1;
    return;
  }
  // The 101st field raises the capacity from 100 to 150. If realloc fails, the old list still
  // belongs to the block, so BlockCancel can free it.
  if (b->count == b->capacity) {
    void* grown = std::realloc(b->list, sizeof(BlockEntry) * static_cast<std::size_t>(b->capacity + kGrowth));
    if (grown == nullptr) {
      b->error = 1;
      return;
    }
    b->list = static_cast<BlockEntry*>(grown);
    b->capacity += kGrowth;
  }
  b->list[b->count++] = {field, buffer, size};
}

Status BlockGet(FieldBlock* b) { return CarryOut(b, false, 0); }
Status BlockPut(FieldBlock* b, std::int16_t verify) { return CarryOut(b, true, verify); }

// The copy has its own list but shares the value buffers. It inherits the separate and
// suppress_cancel settings, but not the error.
FieldBlock* BlockReplicate(const FieldBlock* b) {
  if (b == nullptr) return nullptr;
  auto* copy = static_cast<FieldBlock*>(std::malloc(sizeof(FieldBlock)));
  if (copy == nullptr) return nullptr;
  *copy = *b;
  copy->error = 0;
  // Sized by capacity, not count, because BlockField writes without growing until count reaches
  // the copied capacity.
  copy->list = static_cast<BlockEntry*>(std::malloc(sizeof(BlockEntry) * static_cast<std::size_t>(b->capacity)));
  if (copy->list == nullptr) {
    std::free(copy);
    return nullptr;
  }
  std::memcpy(copy->list, b->list, sizeof(BlockEntry) * static_cast<std::size_t>(b->count));
  return copy;
}

// Drops a block that is not carried out; calling it after a get or put that freed the block would
// free it twice.
void BlockCancel(FieldBlock* b) {
  if (b == nullptr) return;
  std::free(b->list);
  std::free(b);
}

FieldBlock* BlockSuppressCancel(FieldBlock* b) {
  if (b != nullptr) b->suppress_cancel = 1;
  return b;
}

// Unlike suppress_cancel, this setting lasts as long as the block.
FieldBlock* BlockSeparate(FieldBlock* b) {
  if (b != nullptr) b->separate = 1;
  return b;
}

}  // namespace qm::framework
