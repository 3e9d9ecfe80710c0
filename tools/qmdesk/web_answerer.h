// The desktop's answerer when a browser is the user: a box, the error
// display or a dialog becomes the question the page shows, and the UI
// thread waits until the page answers it (or the server stops).
//
// The question is published (the desktop's snapshot is made anew) before
// the wait, so that a page waiting for a newer snapshot learns of it. The
// page answers through the server with the question's number; an answer to
// a question no longer asked, or a button the box does not have, is
// refused.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/desktop.h"
#include "host/ui/dialogs.h"

namespace qmdesk {

struct Question {
  enum class Kind { kNone, kBox, kErrors, kDialog };
  Kind kind = Kind::kNone;
  std::uint64_t number = 0;  // grows with every question
  host::ui::BoxRequest box;
  std::vector<host::services::PostedMessage> errors;
  host::ui::DialogRequest dialog;
  // A file dialog's folder as the page lists it: its files and subfolders
  // (at most kMaxFolderEntries, by name), only when the folder lies in the
  // desktop's file folders.
  struct Entry {
    std::string name;
    bool folder = false;
  };
  std::vector<Entry> entries;
};
inline constexpr std::size_t kMaxFolderEntries = 500;

struct Answer {
  std::uint64_t number = 0;
  int button = 0;                   // a box: the button pressed
  host::ui::DialogAnswer dialog;    // a dialog
  std::string browse;               // a file dialog: the folder to list instead
};

class WebAnswerer final : public host::ui::DialogAnswerer {
 public:
  explicit WebAnswerer(host::ui::Desktop& desktop) : desktop_(desktop) {}

  // UI thread (through the desktop).
  int MessageBox(const host::ui::BoxRequest& request) override;
  void ShowErrors(const std::vector<host::services::PostedMessage>& messages) override;
  host::ui::DialogAnswer Dialog(const host::ui::DialogRequest& request) override;

  // Any thread.
  Question Pending() const;
  // Empty when taken; else why it was refused.
  std::string Give(const Answer& answer);
  // The open file dialog `number` moved to `folder` (a folder entry
  // clicked): empty when taken, *listed then the question as it now is;
  // else why not (the folder is not there or lies outside the desktop's).
  std::string Browse(std::uint64_t number, const std::string& folder, Question* listed);
  // Ends every wait (a box answers none, a dialog is not confirmed) and
  // every later question at once.
  void Stop();
  // Where a file dialog that names no folder opens before the user has
  // picked a file (the company's folder).
  void set_home_folder(std::string folder) { home_ = std::move(folder); }

 private:
  // Publishes the question and waits for its answer; false when stopped.
  bool Ask(Question question, Answer* answer);

  host::ui::Desktop& desktop_;
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  Question pending_;
  std::optional<Answer> answer_;
  std::uint64_t next_ = 1;
  bool stopped_ = false;
  std::string home_;
  std::string last_folder_;  // the folder of the last file picked
};

}  // namespace qmdesk
