// The payee bank details (QMYPMISC) rebuilt from the unkeyed 6.2 layout
// (read through QM0904) into the current layout keyed by MISCCODE,
// BANKCODE and UNIQUIFIER (QM0102), by way of the staging table QMYPMS63
// (QM0914): every old row is staged, the table is dropped and made afresh,
// and every staged row goes in again with SWDEFAULT 1 and the uniquifier
// QM0102 gives it. Each row keeps its 36 block-listed fields and its
// BOPREF. The staging table goes at the end.
//
// QM0102 writes them in open mode 6: no checks (a payee's bank may have
// lost its EFT settings since) and no audit rows, as the rows are the
// company's own, not a user's edits.
//
// The rebuild runs in a savepoint of the activation's one transaction: a
// failure (or a kill) at any point, after the table was dropped and made
// again included, leaves the 6.2 table with every row and no staging table.
//
// Then the payees' descriptions as statement texts: a payee whose EFTDESC
// is not blank gets BENSTMTDSC 4 and OWNSTMTDSC that text blank-padded.
#include <array>
#include <cstdint>
#include <string>

#include "QMYPINIT/layout.h"
#include "QMYPINIT/steps.h"
#include "QMYPMISC/layout.h"
#include "activation/progress.h"
#include "framework/chain.h"
#include "framework/instance.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/standalone_slots.h"
#include "framework/subview_tables.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::QMYPINIT {
namespace {

using namespace framework;
namespace payee = qm::setup::QMYPMISC;

inline constexpr const char* kOldView = "QM0904";
inline constexpr const char* kStagingView = "QM0914";
inline constexpr const char* kPayeeView = "QM0102";

// The 36 block-listed fields with their sizes, numbered as the current and
// the 6.3 layouts number them (4 to 15, 17 to 40); the 6.2 layout numbers
// each one lower (it has no UNIQUIFIER).
struct Block {
  std::array<std::int32_t, 36> current{}, old{};
  std::array<std::int32_t, 36> sizes{};
  int bytes = 0;
};
constexpr std::int32_t kSizes[36] = {50, 50, 30, 20, 2,  12, 2,   75, 16, 2,   75, 3,
                                     150, 2, 100, 100, 2, 2, 2,  60, 2,  2,   60, 2,
                                     2,  60, 2,  1,  2,  1,  2,  1,   2,  1,   2,  2};
constexpr Block MakeBlock() {
  Block b;
  int i = 0;
  for (std::int32_t n = payee::EFTDESC; n <= payee::BENNOLISTS; ++n) {
    if (n == payee::BOPREF) continue;
    b.current[i] = n;
    b.old[i] = n - 1;
    b.sizes[i] = kSizes[i];
    b.bytes += kSizes[i];
    ++i;
  }
  return b;
}
constexpr Block kBlock = MakeBlock();
constexpr std::int32_t kOldBopRef = payee::BOPREF - 1;
constexpr int kBopRefSize = 24;

// One row from `from` (block fields `from_fields`, BOPREF `from_bopref`)
// into a new record of `to`, inserted with SWDEFAULT 1.
Status CopyRow(const ViewRecord& from, const std::array<std::int32_t, 36>& from_fields,
               std::int32_t from_bopref, const ViewRecord& to, std::int32_t to_bopref,
               std::int32_t to_default) {
  std::string block(static_cast<std::size_t>(kBlock.bytes), ' ');
  std::string bopref(kBopRefSize, ' ');
  Chain c;
  c.Then([&] {
     return SvBlkGet(from.view(), 36, from_fields.data(), kBlock.sizes.data(), block.data());
   })
      .Then([&] { return SvGet(from.view(), from_bopref, bopref.data(), kBopRefSize); })
      .Run(::SvInit, to)
      .CopyFrom(to, from, payee::MISCCODE, payee::MISCCODE)
      .CopyFrom(to, from, payee::BANKCODE, payee::BANKCODE)
      .Then([&] {
        return SvBlkPut(to.view(), 36, kBlock.current.data(), kBlock.sizes.data(), block.data(), 0);
      })
      .Then([&] { return SvPut(to.view(), to_bopref, bopref.data(), kBopRefSize, 0); })
      .PutI16(to, to_default, 1)
      .Run(::SvInsert, to);
  return c.status();
}

// A table of `view` made when missing (kept with its rows when there).
Status EnsureTable(Instance& in, const char* view) {
  const Status s = SubviewTableCreate(in, view);
  return host::IsError(s) ? DbFail(in, s) : 0;
}

Status StageOldRows(Activation& a) {
  Instance& in = a.in;
  for (int slot : {kOldPayeesSlot, kStagedPayeesSlot})
    if (host::IsError(standalone::SubviewEnsureOpen(in, slot))) return kFailed;
  const ViewRecord old(standalone::SubviewPair(in, kOldPayeesSlot));
  const ViewRecord staged(standalone::SubviewPair(in, kStagedPayeesSlot));
  Chain c;
  c.Then([&] { return SvFilterDelete(staged.view(), "", 0); })
      .Mode(staged, kModeNoChecks)
      .Mode(old, kModeNoChecks)
      .Run(::SvInit, old)
      .Then([&] { return SvBrowse(old.view(), "", 1); });
  while (!c.failed() && SvFetch(old.view()) == 0) {
    SessionTrace(in, "Upgrade QMYPMISC To62 From 63");
    c.Then([&] {
      return CopyRow(old, kBlock.old, kOldBopRef, staged, payee::BOPREF, payee::SWDEFAULT);
    });
  }
  standalone::SubviewClose(in, kOldPayeesSlot);
  return c.failed() ? c.status() : 0;
}

Status RestoreStagedRows(Activation& a) {
  Instance& in = a.in;
  if (host::IsError(standalone::SubviewEnsureOpen(in, kPayeesSlot))) return kFailed;
  const ViewRecord staged(standalone::SubviewPair(in, kStagedPayeesSlot));
  const ViewRecord payees(standalone::SubviewPair(in, kPayeesSlot));
  Chain c;
  c.Run(::SvInit, staged).Mode(payees, kModeNoChecks)
      .Then([&] { return SvBrowse(staged.view(), "", 1); });
  // QM0102 keeps its writes pending until Post: one Post writes them all
  // (a Post for each row costs three times the whole rebuild).
  while (!c.failed() && SvFetch(staged.view()) == 0)
    c.Then([&] {
      return CopyRow(staged, kBlock.current, payee::BOPREF, payees, payee::BOPREF,
                     payee::SWDEFAULT);
    });
  c.Run(::SvPost, payees);
  if (!c.failed()) c.Mode(payees, 0);
  standalone::SubviewClose(in, kPayeesSlot);
  return c.failed() ? c.status() : 0;
}

}  // namespace

