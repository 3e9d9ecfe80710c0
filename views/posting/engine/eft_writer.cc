// QM0095 posting: the EFT writer (eft_writer.h) and the re-creation of a
// posted batch's file (POSTTYPE 3).
#include "eft_writer.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <memory>

#include "diagnostics.h"
#include "eft_file.h"
#include "eft_render.h"
#include "views/setup/QMYPBANK/eft_seed.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/db/filter.h"
#include "host/services/files.h"
#include "host/services/session.h"
#include "run_steps.h"
#include "totals.h"

namespace qm::posting {

using namespace framework;
namespace files = host::services::files;

namespace {

// These two are statuses returned to the caller; the numbers from kOpenFailed on are messages for
// ErrPost.
constexpr Status kFailed = 1000, kDebits = 1140;
constexpr std::int16_t kEftBatch = 2, kModeAny = 10, kPostedStatus = 3;
constexpr std::int32_t kOpenFailed = 37953, kNoEftBank = 37350, kBlankAccount = 37353,
                       kBlankBankName = 37359, kFileRefused = 38044, kHasDebits = 38046,
                       kEntryRefused = 38072, kSignFailed = 38077, kNotPosted = 38071,
                       kBankMissing = 38042, kNotRecreated = 38079;

// The writer's state of a session: the current batch's file, and the files
// the run finished and waits to deliver.
struct EftRun {
  eft::Format format;
  eft::Values values;
  eft::State state;
  eft::DescriptionRecord bank_descriptions;
  eft::Hooks hooks;
  std::string bank_code, batch_id, folder, extension;
  std::unique_ptr<files::TextFile> file;
  // While temporary is not empty the writer owns that file on disk, and FileAbort deletes it.
  // FileClose clears it once the file has moved to pending.
  std::string temporary, final_path;
  bool active = false;  // EftInit prepared a batch
  // Outlives the batch: finished files gather here until EftFilesDeliver or EftOutputAbort empties
  // the list.
  std::vector<eft::Pending> pending;
  // Shared by a payment file and its signature, and raised after each queued file, so that the two
  // can be recognised as belonging together.
  int group = 0;

