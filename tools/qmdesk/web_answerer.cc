/*
 * Turns each blocking call of the UI thread into a numbered question and blocks until another
 * thread supplies the answer. MessageBox, ShowErrors and Dialog build a Question and hand it to
 * Ask, which stores it in pending_, publishes and sleeps on answered_. Server threads read it
 * through Pending, may move a file dialog to another folder with Browse, and end the wait with
 * Give or Stop. mutex_ guards the question, its answer, the stop flag and the last folder picked.
 */
#include "web_answerer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qmdesk {

namespace ui = host::ui;

bool WebAnswerer::Ask(Question question, Answer* answer) {
  {
    // The lock ends before Publish: a page woken by the new snapshot is served through Pending,
    // which takes mutex_ too.
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return false;
    question.number = next_++;
    pending_ = std::move(question);
    answer_.reset();
  }
  desktop_.Publish();
  bool given = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also catches an answer or a stop that came between the two locked blocks, when
    // nobody was waiting to be notified.
    answered_.wait(lock, [this] { return stopped_ || answer_.has_value(); });
    // Judged by answer_, not stopped_: an answer taken just before the stop still counts.
    given = answer_.has_value();
    if (given) *answer = *answer_;
    // Back to kNone, so a late Give or Browse is refused; the second Publish then lets the page
    // drop the question.
    pending_ = Question{};
    answer_.reset();
  }
  desktop_.Publish();
  return given;
}

int WebAnswerer::MessageBox(const ui::BoxRequest& request) {
  Question q;
  q.kind = Question::Kind::kBox;
  q.box = request;
  Answer a;
  return Ask(std::move(q), &a) ? a.button : ui::kAnswerNone;
}

void WebAnswerer::ShowErrors(const std::vector<host::services::PostedMessage>& messages) {
  Question q;
  q.kind = Question::Kind::kErrors;
  q.errors = messages;
  Answer a;
  Ask(std::move(q), &a);
}

namespace {

// Why a file dialog's answer cannot be taken ("" when it can): an open
// names a readable file, a save a file in an existing folder, both within
// the desktop's folders.
std::string PathRefused(const ui::Desktop& desktop, ui::DialogKind kind, const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return "No file is named.";
  if (!desktop.InFileFolders(path)) {
    std::string folders;
    for (const std::string& f : desktop.file_folders()) folders += (folders.empty() ? "" : ", ") + f;
    return path + " is outside the folders this desktop reaches (" + folders + ").";
  }
  // With an error code these calls do not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  const fs::path p(path);
  if (kind == ui::DialogKind::kSave) {
    if (!fs::is_directory(p.parent_path(), ec)) return "There is no folder " + p.parent_path().string() + ".";
    if (fs::is_directory(p, ec)) return path + " is a folder.";
    return {};
  }
  if (!fs::exists(p, ec)) return "There is no file " + path + ".";
  if (fs::is_directory(p, ec)) return path + " is a folder.";
  if (!std::ifstream(p).good()) return path + " cannot be read.";
  return {};
}

// The folder's files and subfolders by name, at most kMaxFolderEntries;
// none when it lies outside the desktop's folders.
std::vector<Question::Entry> FolderEntries(const ui::Desktop& desktop, const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<Question::Entry> entries;
  // Asks about a made-up file inside the folder, the same form of path that PathRefused checks
  // later.
  if (folder.empty() || !desktop.InFileFolders((fs::path(folder) / "x").string())) return entries;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry whose type cannot be read is listed as a file and does not
    // end the loop.
    std::error_code kind;
    entries.push_back({it->path().filename().string(), it->is_directory(kind)});
  }
  // Sorted before the cut, since directory order is unspecified: of 700 entries the first 500 by
  // name remain.
  std::sort(entries.begin(), entries.end(),
            [](const Question::Entry& a, const Question::Entry& b) { return a.name < b.name; });
  if (entries.size() > kMaxFolderEntries) entries.resize(kMaxFolderEntries);
  return entries;
}

