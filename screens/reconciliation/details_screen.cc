// QM6600 transaction details: the header the object key names and its
// lines, shown and never written.
#include "details_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QMHSDT/layout.h"
#include "QMHSHD/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "grid_filter.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/names.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMHSDT = qm::transactions::QMHSDT;
namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMTRDT = qm::transactions::QMTRDT;
namespace QMTRHD = qm::transactions::QMTRHD;
using ui::Value;

namespace {

// The stored width of a right-aligned reference; DetailsHeaderFilter pads to it for its second
// comparison.
constexpr std::size_t kReferenceWidth = 12;

// Geometry in twips.
constexpr double kDetailsWidth = 11000, kDetailsHeight = 7200;
constexpr double kMargin = 120, kRow = 330, kCaptionWidth = 1800, kValueWidth = 3300;
// 120 + 1800 + 3300 + 240 = 5460, so the second column's values end at 5460 + 1800 + 3300 = 10560,
// inside the width of 11000.
constexpr double kSecondColumn = kMargin + kCaptionWidth + kValueWidth + 240;
// The 5 is the number of header rows in use (0 to 4), which puts the frame at 120 + 1650 + 180 =
// 1950. An item on a sixth row would run into the frame unless this grows too.
constexpr double kLinesTop = kMargin + 5 * kRow + 180;
constexpr double kButtonWidth = 1260, kButtonHeight = 360;

// The header's shown values: the control's name, its caption's string
// number and fallback, its column and row.
struct HeaderItem {
  // The control names are built from this: "lbl" + name for the caption and "txt" + name for the
  // value. ShowTransaction passes the same names to ShowValue, so a rename has to be made in both
  // places.
  const char* name;
  std::int32_t caption;
  const char* fallback;
  int column, row;
};
constexpr HeaderItem kHeaderItems[] = {
    {"Bank", 1200, "Bank", 0, 0},
    {"Reference", 1201, "Reference", 0, 1},
    {"Date", 1202, "Date", 0, 2},
    {"Description", 1203, "Description", 0, 3},
    {"Payee", 1204, "Payee", 0, 4},
    {"Batch", 1205, "Batch / Entry", 1, 0},
    {"PostSeq", 1206, "Posting Sequence", 1, 1},
    {"Amount", 1207, "Bank Amount", 1, 2},
    {"Status", 1208, "Reconciliation", 1, 3},
    {"ReconDate", 1209, "Date Reconciled", 1, 4},
};

// The lines' columns.
const std::vector<std::string> kLineFields = {
    QM_FIELD(QMTRDT, DETAILNO), QM_FIELD(QMTRDT, SRCECODE),  QM_FIELD(QMTRDT, ACCTID),
    QM_FIELD(QMTRDT, TEXTDESC), QM_FIELD(QMTRDT, TAXAMOUNT), QM_FIELD(QMTRDT, AMOUNT)};

// Cuts at each underscore and keeps empty parts: "A__B" gives "A", "" and "B", and an empty text
// gives one empty part. Positions in the key therefore stay fixed even when a value in it is
// blank.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find('_', start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Puts back the underscores Split took out, for the parts from `from` up to but not including
// `to`; an empty range gives an empty text.
std::string Join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i == from ? "" : "_") + parts[i];
  return out;
}

// Two decimals whatever the currency: 1234.5 becomes "1234.50".
std::string Amount(const Value& v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", v.Number());
  return text;
}

}  // namespace

