// The conversions of the upgrade ladder: data whose layout changed, moved
// into the fields the field lists added, and the tables that an upgrade
// makes afresh. The conversions write through the tables' own views in
// instance mode 6 (no lookups, no validations, as the data is the
// company's own); every status counts.
#include <string>

#include "QMBCTL/layout.h"
#include "QMBTMS/layout.h"
#include "QMHSHD/layout.h"
#include "QMINIT/ladder.h"
#include "QMINIT/layout.h"
#include "QMMISC/layout.h"
#include "QMRIMP/layout.h"
#include "QMTRHD/layout.h"
#include "activation/progress.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/subview_tables.h"
#include "framework/view_record.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::QMINIT {
namespace {

using namespace framework;
namespace lines = qm::matching::QMRIMP;
namespace transactions = qm::transactions::QMTRHD;
namespace history = qm::transactions::QMHSHD;
namespace misc = qm::setup::QMMISC;
namespace payees = qm::batch::QMBTMS;
namespace batches = qm::batch::QMBCTL;

// The registration numbers take the first 30 characters of their source.
inline constexpr std::size_t kRegistrationSize = 30;
inline constexpr std::size_t kReferenceSize = 12;
// Batch statuses whose payees are left as they are.
inline constexpr std::int16_t kBatchDeleted = 2, kBatchPosted = 3;

// Opens the view on `slot` in instance mode 6: false when it does not open.
bool OpenForConversion(Activation& a, int slot, ViewRecord* out) {
  if (host::IsError(standalone::SubviewEnsureOpen(a.in, slot))) return false;
  *out = ViewRecord(standalone::SubviewPair(a.in, slot));
  return !host::IsError(out->Mode(kModeNoChecks));
}

// Each row of `rows` changed by `change` and updated; `post_each` posts
// after every row, else once at the end.
template <typename Change>
Status EachRow(const ViewRecord& rows, const char* filter, bool post_each, Change change) {
  Chain c;
  c.Run(::SvInit, rows).Then([&] { return SvBrowse(rows.view(), filter, 1); });
  while (!c.failed() && SvFetch(rows.view()) == 0) {
    change(c);
    c.Run(::SvUpdate, rows);
    if (post_each) c.Run(::SvPost, rows);
  }
  if (!post_each) c.Run(::SvPost, rows);
  return c.failed() ? c.status() : 0;
}

// A text's first `size` characters.
std::string Head(const std::string& text, std::size_t size) { return text.substr(0, size); }

// The registration numbers of the rows of `rows` (filter `filter`).
Status Registration(const ViewRecord& rows, const char* filter, std::int32_t comments,
                    std::int32_t url, std::int32_t idn, std::int32_t brn, bool post_each) {
  return EachRow(rows, filter, post_each, [&](Chain& c) {
    c.PutText(rows, idn, Head(rows.Raw(comments), kRegistrationSize))
        .PutText(rows, brn, Head(rows.Raw(url), kRegistrationSize));
  });
}

// A reference without its leading blanks and zero bytes, blank-padded.
std::string Unformatted(std::string reference) {
  reference.resize(kReferenceSize, ' ');
  std::size_t first = 0;
  while (first < kReferenceSize && (reference[first] == ' ' || reference[first] == '\0')) ++first;
  std::string out = reference.substr(first);
  out.resize(kReferenceSize, ' ');
  return out;
}

Status References(Activation& a, int slot, std::int32_t reference, std::int32_t unformatted) {
  ViewRecord rows;
  if (!OpenForConversion(a, slot, &rows)) return kFailed;
  const Status s = EachRow(rows, "", false, [&](Chain& c) {
    c.PutText(rows, unformatted, Unformatted(rows.Raw(reference)));
  });
  standalone::SubviewClose(a.in, slot);
  return s;
}

// Drops and makes again the table of `roto_id`.
Status Recreate(Activation& a, const char* roto_id, const char* text) {
  Status s = SubviewLoad(a.in, roto_id);
  if (!host::IsError(s)) s = SubviewTableDrop(a.in, roto_id);
  if (!host::IsError(s)) s = SubviewTableCreate(a.in, roto_id);
  if (!host::IsError(s)) return 0;
  DbFail(a.in, s);
  ErrPost(a.in, kMsgNotUpdated, MessageArg::Text(text));
  return kFailed;
}

}  // namespace

