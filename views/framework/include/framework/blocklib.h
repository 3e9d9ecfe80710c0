// Field blocks: several (field, buffer, size) requests against one other
// view, carried out together as one block get or put (view operations 29
// and 30), as one single get or put when the block holds one field, or one
// by one when the caller asks for that.
//
// The routines are compiled into each library that carries them and
// exported under the names BLOCKLIB_pBegin ... BLOCKLIB_Separate by putting
// QM_BLOCKLIB_EXPORTS in one of its sources and listing the eight names in
// its EXPORTS. Libraries are loaded with local symbols, so each has its own
// set and none can reach another's.
//
// Ownership: a block is the caller's from BlockBegin until it is carried
// out (freed after the get or put unless suppress cancel was set, which
// keeps it for exactly one more successful get or put; always freed when
// the get or put fails) or cancelled. The buffers stay the caller's and must
// stay valid until the block is carried out. A failed get leaves them
// untouched.
//
// Statuses: the view runtime's, passed on unchanged (no messages are
// posted), and kBlockFailed for the block's own failures: a null block, a
// block whose error flag is set (an entry could not be added: memory short
// or a negative size), memory short for the work area, or a work area that
// a block request cannot carry (8 bytes an entry plus the values beyond
// 65,535 bytes; a trace line says so).
#pragma once

#include <cstdint>

#include "host/core/status.h"
#include "host/runtime/request.h"

namespace qm::framework {

inline constexpr host::Status kBlockFailed = 9901;

struct BlockEntry {
  std::int32_t field;
  void* buffer;
  std::int16_t size;
};

struct FieldBlock {
  std::uint32_t runtime_handle;  // the target's library handle in the runtime
  std::uint32_t view;            // the target instance
  std::int32_t separate;         // non-zero: one get or put per entry
  std::int32_t error;            // non-zero: an entry was lost; the block is unusable
  std::int32_t suppress_cancel;  // non-zero: survive the next successful get or put
  std::int32_t capacity;         // 100 at the start, 50 more at each growth
  std::int32_t count;
  BlockEntry* list;
};

FieldBlock* BlockBegin(std::uint32_t runtime_handle, std::uint32_t view);
void BlockField(FieldBlock* block, std::int32_t field, void* buffer, std::int16_t size);
host::Status BlockGet(FieldBlock* block);
host::Status BlockPut(FieldBlock* block, std::int16_t verify);
FieldBlock* BlockReplicate(const FieldBlock* block);
void BlockCancel(FieldBlock* block);
FieldBlock* BlockSuppressCancel(FieldBlock* block);
FieldBlock* BlockSeparate(FieldBlock* block);

}  // namespace qm::framework

// The eight exports of a library that carries field blocks (one source).
#define QM_BLOCKLIB_EXPORTS                                                              \
  extern "C" {                                                                           \
  QM_EXPORT void* BLOCKLIB_pBegin(std::uint32_t runtime_handle, std::uint32_t view) {    \
    return ::qm::framework::BlockBegin(runtime_handle, view);                            \
  }                                                                                      \
  QM_EXPORT void BLOCKLIB_Field(void* b, std::int32_t field, void* buffer,               \
                                std::int16_t size) {                                     \
    ::qm::framework::BlockField(static_cast<::qm::framework::FieldBlock*>(b), field,     \
                                buffer, size);                                           \
  }                                                                                      \
  QM_EXPORT std::int16_t BLOCKLIB_errDoGet(void* b) {                                    \
    return ::qm::framework::BlockGet(static_cast<::qm::framework::FieldBlock*>(b));      \
  }                                                                                      \
  QM_EXPORT std::int16_t BLOCKLIB_errDoPut(void* b, std::int16_t verify) {               \
    return ::qm::framework::BlockPut(static_cast<::qm::framework::FieldBlock*>(b),       \
                                     verify);                                            \
  }                                                                                      \
  QM_EXPORT void* BLOCKLIB_pReplicate(void* b) {                                         \
    return ::qm::framework::BlockReplicate(static_cast<::qm::framework::FieldBlock*>(b)); \
  }                                                                                      \
  QM_EXPORT void BLOCKLIB_Cancel(void* b) {                                              \
    ::qm::framework::BlockCancel(static_cast<::qm::framework::FieldBlock*>(b));          \
  }                                                                                      \
  QM_EXPORT void* BLOCKLIB_SuppressCancel(void* b) {                                     \
    return ::qm::framework::BlockSuppressCancel(                                         \
        static_cast<::qm::framework::FieldBlock*>(b));                                   \
  }                                                                                      \
  QM_EXPORT void* BLOCKLIB_Separate(void* b) {                                           \
    return ::qm::framework::BlockSeparate(static_cast<::qm::framework::FieldBlock*>(b)); \
  }                                                                                      \
  }
