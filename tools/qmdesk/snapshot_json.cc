#include "snapshot_json.h"

#include <algorithm>
#include <map>
#include <utility>

namespace qmdesk {

namespace ui = host::ui;
using nlohmann::json;

namespace {

const char* DialogKindName(ui::DialogKind kind) {
  switch (kind) {
    case ui::DialogKind::kOpen: return "open";
    case ui::DialogKind::kSave: return "save";
    case ui::DialogKind::kColor: return "color";
    case ui::DialogKind::kFont: return "font";
    case ui::DialogKind::kPrinter: return "printer";
  }
  return "open";
}

json BoxJson(const ui::BoxRequest& box) {
  return {{"prompt", box.prompt},
          {"title", box.title},
          {"style", box.style},
          {"buttons", ui::BoxButtons(box.style)}};
}


// A member of the expected type, or the default when absent; false when
// present with another type.
template <typename T>
bool Member(const json& j, const char* name, T* out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  try {
    *out = it->get<T>();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

bool Malformed(InputError* error, std::string why) {
  *error = {400, std::move(why)};
  return false;
}

}  // namespace

json QuestionJson(const Question& q) {
  json j = {{"number", q.number}};
  switch (q.kind) {
    case Question::Kind::kNone:
      return nullptr;
    case Question::Kind::kBox:
      j["kind"] = "box";
      j["box"] = BoxJson(q.box);
      break;
    case Question::Kind::kErrors: {
      j["kind"] = "errors";
      json list = json::array();
      for (const auto& m : q.errors) list.push_back({{"priority", m.priority}, {"text", m.text}});
      j["errors"] = std::move(list);
      break;
    }
    case Question::Kind::kDialog: {
      j["kind"] = "dialog";
      json filters = json::array();
      for (const auto& [description, pattern] : q.dialog.filters) {
        filters.push_back({{"description", description}, {"pattern", pattern}});
      }
      j["dialog"] = {{"kind", DialogKindName(q.dialog.kind)},
                     {"title", q.dialog.title},
                     {"folder", q.dialog.initial_folder},
                     {"file", q.dialog.file_name},
                     {"filters", std::move(filters)}};
      json entries = json::array();
      for (const auto& e : q.entries) entries.push_back({{"name", e.name}, {"folder", e.folder}});
      j["dialog"]["entries"] = std::move(entries);
      break;
    }
  }
  return j;
}

json SnapshotJson(const ui::Snapshot& s, const Question& question) {
  json forms = json::array();
  for (const auto& f : s.forms) {
    forms.push_back({{"id", f.id},
                     {"name", f.name},
                     {"caption", f.caption},
                     {"visible", f.visible},
                     {"left", f.left},
                     {"top", f.top},
                     {"width", f.width},
                     {"height", f.height},
                     {"focus", f.focus},
                     {"starting", f.starting},
                     {"document", f.document},
                     {"document_name", f.document_name}});
  }
  json controls = json::array();
  for (const auto& c : s.controls) {
    json j = {{"form", c.form},
              {"name", c.name},
              {"kind", c.kind},
              {"left", c.left},
              {"top", c.top},
              {"width", c.width},
              {"height", c.height},
              {"visible", c.visible},
              {"enabled", c.enabled},
              {"caption", c.caption},
              {"text", c.text},
              {"value", c.value},
              {"container", c.container}};
    if (c.index != ui::kNoIndex) j["index"] = c.index;
    if (!c.tooltip.empty()) j["tooltip"] = c.tooltip;
    if (!c.items.empty()) j["items"] = c.items;
    if (c.label_width > 0) j["labelwidth"] = c.label_width;
    if (c.kind == "SSTab" || c.kind == "TabStrip") j["selected"] = c.selected;
    // The font only where it is not the standard one (most controls).
    if (c.has_font && !(c.font == ui::Font{})) {
      j["font"] = {{"name", c.font.name},           {"size", c.font.size},
                   {"bold", c.font.bold},           {"italic", c.font.italic},
                   {"underline", c.font.underline}, {"strike", c.font.strikethrough}};
    }
    if (!c.columns.empty()) {
      j["columns"] = c.columns;
      j["cells"] = c.cells;
      j["captions"] = c.captions;
      j["hidden"] = c.hidden;
      j["readonly"] = c.read_only;
      j["widths"] = c.widths;
      j["aligns"] = c.alignments;
      j["row"] = c.row;
      j["rows"] = c.rows;
      if (c.counting) j["counting"] = true;
      j["toprow"] = c.top_row;
      j["blank"] = c.blank_row;
      if (std::find(c.buttons.begin(), c.buttons.end(), true) != c.buttons.end()) {
        j["buttons"] = c.buttons;
      }
      if (c.edit_count > 0) {
        j["edit"] = {{"row", c.edit_row}, {"col", c.edit_col}, {"count", c.edit_count}};
      }
      if (c.control_row > 0) {
        j["control"] = {{"row", c.control_row}, {"col", c.control_col}, {"text", c.control_text}};
      }
      // Formats only where a cell is not drawn plainly: each such cell as
      // [bold, fore, back] (colours 0x00BBGGRR), null for a plain one.
      bool styled = false;
      json formats = json::array();
      for (const auto& line : c.formats) {
        json row = json::array();
        for (const ui::CellFormat& f : line) {
          if (f == ui::CellFormat{}) {
            row.push_back(nullptr);
          } else {
            styled = true;
            row.push_back({f.bold, f.fore, f.back});
          }
        }
        formats.push_back(std::move(row));
      }
      if (styled) j["formats"] = std::move(formats);
    } else if (!c.buttons.empty()) {
      j["buttons"] = c.buttons;  // a field edit control's {finder, New, zoom}
      if (!c.style.empty()) j["style"] = c.style;
      if (!c.mask.empty()) j["mask"] = c.mask;
      if (c.zoom_enabled) j["zoomenabled"] = true;
    }
    if (c.drag) j["drag"] = true;
    if (!c.headers.empty()) {
      j["headers"] = c.headers;
      j["cells"] = c.cells;
      j["row"] = c.row;
    }
    if (!c.levels.empty()) {
      j["levels"] = c.levels;
      j["checked"] = c.checked;
      j["checkboxes"] = c.checkboxes;
    }
    if (c.kind == "Menu" && !c.checked.empty() && c.checked.front()) j["checked"] = true;
    if (c.kind == "AccpacPeriodPicker") {
      j["year"] = c.year;
      j["period"] = c.period;
    }
    controls.push_back(std::move(j));
  }
  json boxes = json::array();
  for (const auto& b : s.boxes) boxes.push_back(BoxJson(b));
  return {{"revision", s.revision},   {"forms", std::move(forms)},
          {"controls", std::move(controls)}, {"modal", s.modal_stack},
          {"boxes", std::move(boxes)}, {"pointer", s.mouse_pointer},
          {"popup", s.popup},         {"question", QuestionJson(question)},
          {"help", {{"count", s.help_pages}, {"page", s.help_page}}}};
}

bool ParseInput(const std::string& body, const ui::Snapshot& snapshot, ui::Input* out,
                InputError* error) {
  const json j = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return Malformed(error, "not a JSON object");
  static const std::map<std::string, ui::Input::Kind> kKinds = {
      {"click", ui::Input::Kind::kClick}, {"type", ui::Input::Kind::kType},
      {"key", ui::Input::Kind::kKey},     {"close", ui::Input::Kind::kClose},
      {"button", ui::Input::Kind::kButton}, {"cell", ui::Input::Kind::kCell},
      {"drag", ui::Input::Kind::kDrag},     {"scroll", ui::Input::Kind::kScroll}};
  static const std::map<std::string, ui::CellAction> kActions = {
      {"click", ui::CellAction::kClick}, {"type", ui::CellAction::kType},
      {"zoom", ui::CellAction::kZoom}, {"dblclick", ui::CellAction::kDblClick},
      {"button", ui::CellAction::kButton}, {"rightclick", ui::CellAction::kRightClick},
      {"edit", ui::CellAction::kEdit}, {"restore", ui::CellAction::kRestore}};
  // A cell typed or an editor opened may move on to the next cell that
  // takes typing: across (Tab) or down (Enter).
  static const std::map<std::pair<ui::CellAction, std::string>, ui::CellAction> kMoves = {
      {{ui::CellAction::kType, "across"}, ui::CellAction::kTypeAcross},
      {{ui::CellAction::kType, "down"}, ui::CellAction::kTypeDown},
      {{ui::CellAction::kEdit, "across"}, ui::CellAction::kEditAcross},
      {{ui::CellAction::kEdit, "down"}, ui::CellAction::kEditDown}};
  std::string kind, action = "click", move;
  ui::Input in;
  if (!Member(j, "kind", &kind) || !Member(j, "form", &in.form) ||
      !Member(j, "control", &in.control) || !Member(j, "index", &in.index) ||
      !Member(j, "text", &in.text) || !Member(j, "key", &in.key) ||
      !Member(j, "shift", &in.shift) || !Member(j, "action", &action) ||
      !Member(j, "row", &in.row) || !Member(j, "col", &in.col) || !Member(j, "x", &in.x) ||
      !Member(j, "y", &in.y) || !Member(j, "move", &move) ||
      !Member(j, "revision", &in.revision)) {
    return Malformed(error, "a member has the wrong type");
  }
  auto k = kKinds.find(kind);
  auto a = kActions.find(action);
  if (k == kKinds.end() || a == kActions.end()) return Malformed(error, "unknown kind or action");
  in.kind = k->second;
  in.action = a->second;
  if (!move.empty()) {
    auto m = kMoves.find({in.action, move});
    if (m == kMoves.end()) return Malformed(error, "unknown move");
    in.action = m->second;
  }
  if (in.form != 0) {
    bool found = false;
    for (const auto& f : snapshot.forms) found = found || f.id == in.form;
    if (!found) {
      *error = {404, "no such form"};
      return false;
    }
  }
  if (!in.control.empty()) {
    bool found = false;
    for (const auto& c : snapshot.controls) {
      found = found || ((in.form == 0 || c.form == in.form) && c.index == in.index &&
                        ui::Upper(c.name) == ui::Upper(in.control));
    }
    if (!found) {
      *error = {404, "no such control"};
      return false;
    }
  }
  *out = std::move(in);
  return true;
}

bool ParseAnswer(const std::string& body, Answer* out, InputError* error) {
  const json j = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return Malformed(error, "not a JSON object");
  Answer a;
  if (!j.contains("question") || !Member(j, "question", &a.number) ||
      !Member(j, "button", &a.button) || !Member(j, "confirmed", &a.dialog.confirmed) ||
      !Member(j, "path", &a.dialog.path) || !Member(j, "copies", &a.dialog.copies) ||
      !Member(j, "browse", &a.browse)) {
    return Malformed(error, "a member is missing or has the wrong type");
  }
  *out = std::move(a);
  return true;
}

}  // namespace qmdesk
