// The Apply Amounts form's two lists: the open documents applied to (the
// document source) and the line's posted applications (read-only), their
// columns, cell texts and colours, and what a click or a key does there.
#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/core/text.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;

namespace {

// A cell of one of the amount columns: black, negative amounts red, never
// bold, on white (the cell-format event's bold, colour and background).
void FormatAmountCell(ui::ViewGrid& list, ui::Event& e, std::span<const char* const> amounts) {
  // The handler reads the row and column from arguments 0 and 1 and answers in 2 to 4, so an event
  // with fewer than five arguments is left alone.
  if (e.args.size() < 5) return;
  const int row = e.args[0].Int(), col = e.args[1].Int();
  // Columns count from 1 in the event and from 0 in column_list(), hence the range test before col
  // - 1 is used as an index.
  if (col < 1 || col > static_cast<int>(list.column_list().size())) return;
  const std::string& field = list.column_list()[col - 1].field;
  if (std::find_if(amounts.begin(), amounts.end(), [&](const char* a) { return field == a; }) ==
      amounts.end())
    return;
  // The sign comes from the first character of the stored text: "-12.50" gives 255, while "12.50"
  // and an empty cell give 0.
  const std::string& stored = list.FieldText(row, col);
  e.args[2] = false;
  e.args[3] = !stored.empty() && stored[0] == '-' ? 255 : 0;
  e.args[4] = 0xFFFFFF;
}

}  // namespace

void ApplyAmountsForm::SetApplyColumns() {
  ui::ViewGrid& list = List();
  // IDCUSTPO and PONUMBER share string 1547 because Startup binds only one of them, PONUMBER for
  // payables and IDCUSTPO otherwise. Each title is therefore set in an Attempt step of its own,
  // apart from the other columns.
  const std::pair<const char*, std::int32_t> titles[] = {
      {QM_FIELD(QMALLOC, SWAPPLY), 1530},    {QM_FIELD(QMALLOC, TXTTRXTYPE), 1531},
      {QM_FIELD(QMALLOC, IDCUST), 1532},     {QM_FIELD(QMALLOC, IDINVC), 1533},
      {QM_FIELD(QMALLOC, DATEINVC), 1534},   {QM_FIELD(QMALLOC, APPLAMOUNT), 1535},
      {QM_FIELD(QMALLOC, DISCOUNT), 1536},   {QM_FIELD(QMALLOC, AMTREMAIN), 1537},
      {QM_FIELD(QMALLOC, AMTPYMRMTC), 1538}, {QM_FIELD(QMALLOC, ADJAMOUNT), 1539},
      {QM_FIELD(QMALLOC, AMTDSCRMTC), 1540}, {QM_FIELD(QMALLOC, DATEDUE), 1541},
      {QM_FIELD(QMALLOC, DATEDISC), 1542},   {QM_FIELD(QMALLOC, CNTPAYM), 1543},
      {QM_FIELD(QMALLOC, PENDAMOUNT), 1544}, {QM_FIELD(QMALLOC, PENDDISC), 1545},
      {QM_FIELD(QMALLOC, PNDADJAMT), 1546},  {QM_FIELD(QMALLOC, IDCUSTPO), 1547},
      {QM_FIELD(QMALLOC, PONUMBER), 1547},   {QM_FIELD(QMALLOC, IDORDRNBR), 1548},
      {QM_FIELD(QMALLOC, SWJOB), 1549},      {QM_FIELD(QMALLOC, IDSHIPNBR), 1533}};
  for (const auto& [field, number] : titles) {
    Attempt([&] {
      ui::GridColumn& c = list.Column(field);
      // The shipment column takes a fixed caption, so the number 1533 in its row of the table is
      // not used.
      c.caption = std::string(field) == QM_FIELD(QMALLOC, IDSHIPNBR) ? std::string("Shipment #")
                                                                     : StringOf(number);
      // Every titled column is first closed to typing. The loop that opens the applied amount and
      // the discount again has to come after this one.
      c.editable = false;
    });
  }
  const auto& apps = screen_.main().applications();
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, CNTPAYM)).visible = false; });
  // The customer column tells rows apart only when one payer covers several customers, so it
  // depends on the flag Startup works out before it calls this method.
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, IDCUST)).visible = gb_.NationalAccount; });
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, SWJOB)).visible = apps.pm; });
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, IDSHIPNBR)).visible = !Payables() && apps.oe; });
  for (const char* f : {QM_FIELD(QMALLOC, APPLAMOUNT), QM_FIELD(QMALLOC, DISCOUNT)})
    Attempt([&] { list.Column(f).editable = true; });
  for (const char* f :
       {QM_FIELD(QMALLOC, APPLAMOUNT), QM_FIELD(QMALLOC, DISCOUNT), QM_FIELD(QMALLOC, ADJAMOUNT),
        QM_FIELD(QMALLOC, PENDAMOUNT), QM_FIELD(QMALLOC, PENDDISC), QM_FIELD(QMALLOC, PNDADJAMT),
        QM_FIELD(QMALLOC, AMTDSCRMTC), QM_FIELD(QMALLOC, AMTREMAIN),
        QM_FIELD(QMALLOC, AMTPYMRMTC)}) {
    // misc_decimals_ must already hold the decimals of the payer's currency; Startup sets it
    // before it sets up the columns.
    Attempt([&] { list.SetColumnDecimals(list.ColumnOf(f), misc_decimals_); });
  }
  list.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    // Argument 3 names the field and argument 2 holds its text, which is replaced by whatever
    // CellText makes of the two.
    e.args[2] = CellText(e.args[3].Text(), e.args[2].Text());
  });
  list.On(ui::events::kCellFormat, [this](ui::Event& e) {
    static const char* const amounts[] = {
        QM_FIELD(QMALLOC, APPLAMOUNT), QM_FIELD(QMALLOC, DISCOUNT),  QM_FIELD(QMALLOC, ADJAMOUNT),
        QM_FIELD(QMALLOC, PENDAMOUNT), QM_FIELD(QMALLOC, PENDDISC),  QM_FIELD(QMALLOC, PNDADJAMT),
        QM_FIELD(QMALLOC, AMTDSCRMTC), QM_FIELD(QMALLOC, AMTREMAIN), QM_FIELD(QMALLOC, AMTPYMRMTC)};
    FormatAmountCell(List(), e, amounts);
  });
  list.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    // Argument 2 is set to true only to refuse the edit; otherwise it keeps the value it came
    // with. This check works on top of the columns' editable flags, cell by cell.
    if (!CanEditCell(e.args[0].Int(), e.args[3].Text())) e.args[2] = true;
  });
  list.On(ui::events::kValueChanging, [this](ui::Event& e) { AmountTyped(e); });
  list.On(ui::events::kCellClick, [this](ui::Event& e) {
    // Only a click in the apply column toggles the document; a click in another column changes
    // nothing here.
    if (e.args.size() < 3 || e.args[2].Text() != QM_FIELD(QMALLOC, SWAPPLY)) return;
    ToggleApply(e.args[0].Int());
  });
  list.On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    if (e.args[0].Int() == ui::kKeySpace) {
      // The space is taken out of the event in whichever column it was pressed, but it toggles the
      // row only in the apply column, as a click there does.
      e.args[0] = 0;
      if (e.args[3].Text() == QM_FIELD(QMALLOC, SWAPPLY)) ToggleApply(List().current_row());
      return;
    }
    RefreshJobsButton();
  });
  // Both buttons are judged by the current record, so each move to another row has to work out
  // their states again.
  list.On(ui::events::kRowChanged, [this](ui::Event&) {
    RefreshJobsButton();
    EnableAdjustments();
  });
}

