// Look-ups that the statement line and rule views make on the views open on
// their slots: a row by its one-field code, and the statement format check
// that fills the caller's format name.
#pragma once

#include <cstdint>
#include <string>

#include "framework/instance.h"
#include "framework/view_record.h"
#include "views/shared/account_check.h"

namespace qm::matching {

// Reads the row of the view on stand-alone slot `slot` whose key field
// `key_field` holds `code`: false without the view (nothing read); else
// *found tells whether the row is there, and *out (when given) is the
// view's record.
bool RowByCode(framework::Instance& in, int slot, std::int32_t key_field, const std::string& code,
               bool* found, framework::ViewRecord* out = nullptr);

// The statement format `number` of the formats view on slot `slot`: its
// display name into the caller's field `name_field` and true; false when
// the view is missing or holds no such format (message 37385 with the
// number when it is open).
bool FormatChecked(framework::Instance& in, int slot, std::int16_t number,
                   std::int32_t name_field);

// The caller's fields that a source code's defaults fill.
struct SourceDefaultFields {
  std::int32_t entry_description, class_type, tax_class1, tax_included1, dist_code, entry_type,
      account, comments;
  // True: a description already there is kept (the statement line's rule).
  bool keep_description;
};

// The defaults of the source code row `source` (QMSRCE) into the caller's
// record: its default description; the tax classes and included switches
// of the record's class type (1 sales, else purchases); its default
// account for an entry of type 0 without a distribution set; its default
// comments. Blank defaults change nothing.
void ApplySourceDefaults(framework::Instance& in, const framework::ViewRecord& source,
                         const SourceDefaultFields& f);

// The payee of an entry type, as the statement line and rule views check
// it: type 0 a miscellaneous code (blank passes; missing 37314), 1 a vendor
// and 2 a customer (blank or missing 37330/37331, inactive 37340/37339).
// 1 when the code may be used, 0 when refused (or a view is missing).
struct PayeeSlots {
  int misc_codes, vendors, customers;
};
int PayeeChecked(framework::Instance& in, const PayeeSlots& slots, std::int16_t entry_type,
                 const std::string& code);

// The tax group `group` of class type `type` (1 sales, 2 purchases) on the
// TX0003 view of `slot`: its five authorities into the caller's fields from
// `first_authority` on, and 0. Missing: 37381 (sales) or 37382 (purchases);
// without a first authority 37384; without the view 37383.
framework::Status TaxGroupChecked(framework::Instance& in, int slot, const std::string& group,
                                  std::int16_t type, std::int32_t first_authority);

// A tax class of the caller's detail classes (from `tax_class1`) or header
// classes (from `header_class1`), beside the authority of the same place
// (from `authority1`), of the caller's class type, on the TX0001 view of
// `slot`: the first class of each kind is checked also beside a blank
// authority, the others only beside one. Header classes are on axis 1,
// detail classes on the item axis.
struct TaxClassFields {
  int slot;
  std::int32_t tax_class1, header_class1, authority1, class_type;
};
int TaxClassChecked(framework::Instance& in, const TaxClassFields& f, std::int32_t field,
                    std::int16_t value);

// The G/L account of an entry to an account, as a batch line's is checked,
// in `currency` (a currency other than the functional one needs a
// multicurrency account). 1 or 0 as the account check answers.
int EntryAccountChecked(framework::Instance& in, const setup::AccountCheckSlots& slots,
                        const std::string& account, const std::string& currency);

// A currency code and a rate type the company's currency tables know: 1, or
// 0 after 37307 / 37308 with the code.
int CurrencyKnown(framework::Instance& in, const std::string& code);
int RateTypeKnown(framework::Instance& in, const std::string& code);

}  // namespace qm::matching
