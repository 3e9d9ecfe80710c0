// The cash-flow report screen's arrangement and its range: the range host
// rebound to the arrangement's view, the rules of the sort sequence, the
// segment and the budgets, and the range's and the segment's finders.
#include "cash_flow_report_screen.h"

#include <string>

#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_messages.h"
#include "cash_flow_report_parts.h"

namespace screens::reports {

namespace ui = host::ui;
using ui::Value;
using namespace cash_flow_parts;

// Closes the range host, gives it the new view and opens it again. A failure is cleared and not
// reported, so callers cannot tell from this call whether the view opened.
void CashFlowReportScreen::RebindRangeHost(const std::string& view, const std::string& field) {
  ui::DataSource& host = ds(kRangeHost);
  try {
    // A host that has no session yet takes the screen's own; one that has a session keeps it.
    if (host.session() == nullptr && UISession() != nullptr)
      host.SetSession(&UISession()->session(), company_link()->handle());
    // The host is closed before its view changes and reopened only once the view and the company
    // link are both set.
    if (host.active()) host.Set(ui::props::kActive, false);
    host.Set(ui::props::kViewID, view);
    if (company_link() != nullptr) host.SetSession(host.session(), company_link()->handle());
    host.Set(ui::props::kActive, true);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // Recorded even when the open failed, since RangeFinderOf takes the view and field from here and
  // not from the host.
  range_view_ = view;
  range_field_ = field;
}

// Rearranges the screen for sort 0 (accounts), 1 (source codes) or anything else (segments). Each
// branch resets both range boxes, so a range typed earlier is lost.
void CashFlowReportScreen::SortSequenceRules() {
  const std::int32_t sort = Int(QM_FIELD(Flow, SORTSEQ));
  // An empty From and a To full of Z's leave the range open at both ends, for instance from empty
  // to ZZZZ for source codes.
  const auto set_range = [&](std::size_t to_length) {
    control().Item(kRange, 0).Set(ui::props::kText, std::string());
    control().Item(kRange, 1).Set(ui::props::kText, std::string(to_length, 'Z'));
  };
  if (sort == 0) {
    control().Item(kRangeLabel).Set(ui::props::kCaption, messages().GetMsg(kAccountRange));
    // Accounts come from the general ledger's view when it is active, otherwise from QMACCT. The
    // finder's column numbers belong to the view, so they change with it.
    if (GlActive()) {
      RebindRangeHost(gl::GL0001::kRotoId, QM_FIELD(gl::GL0001, ACCTID));
      range_columns_ = {1, 3, 6, 4};
    } else {
      RebindRangeHost(Acct::kRotoId, QM_FIELD(Acct, ACCTID));
      range_columns_ = {1, 2, 3, 5};
    }
    range_filter_.clear();
    set_range(kAccountLength);
    SetRangeBoxWidth(kRange, kAccountWidth);
    SetShown(kBudgets, true);
    SetShown(kSegDesc, false);
  } else if (sort == 1) {
    control().Item(kRangeLabel).Set(ui::props::kCaption, messages().GetMsg(kSourceRange));
    RebindRangeHost(Srce::kRotoId, QM_FIELD(Srce, SRCECODE));
    range_columns_ = {1, 2, 3, 4, 6, 7};
    range_filter_.clear();
    set_range(kSourceLength);
    SetRangeBoxWidth(kRange, kSourceWidth);
    SetShown(kBudgets, false);
    // The budgets box is hidden in this arrangement, so a flag left on would still go into the
    // run. It is cleared in the view first and then in the box.
    if (Int(QM_FIELD(Flow, SWBUDGETS)) != 0) {
      try {
        ds(kPrint).Put(QM_FIELD(Flow, SWBUDGETS), Value(0), false);
      } catch (const ui::UiException&) {
        errors().Clear();
      }
      control().Item(kBudgets).Set(ui::props::kValue, 0);
    }
    // Reads the box, so it has to follow the clearing above to hide the budget controls.
    BudgetRule();
    messages().ClearErrors();
    SetShown(kSegDesc, false);
  } else {
    // Rebinds the finder's view; the defaults are then set by a separate call, because
    // SegmentRules leaves the boxes' text alone.
    SegmentRules();
    SegmentRangeDefaults();
    SetShown(kBudgets, true);
    control().Item(kBudgets).Set(ui::props::kEnabled, true);
    SetShown(kSegDesc, true);
    control().Item(kSegDesc).Set(ui::props::kEnabled, true);
  }
}

// Does nothing while the screen is busy or when the sort is not 2, so a change of segment under
// another sort leaves that sort's range host in place.
void CashFlowReportScreen::SegmentRules() {
  if (busy_ || Int(QM_FIELD(Flow, SORTSEQ)) != 2) return;
  const std::string code(host::core::TrimBlanksBothEnds(Text(QM_FIELD(Flow, SEGCODE))));
  // RangeFinderOf does nothing while the field is empty; both branches below name a new one
  // through RebindRangeHost.
  range_field_.clear();
  if (code == kAccountSegment) {
    // This segment's values are whole accounts, so the range is picked from the account view by
    // formatted number and needs no filter.
    RebindRangeHost(gl::GL0001::kRotoId, QM_FIELD(gl::GL0001, ACCTFMTTD));
    range_columns_ = {22, 21, 3};
    range_filter_.clear();
    SetRangeBoxWidth(kRange, kFormattedWidth);
  } else {
    RebindRangeHost(gl::GL0021::kRotoId, QM_FIELD(gl::GL0021, SEGVAL));
    range_columns_ = {2, 3};
    // The view holds the values of different segments, so the finder is limited to the chosen one.
    range_filter_ = ui::FilterEquals(QM_FIELD(gl::GL0021, IDSEG), code);
    SetRangeBoxWidth(kRange, kSegmentWidth);
  }
}

// The range of a segment starts empty to every value: accounts (45
// characters) for the account segment, segment values otherwise.
void CashFlowReportScreen::SegmentRangeDefaults() {
  // Decided from the view's segment code, as in SegmentRules, so the number of Z's (45 or 14)
  // matches the view bound there.
  const bool accounts =
      host::core::TrimBlanksBothEnds(Text(QM_FIELD(Flow, SEGCODE))) == kAccountSegment;
  control().Item(kRange, 0).Set(ui::props::kText, std::string());
  control().Item(kRange, 1).Set(ui::props::kText,
                                std::string(accounts ? kAccountLength : kSegmentLength, 'Z'));
}

void CashFlowReportScreen::RangeFinderOf(int index, ui::Event& e) {
  auto& box = static_cast<ui::FieldEditControl&>(control().Item(kRange, index));
  // Set before the early return, so the box never keeps the filter of an earlier arrangement.
  box.finder().Filter = range_filter_;
  if (range_view_.empty() || range_field_.empty()) return;
  RangeFinder(e, box, ds(kRangeHost), range_view_, range_field_, range_columns_);
}

// The segment's finder lists the segments by name and number; the pick
// puts both.
void CashFlowReportScreen::SegmentFinder(ui::Event& e) {
  if (e.args.size() > 1) e.args[1] = 1;  // the screen's finder, not the control's
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  ui::DataSource& segments = ds(kSegments);
  if (!segments.active() || segments.client() == nullptr) return;
  auto& box = static_cast<ui::FieldEditControl&>(control().Item(kSegDesc));
  ui::Finder& finder = box.finder();
  finder.ViewID = gl::GL0022::kRotoId;
  finder.DisplayFieldIDs = {gl::GL0022::SEGNAME, gl::GL0022::IDSEG};
  // The order matters below: the name comes back at 0 and the number at 1, and a pick with fewer
  // than two values is dropped.
  finder.ReturnFieldIDs = {gl::GL0022::SEGNAME, gl::GL0022::IDSEG};
  finder.Order = 0;
  finder.InitKeyType = 0;
  // Opens the list at the segment now chosen.
  finder.InitKeyValue = {Value(host::core::TrimBlanksBothEnds(Text(QM_FIELD(Flow, SEGCODE))))};
  if (!finder.Show(desktop(), *segments.client(), gl::GL0022::kRotoId) ||
      finder.returned().size() < 2)
    return;
  try {
    // The code goes in before the name is typed, because the rules that the name sets off read the
    // code from this view.
    ds(kPrint).Put(QM_FIELD(Flow, SEGCODE),
                   Value(host::core::TrimBlanksBothEnds(finder.returned()[1])), false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // The name's put runs the segment rules.
  box.Type(host::core::TrimBlanksBothEnds(finder.returned()[0]));
}

// Goes by the box and not the view's flag, so the box must already hold its new value when this
// runs.
void CashFlowReportScreen::BudgetRule() {
  const bool on = control().Item(kBudgets).Get(ui::props::kValue).Int() != 0;
  for (const char* name : {kBudgetStart, "lblSTRTBUDGET", kBudgetSet}) SetShown(name, on);
}

}  // namespace screens::reports
