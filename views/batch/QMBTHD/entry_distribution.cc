// QM0010 entry header: the expansion of a distribution set into detail
// lines, when a set is put into DISTCODE (or a miscellaneous code gives its
// default set). Each line of the set (QM0068, in line order) becomes a new
// detail line of the entry through the composed detail view: the entry's
// type, the line's source code, description, account, comments and amount
// (a positive one a debit, a negative one a credit) and, with tax tracking
// on, the line's purchase or sales tax classes by the entry's class type.
// The detail view takes no defaults of its own while a line is built
// (SWNODEFS 1). The first value a line refuses, or the first line that
// cannot be inserted, ends the expansion with its status; the lines made
// before it stay.
#include <string>

#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"
#include "entry_header.h"
#include "framework/routines.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::entry {

using namespace framework;
namespace QMDISTD = setup::QMDISTD;
namespace QMDISTH = setup::QMDISTH;

namespace {

constexpr int kAuthorities = 5;

// One set line (the current record of `lines`) into a new detail line.
Status AddLine(Instance& in, QmViewHandle lines, QmViewHandle details) {
  const ViewRecord line(lines), row(details);
  Status s = SvRecordInitEx(details, 0);
  std::int16_t entry_type = FieldInt16(in, ENTRYTYPE);
  const std::int16_t on = 1;
  if (!IsError(s)) s = SvPut(details, detail::ENTRYTYPE, &entry_type, sizeof entry_type, 1);
  if (!IsError(s)) s = row.PutText(detail::SRCECODE, line.Text(QMDISTD::SRCECODE));
  if (!IsError(s)) s = SvPut(details, detail::SWNODEFS, &on, sizeof on, 1);
  if (!IsError(s)) s = row.PutText(detail::TEXTDESC, line.Text(QMDISTD::DFLTDESC));
  if (!IsError(s)) s = row.PutText(detail::ACCTID, line.Text(QMDISTD::ACCTDFLT));
  if (!IsError(s) && TracksTax(in)) {
    const bool purchases = FieldInt16(in, CLASSTYPE) == 2;
    const std::int32_t classes = purchases ? QMDISTD::PUTXCLASS1 : QMDISTD::SATXCLASS1;
    const std::int32_t included = purchases ? QMDISTD::PUTXINCL1 : QMDISTD::SATXINCL1;
    for (int n = 0; n < kAuthorities && !IsError(s); ++n) {
      std::int16_t value = line.I16(classes + n);
      s = SvPut(details, detail::TAXCLASS1 + n, &value, sizeof value, 1);
      value = line.I16(included + n);
      if (!IsError(s)) s = SvPut(details, detail::SWTAXINCL1 + n, &value, sizeof value, 1);
    }
  }
  // A positive amount is a debit, a negative one a credit.
  if (!IsError(s)) {
    const bool credit = line.Dec(QMDISTD::DFAMOUNT).Sign() < 0;
    s = row.CopyFrom(line, QMDISTD::DFAMOUNT, credit ? detail::CREDITAMT : detail::DEBITAMT,
                     true);
  }
  if (!IsError(s)) s = row.PutText(detail::COMMENTS, line.Text(QMDISTD::DFCOMMENTS));
  if (!IsError(s)) s = SvInsert(details);
  return s;
}

}  // namespace

Status ExpandDistribution(Instance& in) {
  const std::string code = FieldText(in, DISTCODE);
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (in.InMode(kModeValuesAsGiven) || ChecksOff(in) || code.empty() || details.instance == 0)
    return 0;
  QmViewHandle set, lines;
  if (!framework::SlotView(in, kDistSets, &set) || !framework::SlotView(in, kDistLines, &lines))
    return vs::kGeneral;
  Status s = framework::ViewRecord(set).PutText(QMDISTH::DISTCODE, code);
  if (!IsError(s)) s = SvRead(set);
  if (IsError(s)) return s;
  const std::string filter = "DISTCODE = " + host::db::FilterQuote(code);
  s = SvOrder(lines, 0);
  if (!IsError(s)) s = SvBrowse(lines, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(lines) == 0) s = AddLine(in, lines, details);
  const std::int16_t off = 0;
  SvPut(details, detail::SWNODEFS, &off, sizeof off, 0);
  return s;
}

}  // namespace qm::batch::entry
