// Look-ups that the statement line and rule views make on the views open on
// their slots: a row by its one-field code, and the statement format check
// that fills the caller's format name.
#pragma once

#include <cstdint>
#include <string>

#include "framework/instance.h"
#include "framework/view_record.h"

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

}  // namespace qm::matching
