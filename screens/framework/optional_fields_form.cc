#include "optional_fields_form.h"

#include <algorithm>

#include "host/ui/names.h"

namespace screens::framework {

namespace ui = host::ui;

namespace {
// The grid's margins and the Close button's place, in twips.
constexpr double kGridLeft = 120, kGridTop = 120, kGridShorter = 1200, kGridNarrower = 195;
constexpr double kCloseAbove = 200, kCloseWidth = 1200, kCloseHeight = 360;
}  // namespace

OptionalFieldsForm::OptionalFieldsForm(ui::Desktop& desktop, const OptionalFieldsRequest& request)
    : desktop_(desktop) {
  form_ = &desktop_.NewForm("frmOpt");
  form_->Set(ui::props::kCaption, "Optional Fields");
  form_->Move(0, 0, kMinWidth, kMinHeight);
  setup_ = &form_->Make<ui::DataSource>("dsQMOFD", ui::kNoIndex, nullptr);
  setup_->Set(ui::props::kViewID, "QM0500");
  grid_ = &form_->Make<ui::ViewGrid>("ofcGrid", ui::kNoIndex, nullptr,
                                     ui::ControlKind::kOptionalFieldGrid);
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Set(ui::props::kCaption, request.close_caption);
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  form_->On(ui::events::kResize, [this](ui::Event&) { Resize(); });
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });

  setup_->Set(ui::props::kProgramName, request.program);
  setup_->SetSession(request.session, request.link);
  if (!setup_->active()) setup_->Set(ui::props::kActive, true);
  if (request.values != nullptr) {
    if (!request.values_filter.empty()) request.values->FilterSelect(request.values_filter, true, 0, 1);
    grid_->Bind(request.values, {"OPTFIELD", "VALUE"});
  }
  grid_->Set(ui::props::kReadOnly, request.read_only);
  grid_->Set(ui::props::kAllowAdd, !request.read_only);
  Resize();
}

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
  if (width != form_->Width() || height != form_->Height()) {
    form_->Move(form_->Left(), form_->Top(), width, height);
    return;  // the move raises Resize again
  }
  const double grid_width = width - kGridLeft - kGridNarrower;
  grid_->Move(kGridLeft, kGridTop, grid_width, height - kGridShorter);
  form_->Item("APP_Close_Button")
      .Move(kGridLeft + grid_width - kCloseWidth, height - kCloseAbove - kCloseHeight, kCloseWidth,
            kCloseHeight);
}

void OptionalFieldsForm::Unloading() {
  try {
    if (setup_->active()) setup_->Set(ui::props::kActive, false);
  } catch (...) {
  }
}

}  // namespace screens::framework
