/*
 * Shows the download log as a sortable list, with buttons to look at a download's folder, delete
 * the log or close the form. The constructor builds the controls and ties their events to methods,
 * and Show reads the log anew before the form appears. The list then serves as the data:
 * OpenFolder takes its path from a row of it, and the buttons are enabled only while it has rows.
 * Resize places everything from the form's current size.
 */
#include "history_form.h"

#include <filesystem>
#include <system_error>

#include "host/ui/names.h"
#include "update_files.h"

namespace screens::update {

namespace ui = host::ui;

namespace {

constexpr char kOpenButton[] = "App_Open_Button";
constexpr char kClearButton[] = "App_Clear_Button";
constexpr char kCloseButton[] = "APP_Cancel_Button";
// The frame's place and the resize rules' margins, in twips.
constexpr double kFrameLeft = 120, kFrameTop = 120;
// The frame is 400 narrower than the form; with 120 to its left, 280 remain on the right.
constexpr double kFrameNarrower = 400, kFrameShorter = 1000;
constexpr double kListLeft = 100, kListTop = 240, kListRight = 100, kListBottom = 90;
// kButtonsBelow is added to the frame's height, not to its lower edge: the frame starts at 120, so
// the buttons begin 230 below it.
constexpr double kButtonsBelow = 350, kButtonGap = 120;

}  // namespace

HistoryForm::HistoryForm(ui::Desktop& desktop, framework::MessageModule& messages,
                         std::string log_path)
    : desktop_(desktop), messages_(messages), log_path_(std::move(log_path)) {
  form_ = &desktop_.NewForm("frmHistory");
  form_->Set(ui::props::kCaption, std::string("Download History"));
  form_->Move(0, 0, kWidth, kHeight);
  frame_ = &form_->Add(ui::ControlKind::kFrame, "frameHistory");
  list_ = &form_->Make<ui::ItemView>("lstHistory", ui::kNoIndex, frame_, ui::ControlKind::kListView);
  for (const char* column : kHistoryColumns) list_->AddColumn(column);
  // One flag serves all columns, so a click on a different column also reverses the direction.
  list_->On("ColumnClick", [this](ui::Event& e) {
    descending_ = !descending_;
    list_->SortBy(e.args.at(0).Int(), descending_);
  });
  struct Button {
    const char* name;
    const char* caption;
    void (HistoryForm::*action)();
  };
  for (const Button& b : {Button{kOpenButton, "Open Folder", &HistoryForm::OpenFolder},
                          Button{kClearButton, "Clear", &HistoryForm::Clear}}) {
    ui::Control& c = form_->Add(ui::ControlKind::kCommandButton, b.name);
    c.Set(ui::props::kCaption, std::string(b.caption));
    // The action is copied into the handler because b is gone once the loop ends.
    c.On(ui::events::kClick, [this, action = b.action](ui::Event&) { (this->*action)(); });
  }
  ui::Control& close = form_->Add(ui::ControlKind::kCommandButton, kCloseButton);
  close.Set(ui::props::kCaption, std::string("Close"));
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  form_->On(ui::events::kResize, [this](ui::Event&) { Resize(); });
  // The Move above ran before the handler was attached, so the first layout is done by hand. It
  // must follow the creation of the three buttons, which Resize looks up by name.
  Resize();
}

// The handlers hold this object's address, so the form must not outlive it.
HistoryForm::~HistoryForm() { desktop_.DestroyForm(*form_); }

void HistoryForm::Show(ui::Form* owner) {
  LoadDownloadHistory();
  form_->Show(true, owner);
}

void HistoryForm::LoadDownloadHistory() {
  list_->Clear();
  int n = 0;
  // The qualifier is needed because the method of the same name hides the function that reads the
  // log. A row's first value becomes the item's text and the rest its sub-items, so a row must
  // have at least one value. Keys run K1, K2 and so on.
  for (HistoryRow& row : update::LoadDownloadHistory(log_path_)) {
    ui::ItemView::Item& item = list_->AddItem("K" + std::to_string(++n), row.front());
    item.sub_items.assign(row.begin() + 1, row.end());
  }
  const bool any = !list_->item_list().empty();
  form_->Item(kClearButton).Set(ui::props::kEnabled, any);
  form_->Item(kOpenButton).Set(ui::props::kEnabled, any);
}

void HistoryForm::Resize() {
  // Sizes that do not fit are left as they are (a failed move changes
  // nothing).
  try {
    const double frame_width = form_->Width() - kFrameNarrower;
    const double frame_height = form_->Height() - kButtonHeight - kFrameShorter;
    // Leaves the layout alone when the list would have no room: a frame up to 200 wide or 330
    // high, the first being a form up to 600 wide.
    if (frame_width <= kListLeft + kListRight || frame_height <= kListTop + kListBottom) return;
    frame_->Move(kFrameLeft, kFrameTop, frame_width, frame_height);
    list_->Move(kFrameLeft + kListLeft, kFrameTop + kListTop, frame_width - kListLeft - kListRight,
                frame_height - kListTop - kListBottom);
    const double top = frame_height + kButtonsBelow;
    form_->Item(kOpenButton).Move(kFrameLeft, top, kButtonWidth, kButtonHeight);
    form_->Item(kClearButton)
        .Move(kFrameLeft + kButtonWidth + kButtonGap, top, kButtonWidth, kButtonHeight);
    // Lines up the button's right edge with that of the frame.
    form_->Item(kCloseButton)
        .Move(kFrameLeft + frame_width - kButtonWidth, top, kButtonWidth, kButtonHeight);
  } catch (const ui::UiException&) {
  }
}

void HistoryForm::OpenFolder() {
  const auto& items = list_->item_list();
  if (items.empty()) return;
  // With no row selected, the first one is used.
  const int row = list_->selected() >= 0 ? list_->selected() : 0;
  const std::string folder = list_->ColumnText(row, 2);
  std::error_code ec;
  // The log may name a folder that has since gone, or one outside the folders the desktop allows;
  // both get the message instead of the dialog.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec) ||
      !desktop_.InFileFolders(folder)) {
    messages_.ShowErrorMsg("The folder " + folder + " cannot be shown.");
    return;
  }
  ui::DialogRequest request;
  request.kind = ui::DialogKind::kOpen;
  request.title = "Download Folder";
  request.initial_folder = folder;
  // The dialog only displays the folder; nothing is done with a file picked in it.
  desktop_.Dialog(request);
}

// Any answer but Yes leaves the log and the form as they are. After Yes the form is closed with
// its old rows still listed, and the next Show reads the log again.
void HistoryForm::Clear() {
  if (messages_.AskYesNo("Are you sure you want to clear the history file?") != ui::kAnswerYes)
    return;
  std::error_code ec;
  std::filesystem::remove(log_path_, ec);
  std::string title;
  messages_.ShowMsgBox("File cleared successfully.", ui::kBoxOk, &title);
  form_->Unload();
}

}  // namespace screens::update
