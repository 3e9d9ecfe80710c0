#include "row_checks.h"

#include "QMSRCE/layout.h"
#include "QMZQBK/layout.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "host/runtime/subview_calls.h"

namespace qm::matching {

using namespace framework;

bool RowByCode(Instance& in, int slot, std::int32_t key_field, const std::string& code,
               bool* found, ViewRecord* out) {
  QmViewHandle v;
  if (!SlotView(in, slot, &v)) return false;
  const ViewRecord r(v);
  Status s = SvInit(v);
  if (!IsError(s)) s = r.PutText(key_field, code);
  *found = !IsError(s) && SvRead(v) == 0;
  if (out != nullptr) *out = r;
  return true;
}

bool FormatChecked(Instance& in, int slot, std::int16_t number, std::int32_t name_field) {
  QmViewHandle v;
  if (!SlotView(in, slot, &v)) return false;
  const ViewRecord r(v);
  Status s = SvInit(v);
  if (!IsError(s)) s = r.PutI16(QMZQBK::BANKNO, number);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, 37385, MessageArg::Number(number));
    return false;
  }
  SetFieldText(in, name_field, r.Text(QMZQBK::DISPNAME));
  return true;
}

void ApplySourceDefaults(Instance& in, const ViewRecord& r, const SourceDefaultFields& f) {
  namespace source = setup::QMSRCE;
  const std::string description = r.Text(source::DFLTDESC);
  if (!description.empty() && (!f.keep_description || FieldText(in, f.entry_description).empty()))
    SetFieldText(in, f.entry_description, description);
  const bool sales = FieldInt16(in, f.class_type) == 1;
  for (int i = 0; i < 5; ++i) {
    SetFieldInt16(in, f.tax_class1 + i,
                  r.I16((sales ? source::SATXCLASS1 : source::PUTXCLASS1) + i));
    SetFieldInt16(in, f.tax_included1 + i,
                  r.I16((sales ? source::SATXINCL1 : source::PUTXINCL1) + i));
  }
  const std::string account = r.Text(source::ACCTDFLT);
  if (FieldText(in, f.dist_code).empty() && FieldInt16(in, f.entry_type) == 0 && !account.empty())
    SetFieldText(in, f.account, account);
  const std::string comments = r.Text(source::DFCOMMENTS);
  if (!comments.empty()) SetFieldText(in, f.comments, comments);
}

}  // namespace qm::matching
