// A dialog answerer for tests that stands before another (the scripted
// user): `before` runs once, just before the box whose prompt is `prompt`
// is answered (another session's release of a lock, say).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/ui/dialogs.h"

namespace host::testing {

class AnswerAfter final : public ui::DialogAnswerer {
 public:
  AnswerAfter(ui::Desktop& desktop, ui::DialogAnswerer& inner, std::string prompt,
              std::function<void()> before)
      : desktop_(desktop), inner_(inner), prompt_(std::move(prompt)), before_(std::move(before)) {
    desktop_.set_answerer(this);
  }
  ~AnswerAfter() override { desktop_.set_answerer(&inner_); }
  int MessageBox(const ui::BoxRequest& r) override {
    if (r.prompt == prompt_ && before_) std::exchange(before_, nullptr)();
    return inner_.MessageBox(r);
  }
  void ShowErrors(const std::vector<services::PostedMessage>& m) override { inner_.ShowErrors(m); }
  ui::DialogAnswer Dialog(const ui::DialogRequest& r) override { return inner_.Dialog(r); }

 private:
  ui::Desktop& desktop_;
  ui::DialogAnswerer& inner_;
  std::string prompt_;
  std::function<void()> before_;
};

}  // namespace host::testing
