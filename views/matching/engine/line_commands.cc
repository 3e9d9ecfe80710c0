// QM0096 statement matching: adding, matching and re-matching statement
// lines, the bank's line counter, the rules each line takes, and the one
// transaction every command runs in.
#include "line_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQDF/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "framework/session_lines.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/core/bytes.h"
#include "host/db/database.h"
#include "host/db/filter.h"
#include "host/db/range_lookup.h"
#include "host/db/table.h"
#include "host/runtime/subview_calls.h"
#include "host/services/rates.h"
#include "host/services/session.h"
#include "line_matching.h"
#include "transaction_rules.h"

namespace qm::matching::QMPLIN {

using namespace framework;
using host::core::Date;
using host::core::Decimal;
using host::db::FilterQuote;
namespace bank = setup::QMBANK;
namespace line = QMRIMP;
namespace trans = transactions::QMTRHD;
namespace rule = QMZQDF;

namespace {

constexpr std::int16_t kModeVariance = 2;  // the line view keeps WRKBANKBAL with the line

bool Failed(Status s) { return IsError(s); }

std::string BankIs(Instance& in) { return "BANKCODE = " + FilterQuote(FieldText(in, BANKCODE)); }

Decimal Sum(const Decimal& a, const Decimal& b) {
  Decimal out = a;
  a.Add(b, &out);
  return out;
}
Decimal Difference(const Decimal& a, const Decimal& b) {
  Decimal out = a;
  a.Sub(b, &out);
  return out;
}

// ---- Candidates ----

engine::MatchCandidate CandidateOf(const ViewRecord& t) {
  engine::MatchCandidate c;
  c.reference = t.Raw(trans::REFERENCE);
  c.uniquifier = t.I32(trans::UNIQUIFIER);
  c.date = t.Day(trans::DATE);
  c.bank_amount = t.Dec(trans::BANKAMOUNT);
  c.recon_amount = t.Dec(trans::RECONAMNT);
  c.matched = t.I16(trans::SWPLIN) != 0;
  c.zq_status = t.I16(trans::ZQIMPSTAT);
  c.line_counter = t.I32(trans::PLINUNIQ);
  c.reconciled = t.I16(trans::RECONCILED);
  c.description = t.Text(trans::TEXTDESC);
  return c;
}

// The transaction headers' slot; false (with kHeadersMissing posted)
// without it.
bool HeadersSlot(Instance& in, QmViewHandle* v) {
  if (Slot(in, kTransactionSlot, v)) return true;
  ErrPost(in, kHeadersMissing);
  return false;
}

// The bank's transactions of `filter` walked in key order `key`: the
// filter fixes the key's leading segments, so the walk reads the
// candidates and nothing else.
Status Candidates(Instance& in, int key, const std::string& filter,
                  std::vector<engine::MatchCandidate>* out) {
  out->clear();
  QmViewHandle v;
  if (!HeadersSlot(in, &v)) return kNotDone;
  const ViewRecord t = SubviewRecord(in, kTransactionSlot);
  Status s = SvOrder(v, key);
  if (!Failed(s)) s = SvBrowse(v, filter.c_str(), 1);
  if (Failed(s)) return s;
  while ((s = SvFetch(v)) == 0) out->push_back(CandidateOf(t));
  return 0;
}

// ---- Candidates by text ----

// The transaction headers a line's text is looked up in, read straight
// from the table through its keys: the reference's candidates (key 0, bank
// and reference key) and the description's (key 3, bank and the
// descriptions whose first 12 characters are the line's first 12) in one
// statement, the second read only when the first holds nothing, where the
// view's walks cost a statement each. The header view takes no revisions,
// so the table holds every change the run made to the transactions; the
// candidates' fields are stored ones, read as the view's Get gives them.
struct TextLookup {
  host::db::Database* database = nullptr;
  std::unique_ptr<host::db::Table> table;
  std::unique_ptr<host::db::RangeLookup> lookup;
  const host::db::FieldDef *bank = nullptr, *reference = nullptr, *uniquifier = nullptr,
                           *date = nullptr, *bank_amount = nullptr, *recon_amount = nullptr,
                           *matched = nullptr, *zq_status = nullptr, *line_counter = nullptr,
                           *reconciled = nullptr, *description = nullptr;
  std::vector<std::uint8_t> by_reference, low, high, rows;
  // The candidates of the ranges read ahead (ReadTextCandidatesAhead), by
  // RangeName, every record of each range, kept up to date with the marks
  // the run makes meanwhile (NoteMarked): nothing else writes the
  // transaction headers while an import adds its lines.
  std::unordered_map<std::string, std::vector<engine::MatchCandidate>> ahead;
};

constexpr std::size_t kKeyText = 12;

Status OpenTextLookup(Instance& in, TextLookup** out) {
  TextLookup& t = FormStateOf<TextLookup>(in);
  *out = &t;
  if (t.lookup != nullptr && t.database == DatabaseOf(in)) return 0;
  t.lookup.reset();
  t.table.reset();
  if (DatabaseOf(in) == nullptr) return kNotDone;
  if (const Status s = DatabaseOf(in)->OpenTable(trans::kTable, &t.table); s != 0)
    return DbFail(in, s);
  const host::db::TableDef& def = t.table->def();
  auto named = [&def](const char* name) -> const host::db::FieldDef* {
    const int i = def.FieldIndex(name);
    return i < 0 ? nullptr : &def.fields[static_cast<std::size_t>(i)];
  };
  t.bank = named("BANKCODE");
  t.reference = named("REFERENCE");
  t.uniquifier = named("UNIQUIFIER");
  t.date = named("DATE");
  t.bank_amount = named("BANKAMOUNT");
  t.recon_amount = named("RECONAMNT");
  t.matched = named("SWPLIN");
  t.zq_status = named("ZQIMPSTAT");
  t.line_counter = named("PLINUNIQ");
  t.reconciled = named("RECONCILED");
  t.description = named("TEXTDESC");
  for (const host::db::FieldDef* f : {t.bank, t.reference, t.uniquifier, t.date, t.bank_amount,
                                      t.recon_amount, t.matched, t.zq_status, t.line_counter,
                                      t.reconciled, t.description})
    if (f == nullptr) {
      t.table.reset();
      return kNotDone;
    }
  const std::size_t length = static_cast<std::size_t>(def.record_length);
  t.by_reference.assign(length, 0);
  t.low.assign(length, 0);
  t.high.assign(length, 0);
  t.lookup = std::make_unique<host::db::RangeLookup>(*t.table);
  t.database = DatabaseOf(in);
  return 0;
}

// A text field of a stored record: `text` blank-padded to the field's size
// (and cut to it), or `fill` past the text.
void PutStored(std::vector<std::uint8_t>& record, const host::db::FieldDef& f,
               std::string_view text, char fill = ' ') {
  std::uint8_t* p = record.data() + f.offset;
  std::memset(p, static_cast<unsigned char>(fill), static_cast<std::size_t>(f.size));
  std::memcpy(p, text.data(), std::min(text.size(), static_cast<std::size_t>(f.size)));
}

// A stored field's value as the view's Get gives it and the record getters
// read it (view_record.h): texts with zero bytes as blanks, a packed or date
// field that does not read as zero.
std::string RawOf(const std::uint8_t* r, const host::db::FieldDef& f) {
  std::string out(reinterpret_cast<const char*>(r + f.offset), static_cast<std::size_t>(f.size));
  std::replace(out.begin(), out.end(), '\0', ' ');
  return out;
}
std::int16_t I16Of(const std::uint8_t* r, const host::db::FieldDef& f) {
  return f.size == 2 ? host::core::LoadAt<std::int16_t>(r + f.offset) : 0;
}
std::int32_t I32Of(const std::uint8_t* r, const host::db::FieldDef& f) {
  if (f.size == 2) return I16Of(r, f);
  return f.size == 4 ? host::core::LoadAt<std::int32_t>(r + f.offset) : 0;
}
Decimal DecOf(const std::uint8_t* r, const host::db::FieldDef& f) {
  Decimal out;
  if (f.type != host::core::FieldType::kDecimal ||
      host::core::PackedRead(r + f.offset, f.size, f.decimals, &out) != 0)
    return Decimal();
  return out;
}
Date DayOf(const std::uint8_t* r, const host::db::FieldDef& f) {
  Date out{};
  if (f.size == 5) host::core::DateRead(r + f.offset, &out);
  return out;
}

engine::MatchCandidate CandidateOf(const TextLookup& t, const std::uint8_t* r) {
  engine::MatchCandidate c;
  c.reference = RawOf(r, *t.reference);
  c.uniquifier = I32Of(r, *t.uniquifier);
  c.date = DayOf(r, *t.date);
  c.bank_amount = DecOf(r, *t.bank_amount);
  c.recon_amount = DecOf(r, *t.recon_amount);
  c.matched = I16Of(r, *t.matched) != 0;
  c.zq_status = I16Of(r, *t.zq_status);
  c.line_counter = I32Of(r, *t.line_counter);
  c.reconciled = I16Of(r, *t.reconciled);
  c.description = host::core::Trimmed(RawOf(r, *t.description));
  return c;
}

// The ranges a line's text is looked up in, in turn, by MATCHFLD: 0 the
// reference's, 2 the description's; 1 the reference's, else (none left)
// the description's; 3 the other way round. True: the description's.
std::vector<bool> TextRangesOf(Instance& in) {
  const std::int16_t field = FieldInt16(in, MATCHFLD);
  std::vector<bool> ranges{field >= 2};
  if (field == 1) ranges.push_back(true);
  if (field == 3) ranges.push_back(false);
  return ranges;
}

// The key range of `text` into the records `low` and `high` (the bound of a
// description's), by reference: key 0, bank and reference key; by
// description: key 3, bank, then the descriptions whose first 12
// characters are the text's first 12.
host::db::KeyRange TextRange(const TextLookup& t, bool by_description, const std::string& bank,
                             const std::string& text, std::vector<std::uint8_t>& low,
                             std::vector<std::uint8_t>& high) {
  PutStored(low, *t.bank, bank);
  if (!by_description) {
    PutStored(low, *t.reference, engine::ReferenceKey(text));
    return {0, 2, low.data()};
  }
  const std::string key = engine::DescriptionKey(text);
  PutStored(low, *t.description, key);
  PutStored(high, *t.description, key.substr(0, kKeyText), '\xff');
  return {3, 1, low.data(), high.data()};
}

// A range's name among those read ahead: its key and key values.
std::string RangeName(bool by_description, const std::string& bank, const std::string& text) {
  return (by_description ? "D" : "R") + bank + '\n' +
         (by_description ? engine::DescriptionKey(text) : engine::ReferenceKey(text));
}

// Outside a run only transactions not yet matched are candidates; with
// SWUNRECON 1 only unreconciled ones.
bool Offered(const engine::MatchCandidate& c, bool in_run, bool unreconciled) {
  return (in_run || !c.matched) && (!unreconciled || c.reconciled == 0);
}

// The line's candidates by text in key order, from the first of its ranges
// (TextRangesOf) that offers any: the ranges read ahead from what was kept,
// the others read from the table, the ranges still to try in one statement.
Status ByText(Instance& in, const std::string& text, bool in_run,
              std::vector<engine::MatchCandidate>* out) {
  out->clear();
  QmViewHandle v;
  if (!HeadersSlot(in, &v)) return kNotDone;
  TextLookup* t = nullptr;
  if (const Status s = OpenTextLookup(in, &t); s != 0) {
    if (s == kNotDone) ErrPost(in, kHeadersMissing);
    return s;
  }
  const std::string bank = FieldText(in, BANKCODE);
  const std::vector<bool> kinds = TextRangesOf(in);
  std::vector<host::db::KeyRange> ranges;
  for (const bool by_description : kinds)
    ranges.push_back(by_description
                         ? TextRange(*t, true, bank, text, t->low, t->high)
                         : TextRange(*t, false, bank, text, t->by_reference, t->by_reference));
  const bool unreconciled = FieldInt16(in, SWUNRECON) == 1;
  const std::size_t length = static_cast<std::size_t>(t->table->def().record_length);
  // A range whose records all fail the conditions leaves the next to try.
  for (std::size_t from = 0; from < ranges.size() && out->empty();) {
    if (!t->ahead.empty()) {
      const auto kept = t->ahead.find(RangeName(kinds[from], bank, text));
      if (kept != t->ahead.end()) {
        for (const engine::MatchCandidate& c : kept->second)
          if (Offered(c, in_run, unreconciled)) out->push_back(c);
        ++from;
        continue;
      }
    }
    int which = -1;
    const Status s = t->lookup->FirstHolding(std::span(ranges).subspan(from), &t->rows, &which);
    if (s != 0) return DbFail(in, s);
    if (which < 0) break;
    for (std::size_t at = 0; at < t->rows.size(); at += length) {
      engine::MatchCandidate c = CandidateOf(*t, t->rows.data() + at);
      if (Offered(c, in_run, unreconciled)) out->push_back(std::move(c));
    }
    from += static_cast<std::size_t>(which) + 1;
  }
  return 0;
}

// A transaction marked (or unmarked) on the rows slot: the candidates read
// ahead that are it take its new marks.
void NoteMarked(Instance& in, const ViewRecord& r) {
  TextLookup& t = FormStateOf<TextLookup>(in);
  if (t.ahead.empty()) return;
  const std::string reference = r.Raw(trans::REFERENCE);
  const std::int32_t uniquifier = r.I32(trans::UNIQUIFIER);
  for (auto& [name, candidates] : t.ahead)
    for (engine::MatchCandidate& c : candidates)
      if (c.uniquifier == uniquifier && c.reference == reference) {
        c.matched = r.I16(trans::SWPLIN) != 0;
        c.zq_status = r.I16(trans::ZQIMPSTAT);
        c.line_counter = r.I32(trans::PLINUNIQ);
      }
}

// The candidates of each amount a run of amount matching has looked up.
using AmountSelections = std::map<Decimal, engine::AmountCandidates>;

// By amount: key 4 (bank, amount, date), so in date order. Each amount's
// transactions are selected once a run: matching changes none of the
// fields the selection names, and those the run takes are marked taken in
// the selection kept.
Status ByAmount(Instance& in, const Decimal& amount, AmountSelections& selections,
                engine::AmountCandidates** out) {
  auto it = selections.find(amount);
  if (it == selections.end()) {
    std::string f = BankIs(in) + " AND BANKAMOUNT = " + amount.ToString();
    if (FieldInt16(in, SWUNRECON) == 1) f += " AND RECONCILED = 0";
    std::vector<engine::MatchCandidate> candidates;
    if (const Status s = Candidates(in, 4, f, &candidates); Failed(s)) return s;
    it = selections.emplace(amount, engine::AmountCandidates(std::move(candidates))).first;
  }
  *out = &it->second;
  return 0;
}

// The transaction of `reference` and `uniquifier` read on the rows slot.
Status ReadTransaction(Instance& in, const std::string& reference, std::int32_t uniquifier) {
  QmViewHandle v;
  if (!Slot(in, kTransactionRowsSlot, &v)) return kNotDone;
  const ViewRecord r = SubviewRecord(in, kTransactionRowsSlot);
  Chain c;
  c.Run(SvInit, r)
      .PutText(r, trans::BANKCODE, FieldText(in, BANKCODE))
      .PutText(r, trans::REFERENCE, reference)
      .PutI32(r, trans::UNIQUIFIER, uniquifier)
      .Run(SvRead, r);
  return c.status();
}

// The transaction read last on the rows slot marked for line `counter`
// (`status` 5 and counter 0: unmarked).
Status MarkTransaction(Instance& in, const std::string& reference, std::int32_t counter,
                       std::int16_t status) {
  const ViewRecord r = SubviewRecord(in, kTransactionRowsSlot);
  const bool mark = counter != 0;
  Chain c;
  c.PutI16(r, trans::SWPLIN, mark ? 1 : 0)
      .PutText(r, trans::PLINREF, mark ? reference.substr(0, 30) : "")
      .PutI32(r, trans::PLINUNIQ, counter)
      .PutI16(r, trans::SWUSED, mark ? 1 : 0)
      .PutI16(r, trans::ZQIMPSTAT, mark ? status : 0)
      .Run(SvUpdate, r);
  if (!c.failed()) NoteMarked(in, r);
  return c.status();
}

// ---- Matching ----

struct Match {
  Status status = 0;
  std::size_t count = 0;  // candidates of the selection that decided
};

// MatchImportLine: the line being built on the line rows slot matched by
// text (the record's REFERENCE) or by amount (against the run's
// `selections`); a match is written into the line and marks its transaction.
Match MatchImportLine(Instance& in, bool by_amount, AmountSelections* selections = nullptr) {
  MatchingState& st = StateOf(in);
  st.taken_over = false;
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  const std::string text = FieldText(in, REFERENCE);
  const engine::MatchTerms terms{FieldDate(in, DATE), FieldDecimal(in, AMOUNT), st.run_start,
                                 FieldInt16(in, SWLATRSTDT) == 1};
  const bool in_run = st.run_start != 0;
  std::vector<engine::MatchCandidate> candidates;
  std::size_t text_count = 0, amount_count = 0;
  engine::MatchChoice choice;
  AmountSelections once;  // a line matched by amount outside a run
  engine::AmountCandidates* amounts = nullptr;
  Match m;
  if (by_amount) {
    m.status = ByAmount(in, terms.amount, selections ? *selections : once, &amounts);
    if (!Failed(m.status)) {
      amount_count = amounts->size();
      choice = amounts->Choose(terms);
    }
  } else {
    m.status = ByText(in, text, in_run, &candidates);
    text_count = candidates.size();
    if (!Failed(m.status)) choice = engine::ChooseByText(candidates, terms);
  }
  if (Failed(m.status)) return m;
  m.count = by_amount ? amount_count : text_count;
  m.status = 0;
  if (!choice.taken) return m;
  const engine::MatchCandidate& picked =
      amounts ? (*amounts)[*choice.taken] : candidates[*choice.taken];
  if (Failed(ReadTransaction(in, picked.reference, picked.uniquifier))) {
    ErrPost(in, kMarkFailed, MessageArg::Text(picked.reference));
    return m;
  }
  const engine::MatchCandidate taken = CandidateOf(SubviewRecord(in, kTransactionRowsSlot));
  const engine::MatchResult result = engine::Outcome(
      taken, terms.amount, text_count, amount_count, FieldInt16(in, SWMATCHERR) == 1);
  if (!result.write) return m;
  const std::int32_t counter = l.I32(line::COUNTER);
  // The transaction first: a mark that fails leaves the line unmatched.
  if (Failed(MarkTransaction(in, text, counter, result.match_status))) {
    ErrPost(in, kMarkFailed, MessageArg::Text(taken.reference));
    return m;
  }
  if (amounts) amounts->Take(*choice.taken);
  if (choice.taken_over) {
    st.taken_over = true;
    st.taken_over_counter = choice.taken_over_counter;
  }
  Chain c;
  c.PutI16(l, line::STATUS, result.line_status)
      .PutText(l, line::QMREF, taken.reference)
      .PutI32(l, line::UNIQUIFIER, taken.uniquifier)
      .PutDec(l, line::QMAMOUNT, result.amount);
  if (result.match_status == engine::kMatchedDiffering)
    c.PutText(l, line::ENTRYDESC, taken.description);
  c.PutI16(l, line::IMPSTATUS, result.match_status);
  if (c.failed()) {
    m.status = c.status();
    return m;
  }
  Decimal& total =
      result.match_status == engine::kAlreadyReconciled ? st.previous : st.matched;
  total = Sum(total, terms.amount);
  st.line_counter = counter;
  return m;
}

// ---- Rules ----

struct RuleKey {
  std::string category, transcode;
  std::int32_t uniquifier = 0;
};

// The rule of `key` (key order 0) read on the rules slot; `lock`: under its
// record lock, held until the caller's transaction ends.
Status ReadRule(Instance& in, const RuleKey& key, bool lock = false) {
  const ViewRecord r = SubviewRecord(in, kRulesSlot);
  Chain c;
  c.Run(SvInit, r)
      .Then([&] { return SvOrder(r.view(), rule::kKeyRule); })
      .PutText(r, rule::DFAULTCODE, FieldText(in, DFAULTCODE))
      .PutI16(r, rule::BANKNO, FieldInt16(in, BANKNO))
      .PutText(r, rule::CATEGORY, key.category)
      .PutText(r, rule::TRANSCODE, key.transcode)
      .PutI32(r, rule::UNIQUIFIER, key.uniquifier)
      .Run(lock ? SvReadLock : SvRead, r);
  return c.status();
}

// The rule set's "OTHER" rule (key order 1: rule set and category).
Status ReadOtherRule(Instance& in) {
  const ViewRecord r = SubviewRecord(in, kRulesSlot);
  Chain c;
  c.Run(SvInit, r)
      .Then([&] { return SvOrder(r.view(), rule::kKeyCategory); })
      .PutText(r, rule::DFAULTCODE, FieldText(in, DFAULTCODE))
      .PutText(r, rule::CATEGORY, engine::kOtherCategory)
      .Run(SvRead, r);
  return c.status();
}

// The rule that takes the line: the first of the transaction code's rules
// that takes it, else the last fallback; nothing when none does. The code's
// rules are selected through key 2 (rule set, format, code), so a line
// reads its own code's rules and not the whole rule set's, and are offered
// in key 0 order (category, then uniquifier), the order the rules take
// precedence in.
std::optional<RuleKey> SearchRules(Instance& in) {
  QmViewHandle v;
  if (!Slot(in, kRulesSlot, &v)) return std::nullopt;
  const ViewRecord r = SubviewRecord(in, kRulesSlot);
  const std::string filter = "DFAULTCODE = " + FilterQuote(FieldText(in, DFAULTCODE)) +
                             " AND BANKNO = " + std::to_string(FieldInt16(in, BANKNO)) +
                             " AND TRANSCODE = " + FilterQuote(FieldText(in, TRANSCODE));
  Status s = SvOrder(v, rule::kKeyCode);
  if (!Failed(s)) s = SvBrowse(v, filter.c_str(), 1);
  if (Failed(s)) return std::nullopt;
  struct Offered {
    std::string category_key;  // as stored, so that it sorts as key 0 does
    RuleKey key;
    std::string comparison;  // COMPARDESC as stored
    std::int16_t method;
    Decimal amount;
  };
  std::vector<Offered> rules;
  while (SvFetch(v) == 0)
    rules.push_back({r.Raw(rule::CATEGORY),
                     {r.Text(rule::CATEGORY), r.Text(rule::TRANSCODE), r.I32(rule::UNIQUIFIER)},
                     r.Raw(rule::COMPARDESC), r.I16(rule::COMPARMETH), r.Dec(rule::STMTAMOUNT)});
  std::stable_sort(rules.begin(), rules.end(), [](const Offered& a, const Offered& b) {
    return a.category_key != b.category_key ? a.category_key < b.category_key
                                            : a.key.uniquifier < b.key.uniquifier;
  });
  const std::string reference = host::core::Fixed(FieldText(in, REFERENCE), 60);
  engine::RuleSearch search({reference, FieldDecimal(in, AMOUNT)});
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (search.Offer({rules[i].comparison, rules[i].method, rules[i].amount},
                     static_cast<std::int64_t>(i)) == engine::Verdict::kTaken)
      break;
  if (const auto chosen = search.chosen()) return rules[static_cast<std::size_t>(*chosen)].key;
  return std::nullopt;
}

// The category's default rule of the rule set advanced to its next entry
// number for an unmatched line; the line takes its numbering. The rule is
// read under its record lock inside the command's transaction (a write
// transaction, so another importer waits for it to end): two users
// importing lines of one rule set never draw one number.
Status NumberFromDefaultRule(Instance& in, const ViewRecord& l, const std::string& category) {
  if (Failed(ReadRule(in, {category, std::string(engine::kDefaultCode),
                           engine::kDefaultUniquifier},
                      true))) {
    ErrPost(in, 38375, MessageArg::Text(category));
    return kNotDone;
  }
  const ViewRecord r = SubviewRecord(in, kRulesSlot);
  if (r.I16(rule::AUTONUMBER) == 0) return 0;
  Chain c;
  c.PutI32(l, line::AUTONUMBER, r.I32(rule::AUTONUMBER))
      .CopyFrom(l, r, rule::PREFIX, line::PREFIX)
      .CopyFrom(l, r, rule::NEXTNUMBER, line::NEXTNUMBER);
  if (c.failed()) return c.status();
  if (l.I16(line::IMPSTATUS) != engine::kUnmatched) return 0;
  const auto next = engine::AdvancedNumber(r.Text(rule::NEXTNUMBER));
  if (next) c.PutText(r, rule::NEXTNUMBER, *next).Run(SvUpdate, r).Run(SvPost, r);
  if (!next || c.failed()) {
    ErrPost(in, 38390, MessageArg::Text(category));
    return kNotDone;
  }
  return 0;
}

// The optional-field values of the default rule of the line's category
// (when its VALUES counts any), each level into the same level of the line
// just inserted under its key, values as they are. A category without a
// default rule, or a company whose tables hold no rule or line values, has
// none to copy.
Status CopyRuleOptionalFields(Instance& in, const ViewRecord& l) {
  const std::string category = l.Text(line::CATEGORY);
  if (Failed(ReadRule(in, {category, std::string(engine::kDefaultCode),
                           engine::kDefaultUniquifier})))
    return 0;
  if (SubviewRecord(in, kRulesSlot).I32(rule::VALUES) == 0) return 0;
  const std::string filter =
      "DFAULTCODE = " + FilterQuote(FieldText(in, DFAULTCODE)) +
      " AND BANKNO = " + std::to_string(FieldInt16(in, BANKNO)) +
      " AND CATEGORY = " + FilterQuote(category) + " AND TRANSCODE = " +
      FilterQuote(std::string(engine::kDefaultCode)) +
      " AND UNIQUIFIER = " + std::to_string(engine::kDefaultUniquifier);
  struct Level {
    int from, to;
    const char *from_table, *to_table;
  };
  for (const Level& level : {Level{kRuleOptionsSlot, kLineOptionsSlot, "QMZQDFDO", "QMRIMPDO"},
                             Level{kRuleHeaderOptionsSlot, kLineHeaderOptionsSlot, "QMZQDFHO",
                                   "QMRIMPHO"}}) {
    if (!TableExists(in, level.from_table) || !TableExists(in, level.to_table)) continue;
    QmViewHandle from, to;
    if (!Slot(in, level.from, &from) || !Slot(in, level.to, &to)) return kNotDone;
    const ViewRecord o = SubviewRecord(in, level.from);
    const ViewRecord v = SubviewRecord(in, level.to);
    Status s = SvBrowse(from, filter.c_str(), 1);
    if (Failed(s)) return s;
    while (SvFetch(from) == 0) {
      Chain c;
      c.Run(SvInit, v)
          .Mode(v, kModeSystemWriter)
          .CopyFrom(v, l, line::BANKCODE, "BANKCODE")
          .CopyFrom(v, l, line::REFERENCE, "REFERENCE")
          .CopyFrom(v, l, line::COUNTER, "COUNTER")
          .CopySame(v, o, {"OPTFIELD", "VALUE", "TYPE", "LENGTH", "DECIMALS", "ALLOWNULL",
                           "VALIDATE", "SWSET"})
          .Run(SvInsert, v);
      v.Mode(0);
      if (c.failed()) return c.status();
    }
    // The values views hold their inserts until posted.
    s = SvPost(to);
    if (Failed(s)) return s;
  }
  return 0;
}

// ApplyTransactionRules: the rule that takes the line in transit copied
// into the line being built, and its category's numbering. The rule's
// optional-field values follow the line once it is inserted and keyed
// (CopyRuleOptionalFields).
Status ApplyTransactionRules(Instance& in, const ViewRecord& l) {
  QmViewHandle v;
  if (!Slot(in, kRulesSlot, &v)) return kNotDone;
  const std::optional<RuleKey> found = SearchRules(in);
  Status s = found ? ReadRule(in, *found) : kNotDone;
  const bool other = Failed(s);
  if (other) {
    if (StateOf(in).rematch) return 0;
    s = ReadOtherRule(in);
    if (Failed(s)) {
      SessionTrace(in, "ApplyTransactionRules: no OTHER rule, status " + std::to_string(s));
      return s;
    }
  }
  const ViewRecord r = SubviewRecord(in, kRulesSlot);
  const bool file_entries = r.I16(rule::BANKNO) == 1;
  Chain c;
  // Entry fields a delimited file brings itself are kept.
  const auto unless_given = [&](std::int32_t from, std::int32_t to) {
    if (file_entries && !l.Text(to).empty()) return;
    c.CopyFrom(l, r, from, to);
  };
  // Numbers go in the line's width, whatever the rule's.
  const auto number = [&](std::int32_t from, std::int32_t to) {
    c.PutI32(l, to, r.I32(from));
  };
  if (!r.Text(rule::TAXGROUP).empty()) {
    unless_given(rule::TAXGROUP, line::TAXGROUP);
    number(rule::CLASSTYPE, line::CLASSTYPE);
  } else {
    c.PutText(l, line::TAXGROUP, "").PutI16(l, line::CLASSTYPE, StateOf(in).class_type);
  }
  c.CopyFrom(l, r, rule::DFAULTCODE, line::DFAULTCODE);
  number(rule::BANKNO, line::BANKNO);
  c.CopyFrom(l, r, rule::CATEGORY, line::CATEGORY);
  number(rule::UNIQUIFIER, line::DFAULTUNIQ);
  c.CopySame(l, r, {"DFAULTDESC", "FORMATDESC", "CATEGDESC"});
  unless_given(rule::ENTRYDESC, line::ENTRYDESC);
  if (!(file_entries && !l.Text(line::SRCECODE).empty()))
    c.PutI16(l, line::PROCESSCMD, 2)
        .CopyFrom(l, r, rule::SRCECODE, line::SRCECODE)
        .PutI16(l, line::PROCESSCMD, 0);
  unless_given(rule::ACCT, line::ACCTID);
  unless_given(rule::COMPARDESC, line::COMPARDESC);
  number(rule::COMPARMETH, line::COMPARMETH);
  number(rule::ENTRYTYPE, line::IENTRYTYPE);
  unless_given(rule::MISCCODE, line::MISCCODE);
  number(rule::AUTOALLOC, line::AUTOALLOC);
  unless_given(rule::DISTCODE, line::DISTCODE);
  unless_given(rule::COMMENTS, line::COMMENTS);
  c.CopyFrom(l, r, rule::STMTAMOUNT, line::STMTAMOUNT);
  for (int i = 0; i < 5; ++i) {
    unless_given(rule::TAXAUTH1 + i, line::TAXAUTH1 + i);
    number(rule::TAXCLASS1 + i, line::TAXCLASS1 + i);
    number(rule::SWTAXINCL1 + i, line::SWTAXINCL1 + i);
    number(rule::HTAXCLASS1 + i, line::HTAXCLASS1 + i);
  }
  number(rule::AUTONUMBER, line::AUTONUMBER);
  c.CopySame(l, r, {"PREFIX", "NEXTNUMBER"});
  if (c.failed()) {
    SessionTrace(in, "ApplyTransactionRules: field " + std::to_string(c.field()) + " " +
                         c.field_name() + " status " + std::to_string(c.status()));
    return c.status();
  }
  if (other || r.I16(rule::AUTONUMBER) == 1) return 0;
  return NumberFromDefaultRule(in, l, r.Text(rule::CATEGORY));
}

// InsertImportLine: the line being built matched by text, given its rule
// and inserted.
Status InsertImportLine(Instance& in) {
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  const Match m = MatchImportLine(in, false);
  if (Failed(m.status)) return m.status;
  Chain c;
  if (m.count > 0) c.PutI16(l, line::ALLOCCOUNT, 1);
  if (c.failed()) return c.status();
  if (Failed(ApplyTransactionRules(in, l))) {
    ErrPost(in, kNoRule);
    return kNotDone;
  }
  if (l.Text(line::COMMENTS).empty()) c.PutText(l, line::COMMENTS, FieldText(in, IMPORTDESC));
  if (l.I16(line::IMPSTATUS) == engine::kMatchedDiffering) c.Mode(l, kModeVariance);
  c.PutDay(l, line::ENTRYDATE, FieldDate(in, DATE)).Run(SvInsert, l);
  const Status s = c.status();
  l.Mode(0);
  if (Failed(s)) return s;
  if (const Status copied = CopyRuleOptionalFields(in, l); Failed(copied)) {
    SessionTrace(in, "InsertImportLine: optional fields, status " + std::to_string(copied));
    return copied;
  }
  return s;
}

// ResetTakenOverLine: the line whose transaction a later line of the run
// took back to unmatched, its amount out of the matched total.
Status ResetTakenOverLine(Instance& in) {
  MatchingState& st = StateOf(in);
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  Chain c;
  c.Run(SvInit, l)
      .Then([&] { return SvOrder(l.view(), line::kKeyByCounter); })
      .PutText(l, line::BANKCODE, FieldText(in, BANKCODE))
      .PutI32(l, line::COUNTER, st.taken_over_counter)
      .Run(SvRead, l);
  if (c.failed()) return 0;
  c.PutDec(l, line::QMAMOUNT, Decimal(0, 3))
      .PutI16(l, line::IMPSTATUS, engine::kUnmatched)
      .PutI16(l, line::STATUS, 0)
      .PutText(l, line::QMREF, "")
      .Run(SvUpdate, l);
  l.Mode(0);
  if (c.failed()) {
    ErrPost(in, kLineFailed, MessageArg::Text(std::to_string(c.status())));
    return c.status();
  }
  st.matched = Difference(st.matched, l.Dec(line::AMOUNT));
  return 0;
}

// The record's DATE raised into STMTDATE and the run's dates.
void NoteLineDate(Instance& in, Date date, bool first) {
  MatchingState& st = StateOf(in);
  if (date.ymd > FieldDate(in, STMTDATE).ymd) SetFieldDate(in, STMTDATE, date);
  if (first) st.first_date = date;
  st.last_date = date;
}

// A matched line's transaction released before the line is matched again,
// its amount out of the total it counted in: the line may take another
// transaction or none, and the old one must not stay marked for it.
Status ReleaseTransaction(Instance& in, const ViewRecord& l) {
  const std::int16_t status = l.I16(line::IMPSTATUS);
  if (status < engine::kMatchedEqual || status > engine::kAlreadyReconciled) return 0;
  MatchingState& st = StateOf(in);
  Decimal& total = status == engine::kAlreadyReconciled ? st.previous : st.matched;
  total = Difference(total, l.Dec(line::AMOUNT));
  const std::int32_t counter = l.I32(line::COUNTER);
  if (Failed(ReadTransaction(in, l.Raw(line::QMREF).substr(0, 12), l.I32(line::UNIQUIFIER))))
    return 0;
  const ViewRecord t = SubviewRecord(in, kTransactionRowsSlot);
  if (t.I16(trans::SWPLIN) == 0 || t.I32(trans::PLINUNIQ) != counter) return 0;
  return MarkTransaction(in, "", 0, engine::kUnmatched);
}

struct LineKey {
  std::string reference;
  std::int32_t counter;
  std::string prefix;
  bool auto_numbered;  // AUTONUMBER 1 and SWFORBATCH 1
};

// The keys of the bank's lines of `filter` in key order `key`.
Status LineKeys(Instance& in, const std::string& filter, std::vector<LineKey>* keys, int key = 0) {
  QmViewHandle v;
  if (!Slot(in, kLinesSlot, &v)) return kNotDone;
  const ViewRecord w = SubviewRecord(in, kLinesSlot);
  Status s = SvOrder(v, key);
  if (!Failed(s)) s = SvBrowse(v, filter.c_str(), 1);
  if (Failed(s)) return s;
  while (SvFetch(v) == 0)
    keys->push_back({w.Text(line::REFERENCE), w.I32(line::COUNTER), w.Text(line::PREFIX),
                     w.I16(line::AUTONUMBER) == 1 && w.I16(line::SWFORBATCH) == 1});
  return 0;
}

Status ReadLine(Instance& in, const LineKey& k) {
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  Chain c;
  c.Run(SvInit, l)
      .Then([&] { return SvOrder(l.view(), 0); })
      .PutText(l, line::BANKCODE, FieldText(in, BANKCODE))
      .PutText(l, line::REFERENCE, k.reference)
      .PutI32(l, line::COUNTER, k.counter)
      .Run(SvRead, l);
  return c.status();
}

bool LineRows(Instance& in) {
  QmViewHandle v;
  return Slot(in, kLineRowsSlot, &v);
}

}  // namespace

namespace {

// The bank read on the bank rows slot.
Status ReadBankRow(Instance& in, ViewRecord* b) {
  QmViewHandle v;
  if (!Slot(in, kBankRowsSlot, &v)) return kNotDone;
  *b = SubviewRecord(in, kBankRowsSlot);
  Chain c;
  c.Run(SvInit, *b).PutText(*b, bank::BANKCODE, FieldText(in, BANKCODE)).Run(SvRead, *b);
  return c.status();
}

}  // namespace

Status ReadLineCounter(Instance& in) {
  ViewRecord b;
  const Status s = ReadBankRow(in, &b);
  if (Failed(s)) return s;
  const std::int32_t counter = b.I32(bank::PLINUNIQ);
  SetFieldInt32(in, COUNTER, counter == 0 ? 10 : counter);
  return s;
}

Status SaveLineCounter(Instance& in) {
  ViewRecord b;
  const Status s = ReadBankRow(in, &b);
  if (Failed(s)) return s;
  Chain c;
  c.PutI32(b, bank::PLINUNIQ, StateOf(in).line_counter).Run(SvUpdate, b).Run(SvPost, b);
  if (c.failed()) ErrPost(in, kCounterPostFailed);
  return c.status();
}

// The home currency's rate of `source` for `rate_type` on `date` put into
// the line (rate, spread, rate operation and date matching). Nothing when
// the line is in the home currency or the host finds no rate: the line then
// keeps the rate it has.
Status PutLineRate(Instance& in, const ViewRecord& l, std::string_view home,
                   std::string_view rate_type, std::string_view source, Date date) {
  if (source.empty() || source == home) return 0;
  const host::services::Session* session = SessionOf(in);
  host::services::FoundRate found;
  if (session == nullptr ||
      host::services::LookupRate(session->data(), home, rate_type, source, date, &found) != 0)
    return 0;
  Chain c;
  c.PutDec(l, line::BT2GLRATE, found.rate)
      .PutDec(l, line::BT2GLSPRD, found.spread)
      .PutI16(l, line::BT2GLOP, static_cast<std::int16_t>(found.operation))
      .PutI16(l, line::BT2GLDTMTH, static_cast<std::int16_t>(found.matching));
  return c.status();
}

std::string HomeCurrency(Instance& in) {
  const auto& home = SessionBlockOf(in).home_currency;
  return host::core::Trimmed(std::string_view(home.data(), home.size()));
}

// A re-matched line of another currency whose rate is missing (0) or the
// placeholder 1 gets its rate again, by its own currencies, rate type and
// date.
Status RefreshLineRate(Instance& in, const ViewRecord& l) {
  const std::string home = l.Text(line::BT2GLCURHM), source = l.Text(line::BT2GLCURSR);
  const Decimal rate = l.Dec(line::BT2GLRATE);
  if (home == source || !(rate.IsZero() || rate == Decimal(10000000, 7))) return 0;
  return PutLineRate(in, l, home, l.Text(line::BT2GLRTTYP), source, l.Day(line::BT2GLDATE));
}

Status AddLine(Instance& in) {
  MatchingState& st = StateOf(in);
  if (!LineRows(in)) return kNotDone;
  const bool first = FieldInt32(in, COUNTER) == 0;
  if (first) {
    MeterText(in, kReadingCounter, "");
    if (Failed(ReadLineCounter(in))) {
      ErrPost(in, kCounterFailed);
      return kNotDone;
    }
    st.line_counter = st.run_start = FieldInt32(in, COUNTER) + 1;
  }
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  const Date date = FieldDate(in, DATE);
  const Decimal amount = FieldDecimal(in, AMOUNT);
  NoteLineDate(in, date, first);
  Chain c;
  c.Run(SvInit, l)
      .PutText(l, line::BANKCODE, FieldText(in, BANKCODE))
      .PutI32(l, line::COUNTER, st.line_counter)
      .PutText(l, line::REFERENCE, FieldText(in, REFERENCE))
      .PutText(l, line::TRANSCODE, FieldText(in, TRANSCODE))
      .PutI32(l, line::STMTNO, FieldInt32(in, STMTNO))
      .PutDay(l, line::DATE, date)
      .PutDec(l, line::AMOUNT, amount)
      .PutI16(l, line::PREVSTATUS, 0)
      .PutDay(l, line::BT2GLDATE, date)
      .Then([&] { return PutLineRate(in, l, HomeCurrency(in), st.rate_type, st.currency, date); })
      .PutI16(l, line::SWFORBATCH, 1)
      .PutI16(l, line::IMPSTATUS, engine::kUnmatched)
      .PutText(l, line::IMPORTFILE, FieldText(in, IMPORTFILE))
      .Then([&] { return InsertImportLine(in); });
  if (c.failed()) {
    ErrPost(in, kLineFailed, MessageArg::Text(std::to_string(c.status())));
    return c.status();
  }
  st.imported = Sum(st.imported, amount);
  if (st.taken_over) {
    const Status s = ResetTakenOverLine(in);
    if (Failed(s)) return s;
  }
  ++st.line_counter;
  if (MeterText(in, kMatchingLine, FieldText(in, REFERENCE)) == 1) return kCancelled;
  return c.status();
}

Status AddImportLine(Instance& in) {
  StateOf(in).rematch = false;
  const Status s = AddLine(in);
  if (Failed(s)) return s;
  if (Failed(SaveLineCounter(in))) {
    ErrPost(in, kCounterFailed);
    return kNotDone;
  }
  return s;
}

Status RematchImportLines(Instance& in, bool marked) {
  MatchingState& st = StateOf(in);
  if (!LineRows(in)) return kNotDone;
  std::string filter = BankIs(in);
  if (marked) {
    filter += " AND PREVSTATUS = 1";
  } else {
    filter += " AND IMPSTATUS = 5";
    const std::string category = FieldText(in, CATEGORY);
    if (!category.empty()) filter += " AND CATEGORY = " + FilterQuote(category);
  }
  std::vector<LineKey> keys;
  Status s = LineKeys(in, filter, &keys);
  if (Failed(s)) {
    ErrPost(in, kLineFailed, MessageArg::Text(std::to_string(s)));
    return kNotDone;
  }
  SetFieldInt32(in, COUNTER, 0);
  st.run_start = 0;
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  bool first = true;
  for (const LineKey& k : keys) {
    Chain c;
    c.Then([&] { return ReadLine(in, k); }).Then([&] { return ReleaseTransaction(in, l); });
    if (c.failed()) {
      ErrPost(in, kLineFailed, MessageArg::Text(std::to_string(c.status())));
      return kNotDone;
    }
    const Date date = l.Day(line::DATE);
    NoteLineDate(in, date, first);
    first = false;
    SetFieldDate(in, DATE, date);
    SetFieldDecimal(in, AMOUNT, l.Dec(line::AMOUNT));
    SetFieldText(in, REFERENCE, l.Raw(line::REFERENCE));
    SetFieldText(in, TRANSCODE, l.Raw(line::TRANSCODE));
    c.PutI16(l, line::PREVSTATUS, 0)
        .Then([&] { return RefreshLineRate(in, l); })
        .PutI16(l, line::SWFORBATCH, 1)
        .PutI16(l, line::STATUS, 0)
        .PutText(l, line::QMREF, "")
        .PutDec(l, line::QMAMOUNT, Decimal(0, 3))
        .PutI16(l, line::IMPSTATUS, engine::kUnmatched);
    st.imported = Sum(st.imported, l.Dec(line::AMOUNT));
    const Match m = MatchImportLine(in, false);
    c.Check(m.status);
    if (m.count > 0) c.PutI16(l, line::ALLOCCOUNT, 1);
    if (c.failed()) return c.status();
    if (Failed(ApplyTransactionRules(in, l))) {
      ErrPost(in, kNoRule);
      return kNotDone;
    }
    c.Run(SvUpdate, l);
    if (c.failed()) {
      ErrPost(in, kLineFailed, MessageArg::Text(std::to_string(c.status())));
      return kNotDone;
    }
    const std::int32_t n = FieldInt32(in, COUNTER);
    std::string shown = std::to_string(n);
    shown.insert(0, shown.size() < 6 ? 6 - shown.size() : 0, ' ');
    if (MeterText(in, kMatchingLine, shown + " - " + l.Raw(line::REFERENCE)) == 1)
      return kCancelled;
    SetFieldInt32(in, COUNTER, n + 1);
    SetFieldInt32(in, IMPRECCNT, n + 1);
  }
  return 0;
}

Status MatchByAmount(Instance& in) {
  MatchingState& st = StateOf(in);
  if (!LineRows(in)) return kNotDone;
  st.line_counter = 0;
  st.run_start = 0;
  std::vector<LineKey> keys;
  Status s = LineKeys(in, BankIs(in) + " AND IMPSTATUS = 5", &keys);
  if (Failed(s)) return s;
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  AmountSelections selections;
  for (const LineKey& k : keys) {
    s = ReadLine(in, k);
    if (Failed(s)) return s;
    SetFieldDate(in, DATE, l.Day(line::DATE));
    SetFieldDecimal(in, AMOUNT, l.Dec(line::AMOUNT));
    SetFieldText(in, REFERENCE, l.Raw(line::REFERENCE));
    const Match m = MatchImportLine(in, true, &selections);
    if (Failed(m.status)) return m.status;
    if (MeterText(in, kMatchingAmount, l.Raw(line::REFERENCE).substr(0, 12)) == 1)
      return kCancelled;
    if (l.I16(line::IMPSTATUS) != engine::kUnmatched && Failed(SvUpdate(l.view())))
      return kNotDone;
  }
  return 0;
}

namespace {

// The number `prefix` continues from: the bank's highest transaction
// reference below the prefix's bound (key 0 read backwards) when it is one
// of the prefix; else 0, with a warning.
Status PrefixStart(Instance& in, const std::string& prefix, std::int64_t* number) {
  *number = 0;
  QmViewHandle v;
  if (!Slot(in, kTransactionSlot, &v)) return kNotDone;
  const ViewRecord t = SubviewRecord(in, kTransactionSlot);
  const std::string filter =
      BankIs(in) + " AND REFERENCE < " + FilterQuote(engine::PrefixBound(prefix));
  Status s = SvOrder(v, 0);
  if (!Failed(s)) s = SvBrowse(v, filter.c_str(), 0);
  if (Failed(s)) return s;
  std::optional<std::int64_t> found;
  if (SvFetch(v) == 0) found = engine::PrefixNumber(prefix, t.Raw(trans::REFERENCE));
  if (found)
    *number = *found;
  else
    WarningPost(in, kNoPrefixReference, MessageArg::Text(prefix));
  return 0;
}

}  // namespace

Status RenumberImportEntries(Instance& in) {
  QmViewHandle v;
  if (!LineRows(in)) return kNotDone;
  if (!Slot(in, kTransactionSlot, &v)) {
    ErrPost(in, kHeadersMissing);
    return kNotDone;
  }
  std::string filter = BankIs(in) + " AND IMPSTATUS = " + std::to_string(FieldInt16(in, IMPSTATUS)) +
                       " AND DATE > 19800101";
  const std::string category = FieldText(in, CATEGORY);
  if (!category.empty()) filter += " AND CATEGORY = " + FilterQuote(category);
  std::vector<LineKey> keys;
  Status s = LineKeys(in, filter, &keys, line::kKeyByPrefix);
  if (Failed(s)) return s;
  const ViewRecord l = SubviewRecord(in, kLineRowsSlot);
  std::string prefix;
  std::int64_t number = 0;
  for (const LineKey& k : keys) {
    if (k.prefix.empty()) continue;
    if (k.prefix != prefix) {
      prefix = k.prefix;
      if (Failed(s = PrefixStart(in, prefix, &number))) return s;
    }
    if (!k.auto_numbered) continue;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%08lld", static_cast<long long>(++number));
    Chain c;
    c.Then([&] { return ReadLine(in, k); })
        .Mode(l, kModeSystemWriter)
        .PutText(l, line::NEXTNUMBER, digits)
        .Run(SvUpdate, l);
    l.Mode(0);
    if (c.failed()) {
      ErrPost(in, kLineUpdateFailed, MessageArg::Text("Update import"));
      return c.status();
    }
    if (MeterText(in, kRenumbering, engine::ReferenceKey(prefix + digits)) == 1)
      return kCancelled;
  }
  return 0;
}

Status SelectLineKeys(Instance& in, int slot, const std::string& filter, int key,
                      std::vector<SelectedLine>* keys, bool ascending) {
  QmViewHandle walk;
  if (!Slot(in, slot, &walk)) return kNotDone;
  const ViewRecord w = SubviewRecord(in, slot);
  Status s = SvOrder(walk, key);
  if (!IsError(s)) s = SvBrowse(walk, filter.c_str(), ascending ? 1 : 0);
  if (IsError(s)) return s;
  while (SvFetch(walk) == 0) keys->push_back({w.Text(line::REFERENCE), w.I32(line::COUNTER)});
  return s;
}

Status ReadLineByKey(Instance& in, int slot, const std::string& bank, const SelectedLine& k) {
  const ViewRecord r = SubviewRecord(in, slot);
  Chain c;
  c.Run(SvInit, r)
      .PutText(r, line::BANKCODE, bank)
      .PutText(r, line::REFERENCE, k.reference)
      .PutI32(r, line::COUNTER, k.counter)
      .Run(SvRead, r);
  return c.status();
}

Status ReadTextCandidatesAhead(Instance& in, const std::vector<std::string>& texts) {
  TextLookup* t = nullptr;
  if (OpenTextLookup(in, &t) != 0) return 0;
  t->ahead.clear();
  const std::string bank = FieldText(in, BANKCODE);
  const std::vector<bool> kinds = TextRangesOf(in);
  const bool unreconciled = FieldInt16(in, SWUNRECON) == 1;
  const std::size_t length = static_cast<std::size_t>(t->table->def().record_length);
  // The texts whose range `k` is tried: all for the first; for each next
  // one, those whose range before it offered none (lines of an import are
  // in a run: every transaction of a range is offered, reconciled ones
  // only without SWUNRECON).
  std::vector<const std::string*> trying;
  for (const std::string& text : texts) trying.push_back(&text);
  for (std::size_t k = 0; k < kinds.size() && !trying.empty(); ++k) {
    // Each range not read yet, once.
    std::vector<std::string> names;
    std::vector<const std::string*> of;
    for (const std::string* text : trying) {
      std::string name = RangeName(kinds[k], bank, *text);
      if (t->ahead.count(name) == 0 &&
          std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
        of.push_back(text);
      }
    }
    std::vector<std::vector<std::uint8_t>> lows(names.size(), std::vector<std::uint8_t>(length)),
        highs = lows;
    std::vector<host::db::KeyRange> ranges;
    for (std::size_t i = 0; i < names.size(); ++i)
      ranges.push_back(TextRange(*t, kinds[k], bank, *of[i], lows[i], highs[i]));
    std::vector<std::vector<std::uint8_t>> records;
    const std::size_t most = static_cast<std::size_t>(t->lookup->MostEach());
    for (std::size_t from = 0; from < ranges.size(); from += most) {
      const std::size_t count = std::min(most, ranges.size() - from);
      // A look-up that fails leaves its lines to read their own.
      if (t->lookup->EachOf(std::span(ranges).subspan(from, count), &records) != 0) return 0;
      for (std::size_t i = 0; i < count; ++i) {
        std::vector<engine::MatchCandidate>& kept = t->ahead[names[from + i]];
        for (std::size_t at = 0; at < records[i].size(); at += length)
          kept.push_back(CandidateOf(*t, records[i].data() + at));
      }
    }
    std::vector<const std::string*> next;
    for (const std::string* text : trying) {
      const auto& kept = t->ahead.at(RangeName(kinds[k], bank, *text));
      if (std::none_of(kept.begin(), kept.end(), [&](const engine::MatchCandidate& c) {
            return Offered(c, true, unreconciled);
          }))
        next.push_back(text);
    }
    trying = std::move(next);
  }
  return 0;
}

void ForgetTextCandidatesAhead(Instance& in) { FormStateOf<TextLookup>(in).ahead.clear(); }

Status RunTransacted(Instance& in, Status (*command)(Instance&), bool totals) {
  MatchingState& st = StateOf(in);
  struct Saved {
    std::int32_t line_counter, run_start, counter, records;
    Decimal imported, matched, previous, stored_imported, stored_matched, stored_previous;
    Date first_date, last_date, statement_date;
  };
  const Saved saved{st.line_counter, st.run_start, FieldInt32(in, COUNTER),
                    FieldInt32(in, IMPRECCNT), st.imported, st.matched, st.previous,
                    st.stored_imported, st.stored_matched, st.stored_previous,
                    st.first_date, st.last_date, FieldDate(in, STMTDATE)};
  Status s = TransactionBegin(in);
  if (Failed(s)) return s;
  s = command(in);
  if (!Failed(s) && totals && BankTotals(in) != 0) s = kNotDone;
  if (!Failed(s)) {
    const Status committed = TransactionCommit(in);
    if (!Failed(committed)) return s;
    s = committed;
  } else {
    TransactionRollback(in);
  }
  st.line_counter = saved.line_counter;
  st.run_start = saved.run_start;
  st.imported = saved.imported;
  st.matched = saved.matched;
  st.previous = saved.previous;
  st.stored_imported = saved.stored_imported;
  st.stored_matched = saved.stored_matched;
  st.stored_previous = saved.stored_previous;
  st.first_date = saved.first_date;
  st.last_date = saved.last_date;
  st.taken_over = false;
  SetFieldInt32(in, COUNTER, saved.counter);
  SetFieldInt32(in, IMPRECCNT, saved.records);
  SetFieldDate(in, STMTDATE, saved.statement_date);
  ErrPost(in, s == kCancelled ? kRunCancelled : kRunRolledBack, MessageArg::Text(FieldText(in, BANKCODE)));
  return s;
}

}  // namespace qm::matching::QMPLIN
