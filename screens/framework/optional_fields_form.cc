/*
 * Builds and runs a modal form that shows a record's optional-field values in a grid. The
 * constructor creates the controls, opens the setup source, binds the grid to the caller's values
 * and lays the form out; Show then blocks until the user closes it. With two or more levels, a
 * list picks the level and ShowLocation rebinds the one grid to that level's source. The setup
 * source is closed on unload or, at the latest, in the destructor. The values' data sources belong
 * to the caller and must live as long as the grid is bound to them.
 */
#include "optional_fields_form.h"

#include <algorithm>

#include "QMBTHDO/layout.h"
#include "QMOFD/layout.h"
#include "QMRIMPHO/layout.h"
#include "field_names.h"
#include "filter_texts.h"
#include "host/ui/names.h"

namespace screens::framework {
namespace QMOFD = qm::setup::QMOFD;
// Every optional-field value view names its code and value alike; the entry
// header's values (QM0404) stand for them all.
namespace Values = qm::batch::QMBTHDO;

namespace ui = host::ui;

// All three key parts are needed to single out one line. The two codes go through TextCondition as
// texts, the counter through Condition as a number.
std::string StatementLineValuesFilter(std::string_view bank, std::string_view reference,
                                      std::int64_t counter) {
  namespace QMRIMPHO = qm::matching::QMRIMPHO;
  return TextCondition(QM_FIELD(QMRIMPHO, BANKCODE), "=", bank) + " AND " +
         TextCondition(QM_FIELD(QMRIMPHO, REFERENCE), "=", reference) + " AND " +
         Condition(QM_FIELD(QMRIMPHO, COUNTER), "=", counter);
}

namespace {
// The grid's margins and the Close button's place, in twips.
constexpr double kGridLeft = 120, kGridTop = 120, kGridShorter = 1200, kGridNarrower = 195;
constexpr double kCloseAbove = 200, kCloseWidth = 1200, kCloseHeight = 360;
// With several levels the list of levels stands above the grid.
constexpr double kLocationTop = 120, kLocationHeight = 300, kLocationLabel = 1200;
constexpr double kLocationWidth = 2400, kGridBelowLocation = 540;
}  // namespace

OptionalFieldsForm::OptionalFieldsForm(ui::Desktop& desktop, const OptionalFieldsRequest& request)
    : desktop_(desktop) {
  form_ = &desktop_.NewForm(request.form_name);
  form_->Set(ui::props::kCaption, "Optional Fields");
  form_->Move(0, 0, kMinWidth, kMinHeight);
  setup_ = &form_->Make<ui::DataSource>("dsQMOFD", ui::kNoIndex, nullptr);
  setup_->Set(ui::props::kViewID, QMOFD::kRotoId);
  grid_ = &form_->Make<ui::ViewGrid>("ofcGrid", ui::kNoIndex, nullptr,
                                     ui::ControlKind::kOptionalFieldGrid);
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Set(ui::props::kCaption, request.close_caption);
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  form_->On(ui::events::kResize, [this](ui::Event&) { Resize(); });
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });

  // The program name and the session are set before the source is activated, and activation is
  // skipped if the source is active by then.
  setup_->Set(ui::props::kProgramName, request.program);
  setup_->SetSession(request.session, request.link);
  if (!setup_->active()) setup_->Set(ui::props::kActive, true);
  // A copy, because the click handler and Resize use the levels after the request may be gone.
  locations_ = request.locations;
  // A single level does not count as a list: the form then uses the request's own values and
  // filter, not the entry.
  if (locations_.size() > 1) {
    form_->Add(ui::ControlKind::kLabel, "lblLocation")
        .Set(ui::props::kCaption, request.location_caption);
    form_->Item("lblLocation").Move(kGridLeft, kLocationTop + 45, kLocationLabel, kLocationHeight);
    ui::Control& list = form_->Add(ui::ControlKind::kComboBox, "lLocation");
    list.Move(kGridLeft + kLocationLabel, kLocationTop, kLocationWidth, kLocationHeight);
    for (const OptionalFieldsLocation& l : locations_) list.items().push_back(l.caption);
    list.On(ui::events::kClick, [this](ui::Event&) {
      const int index = form_->Item("lLocation").Get(ui::props::kListIndex).Int();
      if (index >= 0 && static_cast<std::size_t>(index) < locations_.size())
        ShowLocation(static_cast<std::size_t>(index));
    });
    list.Set(ui::props::kListIndex, 0);
    ShowLocation(0);
  } else if (request.values != nullptr) {
    if (!request.values_filter.empty()) request.values->FilterSelect(request.values_filter, true, 0, 1);
    grid_->Bind(request.values, {QM_FIELD(Values, OPTFIELD), QM_FIELD(Values, VALUE)});
  }
  grid_->Set(ui::props::kReadOnly, request.read_only);
  // Read-only also has to stop new rows, which is a separate property of the grid.
  grid_->Set(ui::props::kAllowAdd, !request.read_only);
  // The Move above ran before the resize handler was attached, so the first layout has to be asked
  // for here, once the grid, the button and the levels are in place.
  Resize();
}

