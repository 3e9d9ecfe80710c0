// What the Apply Amounts form asks of its views, as data: the document
// list's filter and key, the starting value's field, the stored Order, the
// posted applications' type codes and the document number's finder.
#include <string>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "screens/framework/filter_texts.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"

namespace screens::batch_entry {

namespace AP0025 = host::modules::AP0025;
namespace AR0036 = host::modules::AR0036;
using framework::Condition;

namespace {

// A date start as the number yyyymmdd; 19800101 when the text is no date.
std::string DateNumber(const std::string& text) {
  host::core::Date d;
  // A text that parses to an empty date falls back as well, so the number after ">=" in the filter
  // is never missing.
  if (host::core::DateParse(host::core::TrimmedBlanksBothEnds(text), &d) != 0 || d.IsEmpty())
    return "19800101";
  return std::to_string(d.ymd);
}

// The ledger's keys of the list's orders (the partner keeps the ledger's
// numbers): by order index, A/P then A/R; -1 keeps the payer's key.
constexpr std::int32_t kOrderKeys[7][2] = {{-1, -1}, {3, 3}, {4, 4}, {2, 2},
                                           {7, 8},   {5, 6}, {-1, -1}};
constexpr std::int32_t kStartLabels[7] = {23921, 23922, 23923, 23924, 23925, 23926, 23953};
// Order 1 has no field here because it differs by ledger; StartingFieldOf answers that order
// before it reads this table.
constexpr const char* kStartFields[7] = {QM_FIELD(QMALLOC, IDINVC),   "",
                                         QM_FIELD(QMALLOC, DATEDUE),  QM_FIELD(QMALLOC, IDORDRNBR),
                                         QM_FIELD(QMALLOC, DATEINVC), QM_FIELD(QMALLOC, AMTPYMRMTC),
                                         QM_FIELD(QMALLOC, IDSHIPNBR)};

}  // namespace

// Looks at the characters without parsing a number: any character other than 0, point or sign
// counts as an amount. "-0.00" gives false, "0.05" gives true because of the 5, and blanks give
// false.
bool NonZeroAmount(const std::string& text) {
  const std::string t = host::core::TrimmedBlanksBothEnds(text);
  return !t.empty() && t.find_first_not_of("0.+-") != std::string::npos;
}

// The A/P list stops at order 5; order 6, by IDSHIPNBR, exists for A/R alone.
std::int32_t OrderCount(bool payables) { return payables ? 6 : 7; }

// Turns the stored text into an index that fits the tables; whatever is not a valid order becomes
// 0. "6" stays 6 for A/R but gives 0 for A/P, and "-1" gives 0 because the sign is no digit.
std::int32_t StoredOrderIndex(const std::string& stored, bool payables) {
  const std::string text = host::core::TrimmedBlanksBothEnds(stored);
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  // At most three digits get here, so stoi can neither throw nor overflow.
  const std::int32_t index = std::stoi(text);
  return index < OrderCount(payables) ? index : 0;
}

StartingField StartingFieldOf(std::int32_t order, bool payables) {
  if (order < 0 || order >= OrderCount(payables)) order = 0;
  if (order == 1)
    return {payables ? QM_FIELD(QMAPOBS, IDPONBR) : QM_FIELD(QMALLOC, IDCUSTPO), kStartLabels[1]};
  return {kStartFields[order], kStartLabels[order]};
}

// Builds the filter from left to right: payer, unpaid, starting value, document type, refund. The
// key starts as the payer's and is replaced when the order has its own. Only an amount start that
// cannot be parsed gives nullopt.
std::optional<DocumentSelection> SelectDocuments(const SelectionFacts& f) {
  // The A/R list (QMALLOC) and the A/P list (QMAPOBS) name the fields
  // they share alike.
  DocumentSelection s;
  const std::string customer = host::core::TrimmedBlanksBothEnds(f.start_customer);
  const std::string unpaid = " AND " + Condition(QM_FIELD(QMALLOC, SWPAID), "=", 0);
  if (f.payables) {
    s.filter = Condition(QM_FIELD(QMAPOBS, IDVEND), "=", QuoteTyped(f.payer)) + unpaid;
    s.key = 9;
  } else if (f.national) {
    s.filter = Condition(QM_FIELD(QMALLOC, IDNATACCT), "=", QuoteTyped(f.payer));
    if (!customer.empty())
      s.filter += " AND " + Condition(QM_FIELD(QMALLOC, IDCUST), ">=", QuoteTyped(customer));
    s.filter += unpaid;
    s.key = 11;
  } else {
    s.filter = Condition(QM_FIELD(QMALLOC, IDCUST), "=", QuoteTyped(f.payer)) + unpaid;
    s.key = 10;
  }
  // The same fallback as in StartingFieldOf, needed here too because order also indexes
  // kOrderKeys. For A/P, order 6 becomes 0 and the list keeps key 9.
  const std::int32_t order = f.order >= 0 && f.order < OrderCount(f.payables) ? f.order : 0;
  const std::string field = StartingFieldOf(order, f.payables).field;
  switch (order) {
    case 2:
    case 4:
      s.filter += " AND " + field + " >= " + DateNumber(f.start);
      break;
    case 5: {
      const std::string text = host::core::TrimmedBlanksBothEnds(f.start);
      // A blank amount sets no lower limit. A typed one goes in as the parsed decimal's text, not
      // as typed.
      if (!text.empty()) {
        host::core::Decimal amount;
        if (host::core::Decimal::Parse(text, &amount) != 0) return std::nullopt;
        s.filter += " AND " + Condition(QM_FIELD(QMALLOC, AMTPYMRMTC), ">=", amount.ToString());
      }
      break;
    }
    // Orders 0, 1, 3 and 6 compare text, so the start is quoted; a blank start still adds the
    // condition.
    default:
      // The A/P list compares the PO number the ledger keeps.
      s.filter += " AND " +
                  std::string(order == 1 && f.payables ? QM_FIELD(QMALLOC, PONUMBER) : field) +
                  " >= " + QuoteTyped(f.start);
  }
  // Order 4, for example, gives key 7 for A/P and 8 for A/R, while order 0 keeps the 9, 10 or 11
  // from above.
  if (const std::int32_t key = kOrderKeys[order][f.payables ? 0 : 1]; key >= 0) s.key = key;
  if (order == 6) s.key = f.national ? 11 : 10;
  const auto type = [](const char* op, int n) {
    return Condition(QM_FIELD(QMALLOC, TXTTRXTYPE), op, n);
  };
  // A chosen type from 1 to 3 outranks the mode: mode 3 limits the list to types 1, 2 and 4 only
  // when show is outside that range.
  if (f.show >= 1 && f.show <= 3) {
    s.filter += " AND " + type("=", f.show);
  } else if (f.mode == 3) {
    // The brackets hold the ORs together; without them the payer and unpaid conditions would bind
    // to type 1 alone.
    s.filter += " AND (" + type("=", 1) + " OR " + type("=", 2) + " OR " + type("=", 4) + ")";
  }
  if (f.refund && !f.payables) {
    if (f.national)
      s.filter += " AND " + Condition(QM_FIELD(QMALLOC, IDCUST), "=", QuoteTyped(f.payer));
    s.filter += " AND (" + type("!=", 1) + " AND " + type("!=", 2) + ")";
  }
  return s;
}

// Several types share a code: 0, 1 and 4 all give "IN". A type without a code shows its number, so
// 7 gives "7".
std::string PostedTypeCode(std::int32_t doc_type) {
  switch (doc_type) {
    case 0:
    case 1:
    case 4:
      return "IN";
    case 2:
      return "DN";
    case 3:
      return "CN";
    case 5:
      return "UC";
    case 10:
      return "PP";
    case 11:
      return "RC";
    default:
      return std::to_string(doc_type);
  }
}

// Only modes 1 and 3 fill the setup; another mode returns it as constructed.
PrepayFinderSetup PrepayFinderFor(const PrepayFacts& f) {
  // The A/P documents (AP0025) and the A/R ones (AR0036) name SWPAID alike.
  PrepayFinderSetup s;
  const std::string unpaid = " AND " + Condition(QM_FIELD(AP0025, SWPAID), "=", 0);
  const auto ap_type = [](int n) { return Condition(QM_FIELD(AP0025, TXTTRXTYPE), "=", n); };
  const auto ar_type = [](int n) { return Condition(QM_FIELD(AR0036, TRXTYPETXT), "=", n); };
  if (f.mode == 1 && f.payables) {
    // Purchase orders are offered only for document type 1 with po_active set and select_from 0;
    // other cases search the A/P documents of types 1 and 2.
    if (f.doc_type == 1 && f.po_active && f.select_from == 0) {
      s = {"PO0620", {16, 35, 15, 41, 42, 12, 37},
           "VDCODE = " + QuoteTyped(f.payer) + " AND (PORTYPE = 1 AND ONHOLD = 0) ", 16};
    } else {
      s.view = AP0025::kRotoId;
      s.display = f.doc_type == 1 ? std::vector<std::int32_t>{5, 2, 3, 4, 5, 6, 24, 30}
                                  : std::vector<std::int32_t>{9, 2, 3, 4, 5, 6, 24, 30};
      s.filter = Condition(QM_FIELD(AP0025, IDVEND), "=", QuoteTyped(f.payer)) + " AND (" +
                 ap_type(1) + " OR " + ap_type(2) + ") " + unpaid;
      s.returned = 2;
    }
  } else if (f.mode == 1) {
    s.view = AR0036::kRotoId;
    s.filter = Condition(QM_FIELD(AR0036, IDCUST), "=", QuoteTyped(f.line_code));
    if (f.national && !host::core::TrimmedBlanksBothEnds(f.start_customer).empty())
      s.filter += " AND " + Condition(QM_FIELD(AR0036, IDNATACCT), "=", QuoteTyped(f.start_customer));
    s.filter += " AND (" + ar_type(1) + " OR " + ar_type(2) + ")" + unpaid;
    // The column returned is also the first one shown: 5 for type 1, 4 for type 2, otherwise 2. A
    // national payer adds column 1.
    switch (f.doc_type) {
      case 1:
        s.display = f.national ? std::vector<std::int32_t>{5, 2, 1, 3, 4, 6, 10, 45}
                               : std::vector<std::int32_t>{5, 2, 3, 4, 6, 10, 45};
        s.returned = 5;
        break;
      case 2:
        s.display = f.national ? std::vector<std::int32_t>{4, 2, 1, 3, 5, 6, 10, 45}
                               : std::vector<std::int32_t>{4, 2, 3, 5, 6, 10, 45};
        s.returned = 4;
        break;
      default:
        s.display = f.national ? std::vector<std::int32_t>{2, 1, 3, 4, 5, 6, 10, 45}
                               : std::vector<std::int32_t>{2, 3, 4, 5, 6, 10, 45};
        s.returned = 2;
    }
  } else if (f.mode == 3 && f.payables) {
    s = {AP0025::kRotoId,
         {2, 3, 4, 5, 6, 9, 24, 30},
         Condition(QM_FIELD(AP0025, IDVEND), "=", QuoteTyped(f.payer)) + " AND (" + ap_type(3) +
             " OR " + ap_type(10) + ") AND (" + Condition(QM_FIELD(AP0025, SWPAID), "=", 0) + ")",
         2};
  } else if (f.mode == 3) {
    const std::string tail = unpaid + " AND (" + ar_type(3) + " OR " + ar_type(5) + " OR " +
                             ar_type(10) + " OR " + ar_type(11) + ")";
    if (f.national) {
      s = {AR0036::kRotoId,
           {2, 1, 3, 4, 5, 6, 10, 45},
           Condition(QM_FIELD(AR0036, IDNATACCT), "=", QuoteTyped(f.line_code)) + " AND " +
               Condition(QM_FIELD(AR0036, IDCUST), "=", QuoteTyped(f.payer)) + tail,
           2};
    } else {
      s = {AR0036::kRotoId, {2, 3, 4, 5, 6, 10, 45},
           Condition(QM_FIELD(AR0036, IDCUST), "=", QuoteTyped(f.payer)) + tail, 2};
    }
  }
  return s;
}

}  // namespace screens::batch_entry
