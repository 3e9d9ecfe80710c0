// One-call wrappers with which a view runs an operation on another view.
//
// Each wrapper takes the other view's handle pair first, runs one operation
// through the view runtime (host/runtime/runtime.h), passes the operation
// code and the status through the status hand-back and returns what the
// hand-back returns. The arguments after the pair are the operation's
// request-block words in the order the operation table gives them; pointers
// are passed as they are, so what a buffer holds and how large it must be is
// the operation's own contract. Wrappers post no messages: the other view
// posts its own. A pair that is not an open view answers the runtime's
// kBadHandle; a library that cannot be reached, kLibraryLoadFailed.
//
// SvOpen and SvOpenEx use the pair's library handle and, on success, put
// the new instance into the pair; SvClose spends the pair. The operations
// without an instance (ComposeInfo, Capabilities, Create, Drop) use only the
// library handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/core/status.h"
#include "host/runtime/request.h"

namespace qm::framework {

using host::Status;
using ViewPair = QmViewHandle;

Status SvOpen(ViewPair* view, std::int32_t session, std::int32_t link);
Status SvOpenEx(ViewPair* view, void* listener_context, std::int32_t session, std::int32_t link,
                std::int32_t flags, const void* data, std::size_t length);
Status SvClose(ViewPair view);
Status SvComposeInfo(ViewPair view, void* buffer, void* count);
Status SvCompose(ViewPair view, const ViewPair* partners);
Status SvFieldCount(ViewPair view, void* count);
Status SvFieldByIndex(ViewPair view, std::int32_t index, void* name, void* field);
Status SvFieldAttribs(ViewPair view, std::int32_t field, void* attributes);
Status SvFieldInfo(ViewPair view, std::int32_t field, void* info);
Status SvGet(ViewPair view, std::int32_t field, void* buffer, std::int32_t size);
Status SvPut(ViewPair view, std::int32_t field, const void* buffer, std::int32_t size,
             std::int32_t verify);
Status SvVerify(ViewPair view);
Status SvExists(ViewPair view, void* exists);
Status SvDirty(ViewPair view, void* dirty);
Status SvInit(ViewPair view);
Status SvRead(ViewPair view);
Status SvInsert(ViewPair view);
Status SvUpdate(ViewPair view);
Status SvDelete(ViewPair view);
Status SvBrowse(ViewPair view, const char* filter, std::int32_t ascending);
Status SvFetch(ViewPair view);
Status SvCapabilities(ViewPair view, std::int32_t word3, std::int32_t word4, void* capabilities);
Status SvOrder(ViewPair view, std::int32_t key);
Status SvKeyCount(ViewPair view, void* count);
Status SvKeyInfo(ViewPair view, std::int32_t key, void* name, void* count, void* fields);
Status SvFieldName(ViewPair view, std::int32_t field, void* name, void* description);
Status SvPost(ViewPair view);
Status SvCancel(ViewPair view);
// Words 5 to 8 are the mask buffer, value list, out count and text buffer;
// word 3 the text buffer's size.
Status SvPresentation(ViewPair view, std::int32_t field, void* mask, void* values, void* count,
                      void* text, std::int32_t text_size);
Status SvCreate(ViewPair view, std::int32_t session, std::int32_t link);
Status SvBlkGet(ViewPair view, std::int32_t count, const void* fields, const void* sizes,
                void* buffer);
Status SvBlkPut(ViewPair view, std::int32_t count, const void* fields, const void* sizes,
                const void* buffer, std::int32_t verify);
Status SvProcess(ViewPair view);
Status SvDrop(ViewPair view, std::int32_t session, std::int32_t link);
Status SvFetchLock(ViewPair view);
Status SvReadLock(ViewPair view);
Status SvUnlock(ViewPair view);
Status SvNotify(ViewPair view, QmListener callback, void* user_data, std::int32_t mode);
Status SvPermissions(ViewPair view, void* permissions);
Status SvIdList(ViewPair view, std::int32_t flags, void* list, void* count);
Status SvFilterDelete(ViewPair view, const char* filter, std::int32_t flags);
Status SvFilterFetch(ViewPair view, std::int32_t flags);
Status SvFilterSelect(ViewPair view, std::int32_t key, const char* filter, std::int32_t flags);
Status SvFilterCount(ViewPair view, const char* filter, std::int32_t flags, void* count);
Status SvRevisionCancel(ViewPair view, std::int32_t level);
Status SvRevisionPost(ViewPair view, std::int32_t level);
Status SvRevisionDirty(ViewPair view, std::int32_t level, void* dirty);
// Words 5, 6, 3 and 2, in that order.
Status SvRevisionList(ViewPair view, void* word5, void* word6, std::int32_t word3,
                      std::int32_t word2);
Status SvDeleteAll(ViewPair view);
Status SvRecordClear(ViewPair view);
Status SvRecordInitEx(ViewPair view, std::int32_t mode);
Status SvFieldDescription(ViewPair view, std::int32_t field, void* name, void* description,
                          std::int32_t size);
Status SvFieldExists(ViewPair view, std::int32_t field, void* exists);

// Any operation: the request's operation code, words and data tail go to
// the view (its instance word is replaced by the pair's); the status is
// handed back under that operation code.
Status SvRequest(ViewPair view, const QmRequest& request);

}  // namespace qm::framework