bool FileDialog(const Question& q) {
  return q.kind == Question::Kind::kDialog &&
         (q.dialog.kind == ui::DialogKind::kOpen || q.dialog.kind == ui::DialogKind::kSave);
}

}  // namespace

ui::DialogAnswer WebAnswerer::Dialog(const ui::DialogRequest& asked) {
  Question q;
  q.kind = Question::Kind::kDialog;
  namespace fs = std::filesystem;
  const bool file = asked.kind == ui::DialogKind::kOpen || asked.kind == ui::DialogKind::kSave;
  ui::DialogRequest request = asked;
  if (file) {
    // The folder of the field's current value, else the last folder a file
    // was picked in, else the company's.
    const fs::path named(request.file_name);
    // "/data/a/x.txt" becomes folder "/data/a" and name "x.txt"; a relative name stays whole.
    if (request.initial_folder.empty() && named.has_parent_path() && named.is_absolute()) {
      request.initial_folder = named.parent_path().string();
      request.file_name = named.filename().string();
    }
    // Give writes last_folder_ on a server thread. The lock must end with this block, as Ask locks
    // the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    if (request.initial_folder.empty()) request.initial_folder = last_folder_.empty() ? home_ : last_folder_;
  }
  q.dialog = request;
  if (file) q.entries = FolderEntries(desktop_, request.initial_folder);
  Answer a;
  return Ask(std::move(q), &a) ? a.dialog : ui::DialogAnswer{};
}

std::string WebAnswerer::Browse(std::uint64_t number, const std::string& folder, Question* listed) {
  namespace fs = std::filesystem;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!FileDialog(pending_) || number != pending_.number || answer_.has_value())
    return "no such question is asked";
  // Normalized before the folder check, so ".." cannot hide where the path leads: "/data/a/../b/"
  // becomes "/data/b/", then "/data/b". A lone "/" is kept.
  const std::string shown = fs::path(folder).lexically_normal().string();
  const std::string trimmed = shown.size() > 1 && shown.ends_with('/') ? shown.substr(0, shown.size() - 1) : shown;
  if (!desktop_.InFileFolders((fs::path(trimmed) / "x").string()))
    return trimmed + " is outside the folders this desktop reaches.";
  std::error_code ec;
  if (!fs::is_directory(trimmed, ec)) return "There is no folder " + trimmed + ".";
  // Changed in place under the same number, so the page can still answer this dialog with Give.
  pending_.dialog.initial_folder = trimmed;
  pending_.entries = FolderEntries(desktop_, trimmed);
  *listed = pending_;
  return {};
}

Question WebAnswerer::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

std::string WebAnswerer::Give(const Answer& answer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // pending_ stays set until the UI thread wakes; the answer_ test refuses a second answer in
    // that gap.
    if (pending_.kind == Question::Kind::kNone || answer.number != pending_.number ||
        answer_.has_value()) {
      return "no such question is asked";
    }
    // A cancelled dialog skips the path check and leaves last_folder_ as it was.
    if (FileDialog(pending_) && answer.dialog.confirmed) {
      // A path that cannot be taken is refused with why; the dialog stays.
      if (std::string why = PathRefused(desktop_, pending_.dialog.kind, answer.dialog.path); !why.empty()) {
        return why;
      }
      last_folder_ = std::filesystem::path(answer.dialog.path).parent_path().string();
    }
    if (pending_.kind == Question::Kind::kBox) {
      const std::vector<int> buttons = ui::BoxButtons(pending_.box.style);
      if (std::find(buttons.begin(), buttons.end(), answer.button) == buttons.end()) {
        return "the box has no such button";
      }
    }
    answer_ = answer;
  }
  answered_.notify_all();
  return {};
}

void WebAnswerer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so Ask cannot miss it between testing the predicate and falling asleep.
    // It is never cleared.
    stopped_ = true;
  }
  answered_.notify_all();
}

}  // namespace qmdesk
