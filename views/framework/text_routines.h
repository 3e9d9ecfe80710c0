// Small routines on fixed-length text fields that views use to build message
// arguments, keys and file fields.
//
// A field is `length` single-byte characters, not terminated unless a routine
// says so; a blank is ' ' and a NUL is the zero byte. The routines work in
// place on the caller's field, never fail and never read or write outside
// [text, text + length); a length of 0 or below is an empty field. Nothing is
// kept between calls: where a routine hands back a buffer it returns it by
// value, so sessions share nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qm::framework {

// True when every character is a blank or a NUL (an empty field is blank).
bool TextIsBlank(const char* text, int length);
// True when every character is a blank; a NUL counts as not blank. An empty
// field is blank.
bool FieldIsBlank(const char* text, int length);
// True as soon as a character other than "0" to "9", blank or "." occurs
// before the end of the field or its first NUL.
bool HasNonNumeric(const char* text, int length);
// Characters that are neither blank nor NUL, over the whole field.
int CountNonBlank(const char* text, int length);
// Characters before the first NUL, at most min(length, 500).
int StrLenMax500(const char* text, int length);

// Moves the text to the right end of the field: the trailing blanks and NULs
// are counted and the characters before them shifted right by that count;
// the freed positions at the left become blanks. A field of blanks and NULs
// becomes all blanks.
void TextRightAlign(char* text, int length);
// TextRightAlign, then every blank of the field (inner ones too) becomes "0":
// "12 3  " gives "001203".
void RightAlignZeroFill(char* text, int length);
// Drops the leading blanks and NULs, shifts the rest to the left and fills
// the freed positions at the right with blanks.
void LeftAlign(char* text, int length);
// Leading zeros become blanks (blanks before them are passed over, the first
// other character ends the scan), then the leading blanks are removed as
// LeftAlign's shift does: "000120" gives "120   ", "000000" all blanks.
void ZerosToBlanks(char* text, int length);
// Every blank becomes "0"; answers 0.
int SpacesToZeros(char* text, int length);
// Replaces every `from` by `to`.
void CharReplace(char* text, int length, char from, char to);

// Copies the text of `source` up to its first NUL, at most n characters, and
// terminates it: `destination` holds n + 1 bytes.
void StrCopyN(char* destination, int n, const char* source);
// Copies exactly n bytes of `source` and writes a NUL after them:
// `destination` holds n + 1 bytes.
void StrCopyZ(char* destination, int n, const char* source);

// The number as a text without leading blanks: "42", "-7". Numbers that need
// more than 5 positions are written with all their digits.
std::string FmtNumber(std::int64_t number);

// The n bytes at record + offset in a 256-byte buffer whose rest is zero;
// no buffer when n is above 256 (or below 0).
using Slice = std::array<std::uint8_t, 256>;
std::optional<Slice> SliceStatic(const void* record, int offset, int n);

}  // namespace qm::framework
