// Console progress meter: one line on a terminal, redrawn in place.
//
//   Posting batches [##########..........]  50%  Bank - TD1
//
// The line shows the caption, a bar of the position, the percentage and the
// text (its line break shown as " - ", other control characters as blanks, so
// that no text from a record can steer the terminal), cut to the width of the
// terminal. It is redrawn on Refresh when it changed, and ended with a line
// break on Close. When drawing is off (stderr is no terminal) the meter is
// silent but opens and answers like any other, so runs go on unchanged.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "host/meter/meter.h"

namespace host::meter {

struct ConsoleMeterOptions {
  bool draw = true;
  int columns = 80;  // width of the terminal line
  // Asked on each Refresh of a meter opened with a first flag of 1; true
  // makes Refresh answer 1. Without it the meter never cancels.
  std::function<bool()> cancel_requested = {};
};

class ConsoleMeter : public Meter {
 public:
  // Draws on `out`, which must outlive the meter.
  ConsoleMeter(std::ostream& out, ConsoleMeterOptions options);
  // Ends the line of a meter still open.
  ~ConsoleMeter() override;

  bool Open(std::string_view caption, std::uint16_t flag1, std::uint16_t flag2) override;
  void Close() override;
  void SetPosition(int position) override;
  void SetText(std::string_view text) override;
  int Refresh() override;

 private:
  std::string Line() const;

  std::ostream& out_;
  ConsoleMeterOptions options_;
  bool open_ = false;
  bool cancellable_ = false;
  std::string caption_;
  std::string text_;
  int position_ = 0;
  std::string drawn_;  // the line on screen; empty when nothing is drawn
};

// Meters on stderr, drawn only when stderr is a terminal, as wide as it.
MeterFactory ConsoleMeterFactory(std::function<bool()> cancel_requested = {});

}  // namespace host::meter
