// DBMSGBOX: messages by number, the session's error list and the boxes.
#include "screen_messages.h"

#include <glob.h>

#include <cmath>

#include "host/core/text.h"
#include "host/ui/form.h"

namespace screens::framework {

namespace ui = host::ui;

namespace {

// Text inside the module is UTF-8, while the error list receives Windows-1252. If the conversion
// fails, the partial output is dropped and the original bytes go through unchanged, so a message
// is not lost over one character.
std::string ToHost(std::string_view utf8) {
  std::string out;
  if (host::core::Utf8ToCp1252(utf8, &out) != 0) return std::string(utf8);
  return out;
}

// Replaces in place and resumes after the inserted text, so a replacement that contains the
// searched text cannot loop. The searched text must not be empty: an empty one is found at every
// position and the loop would not end.
void ReplaceAll(std::string* text, std::string_view from, std::string_view to) {
  for (std::size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

}  // namespace

// The desktop and the error list are borrowed and must outlive their use here; the library is
// shared. The methods below test for null, so a module with none attached still answers with empty
// texts, zero counts and no boxes.
void MessageModule::Attach(ui::Desktop* desktop, host::services::ErrorList* errors,
                           std::shared_ptr<const host::services::Localizer> library) {
  desktop_ = desktop;
  errors_ = errors;
  library_ = std::move(library);
}

// Looks the text up in the library and fills its "%s" marks from left to right. Without a library,
// or with no text under the number, the result is empty. For "From [%s] To [%s]" with A and B the
// first pass gives "From [A] To [%s]", the second "From [A] To [B]".
std::string MessageModule::GetMsg(std::int32_t number, MsgArg a1, MsgArg a2, MsgArg a3) const {
  std::string text;
  if (library_ != nullptr) text = host::core::Cp1252ToUtf8(library_->GetResString(number));
  if (!text.empty()) {
    std::size_t first = text.find("%s");
    if (first != std::string::npos && a1.has_value()) {
      // Each search starts where the placeholder just filled began, so a
      // "%s" inside an inserted argument is the next placeholder.
      std::size_t at = first;
      for (const MsgArg* arg : {&a1, &a2, &a3}) {
        // The first absent argument ends the filling: with a1 and a3 but no a2, the second "%s"
        // stays in the text and a3 is not used.
        if (at == std::string::npos || !arg->has_value()) break;
        text.replace(at, 2, (*arg)->Text());
        at = text.find("%s", at);
      }
    } else if (first != std::string::npos && first >= 2) {
      // A missing first argument takes its "%s" and the blank before it.
      text.erase(first - 1, 3);
    }
  }
  ReplaceAll(&text, "/n", "\n");
  return text;
}

// Wraps the arguments as values even when they are empty, so an empty one fills its "%s" with
// nothing, and the branch of GetMsg that removes the mark with its blank is not taken.
void MessageModule::LoadMsgText(std::string* out, std::int16_t number, std::string_view a1,
                                std::string_view a2, std::string_view a3) const {
  std::string text = GetMsg(number, ui::Value(a1), ui::Value(a2), ui::Value(a3));
  // A text that ends in a dash gets a blank, so that what a caller appends does not touch the
  // dash.
  if (!text.empty() && text.back() == '-') text += ' ';
  ReplaceAll(&text, "/n", "\n");
  *out = std::move(text);
}

// Changes only a quote that is the first or the last character; quotes further in stay. A text
// that is a single quote becomes one "~", because the second test then no longer finds a quote.
std::string MessageModule::GetMsgNoQuotes(std::int16_t number) const {
  std::string text;
  LoadMsgText(&text, number);
  if (!text.empty() && text.front() == '"') text.front() = '~';
  if (!text.empty() && text.back() == '"') text.back() = '~';
  return text;
}

// The common way into the error list. A given number wins over the text, which is then ignored
// even if the library has nothing under that number. SuppressMessages is not looked at here; that
// is left to the callers.
void MessageModule::Put(std::int16_t priority, std::string_view text,
                        std::optional<std::int32_t> number, const MsgArg& a1, const MsgArg& a2,
                        const MsgArg& a3) {
  if (errors_ == nullptr) return;
  const std::string message = number.has_value() ? GetMsg(*number, a1, a2, a3) : std::string(text);
  errors_->PostText(priority, ToHost(message));
}

void MessageModule::PutErrorMsg(std::string_view text, std::optional<std::int32_t> number,
                                MsgArg a1, MsgArg a2, MsgArg a3) {
  if (!SuppressMessages) Put(host::services::kPriorityError, text, number, a1, a2, a3);
}
void MessageModule::PutInfoMsg(std::string_view text, std::optional<std::int32_t> number,
                               MsgArg a1, MsgArg a2, MsgArg a3) {
  if (!SuppressMessages) Put(host::services::kPriorityMessage, text, number, a1, a2, a3);
}
void MessageModule::PutWarningMsg(std::string_view text, std::optional<std::int32_t> number,
                                  MsgArg a1, MsgArg a2, MsgArg a3) {
  if (!SuppressMessages) Put(host::services::kPriorityWarning, text, number, a1, a2, a3);
}
// Posts without testing SuppressMessages, unlike the three methods above, so a numbered error sent
// this way reaches the list even while messages are suppressed.
void MessageModule::PutErrorId(std::int16_t number, MsgArg a1, MsgArg a2, MsgArg a3) {
  Put(host::services::kPriorityError, {}, number, a1, a2, a3);
}

void MessageModule::DefaultPointer() {
  if (desktop_ != nullptr) desktop_->mouse_pointer = ui::kPointerDefault;
}

std::int32_t MessageModule::ShowErrors() {
  DefaultPointer();
  // Lifted before the nesting test, so even a nested call that shows nothing ends the suppression.
  SuppressMessages = false;
  // A display pumps messages: a handler reached from it must not open a
  // second display; the outer one clears the list when it closes.
  if (showing_) return 0;
  showing_ = true;
  std::int32_t count = 0;
  if (errors_ != nullptr) {
    // Counted before the list is cleared, since the count is the return value. The list is emptied
    // even when there is no desktop to show it on.
    count = static_cast<std::int32_t>(errors_->messages().size());
    if (count != 0 && desktop_ != nullptr) desktop_->ShowErrors(*errors_);
    errors_->Clear();
  }
  showing_ = false;
  return count;
}

void MessageModule::ClearErrors() {
  if (errors_ != nullptr) errors_->Clear();
}

std::int32_t MessageModule::ErrorCount() const {
  return errors_ != nullptr ? static_cast<std::int32_t>(errors_->messages().size()) : 0;
}

// The title goes both ways: an empty one is replaced by the product's title in the caller's string
// too. Without a desktop nobody can be asked, and the answer is kAnswerNone, which callers must
// not take for a yes.
int MessageModule::ShowMsgBox(std::string_view prompt, int style, std::string* title) {
  if (title->empty()) *title = kProductTitle;
  if (desktop_ == nullptr) return ui::kAnswerNone;
  return desktop_->MsgBox(std::string(prompt), style, *title);
}

// Restores the default pointer first, so the user does not face a question under a busy pointer.
int MessageModule::Ask(std::string_view prompt, std::string title, int style) {
  DefaultPointer();
  return ShowMsgBox(prompt, style, &title);
}

// The extra value is added to the style, not combined bit by bit, so it must not repeat a flag
// that is already in the sum.
int MessageModule::AskOkCancel(std::string_view prompt, std::string title, int extra) {
  return Ask(prompt, std::move(title), ui::kBoxOkCancel + ui::kBoxQuestion + extra);
}
int MessageModule::AskYesNo(std::string_view prompt, std::string title, int extra) {
  return Ask(prompt, std::move(title), ui::kBoxYesNo + ui::kBoxQuestion + extra);
}
int MessageModule::AskRetryCancel(std::string_view prompt, std::string title, int extra) {
  return Ask(prompt, std::move(title), ui::kBoxRetryCancel + ui::kBoxQuestion + extra);
}
int MessageModule::AskYesNoCancel(std::string_view prompt, std::string title, int extra) {
  // This variant also ends a suppression; AskYesNoCancelPlain asks the same question and leaves
  // the flag as it is.
  SuppressMessages = false;
  return Ask(prompt, std::move(title), ui::kBoxYesNoCancel + ui::kBoxQuestion + extra);
}
int MessageModule::AskYesNoCancelPlain(std::string_view prompt, std::string title, int extra) {
  return Ask(prompt, std::move(title), ui::kBoxYesNoCancel + ui::kBoxQuestion + extra);
}
// The prompt stands in the error list while the box is open, unless messages are suppressed.
// Clearing afterwards empties the whole list, including errors that were pending before the call.
int MessageModule::AskYesNoLogged(std::string_view prompt, std::string title, int extra) {
  PutErrorMsg(prompt);
  const int answer = Ask(prompt, std::move(title), ui::kBoxYesNo + ui::kBoxQuestion + extra);
  ClearErrors();
  return answer;
}

void MessageModule::ShowInfoMsg(std::string_view text, std::optional<std::int32_t> number,
                                MsgArg a1, MsgArg a2, MsgArg a3) {
  DefaultPointer();
  // Suppression works once here: this message is swallowed, the flag is reset and the next one
  // shows. Pending entries stay in the list, because ShowErrors is not reached.
  if (SuppressMessages) {
    SuppressMessages = false;
    return;
  }
  PutInfoMsg(text, number, a1, a2, a3);
  ShowErrors();
}

// Under suppression the new text is not posted, but ShowErrors still runs: it lifts the flag and
// shows whatever was already waiting in the list.
void MessageModule::ShowErrorMsg(std::string_view text, std::optional<std::int32_t> number,
                                 MsgArg a1, MsgArg a2, MsgArg a3) {
  PutErrorMsg(text, number, a1, a2, a3);
  ShowErrors();
}

// Returns whether the export may go on and, for a file that exists, how in mode. Flag 2 sets mode
// 2 without asking; flag 1 alone leaves mode untouched; with neither the user decides. With flags
// 6 (2 + 4) and an existing file, mode becomes 2 and no box opens. For a file that does not exist
// mode is not written, so the caller must set it beforehand.
bool MessageModule::ConfirmExportFile(std::string* path, std::int16_t flags, std::int16_t kind,
                                      std::int16_t* mode) {
  if (!build_.confirm_export_file) return false;
  try {
    if (kind != 1) return true;
    if (FileExists(*path)) {
      if ((flags & 2) != 0) {
        *mode = 2;
      } else if ((flags & 1) == 0) {
        LoadMsgText(&MsgText, 23600, *path);
        switch (AskYesNoCancel(MsgText, MsgTitle)) {
          case ui::kAnswerYes: *mode = 2; break;
          case ui::kAnswerNo: *mode = 1; break;
          // Cancel ends here, and so does kAnswerNone when no desktop is attached: without a clear
          // yes or no, the export does not go on.
          default: return false;
        }
      }
    }
    // The answer is asked and, as in every build that has this member, not
    // kept: nothing says what it would steer.
    if ((flags & 4) == 0 && (flags & 8) == 0) AskYesNo(GetMsg(23601), MsgTitle);
    return true;
  } catch (...) {
    return false;
  }
}

// The path is matched as a glob pattern after its outer blanks are cut, so "*.csv" counts as
// existing when at least one name fits, and a directory counts as well. A blank path is no file.
bool MessageModule::FileExists(std::string_view path) {
  std::string_view p = path;
  while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
  while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
  if (p.empty()) return false;
  glob_t found{};
  const bool any = ::glob(std::string(p).c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

std::int32_t MessageModule::ShowCalculator(double amount) {
  if (!build_.show_calculator || desktop_ == nullptr) return 0;
  ui::Form* form = nullptr;
  std::int32_t result = 0;
  try {
    form = &desktop_->NewForm("frmCalculator");
    ui::Control& value = form->Add(ui::ControlKind::kTextBox, "txtValue");
    ui::Control& ok = form->Add(ui::ControlKind::kCommandButton, "cmdOK");
    ui::Control& cancel = form->Add(ui::ControlKind::kCommandButton, "cmdCancel");
    ok.Set(ui::props::kCaption, desktop_->HostText(ui::kTextOk));
    cancel.Set(ui::props::kCaption, desktop_->HostText(ui::kTextCancel));
    // Rounds to four decimals: 12.34567 becomes 123456.7, then 123457, and shows as 12.3457.
    value.Set(ui::props::kText, ui::Value(std::round(amount * 10000) / 10000).Text());
    // Laid out as a small box: the amount above its two buttons (twips).
    form->Set(ui::props::kCaption, "Calculator");
    form->Move(0, 0, 3960, 1500);
    value.Move(180, 180, 3600, 345);
    ok.Move(1380, 780, 1140, 420);
    cancel.Move(2640, 780, 1140, 420);
    ok.Set(ui::props::kDefault, true);
    cancel.Set(ui::props::kCancel, true);
    bool confirmed = false;
    // The handlers capture locals by reference. That holds because Show(true) is modal and the
    // form is destroyed before this method returns. They hide the form rather than unload it,
    // since the text box is read afterwards.
    ok.On(ui::events::kClick, [&](ui::Event&) {
      confirmed = true;
      form->Hide();
    });
    cancel.On(ui::events::kClick, [&](ui::Event&) { form->Hide(); });
    form->Show(true);
    if (confirmed) {
      const ui::Value typed(value.Get(ui::props::kText).Text());
      // Text that is not numeric leaves the result at 0, the same as Cancel, so a caller cannot
      // tell a typed 0 from no answer.
      if (typed.is_numeric()) result = ui::Value(typed.Number()).Int();
    }
  } catch (...) {
    result = 0;
  }
  // Reached after success and after an exception alike, so the form does not stay behind on the
  // desktop. It is null only when creating it failed.
  if (form != nullptr) desktop_->DestroyForm(*form);
  return result;
}

}  // namespace screens::framework
