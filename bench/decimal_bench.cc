// Packed decimal arithmetic as the views do it (read packed fields, compute
// exactly, write a packed field) beside plain int64 arithmetic on the same
// scaled values. Each benchmark walks the same 1024 rows; the figures are per
// row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/core/decimal.h"

namespace {

using host::core::Decimal;
using host::core::Int128;

constexpr int kRows = 1024;
constexpr int kAmountSize = 10, kAmountDec = 3;  // amounts
constexpr int kRateSize = 8, kRateDec = 7;       // exchange rates

struct Row {
  std::uint8_t amount_a[kAmountSize];
  std::uint8_t amount_b[kAmountSize];
  std::uint8_t rate[kRateSize];
  std::uint8_t result[kAmountSize];
  std::int64_t unscaled_a;  // amount_a as an integer, for the write path
};

struct Data {
  std::vector<Row> packed;
  std::vector<std::int64_t> a, b, rate;

  Data() : packed(kRows), a(kRows), b(kRows), rate(kRows) {
    std::mt19937_64 rng(42);
    for (int i = 0; i < kRows; ++i) {
      // Amounts up to a million with 3 decimals, rates 0.5 to 2 with 7.
      a[i] = static_cast<std::int64_t>(rng() % 2000000000) - 1000000000;
      b[i] = static_cast<std::int64_t>(rng() % 2000000000) - 1000000000;
      rate[i] = 5000000 + static_cast<std::int64_t>(rng() % 15000000);
      packed[i].unscaled_a = a[i];
      host::core::PackedWriteUnscaled(a[i], kAmountSize, packed[i].amount_a);
      host::core::PackedWriteUnscaled(b[i], kAmountSize, packed[i].amount_b);
      host::core::PackedWriteUnscaled(rate[i], kRateSize, packed[i].rate);
    }
  }
};

const Data& Rows() {
  static const Data data;
  return data;
}

// Half away from zero, as the packed write does.
std::int64_t ScaleDown(std::int64_t v, std::int64_t p) {
  return (v + (v < 0 ? -p / 2 : p / 2)) / p;
}

// Times `op(i)` over every row i; `out` is where op writes, kept observable.
template <typename Op>
void ForEachRow(benchmark::State& state, void* out, Op op) {
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) op(i);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PackedAdd(benchmark::State& state) {
  std::vector<Row> rows = Rows().packed;
  ForEachRow(state, rows.data(), [&](int i) {
    Decimal a, b, sum;
    host::core::PackedRead(rows[i].amount_a, kAmountSize, kAmountDec, &a);
    host::core::PackedRead(rows[i].amount_b, kAmountSize, kAmountDec, &b);
    a.Add(b, &sum);
    host::core::PackedWrite(sum, kAmountSize, kAmountDec, rows[i].result);
  });
}

void BM_Int64Add(benchmark::State& state) {
  const Data& d = Rows();
  std::vector<std::int64_t> out(kRows);
  ForEachRow(state, out.data(), [&](int i) { out[i] = d.a[i] + d.b[i]; });
}

// Amount times rate, rounded back to the amount's decimals.
void BM_PackedMul(benchmark::State& state) {
  std::vector<Row> rows = Rows().packed;
  ForEachRow(state, rows.data(), [&](int i) {
    Decimal a, rate, product;
    host::core::PackedRead(rows[i].amount_a, kAmountSize, kAmountDec, &a);
    host::core::PackedRead(rows[i].rate, kRateSize, kRateDec, &rate);
    a.Mul(rate, &product);
    host::core::PackedWrite(product, kAmountSize, kAmountDec, rows[i].result);
  });
}

void BM_Int64Mul(benchmark::State& state) {
  const Data& d = Rows();
  std::vector<std::int64_t> out(kRows);
  ForEachRow(state, out.data(), [&](int i) { out[i] = ScaleDown(d.a[i] * d.rate[i], 10000000); });
}

// A rate stored as an amount: 7 decimals rounded to 3.
void BM_PackedRescale(benchmark::State& state) {
  std::vector<Row> rows = Rows().packed;
  ForEachRow(state, rows.data(), [&](int i) {
    Decimal rate;
    host::core::PackedRead(rows[i].rate, kRateSize, kRateDec, &rate);
    host::core::PackedWrite(rate, kAmountSize, kAmountDec, rows[i].result);
  });
}

void BM_Int64Rescale(benchmark::State& state) {
  const Data& d = Rows();
  std::vector<std::int64_t> out(kRows);
  ForEachRow(state, out.data(), [&](int i) { out[i] = ScaleDown(d.rate[i], 10000); });
}

// The table store's path: packed field to scaled integer and back.
void BM_PackedReadUnscaled(benchmark::State& state) {
  const std::vector<Row>& rows = Rows().packed;
  std::vector<Int128> out(kRows);
  ForEachRow(state, out.data(), [&](int i) {
    host::core::PackedReadUnscaled(rows[i].amount_a, kAmountSize, &out[i]);
  });
}

void BM_PackedWriteUnscaled(benchmark::State& state) {
  std::vector<Row> rows = Rows().packed;
  ForEachRow(state, rows.data(), [&](int i) {
    host::core::PackedWriteUnscaled(rows[i].unscaled_a, kAmountSize, rows[i].result);
  });
}

BENCHMARK(BM_PackedAdd);
BENCHMARK(BM_Int64Add);
BENCHMARK(BM_PackedMul);
BENCHMARK(BM_Int64Mul);
BENCHMARK(BM_PackedRescale);
BENCHMARK(BM_Int64Rescale);
BENCHMARK(BM_PackedReadUnscaled);
BENCHMARK(BM_PackedWriteUnscaled);

}  // namespace

BENCHMARK_MAIN();
