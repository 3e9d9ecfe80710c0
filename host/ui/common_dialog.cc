// The common dialogs over the desktop's answerer.
#include "host/ui/common_dialog.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "host/core/text.h"

namespace host::ui {
namespace {

// The filter text split at its bars into description and pattern pairs.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no bar behind it. It is kept even when empty, so "All|" still gives the pair
  // "All" and ""; an empty filter gives no pair.
  if (!filter.empty()) parts.push_back(part);
  std::vector<std::pair<std::string, std::string>> pairs;
  // Steps by two and drops a description left without a pattern: "A|*.a|B" gives one pair.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

}  // namespace

void clsCommonDialog::Clear() {
  api_return_ = 0;
  extended_error_ = 0;
}

// Clears the results of the dialog shown before, so that APIReturn and ExtendedError speak of this
// one alone.
DialogRequest clsCommonDialog::Begin(std::int32_t action, DialogKind kind) {
  Clear();
  action_ = action;
  DialogRequest request;
  request.kind = kind;
  return request;
}

// Without CancelError a cancel shows just as a zero api_return_. The file, font and printer
// dialogs end here; ShowColor raises instead.
void clsCommonDialog::Cancelled() {
  api_return_ = 0;
  if (CancelError) extended_error_ = kDialogCancelled;
}

void clsCommonDialog::ShowFile(DialogKind kind) {
  Clear();
  // Keeps the filter as a list of NUL-ended strings: "A|*.a" becomes A, NUL, *.a, NUL, and the
  // string's own terminator gives the second NUL that closes the list. The request below takes the
  // pairs from Filter itself.
  passed_filter_ = Filter;
  for (char& c : passed_filter_) {
    if (c == '|') c = '\0';
  }
  passed_filter_.push_back('\0');
  const int n = MaxFileSize > 0 ? MaxFileSize : kDefaultMaxFileSize;
  // The buffers hold n - 1 characters and a NUL.
  DialogRequest request;
  request.kind = kind;
  request.title = DialogTitle;
  request.initial_folder = InitDir;
  request.file_name = filename.substr(0, static_cast<std::size_t>(n - 1));
  request.filters = FilterPairs(Filter);
  const DialogAnswer answer = desktop_.Dialog(request);
  if (!answer.confirmed) return Cancelled();
  // A path that does not fit leaves filename and FileTitle as they were and api_return_ at 0: with
  // MaxFileSize 100, 99 characters pass and 100 fail.
  if (answer.path.size() > static_cast<std::size_t>(n - 1)) {
    extended_error_ = kDialogBufferTooSmall;
    return;
  }
  api_return_ = 1;
  filename = answer.path;
  const auto slash = answer.path.find_last_of('/');
  FileTitle = slash == std::string::npos ? answer.path : answer.path.substr(slash + 1);
}

void clsCommonDialog::ShowColor() {
  DialogRequest request = Begin(3, DialogKind::kColor);
  request.color = Color;
  const DialogAnswer answer = desktop_.Dialog(request);
  if (answer.confirmed) {
    api_return_ = 1;
    Color = answer.color;
    return;
  }
  // Here a cancel leaves by an exception, so callers that set CancelError must catch it.
  if (CancelError) Raise(kErrCancelPressed, "clsCommonDialog", "Cancel Pressed");
}

// A cancel leaves the font properties untouched. The size is rounded twice, to tenths and then to
// whole points, halves to even in the default rounding mode: 11.46 becomes 11.5 and then 12, while
// 10.46 becomes 10.5 and then 10.
void clsCommonDialog::ShowFont() {
  DialogRequest request = Begin(4, DialogKind::kFont);
  request.font_name = FontName.substr(0, 31);  // a 32-character face name with its NUL
  request.font_size = FontSize;
  request.color = Color;
  const DialogAnswer answer = desktop_.Dialog(request);
  if (!answer.confirmed) return Cancelled();
  api_return_ = 1;
  FontBold = answer.bold;
  FontItalic = answer.italic;
  FontUnderline = answer.underline;
  FontStrikethru = answer.strikethru;
  FontName = answer.font_name.substr(0, 31);
  // The dialog answers tenths of a point.
  FontSize = static_cast<std::int32_t>(std::nearbyint(std::nearbyint(answer.font_size * 10) / 10));
  Color = answer.color;
}

void clsCommonDialog::ShowPrinter() {
  const DialogAnswer answer = desktop_.Dialog(Begin(5, DialogKind::kPrinter));
  if (!answer.confirmed) return Cancelled();
  api_return_ = 1;
  // The structure carries them as 16-bit values.
  Copies = static_cast<std::int16_t>(answer.copies);
  // Values outside -32768 to 32767 wrap: 40000 becomes -25536.
  FromPage = static_cast<std::int16_t>(answer.from_page);
  ToPage = static_cast<std::int16_t>(answer.to_page);
  // Min and Max are the object's own values, not the answer's, and are narrowed the same way.
  Min = static_cast<std::int16_t>(Min);
  Max = static_cast<std::int16_t>(Max);
}

// HelpFile is used as a folder of HTML pages. api_return_ becomes 1 when a page opened; otherwise
// it stays 0 and no error is set.
void clsCommonDialog::ShowHelp() {
  Clear();
  action_ = 6;
  if (HelpFile.empty()) return;
  const std::filesystem::path book(HelpFile);
  // A context or key names a page of the book, never a path.
  const auto page = [&book](const std::string& name) {
    // A refused name gives an empty string, which the loop below skips.
    const bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos &&
                       name != "." && name != "..";
    return plain ? (book / (name + ".html")).string() : std::string();
  };
  std::vector<std::string> pages;
  if (HelpCommand == kHelpContents) {
    pages.push_back((book / "index.html").string());
  } else if (HelpCommand == kHelpContext) {
    // The context's page is tried first; the key's page opens when that one does not.
    pages.push_back(page(std::string(host::core::TrimBlanksBothEnds(HelpContext))));
    pages.push_back(page(std::string(host::core::TrimBlanksBothEnds(HelpKey))));
  }
  for (const std::string& p : pages) {
    if (!p.empty() && desktop_.OpenHelpPage(p)) {
      api_return_ = 1;
      return;
    }
  }
}

// Answers the path padded with blanks to kDefaultMaxFileSize, or an empty string after a cancel, a
// dialog error or a UiException. Callers must trim the padding before using the path.
std::string OpenFileDialog(Desktop& desktop, const std::string& title,
                           const std::string& initial_folder, const std::string& file_name,
                           const std::string& filter, std::int32_t flags, std::int32_t owner) {
  try {
    clsCommonDialog d(desktop);
    d.filename = file_name;
    d.InitDir = initial_folder;
    d.Filter = filter;
    d.DialogTitle = title;
    d.Flags = flags;
    d.MaxFileSize = kDefaultMaxFileSize;
    d.hWnd = owner;
    d.CancelError = true;
    d.ShowOpen();
    if (d.ExtendedError() != 0 || d.APIReturn() == 0) return {};
    std::string path(host::core::TrimBlanksBothEnds(d.filename));
    // ShowFile let through at most kDefaultMaxFileSize - 1 characters, so this lengthens the path
    // and cuts nothing.
    path.resize(kDefaultMaxFileSize, ' ');
    return path;
  } catch (const UiException&) {
    return {};
  }
}

void PrinterSetupDialog(Desktop& desktop, std::int32_t owner, std::string* out) {
  clsCommonDialog d(desktop);
  d.hWnd = owner;
  d.Flags = kDialogPrintSetup;
  d.CancelError = true;
  d.ShowPrinter();
  // *out is written after a confirmed dialog alone; on a cancel the caller's text stays.
  if (d.ExtendedError() == 0 && d.APIReturn() == 1) *out = std::to_string(d.PrinterDefault ? -1 : 0);
}

}  // namespace host::ui
