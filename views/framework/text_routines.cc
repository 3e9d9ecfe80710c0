/*
 * Edits, measures and copies fixed-length character fields. The aligning edits share one pattern:
 * count the padding at one end, move the rest over it and blank the freed positions. On the left,
 * LeadingCount and ShiftLeft do this, the predicate deciding whether a NUL is padding;
 * TextRightAlign counts from the end itself. RightAlignZeroFill and ZerosToBlanks chain such
 * steps, and their order matters.
 */
#include "text_routines.h"

#include <algorithm>
#include <cstring>

namespace qm::framework {
namespace {

bool IsBlank(char c) { return c == ' '; }
bool IsBlankOrNul(char c) { return c == ' ' || c == '\0'; }

// Drops the first k characters, shifts the rest left and blank-fills the end.
void ShiftLeft(char* text, int length, int k) {
  if (k <= 0) return;
  // The two ranges overlap, hence memmove. LeadingCount stops at length, so k can reach length but
  // not pass it; then nothing moves and the whole field is blanked.
  std::memmove(text, text + k, length - k);
  std::memset(text + length - k, ' ', k);
}

int LeadingCount(const char* text, int length, bool (*pred)(char)) {
  int k = 0;
  while (k < length && pred(text[k])) ++k;
  return k;
}

}  // namespace

bool TextIsBlank(const char* text, int length) {
  return std::all_of(text, text + std::max(length, 0), IsBlankOrNul);
}

bool FieldIsBlank(const char* text, int length) {
  return std::all_of(text, text + std::max(length, 0), IsBlank);
}

bool HasNonNumeric(const char* text, int length) {
  for (int i = 0; i < length && text[i] != '\0'; ++i) {
    char c = text[i];
    if (!((c >= '0' && c <= '9') || c == ' ' || c == '.')) return true;
  }
  return false;
}

int CountNonBlank(const char* text, int length) {
  return static_cast<int>(
      std::count_if(text, text + std::max(length, 0), [](char c) { return !IsBlankOrNul(c); }));
}

int StrLenMax500(const char* text, int length) {
  int limit = std::min(length, 500);
  int n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

void TextRightAlign(char* text, int length) {
  if (length <= 0) return;
  int trailing = 0;
  while (trailing < length && IsBlankOrNul(text[length - 1 - trailing])) ++trailing;
  if (trailing == 0) return;
  std::memmove(text + trailing, text, length - trailing);
  std::memset(text, ' ', trailing);
}

void RightAlignZeroFill(char* text, int length) {
  // Aligning comes first: filled first, "12 3  " would turn into "120300" with no trailing blanks
  // left to move.
  TextRightAlign(text, length);
  SpacesToZeros(text, length);
}

void LeftAlign(char* text, int length) {
  if (length <= 0) return;
  ShiftLeft(text, length, LeadingCount(text, length, IsBlankOrNul));
}

void ZerosToBlanks(char* text, int length) {
  if (length <= 0) return;
  int i = LeadingCount(text, length, IsBlank);
  // Zeros after another digit stay: " 0102" becomes "  102" here and "102  " after the shift.
  for (; i < length && text[i] == '0'; ++i) text[i] = ' ';
  ShiftLeft(text, length, LeadingCount(text, length, IsBlank));
}

int SpacesToZeros(char* text, int length) {
  CharReplace(text, length, ' ', '0');
  return 0;
}

void CharReplace(char* text, int length, char from, char to) {
  std::replace(text, text + std::max(length, 0), from, to);
}

void StrCopyN(char* destination, int n, const char* source) {
  int k = 0;
  // With n at 0 or below nothing is copied, yet the terminator still needs one byte.
  for (; k < n && source[k] != '\0'; ++k) destination[k] = source[k];
  destination[k] = '\0';
}

void StrCopyZ(char* destination, int n, const char* source) {
  n = std::max(n, 0);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
}

std::string FmtNumber(std::int64_t number) { return std::to_string(number); }

std::optional<Slice> SliceStatic(const void* record, int offset, int n) {
  if (n < 0 || n > static_cast<int>(Slice().size())) return std::nullopt;
  Slice slice{};
  if (n > 0) std::memcpy(slice.data(), static_cast<const std::uint8_t*>(record) + offset, n);
  return slice;
}

}  // namespace qm::framework