Status RebuildPayees(Activation& a) {
  Instance& in = a.in;
  Status s = EnsureTable(in, kStagingView);
  if (host::IsError(s)) return kFailed;
  SessionTrace(in, "Opening 56 view");
  s = StageOldRows(a);
  if (!host::IsError(s)) {
    ProgressStep(a);
    s = SubviewTableDrop(in, kPayeeView);
    if (!host::IsError(s)) s = SubviewTableCreate(in, kPayeeView);
    if (host::IsError(s)) DbFail(in, s);
  }
  if (!host::IsError(s)) s = RestoreStagedRows(a);
  standalone::SubviewClose(in, kStagedPayeesSlot);
  if (!host::IsError(s)) {
    s = SubviewTableDrop(in, kStagingView);
    if (host::IsError(s)) DbFail(in, s);
  }
  if (!host::IsError(s)) ProgressStep(a);
  return host::IsError(s) ? kFailed : 0;
}

Status StatementDescriptions(Activation& a) {
  Instance& in = a.in;
  if (host::IsError(standalone::SubviewEnsureOpen(in, kPayeesSlot))) return kFailed;
  const ViewRecord payees(standalone::SubviewPair(in, kPayeesSlot));
  Chain c;
  c.Mode(payees, kModeNoChecks).Run(::SvInit, payees)
      .Then([&] { return SvBrowse(payees.view(), "", 1); });
  while (!c.failed() && SvFetch(payees.view()) == 0) {
    const std::string description = payees.Text(payee::EFTDESC);
    if (description.empty()) continue;
    c.PutI16(payees, payee::BENSTMTDSC, 4)
        .Then([&] {
          std::string own = payees.Raw(payee::EFTDESC);
          own.resize(60, ' ');
          return SvPut(payees.view(), payee::OWNSTMTDSC, own.data(), 60, 0);
        })
        .Run(::SvUpdate, payees);
  }
  c.Run(::SvPost, payees);
  if (!c.failed()) c.Mode(payees, 0);
  standalone::SubviewClose(in, kPayeesSlot);
  return c.failed() ? c.status() : 0;
}

}  // namespace qm::activation::QMYPINIT
