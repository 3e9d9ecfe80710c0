// The EFT bank records converted by their format number: the format's code
// into BANKFORMAT, the option fields' values into the settings they stand
// for, the bank account's number into ACCOUNTNO, the option fields blanked
// (but for those a format still reads). Values move as bytes, blank-padded
// to their target's width, never interpreted. All records or none: the
// step runs in a savepoint of its own (steps.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "QMBANK/layout.h"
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
namespace account = qm::setup::QMBANK;

// Width of BANKFORMAT. Codes such as "STDBANKSWAZI" and "STDSSVSVFREE" fill all 12 bytes, and
// PutBytes cuts a longer one with no error.
constexpr int kCodeSize = 12;

// Format numbers, format code (and its code with OPTFORMAT 0), then the
// option field each setting takes: ACCOUNTNO, BRANCHCODE, SORTCODE,
// TEXTDESC, REMITNAME, REFERENCE, SEEDNO; a literal REFERENCE; the option
// field kept; the proof flag.
constexpr FormatMoves kFormatTable[] = {
    {{2}, "NABAU", nullptr, 0, 4, 2, 3, 1, 5, 0, nullptr, 0, false},
    {{4, 6, 45}, "STDBEST", nullptr, 0, 0, 3, 1, 0, 2, 0, nullptr, 0, false},
    {{5, 39}, "FNBCAMS", nullptr, 0, 1, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{7, 15, 26}, "WESTBUSS", nullptr, 0, 4, 2, 3, 1, 0, 0, nullptr, 0, false},
    {{8}, "BANKSCOT", nullptr, 0, 0, 0, 0, 2, 1, 0, nullptr, 0, false},
    {{10}, "COMMDCM", nullptr, 0, 4, 2, 1, 5, 3, 0, nullptr, 0, false},
    {{17}, nullptr, nullptr, 0, 0, 0, 2, 1, 0, 0, nullptr, 0, false},
    {{19}, "ABSACASHF", nullptr, 0, 1, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{55}, "NABNZ", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{56}, "HSBCC", nullptr, 0, 0, 0, 2, 1, 3, 0, nullptr, 0, false},
    {{57}, "HSBCA", nullptr, 0, 4, 2, 3, 1, 5, 0, nullptr, 0, false},
    {{67}, "COMMDCM", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{68}, "FNBBANKIT", nullptr, 0, 1, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{81}, "ABSABUREAU", nullptr, 0, 0, 0, 2, 1, 0, 0, nullptr, 0, false},
    {{83}, "NETSWAZI", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{85}, "STDSSVSPRE", "STDSSVSFREE", 0, 3, 2, 1, 0, 0, 0, nullptr, 5, false},
    {{88}, "BARCLGAB", nullptr, 0, 0, 0, 0, 0, 1, 0, nullptr, 0, false},
    {{89}, "CITIKENYA", nullptr, 0, 0, 0, 2, 0, 0, 0, "DFT", 0, false},
    {{94}, "STDBANKSWAZI", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{100}, "FNBSWAZI", nullptr, 0, 1, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{101}, "NABAU", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{105}, "FNBPACS", nullptr, 0, 1, 3, 4, 5, 2, 0, nullptr, 0, false},
    {{106}, "NETBUSSCSV", nullptr, 0, 0, 0, 1, 0, 0, 0, nullptr, 0, false},
    {{110}, "BARCLZAM", nullptr, 1, 2, 0, 4, 0, 3, 0, nullptr, 0, false},
    {{111}, "FNBBIS", nullptr, 0, 1, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{113}, "STDSSVSNPRE", "STDSSVSNFREE", 0, 3, 2, 1, 0, 0, 0, nullptr, 5, false},
    {{114}, "SWAZIBANK", nullptr, 0, 0, 0, 0, 0, 1, 0, nullptr, 0, false},
    {{116}, "CITIUGANDA", nullptr, 0, 0, 0, 0, 0, 0, 0, "DFT", 0, false},
    {{120, 147}, "SCHARTLOCAL", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{121}, "SCHARTTT", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{122}, "SCHARTCHQ", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{124}, "CFCKENYA", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{126}, "STANBICNIGER", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{127}, "BANKWEST", nullptr, 0, 4, 2, 1, 5, 3, 0, nullptr, 0, false},
    {{128}, "BARCLBOTBULK", nullptr, 1, 2, 0, 3, 0, 0, 0, nullptr, 0, false},
    {{129}, "ABNAMBRO", nullptr, 3, 0, 0, 1, 0, 2, 0, nullptr, 0, false},
    {{130}, "NETBUSSEC", nullptr, 0, 0, 0, 0, 0, 0, 2, nullptr, 0, true},
    {{133}, "BARCLBIB", nullptr, 0, 0, 1, 2, 0, 0, 0, nullptr, 0, false},
    {{135}, "BARCLSIF", nullptr, 0, 0, 1, 2, 0, 0, 0, nullptr, 0, false},
    {{136}, "FNBSWAZI", nullptr, 0, 0, 3, 4, 5, 1, 0, nullptr, 1, false},
    {{137}, "SCHARTERSA", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{141}, "ABSANAMIB", nullptr, 0, 0, 0, 1, 3, 2, 0, nullptr, 0, false},
    {{142}, "BARCLMUL", nullptr, 0, 1, 0, 2, 0, 0, 0, nullptr, 0, false},
    {{143}, "ABSABUSSI", nullptr, 3, 2, 0, 0, 0, 1, 0, nullptr, 0, false},
    {{144}, "FNBOBEACB", nullptr, 0, 1, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{145}, "STDSSVSHOST", nullptr, 0, 5, 2, 3, 1, 4, 0, nullptr, 0, false},
    {{146}, "STDNBOL", nullptr, 0, 0, 0, 0, 0, 1, 0, nullptr, 0, false},
    {{149}, "STDSSVSVPRE", "STDSSVSVFREE", 0, 3, 2, 1, 0, 0, 0, nullptr, 5, false},
    {{150}, "ABSABIUN", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{151}, "CITIJERSEY", nullptr, 0, 0, 2, 3, 0, 4, 0, nullptr, 0, false},
    {{152}, "STDBEFT", nullptr, 0, 1, 2, 3, 0, 4, 0, nullptr, 0, false},
    {{153}, "INDEBANK", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{154}, "STANBICBOTS", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{155}, "ABSABIONL", nullptr, 0, 1, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{156}, "STDNBOLV12", nullptr, 0, 0, 0, 0, 0, 1, 0, nullptr, 0, false},
    {{157}, "BOTSWCAPITAL", nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, false},
    {{158}, "HSBCSA", nullptr, 0, 0, 4, 2, 1, 3, 0, nullptr, 5, false},
};

