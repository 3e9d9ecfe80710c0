// QM0096 statement matching: the import of a statement file (command 15)
// and the retrieval of Bank Services' statement entries (command 18). The
// readers read the file by the bank's format and hand each line on as they
// read it; the lines, a block at a time, and each entry retrieved are added
// and matched as command 2 adds one, all in the command's one transaction.
#include <string>
#include <vector>

#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "framework/view_record.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"
#include "line_commands.h"
#include "modules/bk_layout.h"
#include "views/matching/statement_files/statement_catalogue.h"
#include "views/matching/statement_files/statement_reader.h"

namespace qm::matching::QMPLIN {

using namespace framework;
namespace st = statements;

namespace {

constexpr int kRecordTypeSlot = 27;    // QM0062
constexpr int kStatementEntrySlot = 33;  // BK0870
// The lines of a file whose candidates are read ahead together.
constexpr std::size_t kLinesAhead = 64;

// The stored row's cells by the catalogue's names, as the readers take a
// catalogue row.
st::CatalogueCells CellsOf(const ViewRecord& r, const std::vector<st::CellField>& fields) {
  st::CatalogueCells cells;
  for (const st::CellField& f : fields) {
    switch (f.kind) {
      case st::CellKind::kText:
        cells.emplace(f.name, r.Text(f.name));
        break;
      case st::CellKind::kNumber:
        cells.emplace(f.name, std::to_string(r.I16(f.name)));
        break;
      case st::CellKind::kFlag:
        cells.emplace(f.name, r.I16(f.name) != 0 ? "TRUE" : "");
        break;
    }
  }
  return cells;
}

void PostText(Instance& in, std::int16_t priority, const std::string& text) {
  if (host::services::Session* s = SessionOf(in)) s->errors().PostText(priority, text);
}

// The line into the record and added: 0, 9004 or 1000 ("Error writing
// records." posted); IMPRECCNT counts it.
Status AddRecordLine(Instance& in, const st::StatementLine& line) {
  SetFieldText(in, REFERENCE, line.reference);
  SetFieldText(in, IMPORTDESC, line.import_desc);
  SetFieldDate(in, DATE, line.date);
  SetFieldDecimal(in, AMOUNT, line.amount);
  SetFieldInt32(in, STMTNO, line.stmtno);
  SetFieldText(in, TRANSCODE, line.transcode);
  const Status s = AddLine(in);
  if (s == kCancelled) return s;
  if (IsError(s)) {
    PostText(in, host::services::kPriorityError, "Error writing records.");
    return kNotDone;
  }
  SetFieldInt32(in, IMPRECCNT, FieldInt32(in, IMPRECCNT) + 1);
  return 0;
}

Status SavedCounter(Instance& in) {
  if (!IsError(SaveLineCounter(in))) return 0;
  ErrPost(in, kCounterFailed);
  return kNotDone;
}

}  // namespace

Status LoadStatementFormat(Instance& in, st::StatementFormat* format,
                           std::vector<st::RecordTypeRow>* rows) {
  QmViewHandle v, t;
  if (!Slot(in, kFormatSlot, &v) || !Slot(in, kRecordTypeSlot, &t)) return kNotDone;
  const ViewRecord f = SubviewRecord(in, kFormatSlot);
  const std::int16_t number = FieldInt16(in, BANKNO);
  Status s = SvInit(v);
  if (!IsError(s)) s = f.PutI16("BANKNO", number);
  if (!IsError(s)) s = SvRead(v);
  if (IsError(s)) return s;
  *format = st::FormatFromCells(number, CellsOf(f, st::FormatCellFields()));
  SetFieldInt16(in, FORMAT, format->format);
  const ViewRecord r = SubviewRecord(in, kRecordTypeSlot);
  const std::string filter = "BANKNO = " + std::to_string(number);
  rows->clear();
  Status w = SvOrder(t, 0);
  if (!IsError(w)) w = SvBrowse(t, filter.c_str(), 1);
  if (IsError(w)) return w;
  while (SvFetch(t) == 0)
    rows->push_back(st::RowFromCells(number, r.I32("CNTBANK"), CellsOf(r, st::RowCellFields())));
  return s;
}

namespace {

std::string StatementPath(Instance& in) {
  const std::string web = FieldText(in, WEBIMPFILE);
  return web.empty() ? FieldText(in, IMPORTFILE) : web;
}

st::ReadOptions Options(Instance& in, const std::string& path) {
  st::ReadOptions options;
  if (const host::services::Session* session = SessionOf(in)) options.session_date = session->date();
  options.file_name = path;
  options.bank_in_file = FieldText(in, BANKINFILE);
  options.format79_variant = StateOf(in).format79_variant;
  return options;
}

}  // namespace

Status CheckStatementFormat(Instance& in) {
  st::StatementFormat format;
  std::vector<st::RecordTypeRow> rows;
  const std::string path = StatementPath(in);
  st::FormatCheck check;
  if (!IsError(LoadStatementFormat(in, &format, &rows)))
    check = st::CheckStatementFile(path, format, Options(in, path));
  if (!check.error.empty()) PostText(in, host::services::kPriorityError, check.error);
  if (!check.fits) {
    PostText(in, host::services::kPriorityWarning,
             "The data you are attempting to import does not comply with the format for bank " +
                 FieldText(in, BANKCODE) + ".");
    return kNotDone;
  }
  StateOf(in).format79_variant = check.format79_variant;
  return 0;
}

Status ImportStatementFile(Instance& in) {
  MatchingState& state = StateOf(in);
  state.rematch = false;
  st::StatementFormat format;
  std::vector<st::RecordTypeRow> rows;
  Status s = LoadStatementFormat(in, &format, &rows);
  if (IsError(s)) return s;
  ReadUserSettings(in);
  const std::string path = StatementPath(in);
  SetFieldInt32(in, COUNTER, 0);
  SetFieldInt32(in, IMPRECCNT, 0);
  // The lines are added as they are read, a block at a time, so that
  // memory stays flat in the file's lines; a file refused after some were
  // added is undone with the command's transaction. Each block's
  // candidates are read ahead in a statement or two, where each line's
  // look-up would cost one: on a server a round trip a line fewer.
  Status added = 0;
  std::vector<st::StatementLine> block;
  const auto add_block = [&] {
    std::vector<std::string> texts;
    for (const st::StatementLine& l : block) {
      SetFieldText(in, REFERENCE, l.reference);
      texts.push_back(FieldText(in, REFERENCE));
    }
    ReadTextCandidatesAhead(in, texts);
    for (const st::StatementLine& l : block)
      if (IsError(added = AddRecordLine(in, l))) break;
    ForgetTextCandidatesAhead(in);
    block.clear();
    return !IsError(added);
  };
  const st::ReadResult read =
      st::ReadStatementFile(path, format, rows, Options(in, path), [&](const st::StatementLine& l) {
        block.push_back(l);
        return block.size() < kLinesAhead || add_block();
      });
  // The lines read before a refusal are added as they would have been
  // one by one: a write that fails among them is the answer.
  if (read.stopped || (!block.empty() && !add_block())) return added;
  const auto counts = [&](std::int32_t message, const MessageArg& warned) {
    MessagePost(in, message, MessageArg::Text(std::to_string(read.lines_read)),
                MessageArg::Text(std::to_string(read.refused_count)), warned);
  };
  if (!read.ok) {
    PostText(in, host::services::kPriorityError, read.error);
    // The first refused line is the error; the others follow it.
    for (std::size_t i = 1; i < read.refused_lines.size(); ++i) {
      const st::ReadNotice& n = read.refused_lines[i];
      ErrPost(in, kFileLine, MessageArg::Text(std::to_string(n.line)), MessageArg::Text(n.message),
              MessageArg::Text(n.record));
    }
    counts(kFileNotImported, MessageArg::Text("0"));
    return kNotDone;
  }
  for (const st::ReadNotice& n : read.notices)
    WarningPost(in, kFileLine, MessageArg::Text(std::to_string(n.line)),
                MessageArg::Text(n.message), MessageArg::Text(n.record));
  counts(kFileImported, MessageArg::Text(std::to_string(read.notice_count)));
  if (read.lines_read > 0) return SavedCounter(in);
  return 0;
}

Status RetrieveBankServices(Instance& in) {
  namespace e = host::modules::BK0870;
  StateOf(in).rematch = false;
  SetFieldInt32(in, IMPRECCNT, 0);
  QmViewHandle v;
  if (!Slot(in, kStatementEntrySlot, &v)) return 0;
  const std::string bank = FieldText(in, BANKCODE);
  const std::string marker = ("(Retrieved From \"" + bank + "\")").substr(0, 30);
  const ViewRecord r = SubviewRecord(in, kStatementEntrySlot);
  const std::string filter = "BANK = " + host::db::FilterQuote(bank);
  Status s = SvOrder(v, 0);
  if (!IsError(s)) s = SvBrowse(v, filter.c_str(), 1);
  if (IsError(s)) return s;
  struct Entry {
    std::int32_t number;
    st::StatementLine line;
  };
  std::vector<Entry> entries;
  while (SvFetch(v) == 0) {
    if (r.Text(e::RETRIEVED).substr(0, marker.size()) == marker) continue;
    const bool debit = r.I16(e::DRCR) == 1;
    Entry entry{r.I32(e::ENTRYNO), {}};
    st::StatementLine& l = entry.line;
    l.reference = r.Text(e::REFERENCE);
    if (l.reference.empty()) l.reference = r.Text(e::ALTREF);
    l.amount = debit ? r.Dec(e::AMOUNT).Negate() : r.Dec(e::AMOUNT);
    l.transcode = r.Text(e::TRANSCODE);
    if (l.transcode.empty()) l.transcode = debit ? "9" : "1";
    l.date = r.Day(e::ENTRYDATE);
    entries.push_back(std::move(entry));
  }
  for (const Entry& entry : entries) {
    s = AddRecordLine(in, entry.line);
    if (IsError(s)) return s;
    Chain c;
    c.Run(SvInit, r)
        .PutText(r, e::BANK, bank)
        .PutI32(r, e::ENTRYNO, entry.number)
        .Run(SvRead, r)
        .PutText(r, e::RETRIEVED, marker)
        .Run(SvUpdate, r);
    if (c.failed()) return c.status();
  }
  if (entries.empty()) return 0;
  if (IsError(s = SvPost(v))) return s;
  return SavedCounter(in);
}

}  // namespace qm::matching::QMPLIN
