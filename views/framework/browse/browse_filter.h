// The view's side of the filter language (host/db/filter.h): the field
// lookup a filter is compiled with, the reader with which it tests the
// current record, the key segments it is bound to, and filter errors.
//
// Field names are the exposed fields' names, resolved exactly as written.
// A stored field is tested on its stored bytes and can be translated to SQL;
// a computed field (or a field the FieldInfo hook shapes differently from
// its stored form) is read through the view's Get, after the fetch loop has
// run CalcFieldsHook on the candidate. So a filter on stored fields answers
// the same record by record as in SQL (FilterCount, FilterDelete and the
// server-filter walk), whatever a Get hook presents.
//
// Every routine works on an open instance; the lookup and reader refer to
// the instance and must not outlive it.
#pragma once

#include <string_view>
#include <vector>

#include "framework/instance.h"
#include "host/db/filter.h"

namespace qm::framework {

host::db::FilterLookup ViewFilterLookup(Instance& in);
// Reads a field of the instance's current record for a filter test.
host::db::FilterReader RecordReader(Instance& in);
// Key `key`'s segments as field numbers (the lookup's ids); a segment of a
// stored key that the definition does not number is -1.
std::vector<int> KeySegments(const Instance& in, int key);

// Compiles `text` with the view's lookup. A text that does not compile is a
// filter error: the reason is posted as a host error and the filter
// service's status (30001) answered; *out is left as it was. Texts of one
// shape (new values in one pattern) reuse the instance's earlier compile of
// that shape (BrowseState::shapes); where a FieldInfo hook shapes fields,
// only while the fields named are shaped as they were.
Status FilterCompile(Instance& in, std::string_view text, host::db::Filter* out);
// Reports a filter service failure (`what` says which) and answers `status`
// through the database hand-back.
Status FilterFail(Instance& in, Status status, std::string_view what);

// Binds b.filter to the instance's current key order in b's direction; in
// server-filter mode also translates the stored-field part (when the filter
// names stored fields only) and the key-range part into b.server_where.
void BrowseBind(Instance& in, BrowseState& b);
// The server-filter condition of a browse: its non-empty parts, each in
// parentheses, joined by AND (key range first).
host::db::SqlClause ServerWhere(const BrowseState& b);

}  // namespace qm::framework
