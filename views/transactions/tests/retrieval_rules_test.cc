// The retrieval engine's text rules on their own: the source batch and
// entry of a packed source number, and the references each engine makes of
// a long receipt, refund or payment reference.
#include <gtest/gtest.h>

#include <string>

#include "host/core/decimal.h"
#include "retrieval/retrieval.h"

namespace qm::transactions::retrieval {
namespace {

// The first digit is the length of a leading part, the second that of the
// batch number; then come the leading part (skipped), the batch number and
// the entry number, at most 22 digits less the two lengths.
TEST(RetrievalRules, PackedSourceNumbers) {
  struct Case {
    const char* packed;
    bool unpacked;
    const char* batch;
    const char* entry;
  };
  const Case cases[] = {
      {"0", false, "", ""},
      {"7", false, "", ""},
      {"239901200045", true, "12", "45"},
      {"13912300007", true, "123", "7"},
      {"1499", false, "", ""},                        // lengths past the digits
      {"23990000000", true, "0", "0"},                // zeros only: "0"
      {"-239901200045", true, "12", "45"},            // the sign is not a digit
      // The field's 19 digits, above the largest 64-bit number.
      {"9399999999901200034", true, "12", "34"},
      // At most 22 digits less the two lengths (19 here) make the entry.
      {"129111234567890123456789012", true, "11", "1234567890123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    host::core::Decimal packed;
    ASSERT_EQ(host::core::Decimal::Parse(c.packed, &packed), 0);
    std::string batch, entry;
    EXPECT_EQ(UnpackSource(packed, &batch, &entry), c.unpacked);
    if (c.unpacked) {
      EXPECT_EQ(batch, c.batch);
      EXPECT_EQ(entry, c.entry);
    }
  }
}

// Each engine's entry reference, and the cheque number that keeps the rest
// of the document's reference.
TEST(RetrievalRules, EntryReferences) {
  struct Case {
    Engine engine;
    Kind kind;
    const char* reference;
    const char* document;
    const char* expected;
  };
  const Case cases[] = {
      {Engine::kOnRequest, kReceipt, "R-1", "", "R-1"},
      {Engine::kOnRequest, kReceipt, "0012345 67890", "", "012345067890"},
      {Engine::kOnRequest, kReceipt, "RCP0001234567", "", "RCP000123457"},
      {Engine::kAsItHappens, kReceipt, "RCP0001234567", "", "123-34567"},
      {Engine::kAsItHappens, kReceipt, "ABCDEFGHIJKL", "", "ABCDEFGHIJKL"},
      {Engine::kOnRequest, kPayment, "CHQ0000000000123", "", "CHQ000000000"},
      {Engine::kAsItHappens, kRefund, "", "RF-0000000000123", "RF-000000123"},
      {Engine::kOnRequest, kRefund, "", "RF12-1", "RF12-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + c.document);
    const std::string entry = EntryReference(c.engine, c.kind, c.reference, c.document);
    EXPECT_EQ(entry.substr(0, entry.find_last_not_of(' ') + 1), c.expected);
  }
  EXPECT_EQ(ChequeNumber("RCP0001234567", "123-34567"),
            std::string("123-34567   7") + std::string(11, ' '));
}

}  // namespace
}  // namespace qm::transactions::retrieval
