// Small steps the Batch Entry sub-forms share: a field's text as a form
// shows it, a control of the form enabled or shown by name (a control the
// form does not have is left alone), a combo box's choice, an event's
// argument as text and a message's comma-separated list of texts.
#pragma once

#include <string>
#include <vector>

#include "host/core/text.h"
#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

// A field's text without its surrounding blanks ("" when it cannot be read).
inline std::string FieldTextOf(host::ui::DataSource* source, const std::string& field) {
  try {
    return source != nullptr && source->active()
               ? host::core::Trimmed(source->FieldValue(field).Text())
               : std::string();
  } catch (const host::ui::UiException&) {
    return {};
  }
}

inline void EnableControl(host::ui::Form& form, const std::string& name, bool enabled) {
  if (host::ui::Control* c = form.Find(name); c != nullptr) c->Set(host::ui::props::kEnabled, enabled);
}

inline void ShowControl(host::ui::Form& form, const std::string& name, bool shown) {
  if (host::ui::Control* c = form.Find(name); c != nullptr) c->Set(host::ui::props::kVisible, shown);
}

// The item a combo box shows: the one its text names (the page chooses by
// text), else its ListIndex; -1 for none.
inline int ChosenItem(const host::ui::Control& list) {
  const std::string text = list.Get(host::ui::props::kText).Text();
  for (std::size_t i = 0; i < list.items().size(); ++i) {
    if (list.items()[i] == text) return static_cast<int>(i);
  }
  return static_cast<int>(list.Get(host::ui::props::kListIndex).Int());
}

// Chooses item `index` of a combo box: its ListIndex and its text.
inline void ChooseItem(host::ui::Control& list, int index) {
  list.Set(host::ui::props::kListIndex, index);
  const bool in = index >= 0 && static_cast<std::size_t>(index) < list.items().size();
  list.Set(host::ui::props::kText, in ? list.items()[static_cast<std::size_t>(index)] : std::string());
}

// An event's argument `i` as text ("" when the event has fewer).
inline std::string ArgText(const host::ui::Event& e, std::size_t i) {
  return e.args.size() > i ? e.args[i].Text() : std::string();
}

// The texts of a comma-separated list, empty ones kept ("" gives none).
inline std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> cells;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(',', from)) != std::string::npos; from = at + 1) {
    cells.push_back(text.substr(from, at - from));
  }
  if (!text.empty()) cells.push_back(text.substr(from));
  return cells;
}

}  // namespace screens::batch_entry
