// What the ledger batch and document stand-ins share (ledger_documents.h).
#include "modules/ledger_documents.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/definition.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/field_type.h"
#include "host/runtime/subview_calls.h"

namespace host::modules::ledger {

using qm::framework::FieldOf;
using qm::framework::IsError;
using qm::framework::VwPut;

namespace {

core::Decimal ValueAt(const qm::framework::FieldRecord& f, const std::uint8_t* p) {
  core::Decimal d;
  if (f.type == core::FieldType::kDecimal) {
    core::PackedRead(p, f.size, f.decimals, &d);
  } else if (f.size == 4) {
    d = core::Decimal::FromInt(core::LoadAt<std::int32_t>(p));
  } else if (f.size == 2) {
    d = core::Decimal::FromInt(core::LoadAt<std::int16_t>(p));
  }
  return d;
}

}  // namespace

core::Decimal DecimalOf(Instance& in, std::int32_t field) {
  return ValueAt(FieldOf(in.def(), field), in.FieldPtr(field));
}

Status PutDecimal(Instance& in, std::int32_t field, const core::Decimal& value) {
  const qm::framework::FieldRecord& f = FieldOf(in.def(), field);
  std::vector<std::uint8_t> buffer(f.size);
  if (f.type == core::FieldType::kDecimal) {
    if (core::PackedWrite(value, f.size, f.decimals, buffer.data()) != 0) return 1000;
  } else {
    core::Decimal whole;
    value.Round(0, &whole);
    const auto n = static_cast<std::int64_t>(whole.unscaled());
    if (f.size == 4) {
      const auto v = static_cast<std::int32_t>(n);
      std::memcpy(buffer.data(), &v, 4);
    } else {
      const auto v = static_cast<std::int16_t>(n);
      std::memcpy(buffer.data(), &v, 2);
    }
  }
  return VwPut(in, field, buffer.data(), static_cast<std::int32_t>(buffer.size()), false);
}

Status NumberNext(Instance& in, std::int32_t field, int fixed) {
  std::vector<std::uint8_t> last(in.blocks[0].current);
  core::Decimal next = core::Decimal::FromInt(1);
  if (in.cursor->Last(0, fixed, last.data()) == 0) {
    const qm::framework::FieldRecord& f = FieldOf(in.def(), field);
    ValueAt(f, last.data() + f.offset).Add(core::Decimal::FromInt(1), &next);
  }
  return PutDecimal(in, field, next);
}

Status NumberDocument(Instance& in, std::int32_t number_field, std::int32_t document_field,
                      const char* prefix) {
  Status s = NumberNext(in, number_field, 0);
  if (IsError(s)) return s;
  char text[17] = {};
  const int n = std::snprintf(text, sizeof text, "%s%06lld", prefix,
                              static_cast<long long>(DecimalOf(in, number_field).unscaled()));
  return VwPut(in, document_field, text, n, false);
}

Status NewBatchOnInit(Instance& in, std::int32_t type_field, const char* type,
                      std::int32_t number_field, std::int32_t status_field,
                      std::int16_t open_status) {
  if (in.request.operation != QM_OP_INIT) return 0;
  Status s = 0;
  if (type_field != 0) s = VwPut(in, type_field, type, static_cast<std::int32_t>(std::strlen(type)),
                                 false);
  if (!IsError(s)) s = NumberNext(in, number_field, type_field != 0 ? 1 : 0);
  if (!IsError(s)) s = VwPut(in, status_field, &open_status, sizeof open_status, false);
  if (!IsError(s)) s = qm::framework::VwInsert(in);
  return s;
}

Status TakeFromPartner(Instance& in, int slot, std::initializer_list<std::int32_t> fields) {
  const QmViewHandle partner = in.slots[slot].pair;
  if (partner.instance == 0) return 0;
  for (std::int32_t field : fields) {
    const qm::framework::FieldRecord& f = FieldOf(in.def(), field);
    std::vector<std::uint8_t> value(f.size);
    Status s = SvGet(partner, field, value.data(), f.size);
    if (!IsError(s)) s = VwPut(in, field, value.data(), f.size, false);
    if (IsError(s)) return s;
  }
  return 0;
}

Status NewDocument(Instance& in, int slot, std::initializer_list<std::int32_t> fields,
                   std::int32_t number_field, int fixed) {
  Status s = TakeFromPartner(in, slot, fields);
  if (!IsError(s) && number_field != 0) s = NumberNext(in, number_field, fixed);
  return s;
}

Status InsertCounted(Instance& in, const CountedDocument& d) {
  const core::Decimal amount = DecimalOf(in, d.amount).Abs();
  Status s = PutDecimal(in, d.counted, amount);
  if (!IsError(s)) s = qm::framework::VwInsert(in);
  if (!IsError(s)) s = AddToBatch(in, d.batch_slot, d.batch_count, d.batch_total, 1, amount);
  return s;
}

Status UpdateCounted(Instance& in, const CountedDocument& d) {
  const core::Decimal amount = DecimalOf(in, d.amount).Abs();
  core::Decimal moved;
  amount.Sub(DecimalOf(in, d.counted), &moved);
  Status s = PutDecimal(in, d.counted, amount);
  if (!IsError(s)) s = qm::framework::VwUpdate(in);
  if (!IsError(s) && !moved.IsZero())
    s = AddToBatch(in, d.batch_slot, d.batch_count, d.batch_total, 0, moved);
  return s;
}

Status AddToBatch(Instance& in, int slot, std::int32_t count_field, std::int32_t amount_field,
                  std::int32_t count, const core::Decimal& amount) {
  const QmViewHandle batch = in.slots[slot].pair;
  if (batch.instance == 0) return 0;
  std::int32_t counted = 0;
  std::uint8_t total[10] = {};
  Status s = SvRead(batch);
  if (!IsError(s)) s = SvGet(batch, count_field, &counted, sizeof counted);
  if (!IsError(s)) s = SvGet(batch, amount_field, total, sizeof total);
  if (IsError(s)) return s;
  core::Decimal sum;
  core::PackedRead(total, sizeof total, 3, &sum);
  sum.Add(amount, &sum);
  counted += count;
  core::PackedWrite(sum, sizeof total, 3, total);
  s = SvPut(batch, count_field, &counted, sizeof counted, 0);
  if (!IsError(s)) s = SvPut(batch, amount_field, total, sizeof total, 0);
  if (!IsError(s)) s = SvUpdate(batch);
  return s;
}

}  // namespace host::modules::ledger

