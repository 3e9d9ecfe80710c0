// FilterCount and FilterDelete: a filter applied to the whole table in one
// request. A filter on stored fields runs as SQL in the store; one that
// names computed fields is evaluated record by record through the fetch
// loop, so both give the answer a Fetch walk would.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "browse/browse_fetch.h"
#include "browse/browse_filter.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "host/runtime/completion.h"
#include "revisions/revisions.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// What the store answers for a count whose filter it translated: a warning.
constexpr Status kTranslated = -20;
// A filter on computed fields without "delete through a fetch loop" in the
// flags (value 6 must be 4): the filter service's refusal, code and status.
constexpr std::int32_t kFilterDeleteService = 136;
constexpr Status kNeedsFetchLoop = 11;

// The caller's text, else the current browse's.
const char* TextOf(const Instance& in, const void* text) {
  return text != nullptr ? static_cast<const char*>(text) : Own(in).browse.text.c_str();
}

// True when every field the filter names is a segment of the current key.
bool OnKeySegments(const Instance& in, const host::db::Filter& filter) {
  const std::vector<int> segments = KeySegments(in, Own(in).key);
  return std::all_of(filter.fields().begin(), filter.fields().end(), [&](const auto& f) {
    return std::find(segments.begin(), segments.end(), f.id) != segments.end();
  });
}

Status DeleteBySql(Instance& in, const host::db::Filter& filter, bool revision_event) {
  Status s = 0;
  if (revision_event && in.hooks().revision_event != nullptr)
    s = in.hooks().revision_event(in, QM_OP_FILTER_DELETE);
  if (IsError(s)) return s;
  host::db::SqlClause where;
  filter.ToSql(&where);
  const Status d = Own(in).table->Delete(where);
  return DbIsError(d) ? DbFail(in, d) : s;
}

// Fetches each matching record in turn and deletes it through the view's
// own delete, until the range is exhausted. With revisions the deletes are
// pending records, written to the table at the end.
Status DeleteByFetch(Instance& in, BrowseState& b) {
  BrowseBind(in, b);
  Own(in).positioned = false;  // the first fetch skips no record
  RevisionPathOpen(in);
  Status s = 0;
  for (;;) {
    const Status f = FetchLoop(in, b, kFetchFiltered);
    if (f == host::status::kEndOfFetch) return Merge(s, RevisionsWrite(in, true));
    s = Merge(s, f);
    if (IsError(s)) return s;
    s = Merge(s, in.hooks().remove != nullptr ? in.hooks().remove(in) : VwDelete(in));
    if (IsError(s)) return s;
  }
}

}  // namespace

// FilterCount (-10053): word 5 filter text, word 6 out 32-bit count.
Status OpFilterCount(Call& c) {
  Instance& in = c.in();
  void* out = c.request.ptr[1];
  if (out == nullptr) return vs::kBufferSize;
  BrowseState b;
  if (Status s = FilterCompile(in, TextOf(in, c.request.ptr[0]), &b.filter)) return s;
  Own(in).browse.restart = true;
  std::int64_t n = 0;
  Status s = 0;
  // Pending records are not in the table, and a walker that streams its
  // records from elsewhere has none there: the count then walks the
  // records a fetch would see.
  const bool in_table = Own(in).walker == nullptr || Own(in).walker->WalksTable();
  if (in_table && b.filter.StoredOnly() && !RevisionsPending(in, 1) &&
      !RevisionsPending(in, 2)) {
    host::db::SqlClause where;
    b.filter.ToSql(&where);
    s = kTranslated;
    const Status r = Own(in).table->Count(where, &n);
    if (DbIsError(r)) return DbFail(in, r);
  } else if (const std::string text = TextOf(in, c.request.ptr[0]);
             in_table || Own(in).walker == nullptr ||
             !Own(in).walker->CountWithoutWalk(text, &n, &s)) {
    BrowseBind(in, b);
    // A walker that takes its filter from the browse's text walks with the
    // count's, not with the browse's; the browse keeps its own.
    const std::string browse_text = std::exchange(Own(in).browse.text, text);
    s = CountByWalk(in, b, &n);
    Own(in).browse.text = browse_text;
    if (IsError(s)) return s;
  } else if (IsError(s)) {
    return s;
  }
  const auto count = static_cast<std::int32_t>(
      std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
  return Merge(s, WriteOut(out, count));
}

// FilterDelete (-10050): word 5 filter text, word 2 flags.
Status OpFilterDelete(Call& c) {
  Instance& in = c.in();
  if (Status p = PermissionCheck(in, kPermissionDelete, msg::kNameDeleteAll)) return p;
  const std::int32_t flags = c.request.word2;
  BrowseState b;
  if (Status s = FilterCompile(in, TextOf(in, c.request.ptr[0]), &b.filter)) return s;
  const bool stored = b.filter.StoredOnly();
  if (!stored && (flags & 6) != 4)
    return host::runtime::DatabaseHandBack(kFilterDeleteService, kNeedsFetchLoop);
  // Pending records could contradict the table once the filter's records
  // are gone from it.
  return DeleteSet(in, QM_OP_FILTER_DELETE, [&]() -> Status {
    return stored ? DeleteBySql(in, b.filter, OnKeySegments(in, b.filter) && !(flags & 1))
                  : DeleteByFetch(in, b);
  });
}

}  // namespace qm::framework
