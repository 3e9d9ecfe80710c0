// The card number of a transaction, history or posting-journal header
// (CCNUMBER, 32 bytes): cardholder data, kept encrypted at rest as the
// entry header keeps it.
//
// The stored row holds kCardMask in place of the number; the number is
// sealed (sealed_values.h) in a company table of its own under the row's
// key. The record in memory holds the clear number: Get answers the number
// posting put. Transactions and history share one table under BANKCODE +
// REFERENCE + UNIQUIFIER, so a row copied to history byte for byte keeps its
// number; the posting journal has its own, under POSTSEQ + POSTENTRY.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/forms/single_block.h"
#include "framework/instance.h"
#include "framework/routines.h"

namespace qm::transactions {

// Which sealed table a header's card number lives in.
enum class CardTable { kTransactions, kJournal };

// The header's fields its card number is kept by.
struct CardField {
  CardTable table;
  std::int32_t number;     // CCNUMBER
  std::int32_t key[3];     // the row's key fields (0: none)
};

// Writes the row through `write` with the number sealed and the mask
// stored; the record keeps the clear number. A number that cannot be
// sealed writes nothing (1000).
framework::Status WriteWithCardSealed(framework::Instance& in, const CardField& card,
                                      framework::Status (*write)(framework::Instance&));
// After a read: the mask becomes the clear number again.
void RevealCard(framework::Instance& in, const CardField& card);
// After a delete: the sealed number goes with the row.
framework::Status RemoveCard(framework::Instance& in, const CardField& card);

// The single-block row steps of a header whose card number `Card` is
// sealed: insert and update seal it, the row-loaded step reveals it, a
// delete takes it along.
template <const CardField& Card>
framework::Status SealedInsert(framework::Instance& in) {
  return WriteWithCardSealed(in, Card, framework::SbInsert);
}
template <const CardField& Card>
framework::Status SealedUpdate(framework::Instance& in) {
  return WriteWithCardSealed(in, Card, framework::SbUpdate);
}
template <const CardField& Card>
framework::Status RevealedRowLoaded(framework::Instance& in) {
  RevealCard(in, Card);
  return framework::SbRowLoaded(in);
}
template <const CardField& Card>
framework::Status DeleteWithCard(framework::Instance& in) {
  const framework::Status s = framework::VwDelete(in);
  return framework::IsError(s) ? s : RemoveCard(in, Card);
}


// The hooks of a stored header whose card number `Card` is sealed: the
// record's defaults by `record_init`, a short put without a rule, and the
// sealed row steps above.
template <const CardField& Card>
framework::Hooks SealedCardHooks(framework::Status (*record_init)(framework::Instance&)) {
  framework::Hooks h;
  h.record_init = record_init;
  h.calc_fields = RevealedRowLoaded<Card>;
  framework::ShortPutWithoutRule(h);
  h.insert = SealedInsert<Card>;
  h.update = SealedUpdate<Card>;
  h.remove = DeleteWithCard<Card>;
  return h;
}

}  // namespace qm::transactions
