// Reading other views from a setup view's own code: the stand-alone subview
// slots (standalone_slots.h) with the few value conversions the checks need.
//
// A view named in a subview list may belong to a later part of the system
// that no library serves yet (the batch, distribution-set and EFT views).
// SlotView answers false for such a view without opening anything or posting
// a message, so that the caller can answer as if the view held no records;
// a served view that refuses to open answers false after the open has posted
// its own message.
//
// Texts go to and come from the other view blank-padded to the size the
// caller names (the size of the other view's field); they are passed as the
// record holds them (Windows-1252). Every call answers the other view's
// status after the host's hand-back and changes nothing of the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/instance.h"
#include "host/runtime/subview_calls.h"

namespace qm::setup {

// True when a view library serves the roto ID in this process.
bool ViewServed(std::string_view roto_id);

// Opens stand-alone slot `slot` when needed and gives its pair; false when
// the slot's view is not served or cannot be opened.
bool SlotView(framework::Instance& in, int slot, QmViewHandle* out);
// The pair of stand-alone slot `slot` when it is open; false (opening
// nothing) when it is not.
bool OpenSlotView(const framework::Instance& in, int slot, QmViewHandle* out);

// What a view that holds its deletes until Post does at its revision event
// with the rows that depend on the records it deleted (their keys in
// *held): at Post (-10101) runs `at_post` for each key, inside the Post's
// transaction, stopping at the first error; Cancel and the delete-all
// operations forget them; RevisionList keeps them. Answers the first error.
host::Status HeldDeletesEvent(std::vector<std::string>* held, std::int32_t operation,
                              const std::function<host::Status(const std::string&)>& at_post);

// The CloseHook of a view with stand-alone slots: closes its slots, then
// the template's Close (which frees the instance).
host::Status CloseWithSlots(framework::Instance& in);

host::Status SvPutText(QmViewHandle view, std::int32_t field, std::string_view text, int size);
host::Status SvPutInt16(QmViewHandle view, std::int32_t field, std::int16_t value);
// The field's text without trailing blanks; empty when the Get fails.
std::string SvGetText(QmViewHandle view, std::int32_t field, int size);
// A 16-bit integer or boolean field; 0 when the Get fails.
std::int16_t SvGetInt16(QmViewHandle view, std::int32_t field);

}  // namespace qm::setup