// Each accepted prefix is nine characters long, which is why the rest is read from position 9; a
// prefix of another length would need its own offset. Any early return hands back a target whose
// `valid` is still false.
DetailsTarget ParseDetailsKey(std::string_view key) {
  DetailsTarget t;
  const bool batch = key.starts_with("P_QMBTCH_");
  if (!batch && !key.starts_with("P_BANKZQ_") && !key.starts_with("P_QMRECH_")) return t;
  const std::vector<std::string> parts = Split(key.substr(9));
  if (batch) {
    // bank, batch, entry, then the reference (which may hold "_").
    if (parts.size() < 4) return t;
    t.bank = host::core::Trimmed(parts[0]);
    t.batch = host::core::Trimmed(parts[1]);
    t.entry = host::core::Trimmed(parts[2]);
    // Batch, bank and entry come first and are taken by position, so whatever underscores are left
    // over belong to the reference.
    t.reference = host::core::Trimmed(Join(parts, 3, parts.size()));
  } else {
    // bank, the reference (which may hold "_"), uniquifier, source.
    if (parts.size() < 4) return t;
    t.bank = host::core::Trimmed(parts[0]);
    // The last two parts are the uniquifier and the source, so the reference is what lies between
    // them and the bank. "P_BANKZQ_B1_CHQ_7_12_HS" splits into B1, CHQ, 7, 12 and HS, which gives
    // the reference "CHQ_7", uniquifier "12" and history.
    t.reference = host::core::Trimmed(Join(parts, 1, parts.size() - 2));
    t.uniquifier = host::core::Trimmed(parts[parts.size() - 2]);
    // Any source but "HS" means the open transactions; "QM" itself is not checked for.
    t.history = parts.back() == "HS";
  }
  // A batch key may lack its reference, because the filter then finds the row by batch and entry.
  // The other keys need a reference but may have a blank uniquifier.
  t.valid = !t.bank.empty() && (batch ? !t.batch.empty() && !t.entry.empty() : !t.reference.empty());
  return t;
}

// Expects a valid target. The field names are those of QMTRHD even for a history target, since
// ShowTransaction browses QMHSHD with this same text; the two views have to share these names.
std::string DetailsHeaderFilter(const DetailsTarget& t) {
  using framework::TextCondition;
  std::string filter = TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", t.bank);
  // A filled batch alone decides the kind of filter; the reference parsed from a batch key takes
  // no part in it.
  if (!t.batch.empty()) {
    return filter + " AND " + TextCondition(QM_FIELD(QMTRHD, BATCHID), "=", t.batch) + " AND " +
           TextCondition(QM_FIELD(QMTRHD, ENTRYNO), "=", t.entry);
  }
  const char* const reference = QM_FIELD(QMTRHD, REFERENCE);
  // The reference was trimmed by the parser but may be stored right-aligned, so both spellings are
  // tried. The brackets keep the two alternatives under the bank condition; without them the
  // second could match a row of another bank.
  filter += " AND (" + TextCondition(reference, "=", t.reference) + " OR " +
            TextCondition(reference, "=", RightAligned(t.reference, kReferenceWidth)) + ")";
  // Without a uniquifier several rows may match, and ShowTransaction shows the first.
  if (!t.uniquifier.empty())
    filter += " AND " + TextCondition(QM_FIELD(QMTRHD, UNIQUIFIER), "=", t.uniquifier);
  return filter;
}

DetailsScreen::DetailsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                             const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  // Build has to come first: LocalizeUIControls and ScreenStartUp use its controls and the two
  // grid pointers without checking them. Initialize is called here and not in the base
  // constructor, where virtual calls would not yet reach this class's overrides.
  Build();
  Initialize();
}

std::string DetailsScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