using Bytes = std::string;

// `value` blank-padded (or cut) to `size` bytes, put as it is.
Status PutBytes(const ViewRecord& r, std::int32_t field, Bytes value, int size) {
  // The buffer must hold exactly the `size` bytes handed to SvPut. An empty value becomes all
  // blanks, which is how Convert clears an option field.
  value.resize(static_cast<std::size_t>(size), ' ');
  return SvPut(r.view(), field, value.data(), size, 0);
}

// One bank record, read by the browse: its conversion put into the view.
Status Convert(const ViewRecord& banks, const ViewRecord& accounts) {
  const std::int16_t format = banks.I16(bank::EFTARRAY);
  std::array<Bytes, 5> o;
  // All five options are copied before any put, so the moves and the proof test below read the old
  // values whatever has been written since. The loop relies on the five fields being numbered in a
  // row.
  for (int i = 0; i < 5; ++i) o[i] = banks.Raw(bank::OPTFIELD1 + i);
  Chain c;
  // The bank account's number, when the bank has an account record with one.
  const Bytes code = banks.Raw(bank::BANKCODE);
  // A bank without an account record, or with an empty number there, is no error: these results
  // stay out of the chain and ACCOUNTNO is left alone. This comes before the format moves, so a
  // format with its own account option overrides it: 110 puts option 1 over the number found here.
  if (!host::IsError(accounts.PutText(account::BANKCODE, code)) &&
      !host::IsError(SvRead(accounts.view())) && !accounts.Text(account::BANKACCTNO).empty())
    c.Then([&] { return PutBytes(banks, bank::ACCOUNTNO, accounts.Text(account::BANKACCTNO), 50); });
  // An unlisted format gives null: no code and no moves, yet its five options are still blanked
  // below.
  const FormatMoves* row = FindFormat(format);
  if (row != nullptr) {
    // Format 85 with OPTFORMAT 0 gets "STDSSVSFREE", otherwise "STDSSVSPRE". ConvertBankOptions
    // sets OPTFORMAT from option 5, so where both steps run it has to come first.
    const char* format_code =
        row->free_code != nullptr && banks.I16(bank::OPTFORMAT) == 0 ? row->free_code : row->code;
    // Format 17 has no code: its BANKFORMAT stays as it was, while its option moves still apply.
    if (format_code != nullptr)
      c.Then([&] { return PutBytes(banks, bank::BANKFORMAT, format_code, kCodeSize); });
    // The sizes repeat the widths with which NamedBankFields in qmypinit.cc adds these fields; the
    // two must change together.
    const struct {
      std::int8_t from;
      std::int32_t to;
      int size;
    } moves[] = {{row->account, bank::ACCOUNTNO, 50},  {row->branch, bank::BRANCHCODE, 50},
                 {row->sort, bank::SORTCODE, 50},      {row->text, bank::TEXTDESC, 120},
                 {row->remit, bank::REMITNAME, 60},    {row->reference, bank::REFERENCE, 60},
                 {row->seed, bank::SEEDNO, 50}};
    // Option numbers in the table count from 1, and 0 leaves the target untouched. Format 2 has
    // branch 4, so o[3] goes to BRANCHCODE, and text 3, so o[2] goes to TEXTDESC padded to 120. A
    // blank option is moved too and blanks its target.
    for (const auto& m : moves)
      if (m.from != 0) c.Then([&] { return PutBytes(banks, m.to, o[m.from - 1], m.size); });
    // Formats 89 and 116 take "DFT" here; their rows have 0 for the reference option, so nothing
    // moved above is overwritten.
    if (row->literal_reference != nullptr)
      c.Then([&] { return PutBytes(banks, bank::REFERENCE, row->literal_reference, 60); });
    // Only format 130 has this flag. The test is on the first four bytes and is case-sensitive;
    // any other value leaves SWPROOFPAY as it is.
    if (row->proof_flag && o[0].compare(0, 4, "TRUE") == 0)
      c.PutI16(banks, bank::SWPROOFPAY, 1);
  }
  // Formats 85, 113, 149 and 158 keep option 5, and 136 keeps option 1 although it is also copied
  // to REFERENCE.
  for (int i = 0; i < 5; ++i)
    if (row == nullptr || row->keep != i + 1)
      c.Then([&] { return PutBytes(banks, bank::OPTFIELD1 + i, {}, kOptionSize); });
  // Nothing is stored yet: the caller updates and posts the record if this status is good.
  return c.status();
}

}  // namespace

