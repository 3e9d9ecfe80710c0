// The round trip of an optional-field value between its text and its typed
// form through the Common Services converter (CS0012), for the views that
// keep one: the value views (VALUE, VALINDEX, VALIFTEXT ...) and the setup
// per location (DEFVAL, DVINDEX, DVIFTEXT ...). The converter owns the
// conversion, so that one value has one text, the one it makes of it.
//
// Our rule for a TYPE outside the seven (such as the 0 of a new value row no
// optional field has given a type yet): no value of it is converted, so that
// a value is never kept as text under a type that says otherwise. Its typed
// field in use is none (index 0); a conversion asked for is refused with the
// internal error 39021 "CalculateTypeFieldIndex: Invalid field type." and
// status 1000, while a record that is only shown (ShowValue) is shown with
// its seven typed fields blank, so that such a row can still be read, and a
// new one opened, and corrected.
//
// Every routine answers 0 or the failing step's status (CS0012's 1140 with
// its message 32716 for a text that is no value of the type) and changes only
// what it names; a failure leaves the record as it was, except the index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/instance.h"
#include "host/runtime/request.h"

namespace qm::optional {

// The conversions a view instance has had CS0012 make, both ways, with what
// CS0012 made of each. CS0012 converts by the shape and the given bytes alone
// (it reads no row, no clock and no other field for it), so the same bytes
// met again under the same TYPE, LENGTH and DECIMALS are answered from here
// without asking it again. Only accepted conversions are kept: a value CS0012
// refuses goes to it every time, so that its message is posted every time.
class KnownConversions {
 public:
  enum class Way : std::uint8_t { kToTyped, kToText };
  // What the bytes (`size` as given) became under the shape, or null.
  const std::vector<std::uint8_t>* Find(Way way, const std::int16_t shape[3], const void* given,
                                        std::int32_t size) const;
  void Keep(Way way, const std::int16_t shape[3], const void* given, std::int32_t size,
            std::vector<std::uint8_t> made);

 private:
  struct Entry {
    Way way;
    std::int16_t shape[3];
    std::string given;
    std::vector<std::uint8_t> made;
  };
  // A record's fields and their defaults repeat from entry to entry; a few
  // kept, the oldest replaced first.
  static constexpr std::size_t kKept = 16;
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

// Where a view keeps a value.
struct ValueFields {
  std::int32_t type, length, decimals;  // its shape (16-bit each)
  std::int32_t value;                   // its text (60)
  std::int32_t index;                   // the typed field in use (32-bit)
  std::int32_t first_typed;             // the seven typed fields, in type order
  KnownConversions* known = nullptr;    // the instance's kept conversions, if any
};

// The typed field of the record's TYPE, also written into the index field;
// 0 after the refusal above.
std::int32_t TypedFieldIndex(framework::Instance& in, const ValueFields& f);
// The same, 0 without a message.
std::int32_t TypedFieldShown(framework::Instance& in, const ValueFields& f);
// Blanks the seven typed fields, except `keep` (0: all).
void BlankTypedFields(framework::Instance& in, const ValueFields& f, std::int32_t keep);

// TYPE, LENGTH and DECIMALS into CS0012 (`cs`, an open instance) in one
// field block; an empty pair or a failed put: 39021 "PutTypeCSOPTFD
// viewBlkPut failed.".
host::Status PutValueShape(framework::Instance& in, const ValueFields& f, QmViewHandle cs);
// A text to the bytes of the typed field in use (its size).
host::Status TextToTypedValue(framework::Instance& in, const ValueFields& f, QmViewHandle cs,
                              const void* text, std::int32_t size,
                              std::vector<std::uint8_t>* typed);
// Bytes of the typed field in use to their canonical text (60, blank-padded).
host::Status TypedValueToText(framework::Instance& in, const ValueFields& f, QmViewHandle cs,
                              const void* typed, std::int32_t size, std::string* text);
// The value's text into the typed field in use; the other six blanked.
host::Status ValueToTyped(framework::Instance& in, const ValueFields& f, QmViewHandle cs);
// A record loaded or initialised: ValueToTyped, or for a TYPE outside the
// seven the index 0 and the seven typed fields blank (status 0).
host::Status ShowValue(framework::Instance& in, const ValueFields& f, QmViewHandle cs);
// The typed value in use into CS0012's typed field (the key's value
// segment), after PutValueShape; CS0012 not telling its typed field: 39021
// "_PutCmpKeyCSOPTFD viewGet failed.".
host::Status PutTypedKey(framework::Instance& in, const ValueFields& f, QmViewHandle cs,
                         bool verify);
// The canonical text of the value held in the typed field in use.
host::Status ValueToText(framework::Instance& in, const ValueFields& f, QmViewHandle cs,
                         std::string* text);

}  // namespace qm::optional
