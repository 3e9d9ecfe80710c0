// QM0010 entry header: the entry's tax group. Checked when it is put (the
// group must exist for the entry's class type, sales or purchases) and
// applied: the entry takes the group's authorities (up to five, to the
// first blank one) with their descriptions, and the group's currency and
// rate type for tax reporting. A bank that does not track tax leaves the
// entry without authorities.
#include <string>

#include "entry_header.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "setup_view.h"
#include "subview_reads.h"

namespace qm::batch::entry {

using namespace framework;
using setup::SlotView;

namespace {

namespace group_row {
inline constexpr std::int32_t kGroupId = 1, kType = 2, kCurrency = 4, kAuthority1 = 5,
                              kRateType = 27;
}
constexpr std::int32_t kAuthorityDesc = 2;  // TX0002
constexpr std::int32_t kTaxAuth1 = 68, kTxAu1Desc = 73;
constexpr std::int16_t kSales = 1;

bool TracksTax(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  return batch.instance != 0 && setup::SvGetInt16(batch, batch_row::kSwTaxTrack) != 0;
}

void ClearAuthorities(Instance& in) {
  for (int i = 0; i < 5; ++i) {
    SetText(in, kTaxAuth1 + i, "");
    SetText(in, kTxAu1Desc + i, "");
  }
}

}  // namespace

Status TaxGroup(Instance& in, const std::string& group, bool apply) {
  if (!TracksTax(in)) {
    ClearAuthorities(in);
    return 0;
  }
  QmViewHandle v;
  if (!SlotView(in, kTaxGroups, &v)) {
    ErrPost(in, 37383);
    return vs::kGeneral;
  }
  if (group.empty()) {
    ErrPost(in, 37373);
    return vs::kGeneral;
  }
  const std::int16_t type = FieldInt16(in, kClassType);
  Status s = SvInit(v);
  if (!IsError(s)) s = setup::SvPutText(v, group_row::kGroupId, group, 12);
  if (!IsError(s)) s = setup::SvPutInt16(v, group_row::kType, type);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, type == kSales ? 37381 : 37382, MessageArg::Text(group));
    return vs::kGeneral;
  }
  if (!apply) return 0;
  ClearAuthorities(in);
  SetText(in, kCodeCurnRc, setup::SvGetText(v, group_row::kCurrency, 3));
  SetText(in, kRateTypeRc, setup::SvGetText(v, group_row::kRateType, 2));
  QmViewHandle authorities;
  const bool described = SlotView(in, kTaxAuthorities, &authorities);
  for (int i = 0; i < 5; ++i) {
    const std::string authority = setup::SvGetText(v, group_row::kAuthority1 + i, 12);
    if (authority.empty()) break;
    SetText(in, kTaxAuth1 + i, authority);
    if (described && !IsError(SvInit(authorities)) &&
        !IsError(setup::SvPutText(authorities, 1, authority, 12)) && SvRead(authorities) == 0)
      SetText(in, kTxAu1Desc + i, setup::SvGetText(authorities, kAuthorityDesc, 60));
  }
  if (FieldText(in, kTaxAuth1).empty()) {
    ErrPost(in, 37384, MessageArg::Text(group));
    return vs::kGeneral;
  }
  return 0;
}

int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !TracksTax(in) || FieldInt16(in, kBType) == kTransferBatch) return 1;
  const std::string group = host::core::TextGet(value, FieldOf(in.def(), field).size);
  return IsError(TaxGroup(in, group, false)) ? 0 : 1;
}

Status TaxGroupChanged(Instance& in) {
  if (FieldInt16(in, kNoValTxGrp) == 1) return 0;
  return IsError(TaxGroup(in, FieldText(in, kTaxGroup), true)) ? vs::kGeneral : 0;
}

}  // namespace qm::batch::entry
