// The revisioned build of the template: pending record changes kept in the
// instance's record cache (host/db/record_cache.h) until Post writes them to
// the table in one transaction or Cancel discards them.
//
// An instance of a revisioned library opened without flag 0x80 (and not in
// server-filter mode) has revisions on: Open gives it a record cache of the
// library's depth (its traits row, view_traits.h). While the cache is
// switched on, its record steps go through the cache: Read, Exists and
// fetches see the pending records merged with the table's, Insert, Update
// and Delete change the innermost level, and no other connection sees
// anything before Post.
// The revision-cache switch (pseudo field 999999993, 1 after open) and the
// instance mode switch the cache: entering mode 1 switches it off, leaving
// mode 1 applies the switch again, putting a nonzero switch outside mode 1
// switches it on. While it is off the record steps go to the table as in
// the non-revisioned build; what is pending stays pending, and Post, Cancel
// and RevisionList still work on it.
//
// The revision path: Read, Exists, Insert and the first fetch of a browse
// open it; Update, Delete and the next fetch need it open and answer 109
// (after a host error naming the record cache) when it is not. Cancel, a
// parent-link change, a new composed parent, a parent moving to another
// record (two-level views) and the delete-all operations close it.
//
// Every routine here works on an open instance on the caller's thread and
// throws nothing of its own.
#pragma once

#include <cstdint>

#include "framework/instance.h"
#include "framework/operations.h"
#include "framework/routines.h"

namespace qm::framework {

// ---- The cache and its switch ----

// Open step: gives an instance with revisions on its record cache and walks
// its fetches through it. A cache that cannot be opened (a key 0 that allows
// duplicates) fails the open with the store's status and its details.
Status RevisionsOpen(Instance& in);
// Close step: releases the cache (before the table it reads).
void RevisionsRelease(Instance& in);
// The levels of the instance's cache; 0 without revisions.
int RevisionLevels(const Instance& in);
// After a put of pseudo field 999999993 or 999999997 (`mode_before` the
// instance mode before it): switches the cache as the new values say.
void RevisionSwitchApply(Instance& in, std::int32_t field, std::int16_t mode_before);
// True when level `level` holds pending changes (a level the cache does not
// have asks its innermost one); false without revisions.
bool RevisionsPending(const Instance& in, int level);

// ---- The revision path ----

// RevisionsTakeSteps (routines.h): true while the cache takes the
// instance's record steps.

// Read, Exists, Insert and the first fetch: opens the path.
void RevisionPathOpen(Instance& in);
// Update, Delete and the next fetch: 0 when the path is open (or the cache
// does not take the steps), else a host error and 109.
Status RevisionPathCheck(Instance& in);
// Before a fetch over `b`: opens the path for the first fetch of the
// browse, checks it for the next one.
Status RevisionFetchPath(Instance& in, const BrowseState& b);
// The walk over the cache lost its place (a write read the record in key 0
// order): the next step of a fetch answers 122 once, so that the fetch
// finds its place again by the record it stood on.
void RevisionWalkLost(Instance& in);

// Exists through the cache or the table: 0 with *found, or the store's
// failure.
Status RecordExists(Instance& in, bool* found);

// The view's revision event hook (hooks.h) with `operation` (Post -10101,
// Cancel -10100, DeleteAll -10150, FilterDelete -10050, RevisionList
// -10104), through the hand-back; 0 without one.
Status RevisionEvent(Instance& in, std::int32_t operation);

// ---- Discarding and writing ----

// DeleteAll and FilterDelete: discards every pending change and closes the
// path.
void RevisionsDiscard(Instance& in);
// Writes level 1 to the table (level 2 merged into it first when
// `merge_upper`) inside the caller's transaction: event 24 with level 1 and
// the action code (1 insert, 2 update, 3 delete) after each record. 0 when
// nothing is pending. A failure (the store's, with its details posted, or a
// listener's) leaves nothing of the write in the table; the pending records
// are gone either way, except when the write could not begin.
Status RevisionsWrite(Instance& in, bool merge_upper);
// Put of a parent-link field while a parent is linked in primary order:
// with revisions on discards the parent's level (2 in the two-level form, 1
// in the one-level form), runs the revision event for Cancel (-10100),
// raises event 21 with that level and 1, then initialises the record with
// mode 8 (the parent link kept). An error stops.
Status RevisionParentLinkChanged(Instance& in);

// ---- The non-revisioned build's handlers (revisions_flat.cc) ----

Status FlatPost(Call& c);
Status FlatRevisionPost(Call& c);
Status FlatCancel(Call& c);
Status FlatRevisionCancel(Call& c);
Status FlatRevisionDirty(Call& c);
Status FlatRevisionList(Call& c);

}  // namespace qm::framework
