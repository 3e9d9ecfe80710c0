// Fixed-length text fields and the Windows-1252 <-> UTF-8 conversion.
//
// A text field of a record is `size` single-byte characters (Windows-1252),
// blank-padded, never terminated. A zero byte inside a field ends its text:
// what follows it does not count, and comparison treats the rest as blanks.
// Blanks and zero bytes stay distinct in storage; only these routines read
// them alike.
//
// Records speak Windows-1252 and the edges (web page, command line, files a
// user reads) speak UTF-8; the conversions below are the only crossing.
// Nothing here allocates for the fixed-field routines or fails for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/status.h"

namespace host::core {

// Writes `value` into the field: its characters up to the first zero byte,
// cut to `size`, then blanks to the end of the field.
void TextPut(std::string_view value, std::uint8_t* field, int size);

// The field's text: its characters up to the first zero byte, without
// trailing blanks.
std::string TextGet(const std::uint8_t* field, int size);

// The trim family. Each answers a part of `text` (no copy), so the answer
// lives only as long as the text it was given; a caller that keeps it beyond
// a temporary's life makes a std::string of it. Blanks are ' ' only: a tab
// is text. Zero bytes count only where the name says so.
//
// `text` without trailing blanks: a fixed-length field's text as typed.
std::string_view TrimTrailingBlanks(std::string_view text);
// `text` without leading and trailing blanks: what a user typed, with the
// blanks around it that do not count.
std::string_view TrimBlanksBothEnds(std::string_view text);
// `text` without leading blanks: trailing blanks stay.
std::string_view TrimLeadingBlanks(std::string_view text);
// `text` without trailing blanks and zero bytes: a field read raw from a
// record, where either kind of padding may end it.
std::string_view TrimTrailingBlanksAndNuls(std::string_view text);
// `text` without leading and trailing blanks and zero bytes.
std::string_view TrimBlanksAndNulsBothEnds(std::string_view text);
// `text` without trailing blanks and zero bytes, then without leading blanks:
// a zero byte at the start is text.
std::string_view TrimBlanksAndTrailingNuls(std::string_view text);

// `text` without trailing blanks, as a string of its own (TrimTrailingBlanks
// for a caller that keeps the answer).
std::string Trimmed(std::string_view text);
// The same answers as strings of their own, for callers that keep them.
std::string TrimmedBlanksBothEnds(std::string_view text);
std::string TrimmedTrailingBlanksAndNuls(std::string_view text);
std::string TrimmedBlanksAndTrailingNuls(std::string_view text);
// `text` cut to `size` characters, or blank-padded to it.
std::string Fixed(std::string_view text, std::size_t size);

// The compare rule of text fields: each side is its bytes up to its first
// zero byte, padded with blanks to the longer length; the two are compared
// byte by byte as unsigned values. Answers the difference of the first
// differing bytes (<0, 0, >0), so "AB" + blank equals "AB" + zero byte and
// "AB" equals "AB  ".
int TextCompare(std::string_view a, std::string_view b);
int TextCompare(const std::uint8_t* a, const std::uint8_t* b, int size);

// Upper case of one Windows-1252 character: a-z, the accented small letters
// 0xE0-0xFE (not 0xF7, the division sign) and the four small letters of
// 0x9A, 0x9C, 0x9E and 0xFF. Every other byte is answered unchanged (0xDF and
// 0xB5 have no single-byte capital).
std::uint8_t UpperCase1252(std::uint8_t c);

// Every byte has a UTF-8 form, so this never fails. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// control characters U+0081 etc., so they come back unchanged. Zero bytes
// become U+0000.
std::string Cp1252ToUtf8(std::string_view text);

// Converts UTF-8 to Windows-1252. A character with no Windows-1252 form
// becomes "?" and is counted in *replaced (when given; set on success only).
// Malformed UTF-8 (bad or missing continuation bytes, overlong forms,
// surrogates, code points above U+10FFFF) answers kInvalidValue and leaves
// *out and *replaced untouched.
Status Utf8ToCp1252(std::string_view utf8, std::string* out, int* replaced = nullptr);
// Whether every byte is ASCII (below 0x80): such a text is the same bytes in
// UTF-8 and in Windows-1252.
bool IsAscii(std::string_view text);

}  // namespace host::core
