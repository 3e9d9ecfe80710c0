// frmQMPrAutoQuery, the accept/reject dialog of a continuous-forms run:
// its controls, the rules of its two boxes and its answers.
#include "accept_reject_form.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "host/core/text.h"
#include "host/ui/desktop.h"
#include "host/ui/names.h"
#include "screens/framework/screen_messages.h"

namespace screens::batch_processing {

namespace ui = host::ui;

namespace {

constexpr char kDialog[] = "frmQMPrAutoQuery";
constexpr char kCaption[] = "Accept/Reject Continuous Cheque Forms";
constexpr std::int32_t kAcceptAll = 23700, kRejectAll = 23701, kAcceptUntil = 23702;
constexpr std::int32_t kRunDone = 23705, kRunCancelled = 23706, kSureToCancel = 23707;
constexpr std::int32_t kCheque = 23708, kReceipt = 23709, kRejectUntil = 23711;
constexpr std::int32_t kTotal = 23713, kFrom = 23715;
// ScreenText resolves these two with an English text as second argument; the numbers above go to
// GetMsg.
constexpr std::int32_t kContinue = 1259, kCancel = 1261;

// Geometry in twips.
constexpr double kWidth = 5400, kMargin = 120, kRow = 300, kGap = 60;

// Reads the leading digits only: "103x" gives 103, and text without a leading number gives 0,
// which ClampUntil then lifts into the run.
std::int32_t Whole(const std::string& text) {
  return static_cast<std::int32_t>(std::strtol(host::core::Trimmed(text).c_str(), nullptr, 10));
}

}  // namespace

// Both ends are inclusive, hence the - 1: next number 101 with 5 documents gives 101 to 105, and 0
// with 0 gives 1 to 1. A first number of at least 1 is what lets CallOfAnswer tell a given-up run
// (last 0) from a real one.
RunNumbers NumbersOfRun(std::int32_t next_number, std::int32_t documents) {
  RunNumbers r;
  r.first = next_number <= 0 ? 1 : next_number;
  r.last = r.first + (documents <= 0 ? 1 : documents) - 1;
  return r;
}

// Accept is settled first because reject is then measured against it. In a run 101 to 105, accept
// 110 and reject 103 become 105 and 105; accept 103 and reject 0 become 103 and 103. Equal numbers
// mean no spoiled forms. std::clamp needs run.first <= run.last.
void ClampUntil(const RunNumbers& run, std::int32_t* accept, std::int32_t* reject) {
  *accept = std::clamp(*accept, run.first, run.last);
  if (*reject > run.last) *reject = run.last;
  if (*reject < run.first || *reject < *accept) *reject = *accept;
}

// With first 101, a partial answer of 103 and 104 gives status 2, range 101 to 104 and last value
// 103; reject-all gives status 0, last value 0 and kEveryNumber as the end, passed on unchanged.
NumberingCall CallOfAnswer(const RunAnswer& answer, std::int32_t first) {
  NumberingCall c;
  if (answer.last < first) return c;  // nothing to record
  c.send = true;
  c.status = answer.last_accepted < first ? 0 : 2;
  c.start = first;
  c.end = answer.last;
  c.last_value = answer.last_accepted;
  return c;
}

// Builds the form, hooks up its handlers and blocks in the modal Show; the handlers write the
// result into the local answer, which is returned once the form is hidden.
RunAnswer AskAcceptReject(const framework::ScreenServices& services, bool receipts, bool printed,
                          const RunNumbers& run, bool may_cancel, ui::Form* owner) {
  // Starts as the given-up answer, so a missing desktop or message module, or a form that ends
  // without a choice, records nothing.
  RunAnswer answer{RunAnswerMode::kPartial, 0, 0};
  if (services.desktop == nullptr || services.messages == nullptr) return answer;
  framework::MessageModule& m = *services.messages;
  ui::Form& form = services.desktop->NewForm(kDialog);
  form.Set(ui::props::kCaption, std::string(kCaption));
  // The word is put into the message texts; the capitalised copy serves the "from" caption. An
  // empty word is kept as it is, since substr(1) would throw on it.
  const std::string word = m.GetMsg(receipts ? kReceipt : kCheque);
  const std::string word_capital =
      word.empty() ? word : std::string(1, static_cast<char>(std::toupper(word[0]))) + word.substr(1);
  double y = kMargin;
  // y is captured by reference, so a control lands at the current height; the caller moves y on
  // afterwards.
  const auto row = [&](ui::Control& c, double left = kMargin, double width = kWidth - 2 * kMargin) {
    c.Move(left, y, width, kRow);
  };
  ui::Control& message = form.Add(ui::ControlKind::kLabel, "panelmessage");
  message.Set(ui::props::kCaption, m.GetMsg(printed ? kRunDone : kRunCancelled, ui::Value(word)));
  row(message);
  y += kRow + kGap;
  const std::pair<const char*, std::string> labels[] = {
      {"lblTotalCheques", std::to_string(run.last - run.first + 1)},
      {"lblFromCheques", std::to_string(run.first)},
      {"lblToCheques", std::to_string(run.last)}};
  const std::string captions[] = {m.GetMsg(kTotal, ui::Value(word)), m.GetMsg(kFrom, ui::Value(word_capital)),
                                  "to"};
  for (int i = 0; i < 3; ++i) {
    ui::Control& l = form.Add(ui::ControlKind::kLabel, "lblMessage", i);
    l.Set(ui::props::kCaption, captions[i]);
    l.Move(kMargin, y, 2600, kRow);
    ui::Control& v = form.Add(ui::ControlKind::kLabel, labels[i].first);
    v.Set(ui::props::kCaption, labels[i].second);
    v.Move(kMargin + 2700, y, 1500, kRow);
    y += kRow;
  }
  y += kGap;
  // The order is fixed: the index of an option is what chosen() returns and the Continue handler
  // switches on.
  const std::string options[] = {m.GetMsg(kAcceptAll, ui::Value(word)), m.GetMsg(kRejectAll, ui::Value(word)),
                                 "Partially accept"};
  for (int i = 0; i < 3; ++i) {
    ui::Control& o = form.Add(ui::ControlKind::kOptionButton, "optChecks", i);
    o.Set(ui::props::kCaption, options[i]);
    row(o);
    y += kRow;
  }
  ui::Control& panel = form.Add(ui::ControlKind::kFrame, "PanelChecks");
  panel.Move(kMargin, y, kWidth - 2 * kMargin, 2 * kRow + 3 * kGap);
  const std::string until[] = {m.GetMsg(kAcceptUntil, ui::Value(word)), m.GetMsg(kRejectUntil, ui::Value(word))};
  for (int i = 0; i < 2; ++i) {
    ui::Control& l = form.Add(ui::ControlKind::kLabel, "lbllastCheck", i, &panel);
    l.Set(ui::props::kCaption, until[i]);
    l.Move(2 * kMargin, y + kGap + i * (kRow + kGap), 2800, kRow);
    ui::Control& box = form.Add(ui::ControlKind::kTextBox, "txtLastCheck", i, &panel);
    // Both boxes start at the last number, so a partial answer left untouched accepts the whole
    // run.
    box.Set(ui::props::kText, std::to_string(run.last));
    box.Move(2 * kMargin + 2900, y + kGap + i * (kRow + kGap), 1800, kRow);
  }
  y += 2 * kRow + 4 * kGap;
  ui::Control& go = form.Add(ui::ControlKind::kCommandButton, "APP_Save_Button");
  go.Set(ui::props::kCaption, services.ScreenText(kContinue, "C&ontinue"));
  go.Move(kMargin, y, 1200, 360);
  ui::Control& cancel = form.Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  cancel.Set(ui::props::kCaption, services.ScreenText(kCancel, "&Cancel"));
  cancel.Move(kWidth - kMargin - 1200, y, 1200, 360);
  cancel.Set(ui::props::kCancel, true);
  cancel.Set(ui::props::kEnabled, may_cancel);
  form.Move(0, 0, kWidth, y + 360 + 2 * kMargin);

  const auto chosen = [&form] {
    for (int i = 0; i < 3; ++i)
      if (form.Item("optChecks", i).Get(ui::props::kValue).Bool()) return i;
    return 2;
  };
  const auto show_panel = [&] { panel.Set(ui::props::kVisible, chosen() == 2); };
  // A printed run proposes accept-all, a cancelled one reject-all. The click handlers are not
  // attached yet, so the panel is set by a direct call.
  form.Item("optChecks", printed ? 0 : 1).Set(ui::props::kValue, true);
  show_panel();
  for (int i = 0; i < 3; ++i) form.Item("optChecks", i).On(ui::events::kClick, [&](ui::Event&) { show_panel(); });
  const auto box = [&form](int i) -> ui::Control& { return form.Item("txtLastCheck", i); };
  for (int i = 0; i < 2; ++i) {
    // A blanked box becomes 1 at once, even if that is outside the run; losing the focus clamps
    // it. Reject-until is open only while accept-until is below the last number: in 101 to 105,
    // 104 opens it and 105 closes it.
    box(i).On(ui::events::kChange, [&, i](ui::Event&) {
      for (int j = 0; j < 2; ++j)
        if (host::core::Trimmed(box(j).Get(ui::props::kText).Text()).empty())
          box(j).Set(ui::props::kText, std::string("1"));
      if (i == 0) box(1).Set(ui::props::kEnabled, Whole(box(0).Get(ui::props::kText).Text()) < run.last);
    });
    // Leaving either box rewrites both, because the lower limit of reject depends on accept.
    box(i).On(ui::events::kLostFocus, [&](ui::Event&) {
      std::int32_t accept = Whole(box(0).Get(ui::props::kText).Text());
      std::int32_t reject = Whole(box(1).Get(ui::props::kText).Text());
      ClampUntil(run, &accept, &reject);
      box(0).Set(ui::props::kText, std::to_string(accept));
      box(1).Set(ui::props::kText, std::to_string(reject));
    });
  }
  go.On(ui::events::kClick, [&](ui::Event&) {
    switch (chosen()) {
      case 0: answer = {RunAnswerMode::kAcceptAll, kEveryNumber, kEveryNumber}; break;
      case 1: answer = {RunAnswerMode::kRejectAll, 0, kEveryNumber}; break;
      default: {
        // Clamped again here so that the answer doesn't depend on a box having lost the focus
        // first.
        std::int32_t accept = Whole(box(0).Get(ui::props::kText).Text());
        std::int32_t reject = Whole(box(1).Get(ui::props::kText).Text());
        ClampUntil(run, &accept, &reject);
        answer = {RunAnswerMode::kPartial, accept, reject};
      }
    }
    form.Hide();
  });
  const auto cancelled = [&] {
    // Nothing is recorded: the whole run is given up.
    if (m.AskYesNo(m.GetMsg(kSureToCancel)) != ui::kAnswerYes) return false;
    answer = {RunAnswerMode::kPartial, 0, 0};
    return true;
  };
  cancel.On(ui::events::kClick, [&](ui::Event&) {
    if (may_cancel && cancelled()) form.Hide();
  });
  // The close box is Cancel: refused without the right.
  form.On(ui::events::kQueryUnload, [&](ui::Event& e) {
    // Other reasons for unloading pass untouched. For the close box the unload is refused even
    // when the user confirms: the form is hidden instead, and DestroyForm below remains the one
    // place that removes it.
    if (e.args.size() < 2 || e.args[1].Int() != ui::kUnloadCloseBox) return;
    e.args[0] = 1;
    if (may_cancel && cancelled()) form.Hide();
  });
  try {
    form.Show(true, owner);
  } catch (...) {
    // A handler may have set an answer before the exception, so it is reset; swallowing the
    // exception also lets the form be destroyed below.
    answer = {RunAnswerMode::kPartial, 0, 0};
  }
  // The handlers hold references to locals of this function, so the form must not outlive the
  // call.
  services.desktop->DestroyForm(form);
  services.desktop->mouse_pointer = ui::kPointerDefault;
  return answer;
}

}  // namespace screens::batch_processing
