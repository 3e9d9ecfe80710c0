// The process-view form: a view with no stored rows whose one record is a
// parameter-and-result block, with commands run by Process.
//
// The form is the template with every table step replaced by a step that
// succeeds without touching the database:
// - Open and OpenEx open no table and never switch revisions on; the record
//   is the definition's one block. Then OpenHook and record initialisation
//   mode 40, as the template (the same open frame, OpenInstanceWith).
// - Put converts the caller's value to the field's type and size (after the
//   template's access checks) and hands it, with the field's size, to the
//   view's PutHook (default VwPut), whose status is the answer unchanged.
//   Pseudo fields, undefined numbers and the views whose library carries a
//   Put of its own (view_traits.h, ProcessPut::kOwn) get the caller's value
//   as it came. Whether FieldChangedHook runs for an unchanged value is the
//   Put the view's library carries: a short-Put view puts
//   ShortPutFieldChanged (single_block.h) into its hooks.
// - Read, ReadLock and Exists find "the" record: the record keeps what was
//   last put, listeners get event 31 (Read) and the record counts as loaded.
// - Insert, Update and Delete run their hook (null: nothing) inside a host
//   transaction that is committed, or rolled back when the hook fails;
//   nothing is stored. DeleteAll tells listeners 33 and 34 around nothing.
// - Order 0 answers 0; any other order, and KeyInfo of any key, posts message
//   32700 with the number and answers 1121. KeyCount answers 0, TableHandles
//   writes nothing and answers 0.
// - Browse and FilterSelect keep the filter text and direction; Fetch,
//   FetchLock and FilterFetch read nothing and answer the end of the fetch
//   (121, which callers of rotoEntry see as 1021) after the read permission
//   check; FilterDelete deletes nothing and answers 0 after the delete
//   permission check. FilterCount counts 0 rows; Unlock releases nothing
//   and answers 0. No caller fetches from a process view; ending every
//   fetch at once keeps a caller's fetch loop finite.
// - identifyEntry answers 0 tables and no table names.
// - Process (the template's) runs the view's ProcessHook and hands its status
//   back unchanged, 9004 (cancelled at the meter) included; the fields the run
//   changed are reported to listeners afterwards.
// A process library declares its exports with
// QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(library, kProcessForm) and puts ProcessGet
// into its get hook (or calls it from its own), which answers the ETAG from
// the host clock and the session.
#pragma once

#include <string>

#include "framework/forms/form_dispatch.h"
#include "framework/instance.h"

namespace qm::framework {

extern const ViewForm kProcessForm;

// Get of a process view: pseudo field 999999992 is the ETAG built from the
// host clock (date and time digits, zero-filled to 8 each), the session's
// user ID (8) and organisation ID (6); a buffer of any size other than 30
// posts message 32718 with "ETAG" and answers 1081. Every other field is
// the template's Get.
Status ProcessGet(Instance& in, std::int32_t field, void* buffer, std::int32_t size);

// The 30-character ETAG for the clock's `date` and `time` and the session.
std::string ProcessEtag(const Instance& in, host::core::Date date, host::core::Time time);

}  // namespace qm::framework