void DetailsScreen::Build() {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kDetailsWidth), static_cast<float>(kDetailsHeight));
  f.Move(0, 0, kDetailsWidth, kDetailsHeight);
  // Both the open and the history pair are made, because the key that chooses between them is read
  // only in ScreenStartUp.
  for (const auto& [name, view] :
       {std::pair{"dsQMTRHD", QMTRHD::kRotoId}, std::pair{"dsQMTRDT", QMTRDT::kRotoId},
        std::pair{"dsQMHSHD", QMHSHD::kRotoId}, std::pair{"dsQMHSDT", QMHSDT::kRotoId}})
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, std::string(view));
  for (const HeaderItem& item : kHeaderItems) {
    const double left = item.column == 0 ? kMargin : kSecondColumn;
    const double top = kMargin + item.row * kRow;
    f.Add(ui::ControlKind::kLabel, std::string("lbl") + item.name)
        .Move(left, top, kCaptionWidth, kRow - 30);
    ui::Control& value = f.Add(ui::ControlKind::kTextBox, std::string("txt") + item.name);
    value.Move(left + kCaptionWidth, top, kValueWidth, kRow - 30);
    value.Set(ui::props::kLocked, true);
    value.Set(ui::props::kEnabled, false);
  }
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameLines");
  // The frame ends at 1950 + 4530 = 6480, above the Close button, whose top is at 7200 - 360 - 120
  // = 6720.
  frame.Move(kMargin, kLinesTop, kDetailsWidth - 2 * kMargin,
             kDetailsHeight - kLinesTop - kButtonHeight - 3 * kMargin);
  // Both grids get the same place and the same columns, and ScreenStartUp hides the one not
  // needed. kLineFields holds QMTRDT names, so QMHSDT must know its fields by those names as well.
  auto grid = [&](const char* name, const char* source) {
    auto& g = f.Make<ui::ViewGrid>(name, ui::kNoIndex, &frame);
    g.Move(2 * kMargin, kLinesTop + 2 * kMargin, kDetailsWidth - 4 * kMargin,
           kDetailsHeight - kLinesTop - kButtonHeight - 6 * kMargin);
    g.Bind(&ds(source), kLineFields);
    for (const std::string& field : kLineFields) g.Column(field).editable = false;
    // The line number as a number, without its stored zeros.
    g.On(ui::events::kCellText, [](ui::Event& e) {
      // args[3] holds the field's name and args[2] the text about to be shown; other columns keep
      // theirs.
      if (e.args.size() < 4 || e.args[3].Text() != QM_FIELD(QMTRDT, DETAILNO)) return;
      const std::string stored = host::core::Trimmed(e.args[2].Text());
      // "00012" shows as "12". A text of zeros only has no other digit and shows as "0", while a
      // blank one stays blank.
      const std::size_t digit = stored.find_first_not_of('0');
      e.args[2] = Value(digit == std::string::npos ? std::string(stored.empty() ? "" : "0")
                                                   : stored.substr(digit));
    });
    return &g;
  };
  lines_ = grid("avlcQMTRDT", "dsQMTRDT");
  history_lines_ = grid("avlcQMHSDT", "dsQMHSDT");
  f.Item(framework::kCloseButton)
      .Move(kDetailsWidth - kMargin - kButtonWidth, kDetailsHeight - kButtonHeight - kMargin,
            kButtonWidth, kButtonHeight);
}

void DetailsScreen::LocalizeUIControls() {
  for (const HeaderItem& item : kHeaderItems)
    control().Item(std::string("lbl") + item.name).Set(ui::props::kCaption, Text(item.caption, item.fallback));
  control().Item("frameLines").Set(ui::props::kCaption, Text(1210, "Lines"));
  // One pair for each entry of kLineFields, in the same order, as the loop below uses one index
  // for both. A field added there needs its pair here, or the loop reads past the end.
  const char* captions[][2] = {{"Line", "1211"}, {"Source", "1212"}, {"Account", "1213"},
                               {"Description", "1214"}, {"Tax", "1215"}, {"Amount", "1216"}};
  for (ui::ViewGrid* g : {lines_, history_lines_}) {
    for (std::size_t i = 0; i < kLineFields.size(); ++i)
      g->Column(kLineFields[i]).caption = Text(std::stoi(captions[i][1]), captions[i][0]);
  }
}

void DetailsScreen::ClearScreenCaptions() {
  ScreenShell::ClearScreenCaptions();
  for (const HeaderItem& item : kHeaderItems)
    control().Item(std::string("lbl") + item.name).Set(ui::props::kCaption, std::string());
}

void DetailsScreen::ShowValue(const char* name, const std::string& text) {
  control().Item(std::string("txt") + name).Set(ui::props::kText, text);
}

void DetailsScreen::ScreenStartUp() {
  target_ = ParseDetailsKey(ObjectKey);
  // An invalid target has `history` false, so the empty open list stays visible behind the
  // message.
  SetShown(target_.history ? "avlcQMTRDT" : "avlcQMHSDT", false);
  // ShowTransaction runs only for a valid target, so no view is browsed with an incomplete filter.
  found_ = target_.valid && ShowTransaction();
  if (!target_.valid) {
    // Opened without a transaction (from the desktop list): say where the
    // details are opened from, not "found for ." of an empty key.
    messages().ShowErrorMsg(Text(1221,
                                 "No transaction to show: the details open on a transaction chosen in "
                                 "Batch Entry, Bank Reconciliation, Transaction Enquiry or Statement "
                                 "Matching."));
  } else if (!found_) {
    // What the key named, in words: the bank and the reference or the
    // batch and entry.
    const std::string what = target_.bank + " " +
                             (target_.batch.empty() ? target_.reference
                                                    : target_.batch + " / " + target_.entry);
    // Only the first "%s" is replaced, and a library text without one is shown as it is. For a
    // batch key the words read like "B1 12 / 3", else like "B1 CHQ_7".
    std::string text = Text(1220, "No posted transaction was found for %s.");
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, what);
    messages().ShowErrorMsg(text);
  }
}

