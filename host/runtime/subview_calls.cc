/*
 * Gives each view operation a typed C++ function that packs its arguments into a request block and
 * sends it through the runtime. Most wrappers fill a Words and call Run; SvOpen and SvOpenEx go
 * through RunOpen, which also stores the new instance in the caller's pair. Each result passes
 * through StatusHandBack under the operation's code before it is returned. The wrappers keep no
 * state, so what matters in each is which word or pointer slot an argument lands in.
 */
#include "host/runtime/subview_calls.h"

#include "host/runtime/runtime.h"

using host::Status;

namespace {

// Request words of one operation, filled by each wrapper.
struct Words {
  std::int32_t word2 = 0;
  std::int32_t word3 = 0;
  std::int32_t word4 = 0;
  // Pointers to const, so wrappers can pass read-only input such as filters and Put buffers
  // without a cast of their own.
  const void* ptr[4] = {};
};

QmRequest Block(std::int32_t operation, const Words& w) {
  // Starts zeroed, so the members that Words does not cover, such as tail, tail_length and
  // out_instance, are null or 0 unless a caller sets them.
  QmRequest request{};
  request.operation = operation;
  request.word2 = w.word2;
  request.word3 = w.word3;
  request.word4 = w.word4;
  // The block carries buffers for both directions; which ones the view
  // writes is the operation's contract.
  for (int i = 0; i < 4; ++i) request.ptr[i] = const_cast<void*>(w.ptr[i]);
  return request;
}

// The runtime's own refusals, such as a stale pair, are handed back under the operation's code
// just like the view's answers.
Status Run(QmViewHandle view, std::int32_t operation, const Words& w = {}) {
  QmRequest request = Block(operation, w);
  return host::runtime::StatusHandBack(operation, host::runtime::Run(view, &request));
}

// Open and OpenEx: the new instance goes into the pair.
Status RunOpen(QmViewHandle* view, QmRequest* request) {
  // Checked before view->library is read. The refusal still goes through StatusHandBack, so it is
  // handed back like any other failed open.
  if (view == nullptr) {
    return host::runtime::StatusHandBack(request->operation, host::status::kInvalidValue);
  }
  std::uint32_t instance = 0;
  request->out_instance = &instance;
  // There is no instance yet, so the pair carries only the library handle, which the caller must
  // have put into view->library beforehand.
  const Status s = host::runtime::Run({view->library, 0}, request);
  // The pair takes the instance on 0, on a negative status and on kWarning. Any other positive
  // status, such as 1000, leaves the caller's old instance number in place.
  if (s <= 0 || s == host::status::kWarning) view->instance = instance;
  return host::runtime::StatusHandBack(request->operation, s);
}

const void* Fn(QmListener callback) { return reinterpret_cast<const void*>(callback); }

}  // namespace

// Passes no flags, listener context or data; session and link use the same words as in SvOpenEx.
Status SvOpen(QmViewHandle* view, std::int32_t session, std::int32_t link) {
  QmRequest request = Block(QM_OP_OPEN, {.word3 = session, .word4 = link});
  return RunOpen(view, &request);
}

Status SvOpenEx(QmViewHandle* view, void* listener_context, std::int32_t session, std::int32_t link,
                std::int32_t flags, const void* data, std::size_t length) {
  QmRequest request = Block(
      QM_OP_OPEN_EX, {.word2 = flags, .word3 = session, .word4 = link, .ptr = {listener_context}});
  request.tail = data;
  // A length given without data counts as no tail, so a null tail always goes with length 0.
  request.tail_length = data ? length : 0;
  return RunOpen(view, &request);
}

