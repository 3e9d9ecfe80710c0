// Values on a layer: Get, Put, BlkGet and BlkPut by field ID, own fields
// through the template and every other ID through the partner.
#include <cstring>

#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "layer/layer_state.h"
#include "views/framework/instance_access.h"
#include "views/framework/pseudo_fields.h"

namespace qm::framework {
namespace {

// Pseudo fields the layer keeps beside the partner (16-bit but 999999994).
bool KeptPseudo(std::int32_t id) {
  return id == kFieldRevisionCache || id == kFieldInstanceWord || id == kFieldMode;
}

void Keep(LayerState& st, std::int32_t id, const void* value, std::int32_t size) {
  if (value == nullptr) return;
  if (id == kFieldInstanceWord && size >= 4) std::memcpy(&st.instance_word, value, 4);
  if (id == kFieldRevisionCache && size >= 2) std::memcpy(&st.revision_cache, value, 2);
  if (id == kFieldMode && size >= 2) std::memcpy(&st.mode, value, 2);
}

QmRequest ValueRequest(std::int32_t operation, std::int32_t field, const void* buffer,
                       std::int32_t size, std::int32_t verify) {
  QmRequest q{};
  q.operation = operation;
  q.word2 = field;
  q.word3 = size;
  q.word4 = verify;
  q.ptr[0] = const_cast<void*>(buffer);
  return q;
}

}  // namespace

Status LayerOwn(Instance& in, QmRequest r) {
  r.instance = Own(in).handle;
  return Dispatch(*Own(in).library, &r);
}

Status LayerGet(Instance& in, std::int32_t id, void* buffer, std::int32_t size) {
  LayerState& st = LayerOf(in);
  if (const std::int32_t own = LayerOwnField(*st.layer, id))
    return LayerOwn(in, ValueRequest(QM_OP_GET, own, buffer, size, 0));
  if (id == kFieldAlwaysOne) {
    // A layer answers 2 where a plain view answers 1: callers tell the two apart.
    if (buffer == nullptr || size < 2) return vs::kBufferSize;
    const std::int16_t two = 2;
    std::memcpy(buffer, &two, sizeof two);
    return 0;
  }
  if (id == kFieldRevisionDirty) {
    std::int16_t dirty = 0;
    Status s = LayerOwn(in, ValueRequest(QM_OP_GET, id, &dirty, sizeof dirty, 0));
    if (IsError(s)) return s;
    if (dirty == 0) return Merge(s, SvGet(st.partner, id, buffer, size));
    if (buffer == nullptr || size < 2) return vs::kBufferSize;
    std::memcpy(buffer, &dirty, sizeof dirty);
    return s;
  }
  const Status s = SvGet(st.partner, id, buffer, size);
  if (KeptPseudo(id) && !IsError(s)) Keep(st, id, buffer, size);
  return s;
}

Status LayerPut(Instance& in, std::int32_t id, const void* buffer, std::int32_t size,
                std::int32_t verify) {
  LayerState& st = LayerOf(in);
  if (const std::int32_t own = LayerOwnField(*st.layer, id))
    return LayerOwn(in, ValueRequest(QM_OP_PUT, own, buffer, size, verify));
  // The partner sees the layer as its caller: the outside caller's mode is
  // checked here.
  if (id == kFieldMode)
    if (Status refused = ModePutCheck(in, buffer, size)) return refused;
  if (KeptPseudo(id)) Keep(st, id, buffer, size);
  return SvPut(st.partner, id, buffer, size, verify);
}

// Runs of consecutive partner IDs go to the partner as one block request
// with their part of the sizes and of the buffer; own IDs one at a time.
// The first error stops the request; what was done before it stays done.
Status LayerBlock(Instance& in, const QmRequest& r) {
  LayerState& st = LayerOf(in);
  const std::int32_t count = r.word3;
  if (count < 0) return vs::kBufferSize;
  if (count == 0) return 0;
  const auto* fields = static_cast<const std::int32_t*>(r.ptr[0]);
  const auto* sizes = static_cast<const std::int32_t*>(r.ptr[1]);
  auto* buffer = static_cast<std::uint8_t*>(r.ptr[2]);
  if (fields == nullptr || sizes == nullptr || buffer == nullptr) return vs::kBufferSize;
  for (std::int32_t i = 0; i < count; ++i)
    if (sizes[i] < 0) return vs::kBufferSize;
  const bool put = r.operation == QM_OP_BLK_PUT;
  Status s = 0;
  std::size_t at = 0;
  for (std::int32_t i = 0; i < count && !IsError(s);) {
    if (LayerOwnField(*st.layer, fields[i]) != 0) {
      s = Merge(s, put ? LayerPut(in, fields[i], buffer + at, sizes[i], r.word4)
                       : LayerGet(in, fields[i], buffer + at, sizes[i]));
      at += static_cast<std::size_t>(sizes[i++]);
      continue;
    }
    std::int32_t end = i;
    std::size_t length = 0;
    while (end < count && LayerOwnField(*st.layer, fields[end]) == 0) {
      if (put && fields[end] == kFieldMode)
        if (Status refused = ModePutCheck(in, buffer + at + length, sizes[end]))
          return Merge(s, refused);
      length += static_cast<std::size_t>(sizes[end++]);
    }
    s = Merge(s, put ? SvBlkPut(st.partner, end - i, fields + i, sizes + i, buffer + at, r.word4)
                     : SvBlkGet(st.partner, end - i, fields + i, sizes + i, buffer + at));
    at += length;
    i = end;
  }
  return s;
}

}  // namespace qm::framework