// Unloading may already have run from the unload event; it tests for an active source, so a second
// run does nothing. The grid is released from the caller's source before the form goes. Exceptions
// are swallowed because a destructor must not let them out.
OptionalFieldsForm::~OptionalFieldsForm() {
  Unloading();
  try {
    grid_->Bind(nullptr, {});
  } catch (...) {
  }
  desktop_.DestroyForm(*form_);
}

void OptionalFieldsForm::Show(ui::Form* owner) {
  grid_->Refresh();
  form_->Show(true, owner);
}

void OptionalFieldsForm::Resize() {
  if (form_->window_state == ui::kWindowMinimized) return;
  const double width = std::max(form_->Width(), kMinWidth);
  const double height = std::max(form_->Height(), kMinHeight);
  // A form that is too small is enlarged first and laid out in the second call: at 9000 twips wide
  // it moves to 10080 and returns, and the next Resize finds nothing to correct.
  if (width != form_->Width() || height != form_->Height()) {
    form_->Move(form_->Left(), form_->Top(), width, height);
    return;  // the move raises Resize again
  }
  // At the least size the grid is 10080 - 120 - 195 = 9765 wide and 6225 - 1200 = 5025 high. Close
  // starts at 6225 - 200 - 360 = 5665, below the grid's lower edge even with the list of levels
  // (540 + 5025 = 5565).
  const double grid_width = width - kGridLeft - kGridNarrower;
  // The grid's top moves below the list of levels; its height keeps the
  // form's rule (the inner height less 1200) either way.
  const double top = locations_.size() > 1 ? kGridBelowLocation : kGridTop;
  grid_->Move(kGridLeft, top, grid_width, height - kGridShorter);
  form_->Item("APP_Close_Button")
      .Move(kGridLeft + grid_width - kCloseWidth, height - kCloseAbove - kCloseHeight, kCloseWidth,
            kCloseHeight);
}

// The index must be within the levels, and the list must exist, which is so only with two or more
// of them. A level without a source changes the list's text but leaves the grid as it was bound.
void OptionalFieldsForm::ShowLocation(std::size_t index) {
  const OptionalFieldsLocation& l = locations_[index];
  // The list shows the level chosen.
  form_->Item("lLocation").Set(ui::props::kText, l.caption);
  if (l.values == nullptr) return;
  if (!l.values_filter.empty()) l.values->FilterSelect(l.values_filter, true, 0, 1);
  grid_->Bind(l.values, {QM_FIELD(Values, OPTFIELD), QM_FIELD(Values, VALUE)});
  grid_->Refresh();
}

// Serves both the unload event and the destructor. A failure to close the source is swallowed so
// that it cannot keep the form from closing.
void OptionalFieldsForm::Unloading() {
  try {
    if (setup_->active()) setup_->Set(ui::props::kActive, false);
  } catch (...) {
  }
}

}  // namespace screens::framework