// Chooses header, lines and grid together by `history`, then reads either header with the QMTRHD
// names. An empty result and a UiException both give false, which ScreenStartUp reports as not
// found.
bool DetailsScreen::ShowTransaction() {
  ui::DataSource& header = ds(target_.history ? "dsQMHSHD" : "dsQMTRHD");
  ui::DataSource& details = ds(target_.history ? "dsQMHSDT" : "dsQMTRDT");
  ui::ViewGrid& grid = target_.history ? *history_lines_ : *lines_;
  try {
    header.Browse(DetailsHeaderFilter(target_), true);
    if (!header.GoTop()) return false;
    auto field = [&](const char* name) { return header.FieldValue(name); };
    auto text = [&](const char* name) { return host::core::Trimmed(field(name).Text()); };
    ShowValue("Bank", text(QM_FIELD(QMTRHD, BANKCODE)));
    // A cheque number is stored right-aligned; it shows as typed.
    const std::string reference = text(QM_FIELD(QMTRHD, REFERENCE));
    // For a blank reference the search returns npos; min turns that into the text's length, so
    // substr gives an empty text. substr with npos would throw std::out_of_range, which the catch
    // below does not take.
    ShowValue("Reference", reference.substr(std::min(reference.size(), reference.find_first_not_of(' '))));
    ShowValue("Date", text(QM_FIELD(QMTRHD, DATE)));
    ShowValue("Description", text(QM_FIELD(QMTRHD, TEXTDESC)));
    ShowValue("Payee", text(QM_FIELD(QMTRHD, MISCCODE)));
    ShowValue("Batch", text(QM_FIELD(QMTRHD, BATCHID)) + " / " + text(QM_FIELD(QMTRHD, ENTRYNO)));
    ShowValue("PostSeq", text(QM_FIELD(QMTRHD, POSTSEQ)));
    ShowValue("Amount", Amount(field(QM_FIELD(QMTRHD, BANKAMOUNT))));
    // The status as the view gives it (a number in text).
    const std::int32_t status = std::atoi(text(QM_FIELD(QMTRHD, RECONCILED)).c_str());
    // The position is the status and also the offset of the library text: status 3 takes text 1233
    // or "Reversed". A status outside 0 to 4 shows as its number.
    static const char* const kStates[] = {"Unreconciled", "Reconciled", "Reconciled in error",
                                          "Reversed", "Partially posted"};
    ShowValue("Status", status >= 0 && status <= 4 ? Text(1230 + status, kStates[status])
                                                   : std::to_string(status));
    // An unreconciled transaction shows no date, whatever the field holds.
    ShowValue("ReconDate", status == 0 ? std::string() : text(QM_FIELD(QMTRHD, DATERECON)));
    using framework::TextCondition;
    // The lines are matched by the header row just read, not by the key, since a batch key has no
    // uniquifier. Bank and reference go in untrimmed, so that a right-aligned reference matches as
    // it is stored.
    const std::string lines_filter =
        TextCondition(QM_FIELD(QMTRDT, BANKCODE), "=", field(QM_FIELD(QMTRHD, BANKCODE)).Text()) +
        " AND " +
        TextCondition(QM_FIELD(QMTRDT, REFERENCE), "=", field(QM_FIELD(QMTRHD, REFERENCE)).Text()) +
        " AND " + TextCondition(QM_FIELD(QMTRDT, UNIQUIFIER), "=", text(QM_FIELD(QMTRHD, UNIQUIFIER)));
    details.Browse(lines_filter, true);
    // Amounts with the two decimals of the header's amount.
    for (const char* amount : {QM_FIELD(QMTRDT, TAXAMOUNT), QM_FIELD(QMTRDT, AMOUNT)})
      grid.SetColumnDecimals(grid.ColumnOf(amount), 2);
    // Comes after the browse and the decimals, so that the grid is drawn with both.
    grid.Refresh();
    return true;
  } catch (const ui::UiException&) {
    // Drops the view's own errors; ScreenStartUp then gives the one message.
    errors().Clear();
    return false;
  }
}

std::unique_ptr<host::desktop::HostedScreen> MakeDetailsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<DetailsScreen>(row, desktop, libraries);
}

}  // namespace screens::reconciliation