Status EntryDates(Activation& a) {
  UpgradeMessage(a, kMsgConverting, "ZQ Transaction Table");
  ViewRecord rows;
  if (!OpenForConversion(a, kStatementLinesSlot, &rows)) return kFailed;
  const Status s = EachRow(rows, "", true, [&](Chain& c) {
    c.CopyFrom(rows, rows, lines::DATE, lines::ENTRYDATE);
  });
  standalone::SubviewClose(a.in, kStatementLinesSlot);
  return s;
}

Status UnformattedReferences(Activation& a) {
  UpgradeMessage(a, kMsgReferences);
  Status s = References(a, kTransactionsSlot, transactions::REFERENCE, transactions::UNFMTREF);
  if (host::IsError(s)) return s;
  ProgressStep(a);
  ProgressStep(a);
  UpgradeMessage(a, kMsgHistoryReferences);
  return References(a, kHistorySlot, history::REFERENCE, history::UNFMTREF);
}

Status MiscellaneousRegistration(Activation& a) {
  UpgradeMessage(a, kMsgConverting, "Miscellaneous Table");
  ViewRecord rows;
  if (!OpenForConversion(a, kMiscellaneousSlot, &rows)) return kFailed;
  const Status s =
      Registration(rows, "", misc::COMMENTS, misc::URLADDR, misc::IDN, misc::BRN, false);
  standalone::SubviewClose(a.in, kMiscellaneousSlot);
  return s;
}

Status PayeeRegistration(Activation& a) {
  UpgradeMessage(a, kMsgConverting, "Batch Miscellaneous Table");
  ViewRecord rows, controls;
  const bool opened = OpenForConversion(a, kBatchPayeesSlot, &rows) &&
                      OpenForConversion(a, kBatchControlSlot, &controls);
  Status s = opened ? 0 : kFailed;
  Chain c;
  if (opened)
    c.Run(::SvInit, controls).Then([&] { return SvBrowse(controls.view(), "", 1); });
  while (opened && !c.failed() && SvFetch(controls.view()) == 0) {
    const std::int16_t status = controls.I16(batches::STATUS);
    if (status == kBatchDeleted || status == kBatchPosted) continue;
    const std::string filter =
        "(BATCHID = " + host::db::FilterQuote(controls.Raw(batches::BATCHID)) + ")";
    c.Check(Registration(rows, filter.c_str(), payees::COMMENTS, payees::URLADDR, payees::IDN,
                         payees::BRN, false));
  }
  if (opened && c.failed()) s = c.status();
  standalone::SubviewClose(a.in, kBatchControlSlot);
  standalone::SubviewClose(a.in, kBatchPayeesSlot);
  return s;
}

Status StatementFormats(Activation& a) {
  Instance& in = a.in;
  bool rebuild = true;
  if (!host::IsError(standalone::SubviewEnsureOpen(in, kStatementFormatsSlot))) {
    const QmViewHandle formats = standalone::SubviewPair(in, kStatementFormatsSlot);
    rebuild = !host::IsError(SvInit(formats)) && !host::IsError(SvBrowse(formats, "", 1)) &&
              SvFetch(formats) == 0;
    standalone::SubviewClose(in, kStatementFormatsSlot);
  } else {
    SessionOf(in)->errors().Clear();
  }
  if (!rebuild) return 0;
  ProgressStep(a);
  if (host::IsError(Recreate(a, "QM0049", "Pairline Bank Codes"))) return kFailed;
  UpgradeMessage(a, kMsgFormatsReplaced);
  for (int slot : {kStatementFormatsSlot, kRecordTypesSlot})
    if (host::IsError(standalone::SubviewEnsureOpen(in, slot))) return kFailed;
  const standalone::ComposeRow compose[] = {{kStatementFormatsSlot, 1, {kRecordTypesSlot}},
                                            {kRecordTypesSlot, 1, {kStatementFormatsSlot}}};
  Status s = standalone::SubviewsCompose(in, compose);
  if (!host::IsError(s)) {
    ProgressStep(a);
    const ViewRecord formats(standalone::SubviewPair(in, kStatementFormatsSlot));
    // In instance mode 6 the seeding reports through this run's progress.
    s = formats.Mode(kModeNoChecks);
    if (!host::IsError(s)) s = SvProcess(formats.view());
  } else {
    s = kFailed;
  }
  for (int slot : {kRecordTypesSlot, kStatementFormatsSlot}) standalone::SubviewClose(in, slot);
  ProgressStep(a);
  return host::IsError(s) ? s : 0;
}

Status RecreateStatementLines(Activation& a) { return Recreate(a, "QM0042", "Pairline Table"); }

Status RecreateReversals(Activation& a) { return Recreate(a, "QM0054", "Reversals Table"); }

}  // namespace qm::activation::QMINIT
