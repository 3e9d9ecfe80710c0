// DBMSGBOX, the message module of every screen: message numbers turned into
// texts of the application's message library, the session's error list
// filled and shown, and the questions asked in message boxes.
//
// One module per screen instance (its flags, guard and buffers are never
// shared between screens). Texts are UTF-8 here; the library's single-byte
// texts are converted when read and the error list gets single-byte text
// back, as views post it.
//
// No member raises: a lookup that fails answers an empty text, a box that
// cannot be shown 0, a put or clear without a list does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/services/error_list.h"
#include "host/services/localizer.h"
#include "host/ui/desktop.h"
#include "host/ui/value.h"

namespace screens::framework {

// The product title a box without a title shows.
inline constexpr char kProductTitle[] = "Quillmark for Sage 300";

// An optional argument: nullopt is "not given"; an empty Value is a null
// argument, which is given and inserts nothing.
using MsgArg = std::optional<host::ui::Value>;

// The members a screen's build of the module has beyond the common ones.
struct MessageBuild {
  bool confirm_export_file = false;  // the statement matching screen's
  bool show_calculator = false;      // the bank reconciliation screen's
};

class MessageModule {
 public:
  // The screen's desktop, the session's error list (null before the session
  // opens) and the application's message library (null before it loads).
  void Attach(host::ui::Desktop* desktop, host::services::ErrorList* errors,
              std::shared_ptr<const host::services::Localizer> library);
  void set_build(MessageBuild build) { build_ = build; }
  const MessageBuild& build() const { return build_; }
  host::services::ErrorList* error_list() const { return errors_; }

  // 1, 3, 4, 6: the text, or (a number given) the built message, into the
  // error list with priority 3, 1, 2, 3; nothing while SuppressMessages.
  void PutErrorMsg(std::string_view text, std::optional<std::int32_t> number = {},
                   MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {});
  void PutInfoMsg(std::string_view text, std::optional<std::int32_t> number = {},
                  MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {});
  void PutWarningMsg(std::string_view text, std::optional<std::int32_t> number = {},
                     MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {});
  void PutErrorMsgEx(std::string_view text, std::optional<std::int32_t> number = {},
                     MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {}) {
    PutErrorMsg(text, number, std::move(a1), std::move(a2), std::move(a3));
  }
  // 5: priority 3 whatever SuppressMessages holds.
  void PutErrorId(std::int16_t number, MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {});
  // 2: the message with its placeholders filled; "" when the library has none.
  std::string GetMsg(std::int32_t number, MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {}) const;
  // 8: GetMsg with all three arguments given, "- " for a trailing "-".
  void LoadMsgText(std::string* out, std::int16_t number, std::string_view a1 = {},
                   std::string_view a2 = {}, std::string_view a3 = {}) const;
  // 9: a leading and a trailing double quote become "~".
  std::string GetMsgNoQuotes(std::int16_t number) const;

  // 7: shows the error list and empties it; the number of entries shown.
  std::int32_t ShowErrors();
  // 21, 22.
  void ClearErrors();
  std::int32_t ErrorCount() const;

  // 10-14, 19: the boxes. `title` empty: the product title (ShowMsgBox also
  // writes it into the caller's variable).
  int AskOkCancel(std::string_view prompt, std::string title = {}, int extra = 0);
  int AskYesNo(std::string_view prompt, std::string title = {}, int extra = 0);
  int AskRetryCancel(std::string_view prompt, std::string title = {}, int extra = 0);
  int AskYesNoCancel(std::string_view prompt, std::string title = {}, int extra = 0);
  int AskYesNoCancelPlain(std::string_view prompt, std::string title = {}, int extra = 0);
  int AskYesNoLogged(std::string_view prompt, std::string title = {}, int extra = 0);
  int ShowMsgBox(std::string_view prompt, int style, std::string* title);

  // 15-17: a text, or a number (then the text is ignored).
  void ShowInfoMsg(std::string_view text, std::optional<std::int32_t> number = {},
                   MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {});
  void ShowInfoMsg2(std::string_view text, std::optional<std::int32_t> number = {},
                    MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {}) {
    ShowInfoMsg(text, number, std::move(a1), std::move(a2), std::move(a3));
  }
  void ShowErrorMsg(std::string_view text, std::optional<std::int32_t> number = {},
                    MsgArg a1 = {}, MsgArg a2 = {}, MsgArg a3 = {});

  // 20 (the statement matching screen's build only; False elsewhere): kind
  // 1 asks 23600 for an existing file unless flag 1 or 2 says what to do
  // (mode 2 overwrite, 1 append), then 23601 unless flag 4 or 8.
  bool ConfirmExportFile(std::string* path, std::int16_t flags, std::int16_t kind,
                         std::int16_t* mode);
  // 23: the trimmed path is not empty and a file matches it (wildcards too).
  static bool FileExists(std::string_view path);
  // The reconciliation screen's build: the calculator popup (a modal form
  // "frmCalculator" of the desktop) over `amount`; its answer rounded half
  // to even to a whole number; 0 when cancelled, failed or not this build.
  std::int32_t ShowCalculator(double amount);

  bool SuppressMessages = false;
  std::string MsgText;
  std::string MsgTitle;

 private:
  void Put(std::int16_t priority, std::string_view text, std::optional<std::int32_t> number,
           const MsgArg& a1, const MsgArg& a2, const MsgArg& a3);
  int Ask(std::string_view prompt, std::string title, int style);
  void DefaultPointer();

  host::ui::Desktop* desktop_ = nullptr;
  host::services::ErrorList* errors_ = nullptr;
  std::shared_ptr<const host::services::Localizer> library_;
  MessageBuild build_;
  bool showing_ = false;  // the display guard
};

}  // namespace screens::framework