  void Wipe() {
    // clear() alone would only set the length and leave the characters in memory, so they are
    // overwritten first.
    if (!values.seed.empty()) OPENSSL_cleanse(values.seed.data(), values.seed.size());
    values.seed.clear();
  }
};

EftRun& EftRunOf(Instance& in) {
  // The state hangs on the session, so the separate calls for a batch, its entries and its end
  // find the same EftRun. Without a session each thread has its own.
  if (host::services::Session* s = SessionOf(in)) return s->ModuleState<EftRun>("QMPOST");
  static thread_local EftRun no_session;
  return no_session;
}

void CountError(Instance& in) { ++RunStateOf(in).eft_errors; }

// Opens a slot, posting 37953 with the caption when it cannot be opened.
Status OpenSlot(Instance& in, int slot, const char* caption) {
  const Status s = standalone::SubviewEnsureOpen(in, slot);
  // A slot can report success and still have no instance; that counts as not opened. Whatever the
  // cause, the caller gets kSubviewLoad, while the diagnostics keep the original error status.
  if (!IsError(s) && SubviewPair(in, slot).instance != 0) return 0;
  ErrPost(in, kOpenFailed, MessageArg::Text(caption));
  Diagnostics(in, caption, IsError(s) ? s : vs::kSubviewLoad);
  if (host::services::Session* session = SessionOf(in))
    session->Trace(std::string("EFT: ") + caption + " not opened, status " + std::to_string(s));
  return vs::kSubviewLoad;
}

void CloseEftViews(Instance& in) {
  // kEftPayees, which EftInit also opens, is not in this list; CloseRecreateViews closes it
  // separately.
  for (int slot : {kEftBanks, kEftFormats, kEftFormatLines}) standalone::SubviewClose(in, slot);
}

// Used for both the EFT bank and the payee record, so both views must carry these field names.
// Only the beneficiary side has own texts.
eft::DescriptionRecord ReadDescriptions(const ViewRecord& r) {
  eft::DescriptionRecord d;
  d.my.count = r.I16("MYNOLISTS");
  d.my.codes = {r.I16("MYSTMTDESC"), r.I16("MYSTMTDSC2"), r.I16("MYSTMTDSC3")};
  d.my.dividers = {r.I16("MYDIVIDER1"), r.I16("MYDIVIDER2")};
  d.my.own_dividers = {r.Raw("MYOWNDIV1"), r.Raw("MYOWNDIV2")};
  d.beneficiary.count = r.I16("BENNOLISTS");
  d.beneficiary.codes = {r.I16("BENSTMTDSC"), r.I16("BENSTMTDS2"), r.I16("BENSTMTDS3")};
  d.beneficiary.dividers = {r.I16("BENDIVIDR1"), r.I16("BENDIVIDR2")};
  d.beneficiary.own_dividers = {r.Raw("BOWNDIVID1"), r.Raw("BOWNDIVID2")};
  d.own_texts = {r.Raw("OWNSTMTDSC"), r.Raw("OWNSTMTDS2"), r.Raw("OWNSTMTDS3")};
  return d;
}

// The format header and its lines (FIELDCNT above 0, in key order).
Status ReadFormat(Instance& in, const std::string& code, eft::Format* f) {
  // Both slots must be open already. The header is read by its key first, because the filter for
  // the lines is built from the key as the header view holds it.
  const ViewRecord h = SubviewRecord(in, kEftFormats);
  const ViewRecord l = SubviewRecord(in, kEftFormatLines);
  Status s = SvInit(h.view());
  if (!IsError(s)) s = h.PutText("BANKFORMAT", code);
  if (!IsError(s)) s = SvRead(h.view());
  if (IsError(s)) return s;
  f->header.bank_format = host::core::TrimmedTrailingBlanksAndNuls(h.Raw("BANKFORMAT"));
  f->header.format_type = h.I16("FORMATTYPE");
  f->header.delimiter = h.I16("FORMATDELM");
  f->header.amount_form = h.I16("FMTAMOUNT");
  f->header.date_mask = h.Raw("FMTDATE");
  f->header.secure = h.I16("SECUREFMT");
  f->header.citi = h.I16("SWCITIFMT");
  f->header.close_file = h.I16("CLOSEFILE");
  // The format lives in the session's state, so lines of the batch before would otherwise stay in
  // front of the new ones.
  f->lines.clear();
  const std::string filter = "BANKFORMAT = " + host::db::FilterQuote(h.Raw("BANKFORMAT"));
  s = SvBrowse(l.view(), filter.c_str(), 1);
  if (IsError(s)) return s;
  // Any error status ends the loop, not just the end of the lines, and the format then keeps the
  // lines read so far.
  while (!IsError(SvFetch(l.view()))) {
    eft::FormatLine line;
    const std::string group = l.Raw("FIELDTYPE");
    line.group = group.empty() ? ' ' : group[0];
    // FIELDCNT is a 5-byte decimal of the line view.
    std::int64_t order = 0;
    // A count that doesn't fit an integer becomes 0 and is then skipped like any other line not
    // above 0.
    if (l.Dec("FIELDCNT").ToInt64(&order) != 0) order = 0;
    line.order = static_cast<std::int32_t>(order);
    if (line.order <= 0) continue;
    line.item = l.I16("FIELDDATA");
    line.length = l.I16("FIELDLEN");
    line.format = l.I16("FLDFORMAT");
    line.append = l.I16("SWAPPEND");
    line.divider = l.I16("FLDDIVIDER");
    line.offset = l.I16("FLDOFFSET");
    line.extra = l.I16("TOTHDRFTRS");
    line.own_text = l.Raw("OPTFIELD1");
    line.date_mask = l.Raw("FMTDATE");
    f->lines.push_back(line);
  }
  return 0;
}

// The values of the bank, the EFT bank and the batch, once per batch.
void LoadBatchValues(Instance& in, const ViewRecord& bank, const ViewRecord& yp,
                     const ViewRecord& c) {
  EftRun& r = EftRunOf(in);
  eft::Values& v = r.values;
  // The seed is carried over the reset; everything else starts empty, so no value of an earlier
  // batch or entry can reach this file.
  const std::string seed = std::move(v.seed);
  v = eft::Values{};
  v.seed = seed;
  // The index is the item number by which other code finds a value. The totals rely on 12, 15 and
  // 16 from here and on 38, 39 and 41 from the entry, so moving one changes the hashes.
  auto& t = v.text;
  t[0] = bank.Raw("BANKACCTNO");
  t[2] = bank.Raw("BANKNAME");
  t[3] = bank.Raw("CODECURN");
  t[4] = bank.Raw("ADDRESS1");
  t[5] = bank.Raw("ADDRESS2");
  t[6] = bank.Raw("ADDRESS3");
  v.bank_decimals = bank.I16("BANKNODEC");
  const char* yp_fields[] = {"ACCOUNTNO", "BRANCHCODE", "SORTCODE", "TEXTDESC",
                             "REMITNAME", "REFERENCE", "SEEDNO"};
  // Fills items 7 to 13 in the order of the array: REFERENCE, sixth in the list, lands in item 12.
  // Reordering the names would shift the items.
  for (int i = 0; i < 7; ++i) t[7 + i] = yp.Raw(yp_fields[i]);
  v.opt_format = yp.I16("OPTFORMAT");
  // OPTFIELD1 to OPTFIELD5 become items 15 to 19. BuildDescriptions later offers the same five as
  // bank options.
  for (int i = 0; i < 5; ++i) t[15 + i] = yp.Raw("OPTFIELD" + std::to_string(i + 1));
  v.proof_pay = yp.I16("SWPROOFPAY");
  t[20] = c.Raw("TEXTDESC");
  t[30] = c.Raw("BATCHID");
  v.batch_credit = c.Dec("TOTCREDIT");
  v.batch_debit = c.Dec("TOTDEBIT");
  v.entry_count = c.I32("CNTENTRY");
  v.processing_date = c.Day("EFTPRODATE");
  v.created = c.Day("DATECREATE");
  v.batch_sequence = c.I32("POSTSEQ");
  const auto& block = SessionBlockOf(in);
  t[71] = std::string(block.company_name.data(), block.company_name.size());
  v.session_date = block.session_date;
  host::services::Session* s = SessionOf(in);
  // The session's clock is preferred, so that the dates in the file agree with the rest of the
  // session.
  v.today = s != nullptr ? s->clock().Today() : host::core::SystemClock().Today();
  v.next_sequence = RunStateOf(in).options.npstseqn;
  v.recreation = RunStateOf(in).post_type == kEftRecreate;
}

// The entry's values: header, payee, first detail, its document, misc name.
void LoadEntryValues(Instance& in, const ViewRecord& h) {
  // Relies on the payee view already standing on this entry's row, since that row is taken as it
  // is. EftEntryCheck compares the batch and entry numbers of the two.
  EftRun& r = EftRunOf(in);
  eft::Values& v = r.values;
  auto& t = v.text;
  t[21] = h.Raw("TEXTDESC");
  t[22] = h.Raw("REFERENCE");
  v.entry_date = h.Day("DATE");
  v.entry_total = h.Dec("TOTAMOUNT");
  v.misc_amount = h.Dec("MISCAMOUNT");
  t[26] = h.Raw("BK2GLCURSR");
  t[27] = h.Raw("MS2GLCURSR");
  t[28] = h.Raw("PERIOD");
  t[29] = h.Raw("FISCYR");
  t[31] = h.Raw("ENTRYNO");
  t[36] = h.Raw("MISCCODE");
  const ViewRecord p = SubviewRecord(in, kBatchPayee);
  const std::pair<int, const char*> payee_fields[] = {
      {37, "NAME"},    {38, "ACCOUNT"},   {39, "BANKID"},    {40, "BANKNAME"}, {41, "BRANCH"},
      {43, "PAYDETL"}, {44, "EMAILADDR"}, {45, "ADDRESS1"},  {46, "ADDRESS2"}, {47, "ADDRESS3"},
      {48, "COUNTRY"}, {66, "PHONE1"},    {67, "FAXNUMBER"}, {76, "IDN"},      {77, "POSTCODE"},
      {78, "CITY"},    {79, "BRN"}};
  for (const auto& [item, field] : payee_fields) t[item] = p.Raw(field);
  v.account_type = p.I16("ACCTYPE");
  v.payee_misc_code = p.Raw("MISCCODE");
  // The first detail and the document of item 73.
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  const std::string filter = "BATCHID = " + host::db::FilterQuote(h.Raw("BATCHID")) +
                             " AND ENTRYNO = " + host::db::FilterQuote(h.Raw("ENTRYNO"));
  // The values last from entry to entry, so an entry without a detail would otherwise show the
  // comment and document of the one before.
  t[68].clear();
  t[80].clear();
  t[73].clear();
  if (!IsError(SvBrowse(d.view(), filter.c_str(), 1)) && !IsError(SvFetch(d.view()))) {
    t[68] = d.Raw("COMMENTS");
    t[80] = d.Raw("RVDETAILNO");
    t[73] = d.Raw("DOCNUMBER");
    // For an allocated detail of entry type 1 the document number comes from the first sub detail.
    // It is emptied first, so when no sub detail is found the item stays blank and doesn't show
    // the detail's own number.
    if (h.I16("ENTRYTYPE") == 1 && d.I16("SWALLOCATE") != 0) {
      const ViewRecord sd = SubviewRecord(in, kBatchSubDetail);
      t[73].clear();
      if (sd.open() && !IsError(SvBrowse(sd.view(), filter.c_str(), 1)) &&
          !IsError(SvFetch(sd.view())))
        t[73] = sd.Raw("DOCNUMBER");
    }
  }
  // The payee's name from the miscellaneous codes, once per entry; a code
  // not found keeps the name before.
  const ViewRecord m = SubviewRecord(in, kMiscCodes);
  bool found = false;
  if (m.open() && !IsError(PayeeRead(in, h.Raw("MISCCODE"), &found)) && found)
    r.state.misc_name = m.Raw("MISCNAME");
}

// The statement descriptions of the entry.
void BuildDescriptions(Instance& in, const ViewRecord& h) {
  // Runs after LoadEntryValues, because the sources are copied from the items that fills. The
  // result goes into r.state, where it must be before Records is called.
  EftRun& r = EftRunOf(in);
  const eft::Values& v = r.values;
  eft::DescriptionSources src;
  src.reference = v.text[22];
  src.description = v.text[21];
  src.misc_code = v.payee_misc_code;
  src.name = v.text[37];
  src.batch = v.text[30];
  src.entry = v.text[31];
  src.pay_detail = v.text[43];
  src.bank_id = v.text[39];
  for (int i = 0; i < 5; ++i) src.bank_options[i] = v.text[15 + i];
  src.bank_format = r.format.header.bank_format;
  eft::DescriptionRecord found;
  bool has = false;
  const ViewRecord pm = SubviewRecord(in, kEftPayees);
  // Without an open view or a matching row `has` stays false, and StatementDescriptions then turns
  // to EFTDESC or the bank's defaults. When several rows match, the first one fetched decides.
  if (pm.open()) {
    const std::string filter = "BANKCODE = " + host::db::FilterQuote(r.bank_code) +
                               " AND MISCCODE = " + host::db::FilterQuote(h.Raw("MISCCODE")) +
                               " AND UNIQUIFIER >= 0";
    if (!IsError(SvBrowse(pm.view(), filter.c_str(), 1)) && !IsError(SvFetch(pm.view()))) {
      found = ReadDescriptions(pm);
      has = true;
    }
  }
  eft::StatementDescriptions(r.bank_descriptions, has ? &found : nullptr,
                             SubviewRecord(in, kBatchPayee).Raw("EFTDESC"), src, &r.state);
}

class FileSink : public eft::Sink {
 public:
  // Borrows the file, which EftRun owns, so a sink must not outlive the call it was made for. A
  // null file makes each write fail with kFailed.
  explicit FileSink(files::TextFile* f) : f_(f) {}
  Status Write(std::string_view text) override { return f_ != nullptr ? f_->Write(text) : kFailed; }
  Status EndRecord() override { return f_ != nullptr ? f_->EndRecord() : kFailed; }

