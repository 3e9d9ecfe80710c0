// The Download History window "frmHistory": the download log as a list
// view in report view (lstHistory in the frame frameHistory) with Open
// Folder, Clear and Close.
//
// A header click sorts the list by that column's text; each click flips the
// order, whichever column is clicked (the first click sorts descending, the
// list having been in ascending order). Open Folder shows the selected
// row's folder (the first row's when none is selected) in the desktop's
// file dialog, and only a folder that exists inside the desktop's file
// folders: nothing is handed to a shell. Clear asks, deletes the log and
// closes. With no rows, Clear and Open Folder are disabled.
#pragma once

#include <string>

#include "host/ui/desktop.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"
#include "screens/framework/screen_messages.h"

namespace screens::update {

class HistoryForm {
 public:
  // Sizes in twips.
  static constexpr double kWidth = 13200, kHeight = 6000;
  static constexpr double kButtonWidth = 1700, kButtonHeight = 360;

  HistoryForm(host::ui::Desktop& desktop, framework::MessageModule& messages,
              std::string log_path);
  ~HistoryForm();
  HistoryForm(const HistoryForm&) = delete;
  HistoryForm& operator=(const HistoryForm&) = delete;

  // Loads the log's rows and shows the window modally over `owner`.
  void Show(host::ui::Form* owner);
  host::ui::Form& form() const { return *form_; }
  host::ui::ItemView& list() const { return *list_; }
  bool sorted_descending() const { return descending_; }

 private:
  void LoadDownloadHistory();
  void Resize();
  void OpenFolder();
  void Clear();

  host::ui::Desktop& desktop_;
  framework::MessageModule& messages_;
  std::string log_path_;
  host::ui::Form* form_ = nullptr;
  host::ui::Control* frame_ = nullptr;
  host::ui::ItemView* list_ = nullptr;
  bool descending_ = false;
};

}  // namespace screens::update
