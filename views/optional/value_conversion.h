// Conversion of an optional-field value between its text (VALUE) and its
// typed form (the computed field named by VALINDEX), through the Common
// Services value view CS0012 in subview slot 1: the round trip of
// value_round_trip.h on these views' fields. Opening CS0012 failed: a trace
// line "<table>: viewOpen Error [status]." and status 1000.
#pragma once

#include <cstdint>
#include <string>

#include "framework/instance.h"
#include "framework/messages.h"
#include "framework/routines.h"
#include "views/optional/shared/value_round_trip.h"

namespace qm::optional {

using framework::FieldInt16;
void SetInt16Field(framework::Instance& in, std::int32_t field, std::int16_t value);
// Where these views keep a value (value_round_trip.h): VALUE, its shape, and
// VALINDEX with the seven typed fields VALIFTEXT to VALIFTIME.
ValueFields FieldsOf(framework::Instance& in);
// VALINDEX from TYPE (1 -> 21, 100 -> 22, 6 -> 23, 8 -> 24, 9 -> 25, 3 -> 26,
// 4 -> 27), answered; a TYPE outside the seven refused as value_round_trip.h
// says (VALINDEX 0).
std::int32_t CalculateTypeFieldIndex(framework::Instance& in);
// Blanks the seven typed fields, except `keep` (0: all).
void BlankTypedFields(framework::Instance& in, std::int32_t keep);

// Opens CS0012 (slot 1); *pair gets its handle pair.
host::Status ValuesPair(framework::Instance& in, QmViewHandle* pair);
// Opens CS0012 (slot 1) and puts TYPE, LENGTH, DECIMALS into its fields 5,
// 6, 7 in one field block; *pair gets its handle pair.
host::Status PutTypeCSOPTFD(framework::Instance& in, QmViewHandle* pair);
// VALUE -> the typed field; the other six blanked.
host::Status ValueToTyped(framework::Instance& in);
// A typed value -> its text, put into VALUE through the framework put.
host::Status TypedToValue(framework::Instance& in, const void* buffer, std::int32_t size,
                          bool verify);
// The text of the typed field in use (60 bytes, blank-padded).
host::Status ValueToText(framework::Instance& in, std::string* text);

// True when the bytes are all blanks or zero bytes.
bool BlankBytes(const std::uint8_t* p, int size);
// OPTFIELD (12 characters) and the location's name, as message arguments.
std::string CodeOf(framework::Instance& in);
framework::MessageArg LocationArg(framework::Instance& in);

}  // namespace qm::optional
