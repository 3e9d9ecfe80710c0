#include "web_answerer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qmdesk {

namespace ui = host::ui;

bool WebAnswerer::Ask(Question question, Answer* answer) {
  {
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
    answered_.wait(lock, [this] { return stopped_ || answer_.has_value(); });
    given = answer_.has_value();
    if (given) *answer = *answer_;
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
    if (request.initial_folder.empty() && named.has_parent_path() && named.is_absolute()) {
      request.initial_folder = named.parent_path().string();
      request.file_name = named.filename().string();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (request.initial_folder.empty()) request.initial_folder = last_folder_.empty() ? home_ : last_folder_;
  }
  q.dialog = request;
  const fs::path folder(request.initial_folder);
  if (file && !request.initial_folder.empty() &&
      desktop_.InFileFolders((folder / "x").string())) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      q.entries.push_back({it->path().filename().string(), it->is_directory(kind)});
    }
    std::sort(q.entries.begin(), q.entries.end(),
              [](const Question::Entry& a, const Question::Entry& b) { return a.name < b.name; });
    if (q.entries.size() > kMaxFolderEntries) q.entries.resize(kMaxFolderEntries);
  }
  Answer a;
  return Ask(std::move(q), &a) ? a.dialog : ui::DialogAnswer{};
}

Question WebAnswerer::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

std::string WebAnswerer::Give(const Answer& answer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.kind == Question::Kind::kNone || answer.number != pending_.number ||
        answer_.has_value()) {
      return "no such question is asked";
    }
    if (pending_.kind == Question::Kind::kDialog && answer.dialog.confirmed &&
        (pending_.dialog.kind == ui::DialogKind::kOpen || pending_.dialog.kind == ui::DialogKind::kSave)) {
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
    stopped_ = true;
  }
  answered_.notify_all();
}

}  // namespace qmdesk
