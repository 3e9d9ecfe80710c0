// A scripted user for tests: queued clicks, typing and keys, and every box
// and dialog answered from the script with what it asked recorded.
//
// The driver answers boxes and dialogs in the order the script gives the
// answers. A box or dialog without a scripted answer, an answer that is no
// button of its box, and a modal loop that waits with no input queued are
// faults: each is passed to the fault hook (a test makes it a failure) and
// recorded, and the model goes on with a neutral answer so nothing hangs.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/ui/desktop.h"

namespace host::ui {

class ScriptedDriver final : public DialogAnswerer {
 public:
  // Installs itself as the desktop's answerer, idle hook (never waits) and
  // stall hook.
  explicit ScriptedDriver(Desktop& desktop, std::function<void(const std::string&)> fault = {});
  ~ScriptedDriver() override;

  // Input, queued for the UI thread (form 0: the top modal or active form).
  void Click(std::string control, int index = kNoIndex, std::int32_t form = 0);
  void Type(std::string control, std::string text, int index = kNoIndex, std::int32_t form = 0);
  // The keyboard focus put on a control (Tab or a click into it).
  void Focus(std::string control, int index = kNoIndex, std::int32_t form = 0);
  void Key(int key, int shift = 0, std::string control = {}, std::int32_t form = 0);
  void Close(std::int32_t form = 0);
  // A button of a control: a field edit control's finder (4), New (5), zoom (6).
  void Button(std::string control, std::int32_t kind, int index = kNoIndex, std::int32_t form = 0);
  // A cell of a grid, a tab or a tree or list item (see Control::Cell).
  void Cell(std::string control, CellAction action, int row, int col = 0, std::string text = {},
            std::int32_t form = 0);
  // Scrolls a grid so that row `top` is the first shown.
  void Scroll(std::string control, int top, std::int32_t form = 0);
  // Runs `call` on the UI thread when its turn in the queue comes.
  void Call(std::function<void()> call);

  // Answers, in the order they will be asked for.
  void AnswerBox(int button) { boxes_.push_back(button); }
  void AnswerDialog(DialogAnswer answer) { dialogs_.push_back(std::move(answer)); }

  // What was asked, in order.
  const std::vector<BoxRequest>& boxes_asked() const { return boxes_asked_; }
  const std::vector<DialogRequest>& dialogs_asked() const { return dialogs_asked_; }
  const std::vector<std::vector<services::PostedMessage>>& errors_shown() const {
    return errors_shown_;
  }
  const std::vector<std::string>& faults() const { return faults_; }
  // Scripted answers nobody asked for.
  std::size_t unused_answers() const { return boxes_.size() + dialogs_.size(); }

  int MessageBox(const BoxRequest& request) override;
  void ShowErrors(const std::vector<services::PostedMessage>& messages) override;
  DialogAnswer Dialog(const DialogRequest& request) override;

 private:
  void Fault(const std::string& what);

  Desktop& desktop_;
  std::function<void(const std::string&)> fault_;
  std::deque<int> boxes_;
  std::deque<DialogAnswer> dialogs_;
  std::vector<BoxRequest> boxes_asked_;
  std::vector<DialogRequest> dialogs_asked_;
  std::vector<std::vector<services::PostedMessage>> errors_shown_;
  std::vector<std::string> faults_;
};

}  // namespace host::ui
