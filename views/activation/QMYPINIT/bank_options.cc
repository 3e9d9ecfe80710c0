// From "56A" to "60A": the EFT bank settings that older formats kept in
// option fields move into the fields made for them (OPTFORMAT, OPTCITTYPE,
// the statement descriptions); the option fields they used are cleared
// with 50 zero bytes (QM0101 takes its option fields as bytes). The
// conversion by format that follows blanks every option field but the one
// a format keeps.
// Formats not listed are left as they are. All records or
// none: the step runs in a savepoint of its own (steps.h).
#include <string>

#include "QMYPBANK/layout.h"
#include "QMYPINIT/layout.h"
#include "QMYPINIT/steps.h"
#include "framework/chain.h"
#include "framework/instance.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::QMYPINIT {
namespace {

using namespace framework;
namespace bank = qm::setup::QMYPBANK;


Status Clear(const ViewRecord& banks, std::int32_t field) {
  const std::string zeros(kOptionSize, '\0');
  return SvPut(banks.view(), field, zeros.data(), kOptionSize, 0);
}

bool Begins(const std::string& value, const char* prefix) {
  return value.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The changes of one record by its format number; false: the record is
// left as it is.
bool Change(const ViewRecord& b, Chain& c) {
  auto o = [&](int n) { return b.Raw(bank::OPTFIELD1 + n - 1); };
  auto clear = [&](int n) { c.Then([&, n] { return Clear(b, bank::OPTFIELD1 + n - 1); }); };
  switch (b.I16(bank::EFTARRAY)) {
    case 3:
      if (Begins(o(3), "P")) c.PutI16(b, bank::OPTFORMAT, 1);
      clear(3);
      clear(4);
      return true;
    case 85: case 113: case 149:
      if (Begins(o(5), "P")) c.PutI16(b, bank::OPTFORMAT, 1);
      clear(5);
      clear(4);
      return true;
    case 89: case 116: {
      const std::string kind = o(1).substr(0, 3);
      c.PutI16(b, bank::OPTCITTYPE, kind == "DFT" ? 0 : kind == "EFT" ? 1 : kind == "RCH" ? 2 : 3);
      clear(1);
      return true;
    }
    case 106:
      c.PutI16(b, bank::MYSTMTDESC, Begins(o(2), "1") ? 1 : 2);
      clear(2);
      return true;
    case 68: case 105: case 111:
      c.PutI16(b, bank::MYSTMTDESC, 1);
      return true;
    case 17: case 81:
      c.PutI16(b, bank::MYSTMTDESC, 2);
      return true;
    case 110: case 143:
      c.PutI16(b, bank::BENSTMTDSC, 1);
      return true;
    case 124:
      c.PutI16(b, bank::BENSTMTDSC, 1).PutI16(b, bank::MYSTMTDESC, 0);
      return true;
    case 152: {
      std::string own = o(2);
      own.resize(60, ' ');
      c.Then([&] { return SvPut(b.view(), bank::OWNSTMTDSC, own.data(), 60, 0); })
          .PutI16(b, bank::BENSTMTDSC, 4).PutI16(b, bank::MYSTMTDESC, 0);
      return true;
    }
    case 144:
      c.PutI16(b, bank::MYSTMTDESC, 0);
      return true;
    case 146:
      if (Begins(o(1), "1")) clear(1);
      return true;
    default:
      return false;
  }
}

}  // namespace

Status ConvertBankOptions(Activation& a) {
  Instance& in = a.in;
  if (host::IsError(standalone::SubviewEnsureOpen(in, kBanksSlot))) return kFailed;
  const ViewRecord banks(standalone::SubviewPair(in, kBanksSlot));
  Chain c;
  c.Mode(banks, kModeNoChecks).Run(::SvInit, banks)
      .Then([&] { return SvBrowse(banks.view(), "", 1); });
  while (!c.failed() && SvFetch(banks.view()) == 0)
    if (Change(banks, c)) c.Run(::SvUpdate, banks).Run(::SvPost, banks);
  if (!c.failed()) c.Mode(banks, 0);
  standalone::SubviewClose(in, kBanksSlot);
  return c.failed() ? c.status() : 0;
}

}  // namespace qm::activation::QMYPINIT
