// The desktop's snapshot and the page's input as JSON: what the server hands
// the page and what it takes from it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/ui/desktop.h"
#include "web_answerer.h"

namespace qmdesk {

// The question as the page reads it (null for none).
nlohmann::json QuestionJson(const Question& question);

// The snapshot with the question the answerer waits for, as the JSON text
// the server serves.
std::string SnapshotText(const host::ui::Snapshot& snapshot, const Question& question);

// Why an input was not taken, as an HTTP status: 400 malformed, 404 for a
// form or control the snapshot does not hold.
struct InputError {
  int status = 0;
  std::string why;
};

// The input the JSON names: {"kind": "click" | "type" | "key" | "close" |
// "button" | "cell", "form": ID (0: the top modal or active form),
// "control", "index", "text", "key", "shift", "action" ("click" | "type" |
// "zoom" | "dblclick" | "button" | "rightclick"), "row", "col"}. Checked against the snapshot for the form and
// control; whether the control takes input is the desktop's to decide.
bool ParseInput(const std::string& body, const host::ui::Snapshot& snapshot,
                host::ui::Input* out, InputError* error);

// The answer to a question: {"question": N, "button": B} for a box,
// {"question": N} for the error display, {"question": N, "confirmed": bool,
// "path": text, "copies": n} for a dialog; {"question": N, "browse": folder}
// lists another folder in a file dialog.
bool ParseAnswer(const std::string& body, Answer* out, InputError* error);

}  // namespace qmdesk