namespace host::modules::ledger {

Status PostReadyBatches(Instance& in, int slot, std::int32_t from_field, std::int32_t to_field,
                        std::int32_t type_field, const char* type, std::int32_t number_field,
                        std::int32_t status_field) {
  namespace sa = qm::framework::standalone;
  Status s = sa::SubviewEnsureOpen(in, slot);
  if (IsError(s)) return s;
  const QmViewHandle batches = sa::SubviewPair(in, slot);
  core::Decimal from = DecimalOf(in, from_field), to = DecimalOf(in, to_field);
  s = SvBrowse(batches, "", 1);
  std::vector<std::int64_t> ready;
  while (!IsError(s) && SvFetch(batches) == 0) {
    std::uint8_t number[5] = {};
    std::int16_t status = 0;
    char kind[2] = {' ', ' '};
    SvGet(batches, number_field, number, sizeof number);
    SvGet(batches, status_field, &status, sizeof status);
    if (type_field != 0) SvGet(batches, type_field, kind, sizeof kind);
    core::Decimal n;
    core::PackedRead(number, sizeof number, 0, &n);
    if (status != 7 || n < from || to < n) continue;
    if (type_field != 0 && std::memcmp(kind, type, 2) != 0) continue;
    ready.push_back(static_cast<std::int64_t>(n.unscaled()));
  }
  for (std::int64_t n : ready) {
    std::uint8_t number[5] = {};
    core::PackedWrite(core::Decimal::FromInt(n), sizeof number, 0, number);
    const std::int16_t posted = 3;
    // Read by key: Init would make a new batch.
    s = 0;
    if (type_field != 0) s = SvPut(batches, type_field, type, 2, 0);
    if (!IsError(s)) s = SvPut(batches, number_field, number, sizeof number, 0);
    if (!IsError(s)) s = SvRead(batches);
    if (!IsError(s)) s = SvPut(batches, status_field, &posted, sizeof posted, 0);
    if (!IsError(s)) s = SvUpdate(batches);
    if (IsError(s)) return s;
  }
  return 0;
}

}  // namespace host::modules::ledger
