// What the desktop asks a user: message boxes, the error display and the
// common dialogs, answered by a DialogAnswerer (the scripted driver in
// tests, the web page of the desktop).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/services/error_list.h"

namespace host::ui {

// Message box styles: a button set, an icon and a default button, added.
inline constexpr int kBoxOk = 0;
inline constexpr int kBoxOkCancel = 1;
inline constexpr int kBoxYesNoCancel = 3;
inline constexpr int kBoxYesNo = 4;
inline constexpr int kBoxRetryCancel = 5;
inline constexpr int kBoxCritical = 16;
inline constexpr int kBoxQuestion = 32;
inline constexpr int kBoxExclamation = 48;
inline constexpr int kBoxInformation = 64;
inline constexpr int kBoxDefaultButton2 = 256;
// A Help button beside the others: the box names a help file and context.
inline constexpr int kBoxHelpButton = 16384;
// Answers: the button pressed; 0 when no box was shown.
inline constexpr int kAnswerNone = 0;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// The buttons of a style's button set, in order (OK alone for a set the
// model does not know).
std::vector<int> BoxButtons(int style);

struct BoxRequest {
  std::string prompt;
  std::string title;
  int style = 0;
  // The help a Help button (kBoxHelpButton) opens; kept for the answerer.
  std::string help_file;
  std::int32_t help_context = 0;
};

// A file, colour, font or printer dialog: what it was asked with and what
// the user answered.
enum class DialogKind { kOpen, kSave, kColor, kFont, kPrinter };
struct DialogRequest {
  DialogKind kind = DialogKind::kOpen;
  std::string title;
  std::string initial_folder;
  std::string file_name;
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
  std::int32_t color = 0;
  std::string font_name;
  double font_size = 0;
};
struct DialogAnswer {
  bool confirmed = false;
  std::string path;        // open, save: a path inside one of the desktop's folders
  std::int32_t color = 0;  // colour, font
  std::string font_name;
  double font_size = 0;
  bool bold = false, italic = false, underline = false, strikethru = false;
  int copies = 1, from_page = 0, to_page = 0;
};

class DialogAnswerer {
 public:
  virtual ~DialogAnswerer() = default;
  // The button pressed; must be one of BoxButtons(request.style).
  virtual int MessageBox(const BoxRequest& request) = 0;
  // Shows the messages modally until the user closes the display.
  virtual void ShowErrors(const std::vector<services::PostedMessage>& messages) = 0;
  virtual DialogAnswer Dialog(const DialogRequest& request) = 0;
};

}  // namespace host::ui
