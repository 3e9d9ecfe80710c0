#include "distribution_lines.h"

#include <string>

#include "QMSRCE/layout.h"
#include "framework/message_posting.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup {
namespace {

using framework::IsError;
using framework::MessageArg;

constexpr int kAccountSize = 45, kDescSize = 60, kCommentsSize = 120, kAmountSize = 10;
constexpr int kClassFields = 20;

}  // namespace

int ValidDistributionAccount(framework::Instance& in, const AccountCheckSlots& slots,
                             const std::uint8_t* value) {
  const std::string account = host::core::TextGet(value, kAccountSize);
  if (account.empty()) {
    // The catalogue's text frames the message itself: no prefix, no suffix.
    framework::ErrPost(in, 37342, MessageArg::Text(""), MessageArg::Text(""));
    return 0;
  }
  AccountCheckRequest request;
  request.account = account;
  request.description_only = true;
  return ValidGLAccount(in, slots, request, nullptr);
}

int ValidZeroOrOne(framework::Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::int16_t v = host::core::LoadAt<std::int16_t>(value);
  if (v <= 1) return 1;
  framework::ErrPost(in, 37304, MessageArg::String(in.def().fields[field].description),
                     MessageArg::Number(v));
  return 0;
}

framework::Status TakeSourceDefaults(framework::Instance& in, int source_slot,
                                     const std::string& code,
                                     const DistributionLineFields& fields) {
  if (code.empty()) return 0;
  QmViewHandle v;
  if (!framework::SlotView(in, source_slot, &v)) return 1000;
  framework::Status s = 0;
  if (IsError(framework::ViewRecord(v).PutText(QMSRCE::SRCECODE, code)) || SvRead(v) != 0) {
    s = 1000;
  } else {
    const std::string description = framework::ViewRecord(v).Text(QMSRCE::DFLTDESC);
    const std::string account = framework::ViewRecord(v).Text(QMSRCE::ACCTDFLT);
    const std::string comments = framework::ViewRecord(v).Text(QMSRCE::DFCOMMENTS);
    if (!description.empty()) framework::SetFieldText(in, fields.description, description);
    if (!account.empty()) framework::SetFieldText(in, fields.account, account);
    if (!comments.empty()) framework::SetFieldText(in, fields.comments, comments);
    SvGet(v, QMSRCE::DFAMOUNT, in.FieldPtr(fields.amount), kAmountSize);
    for (int i = 0; i < kClassFields; ++i)
      framework::SetFieldInt16(in, fields.first_class + i,
                               framework::ViewRecord(v).I16(QMSRCE::PUTXCLASS1 + i));
  }
  framework::standalone::SubviewClose(in, source_slot);
  return s;
}

}  // namespace qm::setup
