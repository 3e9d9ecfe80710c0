// The scripted user of the tests.
#include "host/ui/script.h"

namespace host::ui {

// Hooks this object into the desktop as its answerer and as the target of stall reports. The
// desktop has to outlive the driver, since the destructor calls it again.
ScriptedDriver::ScriptedDriver(Desktop& desktop, std::function<void(const std::string&)> fault)
    : desktop_(desktop), fault_(std::move(fault)) {
  desktop_.set_answerer(this);
  desktop_.set_idle([] { return false; });
  desktop_.set_stall([this](const std::string& why) { Fault(why); });
}

// The desktop holds a pointer to this object and a stall callback that captures it, so both must
// be cleared before the object goes away.
ScriptedDriver::~ScriptedDriver() {
  desktop_.set_answerer(nullptr);
  desktop_.set_idle({});
  desktop_.set_stall({});
}

// The fault is recorded before the callback runs, so it is kept in faults_ even if the callback
// throws. An empty callback is allowed.
void ScriptedDriver::Fault(const std::string& what) {
  faults_.push_back(what);
  if (fault_) fault_(what);
}

// Like the other input methods, this only fills an Input and posts it to the desktop. Fields it
// does not set keep the defaults of Input.
void ScriptedDriver::Click(std::string control, int index, std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kClick;
  in.control = std::move(control);
  in.index = index;
  in.form = form;
  desktop_.Post(std::move(in));
}

void ScriptedDriver::Focus(std::string control, int index, std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kFocus;
  in.control = std::move(control);
  in.index = index;
  in.form = form;
  desktop_.Post(std::move(in));
}

void ScriptedDriver::Type(std::string control, std::string text, int index, std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kType;
  in.control = std::move(control);
  in.text = std::move(text);
  in.index = index;
  in.form = form;
  desktop_.Post(std::move(in));
}

void ScriptedDriver::Key(int key, int shift, std::string control, std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kKey;
  in.key = key;
  in.shift = shift;
  in.control = std::move(control);
  in.form = form;
  desktop_.Post(std::move(in));
}

void ScriptedDriver::Close(std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kClose;
  in.form = form;
  desktop_.Post(std::move(in));
}

// The button kind travels in the key field, because Input's own kind already says which sort of
// input this is.
void ScriptedDriver::Button(std::string control, std::int32_t kind, int index,
                            std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kButton;
  in.control = std::move(control);
  in.key = kind;
  in.index = index;
  in.form = form;
  desktop_.Post(std::move(in));
}

void ScriptedDriver::Cell(std::string control, CellAction action, int row, int col,
                          std::string text, std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kCell;
  in.control = std::move(control);
  in.action = action;
  in.row = row;
  in.col = col;
  in.text = std::move(text);
  in.form = form;
  desktop_.Post(std::move(in));
}

// The top position is carried in the row field, which Cell uses for its row.
void ScriptedDriver::Scroll(std::string control, int top, std::int32_t form) {
  Input in;
  in.kind = Input::Kind::kScroll;
  in.control = std::move(control);
  in.row = top;
  in.form = form;
  desktop_.Post(std::move(in));
}

// Whatever the function captures must stay valid until the desktop has run it, not just until this
// method returns.
void ScriptedDriver::Call(std::function<void()> call) {
  Input in;
  in.kind = Input::Kind::kCall;
  in.call = std::move(call);
  desktop_.Post(std::move(in));
}

// Answers are used up in the order they were queued: with 1 and 2 waiting, the first box gets 1
// and the next gets 2. The request is stored before the queue is checked, so a box with no answer
// still shows up in boxes_asked_, and it yields kAnswerNone along with a fault.
int ScriptedDriver::MessageBox(const BoxRequest& request) {
  boxes_asked_.push_back(request);
  if (boxes_.empty()) {
    Fault("box \"" + request.prompt + "\" has no scripted answer");
    return kAnswerNone;
  }
  const int answer = boxes_.front();
  boxes_.pop_front();
  return answer;
}

// Each call is kept as one batch and uses up no scripted answer.
void ScriptedDriver::ShowErrors(const std::vector<services::PostedMessage>& messages) {
  errors_shown_.push_back(messages);
}

// Works like MessageBox but with its own queue, so boxes and dialogs do not take each other's
// answers. An empty queue gives a fault and a default DialogAnswer.
DialogAnswer ScriptedDriver::Dialog(const DialogRequest& request) {
  dialogs_asked_.push_back(request);
  if (dialogs_.empty()) {
    Fault("dialog \"" + request.title + "\" has no scripted answer");
    return {};
  }
  // The answer is moved out first because pop_front destroys the front element.
  DialogAnswer answer = std::move(dialogs_.front());
  dialogs_.pop_front();
  return answer;
}

}  // namespace host::ui