std::span<const FormatMoves> FormatTable() { return kFormatTable; }

// The result points into the static table, so callers don't own it; null means the format is not
// listed.
const FormatMoves* FindFormat(std::int16_t format) {
  // Zero marks an unused place in a row's list, so format 0 matches no row.
  for (const FormatMoves& row : kFormatTable)
    for (std::int16_t n : row.formats)
      if (n != 0 && n == format) return &row;
  return nullptr;
}

// Needs the named bank fields in the table already. It can't be repeated on converted records: the
// options are blank by then, and the moves would blank the settings.
Status ConvertBankFormats(Activation& a) {
  Instance& in = a.in;
  for (int slot : {kBanksSlot, kBankAccountsSlot})
    if (host::IsError(standalone::SubviewEnsureOpen(in, slot))) return kFailed;
  const ViewRecord banks(standalone::SubviewPair(in, kBanksSlot));
  const ViewRecord accounts(standalone::SubviewPair(in, kBankAccountsSlot));
  Chain c;
  c.Mode(banks, kModeNoChecks).Run(::SvInit, banks)
      .Then([&] { return SvBrowse(banks.view(), "", 1); });
  // Each record is converted, updated and posted before the next fetch. A failure in the chain
  // stops the loop; any nonzero fetch ends it as well.
  while (!c.failed() && SvFetch(banks.view()) == 0)
    c.Then([&] { return Convert(banks, accounts); }).Run(::SvUpdate, banks).Run(::SvPost, banks);
  if (!c.failed()) c.Mode(banks, 0);
  // Both views are closed after a failure too, in the reverse of the order they were opened.
  for (int slot : {kBankAccountsSlot, kBanksSlot}) standalone::SubviewClose(in, slot);
  // An error status goes back unchanged and makes InSavepoint roll back every record; any other
  // chain status becomes 0.
  return c.failed() ? c.status() : 0;
}

}  // namespace qm::activation::QMYPINIT