void ApplyAmountsForm::SetPostedColumns() {
  ui::ViewGrid& list = PostedList();
  list.On(ui::events::kRowChanged, [this](ui::Event&) {
    RefreshJobsButton();
    EnableAdjustments();
  });
  // The posted list is bound here, together with its column set-up. The editable list differs:
  // Startup binds it before calling SetApplyColumns.
  list.Bind(posted_,
            {QM_FIELD(QMBTSD, IDCUST), QM_FIELD(QMBTSD, SWJOB), QM_FIELD(QMBTSD, DOCTYPE),
             QM_FIELD(QMBTSD, DOCNUMBER), QM_FIELD(QMBTSD, DATEDOC), QM_FIELD(QMBTSD, APPLAMOUNT),
             QM_FIELD(QMBTSD, DISCOUNT), QM_FIELD(QMBTSD, ADJAMOUNT)});
  const std::pair<const char*, std::int32_t> titles[] = {
      {QM_FIELD(QMBTSD, IDCUST), 1532},   {QM_FIELD(QMBTSD, SWJOB), 1549},
      {QM_FIELD(QMBTSD, DOCTYPE), 1531},  {QM_FIELD(QMBTSD, DOCNUMBER), 1533},
      {QM_FIELD(QMBTSD, DATEDOC), 1568},  {QM_FIELD(QMBTSD, APPLAMOUNT), 1535},
      {QM_FIELD(QMBTSD, DISCOUNT), 1536}, {QM_FIELD(QMBTSD, ADJAMOUNT), 1539}};
  for (const auto& [field, number] : titles) {
    // All the posted columns are closed to typing and none is opened again, since these lines are
    // history.
    Attempt([&] {
      list.Column(field).caption = StringOf(number);
      list.Column(field).editable = false;
    });
  }
  Attempt([&] { list.Column(QM_FIELD(QMBTSD, IDCUST)).visible = gb_.NationalAccount; });
  Attempt([&] { list.Column(QM_FIELD(QMBTSD, SWJOB)).visible = screen_.main().applications().pm; });
  for (const char* f :
       {QM_FIELD(QMBTSD, APPLAMOUNT), QM_FIELD(QMBTSD, DISCOUNT), QM_FIELD(QMBTSD, ADJAMOUNT)}) {
    Attempt([&] { list.SetColumnDecimals(list.ColumnOf(f), misc_decimals_); });
  }
  list.On(ui::events::kCellText, [](ui::Event& e) {
    if (e.args.size() < 4 || e.args[3].Text() != QM_FIELD(QMBTSD, DOCTYPE)) return;
    const std::string stored = host::core::Trimmed(e.args[2].Text());
    // Only a text made wholly of digits goes to std::stoi, which would throw on letters. A stored
    // "2" is shown as PostedTypeCode(2); an empty or other text stays as it is.
    if (!stored.empty() && stored.find_first_not_of("0123456789") == std::string::npos)
      e.args[2] = PostedTypeCode(std::stoi(stored));
  });
  list.On(ui::events::kCellFormat, [this](ui::Event& e) {
    static const char* const amounts[] = {QM_FIELD(QMBTSD, APPLAMOUNT), QM_FIELD(QMBTSD, DISCOUNT),
                                          QM_FIELD(QMBTSD, ADJAMOUNT)};
    // The amounts follow the same colour rule as in the editable list, with this list's own three
    // amount fields.
    FormatAmountCell(PostedList(), e, amounts);
  });
}

}  // namespace screens::batch_entry
