#include "host/core/field_type.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/core/text.h"

namespace host::core {
namespace {

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A text (or wide byte string) taken as unsigned decimal digits. A blank or a
// zero byte counts as the digit 0, so that a field still holding its blank
// value can collect a roll-up.
bool DigitAt(const std::uint8_t* p, int i, int* digit) {
  std::uint8_t c = p[i];
  if (c == ' ' || c == 0) {
    *digit = 0;
  } else if (c >= '0' && c <= '9') {
    *digit = c - '0';
  } else {
    return false;
  }
  return true;
}

// acc +/- v digit by digit from the right. A carry out of the first digit
// would need a wider field (kOverflow); a borrow out of it means a negative
// result, which a field of unsigned digits cannot hold (kInvalidValue).
// Either way acc is left as it was.
Status DigitsAddSub(int size, std::uint8_t* acc, const std::uint8_t* v, bool subtract) {
  std::vector<std::uint8_t> result(size);
  int carry = 0;
  for (int i = size - 1; i >= 0; --i) {
    int a, b;
    if (!DigitAt(acc, i, &a) || !DigitAt(v, i, &b)) return status::kInvalidValue;
    int d = subtract ? a - b - carry : a + b + carry;
    carry = subtract ? (d < 0) : (d > 9);
    d = subtract ? (d + 10) % 10 : d % 10;
    result[i] = static_cast<std::uint8_t>('0' + d);
  }
  if (carry != 0) return subtract ? status::kInvalidValue : status::kOverflow;
  std::memcpy(acc, result.data(), size);
  return status::kOk;
}

// Integer roll-up within [lo, hi]; kOverflow outside, acc unchanged.
template <typename T>
Status IntAddSub(std::uint8_t* acc, const std::uint8_t* v, bool subtract, std::int64_t lo,
                 std::int64_t hi) {
  std::int64_t a = LoadAt<T>(acc);
  std::int64_t b = LoadAt<T>(v);
  std::int64_t r = subtract ? a - b : a + b;
  if (r < lo || r > hi) return status::kOverflow;
  StoreAt(static_cast<T>(r), acc);
  return status::kOk;
}

template <typename T>
Status SignedAddSub(std::uint8_t* acc, const std::uint8_t* v, bool subtract) {
  return IntAddSub<T>(acc, v, subtract, std::numeric_limits<T>::min(),
                      std::numeric_limits<T>::max());
}

Status PackedAddSub(const FieldShape& f, std::uint8_t* acc, const std::uint8_t* v,
                    bool subtract) {
  // Both sides share the field's size and decimals, so the unscaled numbers
  // add directly.
  Int128 a, b;
  if (PackedReadUnscaled(acc, f.size, &a) != status::kOk ||
      PackedReadUnscaled(v, f.size, &b) != status::kOk) {
    return status::kInvalidValue;
  }
  Int128 r = subtract ? a - b : a + b;
  Int128 max = PackedMaxUnscaled(f.size);
  if (r > max || r < -max) return status::kOverflow;
  return PackedWriteUnscaled(r, f.size, acc);
}

Status RealAddSub(std::uint8_t* acc, const std::uint8_t* v, bool subtract) {
  double r = subtract ? LoadAt<double>(acc) - LoadAt<double>(v) : LoadAt<double>(acc) + LoadAt<double>(v);
  if (!std::isfinite(r)) return status::kOverflow;
  StoreAt(r, acc);
  return status::kOk;
}

Status AddSub(const FieldShape& f, std::uint8_t* acc, const std::uint8_t* v, bool subtract) {
  switch (f.type) {
    case FieldType::kText:
      return DigitsAddSub(f.size, acc, v, subtract);
    case FieldType::kBytes:
      if (f.size == 1) return IntAddSub<std::uint8_t>(acc, v, subtract, 0, 255);
      return DigitsAddSub(f.size, acc, v, subtract);
    case FieldType::kReal:
      return RealAddSub(acc, v, subtract);
    case FieldType::kDecimal:
      return PackedAddSub(f, acc, v, subtract);
    case FieldType::kInt16:
      return SignedAddSub<std::int16_t>(acc, v, subtract);
    case FieldType::kInt32:
      return SignedAddSub<std::int32_t>(acc, v, subtract);
    default:  // date, time, boolean and unknown types have no arithmetic
      return status::kInvalidValue;
  }
}

}  // namespace

bool FieldTypeValid(int type) { return type >= 1 && type <= 9; }

void FieldBlank(const FieldShape& f, std::uint8_t* p) {
  if (!FieldTypeValid(static_cast<int>(f.type)) || f.size <= 0) return;
  switch (f.type) {
    case FieldType::kText:
      std::memset(p, ' ', f.size);
      break;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kDecimal:
      PackedZero(p, f.size);
      break;
    default:
      std::memset(p, 0, f.size);
      break;
  }
}

int FieldCompare(const FieldShape& f, const std::uint8_t* a, const std::uint8_t* b) {
  switch (f.type) {
    case FieldType::kText:
      return TextCompare(a, b, f.size);
    case FieldType::kDate:
    case FieldType::kTime:
      return PackedCompare(a, f.size, 0, b, f.size, 0);
    case FieldType::kDecimal:
      return PackedCompare(a, f.size, f.decimals, b, f.size, f.decimals);
    case FieldType::kReal:
      return Order(LoadAt<double>(a), LoadAt<double>(b));
    case FieldType::kInt16:
    case FieldType::kBool:
      return Order(LoadAt<std::int16_t>(a), LoadAt<std::int16_t>(b));
    case FieldType::kInt32:
      return Order(LoadAt<std::int32_t>(a), LoadAt<std::int32_t>(b));
    default:  // byte strings, and unknown types so that a change is never missed
      return f.size <= 0 ? 0 : std::memcmp(a, b, f.size);
  }
}

bool FieldIsZero(const FieldShape& f, const std::uint8_t* p) {
  switch (f.type) {
    case FieldType::kBytes:
      if (f.size == 1) return p[0] == 0;
      [[fallthrough]];
    case FieldType::kText:
      for (int i = 0; i < f.size; ++i) {
        if (p[i] != '0') return false;
      }
      return true;
    case FieldType::kReal:
      return LoadAt<double>(p) == 0.0;
    case FieldType::kDecimal: {
      Int128 v;
      return PackedReadUnscaled(p, f.size, &v) == status::kOk && v == 0;
    }
    case FieldType::kInt16:
      return LoadAt<std::int16_t>(p) == 0;
    case FieldType::kInt32:
      return LoadAt<std::int32_t>(p) == 0;
    default:
      return false;
  }
}

Status FieldAdd(const FieldShape& f, std::uint8_t* acc, const std::uint8_t* v) {
  return AddSub(f, acc, v, false);
}

Status FieldSub(const FieldShape& f, std::uint8_t* acc, const std::uint8_t* v) {
  return AddSub(f, acc, v, true);
}

}  // namespace host::core
