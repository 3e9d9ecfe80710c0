// QM0010 entry header: the card number fields (CCNUMBER, XCCNUMBER) are
// cardholder data, kept encrypted at rest.
//
// The stored row holds kCardMask in place of a card number; the number is
// sealed (sealed_values.h) in the company table QMCCSEAL under the entry's
// batch, entry and the field's letter. The record in memory holds the clear
// number, so Get answers the value that was put: posting copies it into the
// transaction. A row of older data that still holds a clear number is
// sealed by its next save.
#include <string>

#include "entry_header.h"
#include "host/core/text.h"
#include "views/shared/sealed_values.h"

namespace qm::batch::entry {

using namespace framework;

namespace {

constexpr std::string_view kCardMask = "********";
constexpr setup::sealed::Table kCards{"QMCCSEAL", "ENTRYKEY", 12, 32};

struct CardField {
  std::int32_t field;
  char letter;
};
constexpr CardField kCardFields[] = {{CCNUMBER, 'N'}, {XCCNUMBER, 'X'}};

std::string RowKey(Instance& in, char letter) {
  return FieldText(in, BATCHID) + FieldText(in, ENTRYNO) + letter;
}

// The field's value without trailing blanks and zero bytes.
std::string CardText(Instance& in, std::int32_t field) {
  const int size = FieldOf(in.def(), field).size;
  std::string text(reinterpret_cast<const char*>(in.FieldPtr(field)), size);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void SetCardText(Instance& in, std::int32_t field, std::string_view text) {
  host::core::TextPut(text, in.FieldPtr(field), FieldOf(in.def(), field).size);
}

}  // namespace

Status SealCards(Instance& in, CardNumbers* clear) {
  host::db::Database* db = DatabaseOf(in);
  for (int i = 0; i < 2; ++i) {
    const CardField& c = kCardFields[i];
    clear->text[i] = CardText(in, c.field);
    if (clear->text[i] == kCardMask) continue;
    if (db == nullptr) return vs::kGeneral;
    const Status s = setup::sealed::Store(*db, kCards, RowKey(in, c.letter), clear->text[i]);
    if (s != 0) {
      // The store's reason names the key file that is missing or wrong (a
      // number too long for its field has none of its own).
      if (s != host::status::kInvalidValue) PostHostError(SessionOf(in), db->last_error());
      return vs::kGeneral;
    }
    if (!clear->text[i].empty()) SetCardText(in, c.field, kCardMask);
  }
  return 0;
}

void RestoreCards(Instance& in, const CardNumbers& clear) {
  for (int i = 0; i < 2; ++i)
    if (clear.text[i] != kCardMask) SetCardText(in, kCardFields[i].field, clear.text[i]);
}

void RevealCards(Instance& in) {
  host::db::Database* db = DatabaseOf(in);
  for (const CardField& c : kCardFields) {
    if (CardText(in, c.field) != kCardMask) continue;
    std::string number;
    if (db != nullptr && setup::sealed::Reveal(*db, kCards, RowKey(in, c.letter), &number) == 0)
      SetCardText(in, c.field, number);
  }
}

Status RemoveCards(Instance& in) {
  host::db::Database* db = DatabaseOf(in);
  if (db == nullptr) return 0;
  for (const CardField& c : kCardFields)
    if (setup::sealed::Remove(*db, kCards, RowKey(in, c.letter)) != 0) return vs::kGeneral;
  return 0;
}

}  // namespace qm::batch::entry