 private:
  files::TextFile* f_;
};

// Closes the output without finishing it and removes its temporary.
void FileAbort(Instance& in) {
  EftRun& r = EftRunOf(in);
  // The output is closed before its file is deleted. A second call finds neither a file nor a name
  // and does nothing, so error paths may overlap.
  if (r.file) r.file->Abort();
  r.file.reset();
  if (!r.temporary.empty()) files::FileDelete(r.temporary);
  r.temporary.clear();
}

// Refuses the file: 38044 with `what`, one error, nothing written.
Status Refused(Instance& in, const std::string& what, Status s = kFailed) {
  // Returns the given status, so callers can post, count, clean up and leave in one statement.
  // Without a status of its own the refusal is kFailed.
  ErrPost(in, kFileRefused, MessageArg::Text(what));
  CountError(in);
  FileAbort(in);
  return s;
}

// EftFileOpen: the name, the folder, the temporary file.
Status FileOpen(Instance& in) {
  EftRun& r = EftRunOf(in);
  // These three belong to one file and start from zero whenever a new one is opened.
  r.state.running_total = eft::Decimal();
  r.state.entries_written = 0;
  r.state.entries_in_file = 0;
  eft::NameParts parts;
  parts.bank_format = r.format.header.bank_format;
  parts.bank_code = r.bank_code;
  parts.batch_id = r.batch_id;
  parts.text_desc = r.values.text[10];
  parts.option2 = r.values.text[16];
  parts.option3 = r.values.text[17];
  parts.sort_code = r.values.text[9];
  parts.extension = r.extension;
  parts.session_date = r.values.session_date;
  host::services::Session* session = SessionOf(in);
  parts.now = session != nullptr ? session->clock().Now() : host::core::SystemClock().Now();
  // A batch that has a posting sequence keeps it in the file name; with 0 the next sequence of the
  // options is used instead, for example 57 when POSTSEQ is 0 and npstseqn is 57.
  parts.sequence = r.values.batch_sequence != 0 ? r.values.batch_sequence
                                                : RunStateOf(in).options.npstseqn;
  const std::string name = eft::FileName(parts);
  r.state.file_name = name;
  // Both fields are set before the checks, so they are filled even when the file is refused. The
  // path field shows the bank's folder, also for a web request that writes elsewhere.
  SetFieldText(in, kEftXptFile, name);
  SetFieldText(in, kEftXptPath, r.folder);
  std::string folder = r.folder.substr(0, 128);
  if (FieldInt16(in, kSwFromWeb) != 0) {
    folder = FieldText(in, kEftWebUrl).substr(0, 128);
    // A web request may write only inside the host's web-output folder.
    if (!eft::InsideWebFolder(folder)) return Refused(in, host::core::TrimmedTrailingBlanksAndNuls(folder));
  }
  std::string resolved;
  // The name is built from data of the bank and the batch, so it is checked before it is joined to
  // the folder.
  if (!eft::PlainFileName(name)) return Refused(in, name);
  if (!eft::ResolveFolder(folder, &resolved))
    return Refused(in, host::core::TrimmedTrailingBlanksAndNuls(folder));
  std::string path;
  if (files::PathJoin(resolved, name, &path) != 0) return Refused(in, name);
  // The final name must be a plain file of the folder: a symbolic link or a
  // directory there is refused (nothing is written through it).
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it. A name that doesn't exist yet
  // passes, and so does an existing regular file.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refused(in, path);
  r.file = std::make_unique<files::TextFile>();
  const files::TextKind kind =
      r.format.header.format_type == 2 ? files::TextKind::kCsv : files::TextKind::kContinuous;
  // Records go to a temporary file; the final name is only remembered here and used when the
  // finished file is delivered.
  const Status s = eft::CreateTemporary(path, kind, r.file.get(), &r.temporary);
  if (s != 0) return Refused(in, path, s);
  r.final_path = path;
  return 0;
}

// Writes through the renderer with the writer's state.
Status Records(Instance& in) {
  EftRun& r = EftRunOf(in);
  // The sink and the context live for this call only, while the state they work on stays in EftRun
  // between calls. The caller must have set detail or trailer in that state beforehand.
  FileSink sink(r.file.get());
  eft::Context c{r.format.header, r.values, r.state, sink, r.hooks};
  host::services::Session* session = SessionOf(in);
  const host::core::Time now =
      session != nullptr ? session->clock().Now() : host::core::SystemClock().Now();
  return eft::EntryRecords(c, r.format, now);
}

// Status 10 and anything not above 0 let the run go on; 1000 and 1140 stop it. Callers that test
// with this pass a 10 back unchanged.
bool Failed(Status s) { return s > 0 && s != 10; }

// EftFileClose: close, finish, sign; the file (and its signature) queued.
Status FileClose(Instance& in) {
  EftRun& r = EftRunOf(in);
  if (!r.file || !r.file->open()) return 0;
  // The file is closed before FinishFile, which works on it by its path and, for SECUREFMT 6,
  // needs the file_total that the trailer completed.
  Status s = r.file->Close();
  r.file.reset();
  if (s == 0) s = eft::FinishFile(r.temporary, r.format.header, r.state.file_total);
  if (s != 0) return Refused(in, r.final_path, s);
  std::vector<eft::Pending> queued;
  if (r.format.header.secure == 3) {
    // The key: the first 32 characters of the seed as stored, revealed here
    // only, wiped after use, never traced or shown.
    std::string seed;
    // Starts as a failure, so that without a database the file is refused instead of being signed
    // with a blank key.
    Status revealed = host::status::kHostFailure;
    if (DatabaseOf(in) != nullptr)
      revealed = setup::eft_seed::Reveal(*DatabaseOf(in),
                                         host::core::TrimmedTrailingBlanksAndNuls(r.bank_code), &seed);
    std::string key = host::core::Fixed(seed, eft::kSeedKeySize);
    std::string sig_temporary;
    // Signing comes after FinishFile, so the signature covers the bytes that will be delivered. It
    // too is written under a temporary name.
    const Status signed_ = revealed == 0 ? eft::SignFile(r.temporary, key, r.final_path + ".sig",
                                                         &sig_temporary)
                                         : kFailed;
    // Both copies are wiped before the result is examined, so the failure path can't skip it.
    OPENSSL_cleanse(seed.data(), seed.size());
    OPENSSL_cleanse(key.data(), key.size());
    if (signed_ != 0) {
      ErrPost(in, kSignFailed);
      CountError(in);
      FileAbort(in);
      return kFailed;
    }
    // Queued ahead of the payment file, and with the same group number.
    queued.push_back({sig_temporary, r.final_path + ".sig", r.group});
  }
  queued.push_back({r.temporary, r.final_path, r.group});
  ++r.group;
  // The queue owns the temporary from here on. If the name stayed, a later FileAbort would delete
  // a file that is waiting for delivery.
  r.temporary.clear();
  r.pending.insert(r.pending.end(), queued.begin(), queued.end());
  return 0;
}

// Reads the batch's bank into the bank slot (the run has read it already).
Status ReadBank(Instance& in, const std::string& code) {
  const ViewRecord bank = SubviewRecord(in, kBank);
  Status s = bank.open() ? SvInit(bank.view()) : vs::kSubviewLoad;
  if (!IsError(s)) s = bank.PutText("BANKCODE", code);
  if (!IsError(s)) s = SvRead(bank.view());
  return s;
}

}  // namespace

Status EftInit(Instance& in) {
  RunState& st = RunStateOf(in);
  EftRun& r = EftRunOf(in);
  // Cleared first and set again only at the very end. After any early return EftEntryWrite and
  // EftBatchEnd therefore do nothing for this batch.
  r.active = false;
  r.Wipe();
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  // Cheque runs and batches of another type are no error: they return 0 with the writer inactive.
  // A re-creation skips the test of the type here because its own filter asked for BATCHTYPE 2.
  if (st.post_type == kCheques || (st.post_type != kEftRecreate && c.I16("BATCHTYPE") != kEftBatch))
    return 0;
  if (SessionBlockOf(in).app_yp == 0) return kFailed;
  r.batch_id = c.Raw("BATCHID");
  // One debit total other than zero refuses the whole batch, before any view is opened.
  if (c.Dec("TOTDEBIT").Sign() != 0) {
    ErrPost(in, kHasDebits, MessageArg::Text(r.batch_id));
    CountError(in);
    return kDebits;
  }
  r.bank_code = c.Raw("BANKCODE");
  // A fresh state per batch drops the flags, totals and payee name of the batch before.
  // TotalsReset must follow it, as it fills in the digit hash.
  r.state = eft::State{};
  eft::TotalsReset(r.state);
  Status s = OpenSlot(in, kEftBanks, "EFT Bank");
  if (IsError(s)) return s;
  const ViewRecord yp = SubviewRecord(in, kEftBanks);
  s = SvInit(yp.view());
  if (!IsError(s)) s = yp.PutText("BANKCODE", r.bank_code);
  if (!IsError(s)) s = SvRead(yp.view());
  if (IsError(s)) {
    ErrPost(in, kNoEftBank, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(r.bank_code)));
    CountError(in);
    return s;
  }
  if (IsError(s = OpenSlot(in, kEftPayees, "EFT Misc"))) return s;
  // Stands for a file not begun yet: the first EFT entry opens it, so a batch without such entries
  // leaves no file behind.
  r.state.header_pending = true;
  r.state.detail = r.state.trailer = false;
  if (IsError(ReadBank(in, r.bank_code))) {
    ErrPost(in, kNoEftBank, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(r.bank_code)));
    CountError(in);
    return kFailed;
  }
  const ViewRecord bank = SubviewRecord(in, kBank);
  LoadBatchValues(in, bank, yp, c);
  r.state.raw_bank_account = bank.Raw("BANKACCTNO");
  std::string account;
  // The totals cut this account by position, so hyphens and leading blanks are removed and the
  // rest is padded to 30: " 12-345-6" becomes 123456 and 24 blanks. The raw form is kept beside
  // it.
  for (char ch : r.state.raw_bank_account)
    if (ch != '-') account += ch;
  const auto first = account.find_first_not_of(' ');
  r.state.bank_account =
      host::core::Fixed(first == std::string::npos ? "" : account.substr(first), 30);
  r.folder = yp.Raw("XPRTPATH");
  r.extension = yp.Raw("FILEEXT");
  r.bank_descriptions = ReadDescriptions(yp);
  if (IsError(s = OpenSlot(in, kEftFormats, "EFT Header")) ||
      IsError(s = OpenSlot(in, kEftFormatLines, "EFT Detail")))
    return s;
  // The lines are read by their own browse: composed under the header,
  // the line view fetched nothing after the header's Read.
  if (IsError(s = ReadFormat(in, yp.Raw("BANKFORMAT"), &r.format))) {
    ErrPost(in, kNoEftBank, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(r.bank_code)));
    CountError(in);
    return s;
  }
  // A format whose seed is a key (signed files, the digit hash) may not
  // write the seed into the file.
  const std::int16_t secure = r.format.header.secure;
  // The lines are checked before any file exists, so a refusal here leaves nothing to clean up.
  if (secure == 3 || secure == 7)
    for (const eft::FormatLine& line : r.format.lines)
      if (line.item == eft::kSeedItem) {
        ErrPost(in, kFileRefused,
                MessageArg::Text("of format " + r.format.header.bank_format +
                                 " (it would hold the signing seed)"));
        CountError(in);
        return kFailed;
      }
  if (secure == 7) {
    std::string seed;
    if (DatabaseOf(in) != nullptr &&
        setup::eft_seed::Reveal(*DatabaseOf(in), host::core::TrimmedTrailingBlanksAndNuls(r.bank_code),
                                &seed) == 0)
      r.values.seed = seed;
    // Overwrites the local copy; the one in r.values stays for TotalsHeader and is wiped at the
    // batch's end.
    OPENSSL_cleanse(seed.data(), seed.size());
  }
  // The hooks hold a reference to the instance and are stored in the session's state, so they are
  // set anew for each batch.
  r.hooks.error = [&in](std::int32_t number) { ErrPost(in, number); };
  r.hooks.store_sequence = [&in](const std::string& sequence) -> Status {
    // Writes the sequence into OPTFIELD1 of the EFT bank, the field that also feeds item 15. The
    // update takes effect with the post, and the row is read again afterwards. The EFT bank view
    // must therefore stay open while records are written.
    const ViewRecord b = SubviewRecord(in, kEftBanks);
    Status u = b.PutText("BANKCODE", EftRunOf(in).bank_code);
    if (!IsError(u)) u = b.PutText("OPTFIELD1", sequence);
    if (!IsError(u)) u = SvUpdate(b.view());
    if (!IsError(u)) u = SvPost(b.view());
    if (!IsError(u)) SvRead(b.view());
    return u;
  };
  // Negative because the totals of entries are: EftEntryCheck lets only amounts below zero
  // through.
  r.state.high_value_limit = eft::Decimal(-5000000000LL, 3);
  r.active = true;
  return 0;
}