Status SvClose(QmViewHandle view) { return Run(view, QM_OP_CLOSE); }
Status SvComposeInfo(QmViewHandle view, void* buffer, void* count) {
  return Run(view, QM_OP_COMPOSE_INFO, {.ptr = {buffer, count}});
}
// The block has no room for the number of partners. It has to be announced with
// SetComposeHandleCount for this view, on this thread, before the call.
Status SvCompose(QmViewHandle view, const QmViewHandle* partners) {
  return Run(view, QM_OP_COMPOSE, {.ptr = {partners}});
}
Status SvFieldCount(QmViewHandle view, void* count) {
  return Run(view, QM_OP_FIELD_COUNT, {.ptr = {count}});
}
// The index goes into word3; word2, where the other field calls put a field number, stays 0.
Status SvFieldByIndex(QmViewHandle view, std::int32_t index, void* name, void* field) {
  return Run(view, QM_OP_FIELD_BY_INDEX, {.word3 = index, .ptr = {name, field}});
}
Status SvFieldAttribs(QmViewHandle view, std::int32_t field, void* attributes) {
  return Run(view, QM_OP_FIELD_ATTRIBS, {.word2 = field, .ptr = {attributes}});
}
Status SvFieldInfo(QmViewHandle view, std::int32_t field, void* info) {
  return Run(view, QM_OP_FIELD_INFO, {.word2 = field, .ptr = {info}});
}
// size tells the view how much room buffer has; it travels in word3, beside the field in word2.
Status SvGet(QmViewHandle view, std::int32_t field, void* buffer, std::int32_t size) {
  return Run(view, QM_OP_GET, {.word2 = field, .word3 = size, .ptr = {buffer}});
}
// Same slots as SvGet with verify added in word4; here the buffer is input.
Status SvPut(QmViewHandle view, std::int32_t field, const void* buffer, std::int32_t size,
             std::int32_t verify) {
  return Run(view, QM_OP_PUT, {.word2 = field, .word3 = size, .word4 = verify, .ptr = {buffer}});
}
Status SvVerify(QmViewHandle view) { return Run(view, QM_OP_VERIFY); }
Status SvExists(QmViewHandle view, void* exists) {
  return Run(view, QM_OP_EXISTS, {.ptr = {exists}});
}
Status SvDirty(QmViewHandle view, void* dirty) { return Run(view, QM_OP_DIRTY, {.ptr = {dirty}}); }
Status SvInit(QmViewHandle view) { return Run(view, QM_OP_INIT); }
Status SvRead(QmViewHandle view) { return Run(view, QM_OP_READ); }
Status SvInsert(QmViewHandle view) { return Run(view, QM_OP_INSERT); }
Status SvUpdate(QmViewHandle view) { return Run(view, QM_OP_UPDATE); }
Status SvDelete(QmViewHandle view) { return Run(view, QM_OP_DELETE); }
// The direction goes into word4 and the filter text into the first pointer; word2 and word3 stay
// 0.
Status SvBrowse(QmViewHandle view, const char* filter, std::int32_t ascending) {
  return Run(view, QM_OP_BROWSE, {.word4 = ascending, .ptr = {filter}});
}
Status SvFetch(QmViewHandle view) { return Run(view, QM_OP_FETCH); }
// word3 and word4 are named after the request words they fill and are passed on as given.
Status SvCapabilities(QmViewHandle view, std::int32_t word3, std::int32_t word4,
                      void* capabilities) {
  return Run(view, QM_OP_CAPABILITIES, {.word3 = word3, .word4 = word4, .ptr = {capabilities}});
}
Status SvOrder(QmViewHandle view, std::int32_t key) {
  return Run(view, QM_OP_ORDER, {.word3 = key});
}
Status SvKeyCount(QmViewHandle view, void* count) {
  return Run(view, QM_OP_KEY_COUNT, {.ptr = {count}});
}
// The slot order is fixed: name, count, then fields.
Status SvKeyInfo(QmViewHandle view, std::int32_t key, void* name, void* count, void* fields) {
  return Run(view, QM_OP_KEY_INFO, {.word3 = key, .ptr = {name, count, fields}});
}
Status SvFieldName(QmViewHandle view, std::int32_t field, void* name, void* description) {
  return Run(view, QM_OP_FIELD_NAME, {.word2 = field, .ptr = {name, description}});
}
Status SvPost(QmViewHandle view) { return Run(view, QM_OP_POST); }
Status SvCancel(QmViewHandle view) { return Run(view, QM_OP_CANCEL); }
// Uses all four pointer slots. text_size in word3 describes only text, the last of them; the other
// three buffers travel without a size.
Status SvPresentation(QmViewHandle view, std::int32_t field, void* mask, void* values, void* count,
                      void* text, std::int32_t text_size) {
  return Run(view, QM_OP_PRESENTATION,
             {.word2 = field, .word3 = text_size, .ptr = {mask, values, count, text}});
}
// Session and link use the same words as in SvOpen, but the call goes through Run, so the pair is
// taken by value and gets no new instance.
Status SvCreate(QmViewHandle view, std::int32_t session, std::int32_t link) {
  return Run(view, QM_OP_CREATE, {.word3 = session, .word4 = link});
}
// word3 holds the count and the three pointers follow in the order fields, sizes, buffer. No total
// length of buffer is passed.
Status SvBlkGet(QmViewHandle view, std::int32_t count, const void* fields, const void* sizes,
                void* buffer) {
  return Run(view, QM_OP_BLK_GET, {.word3 = count, .ptr = {fields, sizes, buffer}});
}
// Slots match SvBlkGet, with verify in word4 as in SvPut.
Status SvBlkPut(QmViewHandle view, std::int32_t count, const void* fields, const void* sizes,
                const void* buffer, std::int32_t verify) {
  return Run(view, QM_OP_BLK_PUT,
             {.word3 = count, .word4 = verify, .ptr = {fields, sizes, buffer}});
}
Status SvProcess(QmViewHandle view) { return Run(view, QM_OP_PROCESS); }
Status SvDrop(QmViewHandle view, std::int32_t session, std::int32_t link) {
  return Run(view, QM_OP_DROP, {.word3 = session, .word4 = link});
}
Status SvFetchLock(QmViewHandle view) { return Run(view, QM_OP_FETCH_LOCK); }
Status SvReadLock(QmViewHandle view) { return Run(view, QM_OP_READ_LOCK); }
Status SvUnlock(QmViewHandle view) { return Run(view, QM_OP_UNLOCK); }
// The callback and its user_data fill neighbouring slots. Fn only changes the pointer type, as the
// block stores plain object pointers.
Status SvNotify(QmViewHandle view, QmListener callback, void* user_data, std::int32_t mode) {
  return Run(view, QM_OP_NOTIFY, {.word2 = mode, .ptr = {Fn(callback), user_data}});
}
Status SvPermissions(QmViewHandle view, void* permissions) {
  return Run(view, QM_OP_PERMISSIONS, {.ptr = {permissions}});
}
Status SvIdList(QmViewHandle view, std::int32_t flags, void* list, void* count) {
  return Run(view, QM_OP_ID_LIST, {.word2 = flags, .ptr = {list, count}});
}
// The flags of the filter calls travel in word2, unlike SvBrowse, which has its option in word4.
Status SvFilterDelete(QmViewHandle view, const char* filter, std::int32_t flags) {
  return Run(view, QM_OP_FILTER_DELETE, {.word2 = flags, .ptr = {filter}});
}
Status SvFilterFetch(QmViewHandle view, std::int32_t flags) {
  return Run(view, QM_OP_FILTER_FETCH, {.word2 = flags});
}
// The parameter order differs from the block's: key comes first here but goes into word3, while
// flags, last here, goes into word2.
Status SvFilterSelect(QmViewHandle view, std::int32_t key, const char* filter, std::int32_t flags) {
  return Run(view, QM_OP_FILTER_SELECT, {.word2 = flags, .word3 = key, .ptr = {filter}});
}
Status SvFilterCount(QmViewHandle view, const char* filter, std::int32_t flags, void* count) {
  return Run(view, QM_OP_FILTER_COUNT, {.word2 = flags, .ptr = {filter, count}});
}
// The revision calls that take a level pass it in word3.
Status SvRevisionCancel(QmViewHandle view, std::int32_t level) {
  return Run(view, QM_OP_REVISION_CANCEL, {.word3 = level});
}
Status SvRevisionPost(QmViewHandle view, std::int32_t level) {
  return Run(view, QM_OP_REVISION_POST, {.word3 = level});
}
Status SvRevisionDirty(QmViewHandle view, std::int32_t level, void* dirty) {
  return Run(view, QM_OP_REVISION_DIRTY, {.word3 = level, .ptr = {dirty}});
}
// Parameters carry the names of the request words: word5 and word6 are the first two pointer
// slots. word3 stands before word2 in the list, so two swapped integers would still compile.
Status SvRevisionList(QmViewHandle view, void* word5, void* word6, std::int32_t word3,
                      std::int32_t word2) {
  return Run(view, QM_OP_REVISION_LIST, {.word2 = word2, .word3 = word3, .ptr = {word5, word6}});
}
Status SvDeleteAll(QmViewHandle view) { return Run(view, QM_OP_DELETE_ALL); }
Status SvRecordClear(QmViewHandle view) { return Run(view, QM_OP_RECORD_CLEAR); }
Status SvRecordInitEx(QmViewHandle view, std::int32_t mode) {
  return Run(view, QM_OP_RECORD_INIT_EX, {.word2 = mode});
}
// The platform numbers its calls for these two crosswise (FieldDescription
// is call 10251, FieldExists 10250); each still runs its own operation and
// is handed back under that operation's code.
Status SvFieldDescription(QmViewHandle view, std::int32_t field, void* name, void* description,
                          std::int32_t size) {
  return Run(view, QM_OP_FIELD_DESCRIPTION,
             {.word2 = field, .word3 = size, .ptr = {name, description}});
}
Status SvFieldExists(QmViewHandle view, std::int32_t field, void* exists) {
  return Run(view, QM_OP_FIELD_EXISTS, {.word2 = field, .ptr = {exists}});
}

Status SvRequest(QmViewHandle view, const QmRequest& request) {
  // The runtime takes a request it may change, so it works on a copy. Results written through the
  // block's pointers reach the caller; changes to the block itself are dropped with the copy.
  QmRequest copy = request;
  return host::runtime::StatusHandBack(copy.operation, host::runtime::Run(view, &copy));
}
