#include "web_answerer.h"

#include <algorithm>
#include <filesystem>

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

ui::DialogAnswer WebAnswerer::Dialog(const ui::DialogRequest& request) {
  Question q;
  q.kind = Question::Kind::kDialog;
  q.dialog = request;
  namespace fs = std::filesystem;
  const fs::path folder(request.initial_folder);
  const bool file = request.kind == ui::DialogKind::kOpen || request.kind == ui::DialogKind::kSave;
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
