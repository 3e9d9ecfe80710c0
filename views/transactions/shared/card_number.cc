#include "card_number.h"

#include <algorithm>
#include <cstring>

#include "framework/routines.h"
#include "framework/status_rules.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "views/shared/sealed_values.h"

namespace qm::transactions {
namespace {

using namespace framework;

constexpr std::string_view kCardMask = "********";
constexpr setup::sealed::Table kTransactionCards{"QMTRCARD", "ROWKEY", 40, 32};
constexpr setup::sealed::Table kJournalCards{"QMPJCARD", "ROWKEY", 24, 32};

const setup::sealed::Table& TableOf(const CardField& card) {
  return card.table == CardTable::kJournal ? kJournalCards : kTransactionCards;
}

// The row's key as text: texts as held, numbers in decimal, "|" between.
std::string RowKey(Instance& in, const CardField& card) {
  std::string key;
  for (std::int32_t f : card.key) {
    if (f == 0) continue;
    if (!key.empty()) key += '|';
    const FieldRecord& r = FieldOf(in.def(), f);
    key += r.type == host::core::FieldType::kInt32 ? std::to_string(FieldInt32(in, f))
                                                   : FieldText(in, f);
  }
  return key;
}

// The field's bytes without trailing zero bytes: what is sealed, so that a
// number reads back exactly as it was put, blank-padded or not.
std::string CardBytes(Instance& in, std::int32_t field) {
  const int size = FieldOf(in.def(), field).size;
  std::string bytes(reinterpret_cast<const char*>(in.FieldPtr(field)), size);
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

// The same without trailing blanks either: empty for a row without a number.
std::string CardText(Instance& in, std::int32_t field) {
  std::string text = CardBytes(in, field);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void SetCardBytes(Instance& in, std::int32_t field, std::string_view bytes) {
  const int size = FieldOf(in.def(), field).size;
  std::memset(in.FieldPtr(field), 0, size);
  std::memcpy(in.FieldPtr(field), bytes.data(), std::min<std::size_t>(bytes.size(), size));
}

}  // namespace

Status WriteWithCardSealed(Instance& in, const CardField& card, Status (*write)(Instance&)) {
  const std::string clear = CardText(in, card.number);
  const std::string bytes = CardBytes(in, card.number);
  // A mask is what a copied row holds: its number is sealed already.
  if (clear == kCardMask) return write(in);
  // No number (most rows): nothing to seal; one the row had goes.
  if (clear.empty()) {
    const Status s = write(in);
    return IsError(s) ? s : RemoveCard(in, card);
  }
  // The sealed number and the row go together: a refused write (a key
  // that exists already) must not replace another row's number.
  if (DatabaseOf(in) == nullptr || IsError(TransactionBegin(in))) return vs::kGeneral;
  if (setup::sealed::Store(*DatabaseOf(in), TableOf(card), RowKey(in, card), bytes) != 0) {
    TransactionRollback(in);
    return vs::kGeneral;
  }
  host::core::TextPut(kCardMask, in.FieldPtr(card.number), FieldOf(in.def(), card.number).size);
  Status s = write(in);
  SetCardBytes(in, card.number, bytes);
  if (IsError(s)) {
    TransactionRollback(in);
    return s;
  }
  if (IsError(TransactionCommit(in))) return vs::kGeneral;
  return s;
}

void RevealCard(Instance& in, const CardField& card) {
  if (CardText(in, card.number) != kCardMask || DatabaseOf(in) == nullptr) return;
  std::string number;
  if (setup::sealed::Reveal(*DatabaseOf(in), TableOf(card), RowKey(in, card), &number) == 0)
    SetCardBytes(in, card.number, number);
}

Status RemoveCard(Instance& in, const CardField& card) {
  if (DatabaseOf(in) == nullptr) return 0;
  return setup::sealed::Remove(*DatabaseOf(in), TableOf(card), RowKey(in, card)) != 0 ? vs::kGeneral
                                                                                  : 0;
}

}  // namespace qm::transactions