Status EftEntryCheck(Instance& in, const ViewRecord& h) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  // Returning 0 here means that the entry is not for the EFT file, not that it was examined.
  if (SessionBlockOf(in).app_yp == 0 || (st.post_type != kEftRecreate && b.batch_type != kEftBatch) ||
      h.I16("SWEFT") == 0)
    return 0;
  const ViewRecord p = SubviewRecord(in, kBatchPayee);
  // The payee view may still stand on another entry, so its batch and entry numbers are compared
  // before its values are believed. The row must also be approved.
  bool ok = p.open() && p.Raw("BATCHID") == h.Raw("BATCHID") && p.Raw("ENTRYNO") == h.Raw("ENTRYNO") &&
            p.I16("SWAPPROVED") == 1;
  // Modes 3, 6 and 10 skip only the two tests for blank fields; approval and amount are tested in
  // every mode.
  const bool checked = !(in.InMode(3) || in.InMode(6) || in.InMode(kModeAny));
  if (ok && checked && host::core::TrimmedTrailingBlanksAndNuls(p.Raw("ACCOUNT")).empty()) {
    ErrPost(in, kBlankAccount,
            MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(EftRunOf(in).bank_code)));
    ok = false;
  }
  if (ok && checked && host::core::TrimmedTrailingBlanksAndNuls(p.Raw("BANKNAME")).empty()) {
    ErrPost(in, kBlankBankName,
            MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(EftRunOf(in).bank_code)));
    ok = false;
  }
  // A payment carries a negative total: -150.00 passes, 0 and 150.00 are refused.
  if (ok && h.Dec("TOTAMOUNT").Sign() >= 0) ok = false;
  if (ok) return 0;
  // Posted for every refusal, so a blank account or bank name gives two messages, the specific one
  // and this one.
  ErrPost(in, kEntryRefused, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(h.Raw("MISCCODE"))),
          MessageArg::Text(h.Raw("BATCHID")), MessageArg::Text(h.Raw("ENTRYNO")));
  return kFailed;
}

