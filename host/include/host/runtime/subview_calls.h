// One-call wrappers with which a view runs an operation on another view.
//
// They carry the platform's own call names and stand in the global
// namespace beside the request block (request.h), so that a view calls them
// from whatever namespace its code lives in.
//
// Each wrapper takes the other view's handle pair first, runs one operation
// through the view runtime (runtime.h), passes the operation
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

host::Status SvOpen(QmViewHandle* view, std::int32_t session, std::int32_t link);
host::Status SvOpenEx(QmViewHandle* view, void* listener_context, std::int32_t session,
                      std::int32_t link, std::int32_t flags, const void* data, std::size_t length);
host::Status SvClose(QmViewHandle view);
host::Status SvComposeInfo(QmViewHandle view, void* buffer, void* count);
host::Status SvCompose(QmViewHandle view, const QmViewHandle* partners);
host::Status SvFieldCount(QmViewHandle view, void* count);
host::Status SvFieldByIndex(QmViewHandle view, std::int32_t index, void* name, void* field);
host::Status SvFieldAttribs(QmViewHandle view, std::int32_t field, void* attributes);
host::Status SvFieldInfo(QmViewHandle view, std::int32_t field, void* info);
host::Status SvGet(QmViewHandle view, std::int32_t field, void* buffer, std::int32_t size);
host::Status SvPut(QmViewHandle view, std::int32_t field, const void* buffer, std::int32_t size,
                   std::int32_t verify);
host::Status SvVerify(QmViewHandle view);
host::Status SvExists(QmViewHandle view, void* exists);
host::Status SvDirty(QmViewHandle view, void* dirty);
host::Status SvInit(QmViewHandle view);
host::Status SvRead(QmViewHandle view);
host::Status SvInsert(QmViewHandle view);
host::Status SvUpdate(QmViewHandle view);
host::Status SvDelete(QmViewHandle view);
host::Status SvBrowse(QmViewHandle view, const char* filter, std::int32_t ascending);
host::Status SvFetch(QmViewHandle view);
host::Status SvCapabilities(QmViewHandle view, std::int32_t word3, std::int32_t word4,
                            void* capabilities);
host::Status SvOrder(QmViewHandle view, std::int32_t key);
host::Status SvKeyCount(QmViewHandle view, void* count);
host::Status SvKeyInfo(QmViewHandle view, std::int32_t key, void* name, void* count, void* fields);
host::Status SvFieldName(QmViewHandle view, std::int32_t field, void* name, void* description);
host::Status SvPost(QmViewHandle view);
host::Status SvCancel(QmViewHandle view);
// Words 5 to 8 are the mask buffer, value list, out count and text buffer;
// word 3 the text buffer's size.
host::Status SvPresentation(QmViewHandle view, std::int32_t field, void* mask, void* values,
                            void* count, void* text, std::int32_t text_size);
host::Status SvCreate(QmViewHandle view, std::int32_t session, std::int32_t link);
host::Status SvBlkGet(QmViewHandle view, std::int32_t count, const void* fields, const void* sizes,
                      void* buffer);
host::Status SvBlkPut(QmViewHandle view, std::int32_t count, const void* fields, const void* sizes,
                      const void* buffer, std::int32_t verify);
host::Status SvProcess(QmViewHandle view);
host::Status SvDrop(QmViewHandle view, std::int32_t session, std::int32_t link);
host::Status SvFetchLock(QmViewHandle view);
host::Status SvReadLock(QmViewHandle view);
host::Status SvUnlock(QmViewHandle view);
host::Status SvNotify(QmViewHandle view, QmListener callback, void* user_data, std::int32_t mode);
host::Status SvPermissions(QmViewHandle view, void* permissions);
host::Status SvIdList(QmViewHandle view, std::int32_t flags, void* list, void* count);
host::Status SvFilterDelete(QmViewHandle view, const char* filter, std::int32_t flags);
host::Status SvFilterFetch(QmViewHandle view, std::int32_t flags);
host::Status SvFilterSelect(QmViewHandle view, std::int32_t key, const char* filter,
                            std::int32_t flags);
host::Status SvFilterCount(QmViewHandle view, const char* filter, std::int32_t flags, void* count);
host::Status SvRevisionCancel(QmViewHandle view, std::int32_t level);
host::Status SvRevisionPost(QmViewHandle view, std::int32_t level);
host::Status SvRevisionDirty(QmViewHandle view, std::int32_t level, void* dirty);
// Words 5, 6, 3 and 2, in that order.
host::Status SvRevisionList(QmViewHandle view, void* word5, void* word6, std::int32_t word3,
                            std::int32_t word2);
host::Status SvDeleteAll(QmViewHandle view);
host::Status SvRecordClear(QmViewHandle view);
host::Status SvRecordInitEx(QmViewHandle view, std::int32_t mode);
host::Status SvFieldDescription(QmViewHandle view, std::int32_t field, void* name,
                                void* description, std::int32_t size);
host::Status SvFieldExists(QmViewHandle view, std::int32_t field, void* exists);

// Any operation: the request's operation code, words and data tail go to
// the view (its instance word is replaced by the pair's); the status is
// handed back under that operation code.
host::Status SvRequest(QmViewHandle view, const QmRequest& request);
