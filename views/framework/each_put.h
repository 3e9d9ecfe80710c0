// The fields of a BlkPut with kBlkPutEach (instance.h) as the Put requests
// a caller would have sent one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/status_rules.h"
#include "host/core/status.h"
#include "host/runtime/request.h"

namespace qm::framework {

// `run` takes each field's Put request in order (the BlkPut's instance and
// verify word, the field's value in place) and answers its status; the
// first error ends the block and is its answer, else the last Put's status.
// Lists the request cannot hold answer as BlkPut answers them.
template <class Run>
host::Status EachPutOfBlock(const QmRequest& r, Run&& run) {
  if (r.word3 < 0) return vs::kBufferSize;
  if (r.word3 == 0) return 0;
  if (r.ptr[0] == nullptr || r.ptr[1] == nullptr || r.ptr[2] == nullptr) return vs::kBufferSize;
  const auto* fields = static_cast<const std::int32_t*>(r.ptr[0]);
  const auto* sizes = static_cast<const std::int32_t*>(r.ptr[1]);
  auto* buffer = static_cast<std::uint8_t*>(r.ptr[2]);
  for (std::int32_t i = 0; i < r.word3; ++i)
    if (sizes[i] < 0) return vs::kBufferSize;
  host::Status s = 0;
  std::size_t at = 0;
  for (std::int32_t i = 0; i < r.word3; ++i) {
    QmRequest one{};
    one.operation = QM_OP_PUT;
    one.instance = r.instance;
    one.word2 = fields[i];
    one.word3 = sizes[i];
    one.word4 = r.word4;
    one.ptr[0] = buffer + at;
    at += static_cast<std::size_t>(sizes[i]);
    s = run(one);
    if (host::IsError(s)) break;
  }
  return s;
}

}  // namespace qm::framework