Status EftEntryWrite(Instance& in, const ViewRecord& h) {
  EftRun& r = EftRunOf(in);
  if (!r.active || h.I16("SWEFT") == 0) return 0;
  // The order matters: the items are loaded first, the file is opened when needed, the
  // descriptions are built from the items, and only then are the records written.
  LoadEntryValues(in, h);
  if (r.state.header_pending && !r.file) {
    if (const Status s = FileOpen(in); s != 0) return s;
  }
  BuildDescriptions(in, h);
  r.state.detail = true;
  const Status s = Records(in);
  // One failed entry discards the whole file, since a payment file that lacks some of its entries
  // must not be delivered.
  if (Failed(s)) {
    CountError(in);
    FileAbort(in);
    return s;
  }
  return s;
}

Status EftBatchEnd(Instance& in) {
  EftRun& r = EftRunOf(in);
  if (!r.active) return 0;
  r.active = false;
  Status s = 0;
  // Without a written header and an open file there is nothing to close, and the batch ends with
  // status 0.
  if (!r.state.header_pending && r.file) {
    // The flags change over before the call, so that the same Records now writes the trailer in
    // place of a detail.
    r.state.detail = false;
    r.state.trailer = true;
    s = Records(in);
    if (Failed(s)) {
      CountError(in);
      FileAbort(in);
    } else {
      s = FileClose(in);
      if (s == 0) ++RunStateOf(in).eft_files;
    }
  }
  // Reached on success and on failure alike, so an active batch never leaves its views open or its
  // seed in memory.
  CloseEftViews(in);
  r.Wipe();
  return s;
}

