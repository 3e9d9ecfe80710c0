// The common dialogs behind a property bag (file open and save, colour,
// font, printer, help), shown through the desktop's answerer, and the two
// calls screens make: OpenFileDialog and PrinterSetupDialog.
//
// Every property is a plain store and read. Each Show first sets APIReturn
// and ExtendedError to 0; a cancel shows as ExtendedError 2001 when
// CancelError is True, except for the colour dialog, which then raises
// "Cancel Pressed". File dialogs browse the server's folders (the desktop's
// file folders); a path outside them is never answered.
//
// ShowHelp shows a page of a shipped help book: HelpFile is the book (a
// folder of HTML pages in the desktop's help folder), HelpCommand
// kHelpContents its contents page "index.html", kHelpContext the page of
// HelpContext ("<context>.html"), or when the book has no page for that
// context the page HelpKey names ("<key>.html": a screen's own page).
// APIReturn is 1 when a page was shown (Desktop::OpenHelpPage), else 0.
#pragma once

#include <cstdint>
#include <string>

#include "host/ui/desktop.h"

namespace host::ui {

inline constexpr std::int32_t kDialogCancelled = 2001;  // CDERR cancel with CancelError
inline constexpr std::int32_t kDialogBufferTooSmall = 12291;  // FNERR_BUFFERTOOSMALL
inline constexpr std::int32_t kDialogPrintSetup = 64;        // PD_PRINTSETUP
inline constexpr int kDefaultMaxFileSize = 260;
// The help commands ShowHelp takes.
inline constexpr std::int32_t kHelpContext = 1;   // HELP_CONTEXT
inline constexpr std::int32_t kHelpContents = 3;  // HELP_CONTENTS

class clsCommonDialog {
 public:
  explicit clsCommonDialog(Desktop& desktop) : desktop_(desktop) {}

  // Texts.
  std::string filename, FileTitle, Filter, InitDir, DialogTitle, DefaultExt, FontName, HelpFile,
      HelpKey, HelpContext;
  // 32-bit numbers.
  std::int32_t Flags = 0, MaxFileSize = 0, Color = 0, Copies = 0, FromPage = 0, ToPage = 0, Min = 0,
               Max = 0, FontSize = 0, HelpCommand = 0, hdc = 0;
  std::int16_t FilterIndex = 0;
  bool CancelError = false, FontBold = false, FontItalic = false, FontUnderline = false,
       FontStrikethru = false, PrinterDefault = false;
  // Set only: the owner window; template and hook are kept and not used.
  std::int32_t hWnd = 0, TemplateID = 0, HookAddress = 0;

  std::int32_t Action() const { return action_; }
  std::int32_t APIReturn() const { return api_return_; }
  std::int32_t ExtendedError() const { return extended_error_; }
  // The filter as the dialog structure got it: each "|" a NUL, one NUL added.
  const std::string& passed_filter() const { return passed_filter_; }

  void ShowOpen() { ShowFile(DialogKind::kOpen); }
  void ShowSave() { ShowFile(DialogKind::kSave); }
  void ShowColor();
  void ShowFont();
  void ShowPrinter();
  void ShowHelp();

 private:
  void ShowFile(DialogKind kind);
  // Clears the results (APIReturn and ExtendedError).
  void Clear();
  // Clears the results, sets Action, and answers a request of that kind.
  DialogRequest Begin(std::int32_t action, DialogKind kind);
  void Cancelled();

  Desktop& desktop_;
  std::int32_t action_ = 0;
  std::int32_t api_return_ = 0;
  std::int32_t extended_error_ = 0;
  std::string passed_filter_;
};

// The chosen path, trimmed and left-aligned in 260 characters; an empty
// text on cancel or failure.
std::string OpenFileDialog(Desktop& desktop, const std::string& title,
                           const std::string& initial_folder, const std::string& file_name,
                           const std::string& filter, std::int32_t flags, std::int32_t owner);
// The printer set-up dialog: on confirm *out becomes PrinterDefault as a
// number text; on cancel it is left unchanged.
void PrinterSetupDialog(Desktop& desktop, std::int32_t owner, std::string* out);

}  // namespace host::ui
