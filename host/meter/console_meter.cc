#include "host/meter/console_meter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <utility>

#include "host/core/text.h"

namespace host::meter {
namespace {

constexpr int kBarCells = 20;

// Bytes a terminal might act on: the C0 controls, DEL, and the five bytes
// that Windows-1252 leaves undefined (they convert to C1 controls).
bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == 0x81 || c == 0x8d || c == 0x8f || c == 0x90 || c == 0x9d;
}

// The text on one line: its parts (split at line breaks) without trailing
// blanks, joined by " - "; control bytes become blanks.
std::string OneLine(std::string_view text) {
  std::string line;
  while (true) {
    size_t end = text.find('\n');
    std::string_view part = text.substr(0, end);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) {
      if (!line.empty()) line += " - ";
      for (unsigned char c : part) line += IsControl(c) ? ' ' : static_cast<char>(c);
    }
    if (end == std::string_view::npos) return line;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

ConsoleMeter::ConsoleMeter(std::ostream& out, ConsoleMeterOptions options)
    : out_(out), options_(std::move(options)) {}

ConsoleMeter::~ConsoleMeter() { Close(); }

bool ConsoleMeter::Open(std::string_view caption, std::uint16_t flag1, std::uint16_t) {
  Close();
  open_ = true;
  cancellable_ = flag1 != 0;
  caption_ = OneLine(caption);
  text_.clear();
  position_ = 0;
  Refresh();
  return true;
}

void ConsoleMeter::Close() {
  if (!drawn_.empty()) out_ << '\n' << std::flush;
  drawn_.clear();
  open_ = false;
}

void ConsoleMeter::SetPosition(int position) {
  if (open_) position_ = ClampPosition(position);
}

void ConsoleMeter::SetText(std::string_view text) {
  if (open_) text_ = OneLine(text);
}

int ConsoleMeter::Refresh() {
  if (!open_) return 0;
  if (options_.draw) {
    std::string line = Line();
    if (line != drawn_) {
      // Back to the start of the line, draw, and clear what a longer line
      // before it left behind.
      out_ << '\r' << line << "\x1b[K" << std::flush;
      drawn_ = std::move(line);
    }
  }
  return cancellable_ && options_.cancel_requested && options_.cancel_requested() ? 1 : 0;
}

std::string ConsoleMeter::Line() const {
  int filled = position_ * kBarCells / 100;
  std::string percent = std::to_string(position_);
  std::string line = caption_ + " [" + std::string(filled, '#') +
                     std::string(kBarCells - filled, '.') + "] " +
                     std::string(3 - percent.size(), ' ') + percent + "%";
  if (!text_.empty()) line += "  " + text_;
  // One byte is one column here; the last column stays free so that the
  // terminal never wraps the line.
  if (options_.columns > 1 && line.size() >= static_cast<size_t>(options_.columns)) {
    line.resize(options_.columns - 1);
  }
  return core::Cp1252ToUtf8(line);
}

MeterFactory ConsoleMeterFactory(std::function<bool()> cancel_requested) {
  return [cancel_requested]() -> std::unique_ptr<Meter> {
    ConsoleMeterOptions options;
    options.draw = isatty(STDERR_FILENO) == 1;
    struct winsize size = {};
    if (options.draw && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      options.columns = size.ws_col;
    }
    options.cancel_requested = cancel_requested;
    return std::make_unique<ConsoleMeter>(std::cerr, std::move(options));
  };
}

}  // namespace host::meter