Status EftFilesDeliver(Instance& in) {
  EftRun& r = EftRunOf(in);
  std::vector<eft::Pending> failed;
  const Status s = eft::Deliver(r.pending, &failed);
  // Each failed file gets its own message and loses its temporary. The queue is emptied afterwards
  // in any case, so nothing is tried twice.
  for (const eft::Pending& p : failed) {
    ErrPost(in, kFileRefused, MessageArg::Text(p.final_path));
    files::FileDelete(p.temporary);
  }
  r.pending.clear();
  return s;
}

void EftOutputAbort(Instance& in) {
  EftRun& r = EftRunOf(in);
  FileAbort(in);
  // Also throws away files that earlier batches of the run had finished, because none of them has
  // been delivered yet.
  eft::Discard(r.pending);
  r.pending.clear();
  r.active = false;
  CloseEftViews(in);
  r.Wipe();
}

// ---- POSTTYPE 3 ----

namespace {

struct RecreateSlot {
  int slot;
  const char* caption;
};
// Recreate opens from this list and CloseRecreateViews closes by it, so a view added here is
// covered by both. The captions appear in the message for a slot that can't be opened.
constexpr RecreateSlot kRecreateSlots[] = {
    {kOptions, "QM Options"},         {kBank, "QM Bank"},
    {kBatchControl, "Batch Control"}, {kBatchHeader, "Batch Header"},
    {kBatchPayee, "Batch Miscellaneous"}, {kBatchDetail, "Batch Detail"},
    {kBatchSubDetail, "Batch Sub Detail"}, {kMiscCodes, "Miscellaneous Codes"},
};

void CloseRecreateViews(Instance& in) {
  for (const RecreateSlot& s : kRecreateSlots) standalone::SubviewClose(in, s.slot);
  standalone::SubviewClose(in, kEftPayees);
  CloseEftViews(in);
}

Status Recreate(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  // Returns without closing what was opened; EftFileRecreate closes the views after every outcome.
  for (const RecreateSlot& s : kRecreateSlots)
    if (IsError(OpenSlot(in, s.slot, s.caption))) return kFailed;
  constexpr int kNone = -1;
  // Each row names a slot, the number of its composed places and the slots to put there. kNone
  // keeps a place that has no partner, so the others stay in position.
  const standalone::ComposeRow rows[] = {
      {kBatchControl, 1, {kBatchHeader}},
      {kBatchHeader, 4, {kBatchControl, kBatchDetail, kBatchPayee, kNone}},
      {kBatchDetail, 4, {kBatchHeader, kBatchSubDetail, kNone, kNone}},
      {kBatchPayee, 1, {kBatchHeader}},
      {kBatchSubDetail, 3, {kBatchDetail, kNone, kNone}},
  };
  if (IsError(standalone::SubviewsCompose(in, rows))) {
    ErrPost(in, kOpenFailed, MessageArg::Text("Batch Control"));
    return kFailed;
  }
  const ViewRecord o = SubviewRecord(in, kOptions);
  // If the options can't be read, npstseqn keeps the value it got when the run state was reset,
  // and the re-creation goes on.
  if (!IsError(SvInit(o.view())) && !IsError(SvRead(o.view())))
    st.options.npstseqn = o.I32("NPSTSEQN");
  const std::string bank_code = FieldText(in, kBankCodeFr);
  const std::string batch_id = FieldText(in, kBatchIdFr);
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  Status s = SvOrder(c.view(), 1);
  if (!IsError(s)) s = c.PutText("BANKCODE", bank_code);
  if (!IsError(s)) s = c.PutText("BATCHID", batch_id);
  const std::string filter =
      "ACTIVESW = " + host::db::FilterQuote("I") +
      " AND BATCHID = " + host::db::FilterQuote(host::core::Fixed(batch_id, kBatchIdSize)) +
      " AND BANKCODE = " + host::db::FilterQuote(host::core::Fixed(bank_code, kBankCodeSize)) +
      " AND STATUS = 3 AND BATCHTYPE = 2";
  if (!IsError(s)) s = SvBrowse(c.view(), filter.c_str(), 1);
  if (!IsError(s)) s = SvFetch(c.view());
  // The status is tested once more on the fetched row, so a file is re-created only from a posted
  // batch.
  if (IsError(s) || c.I16("STATUS") != kPostedStatus) {
    ErrPost(in, kNotPosted, MessageArg::Text(batch_id));
    return IsError(s) ? s : kFailed;
  }
  b.batch_id = c.Raw("BATCHID");
  b.batch_type = c.I16("BATCHTYPE");
  if (IsError(s = ReadBank(in, c.Raw("BANKCODE")))) {
    ErrPost(in, kBankMissing, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(c.Raw("BANKCODE"))));
    return s;
  }
  if (IsError(s = EftInit(in))) return s;
  EftRun& r = EftRunOf(in);
  // Batches of this format are turned down after EftInit because the format is known only then.
  // The caller's abort undoes the preparation.
  if (r.format.header.bank_format == "BANKMANDIRI") {
    ErrPost(in, kNotRecreated);
    return kFailed;
  }
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const ViewRecord p = SubviewRecord(in, kBatchPayee);
  s = SvInit(h.view());
  if (!IsError(s)) s = h.PutText("ENTRYNO", "00001");
  const std::string entries = "BATCHID = " + host::db::FilterQuote(b.batch_id);
  if (!IsError(s)) s = SvBrowse(h.view(), entries.c_str(), 1);
  if (IsError(s)) return s;
  int written = 0;
  while (!IsError(SvFetch(h.view()))) {
    // These entries are passed over without a check and don't count as written.
    if (h.I16("SWINTERCO") != 0) continue;
    b.entry_no = h.Raw("ENTRYNO");
    const std::string filter_entry = EntryFilter(b);
    // Places the payee view on this entry, which EftEntryCheck and LoadEntryValues both rely on.
    // If no row is found, the check compares against whatever the view still holds.
    bool payee = !IsError(SvBrowse(p.view(), filter_entry.c_str(), 1)) && !IsError(SvFetch(p.view()));
    if (payee && FieldInt16(in, kSwRecon) == 1) {
      // The refreshed row is kept: the payee view holds an update until
      // its Post.
      p.Mode(kModeAny);
      if (!IsError(SvUpdate(p.view()))) SvPost(p.view());
      // The mode is set back before the row is read again; left at 10, it could affect later work
      // on the view.
      p.Mode(0);
      payee = !IsError(SvBrowse(p.view(), filter_entry.c_str(), 1)) && !IsError(SvFetch(p.view()));
    }
    if (IsError(EftEntryCheck(in, h))) {
      FileAbort(in);
      return kFailed;
    }
    r.state.fnb = 0;
    s = EftEntryWrite(in, h);
    if (Failed(s)) return s;
    // Counts entries handled, including those with SWEFT 0, for which EftEntryWrite returns 0
    // without writing.
    ++written;
  }
  if (written == 0) {
    // With no entry handled no file was opened, so the batch is dropped without a trailer or a
    // delivery.
    r.active = false;
    return 0;
  }
  s = EftBatchEnd(in);
  if (Failed(s)) return s;
  // A re-creation delivers at its close.
  return EftFilesDeliver(in);
}

}  // namespace

Status EftFileRecreate(Instance& in) {
  RunState& st = RunStateOf(in);
  st = RunState{};
  // Must be set before Recreate: EftInit, LoadBatchValues and EftEntryCheck all choose their path
  // by it.
  st.post_type = kEftRecreate;
  BatchRunOf(in) = BatchRun{};
  const Status s = Recreate(in);
  // The output is abandoned before the views are closed. After success the queue has already been
  // delivered and only the views remain.
  if (Failed(s)) EftOutputAbort(in);
  CloseRecreateViews(in);
  return s;
}

}  // namespace qm::posting
