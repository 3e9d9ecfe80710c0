#include "snapshot_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

namespace {

// JSON text written as nlohmann's dump() writes it (an object's members in
// the order of their names, strings with the same escapes), straight from
// the snapshot: a snapshot is served after every input, and building the
// document first cost more than drawing its cells.
class Writer {
 public:
  explicit Writer(std::string* out) : out_(out) {}

  // An ASCII character a JSON string holds as it is.
  static bool PlainAscii(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
  void Str(std::string_view s) {
    out_->push_back('"');
    for (std::size_t i = 0; i < s.size(); ++i) {
      // A run of characters written as they are goes in at once.
      std::size_t plain = i;
      while (plain < s.size() && PlainAscii(static_cast<unsigned char>(s[plain]))) ++plain;
      if (plain > i) {
        out_->append(s.data() + i, plain - i);
        i = plain - 1;
        continue;
      }
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x80) {
        std::size_t n = Utf8Length(s, i);
        // Text that is no UTF-8 fails as the document's dump fails.
        if (n == 0) {
          (void)json(std::string(s)).dump();
          n = 1;
        }
        out_->append(s.data() + i, n);
        i += n - 1;
      } else if (c == '"' || c == '\\') {
        out_->push_back('\\');
        out_->push_back(static_cast<char>(c));
      } else {
        Control(c);  // below 0x20
      }
    }
    out_->push_back('"');
  }
  void Int(long long v) { out_->append(std::to_string(v)); }
  void Bool(bool v) { out_->append(v ? "true" : "false"); }
  void Null() { out_->append("null"); }
  void Num(double v) {
    if (!std::isfinite(v)) return Null();
    // A whole number of up to five digits (twips, points) is its digits
    // and a fraction of 0, as the shortest form below writes it.
    if (v > -100000 && v < 100000 && v == std::trunc(v) && !(v == 0 && std::signbit(v))) {
      Int(static_cast<long long>(v));
      out_->append(".0");
      return;
    }
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    out_->append(text);
    // A whole number keeps its fraction, as the document's dump writes it.
    if (text.find_first_of(".e") == std::string_view::npos) out_->append(".0");
  }
  void Raw(std::string_view text) { out_->append(text); }
  void Value(const std::string& v) { Str(v); }
  void Value(bool v) { Bool(v); }
  void Value(int v) { Int(v); }
  void Value(double v) { Num(v); }
  // A member of a small object whose members come in the order of their
  // names (a key of plain letters); the first opens the object, End closes it.
  Writer& Key(std::string_view key, bool first = false) {
    out_->append(first ? "{\"" : ",\"");
    out_->append(key);
    out_->append("\":");
    return *this;
  }
  void End() { out_->push_back('}'); }
  // Rows of texts: an array of arrays.
  void Rows(const std::vector<std::vector<std::string>>& rows) {
    out_->push_back('[');
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r > 0) out_->push_back(',');
      Array(rows[r]);
    }
    out_->push_back(']');
  }
  template <typename T>
  void Array(const std::vector<T>& values) {
    out_->push_back('[');
    bool first = true;
    for (const auto& v : values) {
      if (!first) out_->push_back(',');
      first = false;
      if constexpr (std::is_same_v<T, bool>) {
        Bool(v);
      } else {
        Value(v);
      }
    }
    out_->push_back(']');
  }

 private:
  // The bytes of the UTF-8 sequence at `i`; 0 when it is none.
  static std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t code = 0, least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2, code = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3, code = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4, code = c & 0x07, least = 0x10000;
    } else {
      return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return 0;
      code = (code << 6) | (d & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
  }
  void Control(unsigned char c) {
    switch (c) {
      case '\b': out_->append("\\b"); return;
      case '\t': out_->append("\\t"); return;
      case '\n': out_->append("\\n"); return;
      case '\f': out_->append("\\f"); return;
      case '\r': out_->append("\\r"); return;
      default: {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
        out_->append(buffer);
      }
    }
  }

  std::string* out_;
};

// An object's members, each written as it comes; the object's members end
// in the order of their names when it is closed (those that came in that
// order stay where they were written).
class Members {
 public:
  explicit Members(std::string* out) : out_(out), writer_(out) {}
  // The value of member `key` goes to the writer next.
  Writer& Add(std::string_view key) {
    if (entries_.empty()) {
      start_ = out_->size();
      out_->push_back('{');
    } else {
      entries_.back().end = out_->size();
      out_->push_back(',');
    }
    // Member names are plain letters: written as they are.
    out_->push_back('"');
    out_->append(key);
    out_->append("\":");
    entries_.push_back({key, out_->size(), 0});
    return writer_;
  }
  void Close() {
    if (entries_.empty()) {
      out_->append("{}");
      return;
    }
    entries_.back().end = out_->size();
    const auto by_name = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    if (!std::is_sorted(entries_.begin(), entries_.end(), by_name)) {
      const std::string written = out_->substr(start_);
      std::stable_sort(entries_.begin(), entries_.end(), by_name);
      out_->resize(start_);
      out_->push_back('{');
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) out_->push_back(',');
        out_->push_back('"');
        out_->append(entries_[i].key);
        out_->append("\":");
        out_->append(written, entries_[i].begin - start_, entries_[i].end - entries_[i].begin);
      }
    }
    out_->push_back('}');
    entries_.clear();
  }

 private:
  struct Entry {
    std::string_view key;
    std::size_t begin, end;  // the value's place in the text
  };
  std::string* out_;
  Writer writer_;
  std::vector<Entry> entries_;
  std::size_t start_ = 0;
};

// The members below are added in the order of their names, which the
// close keeps (its sort then has nothing to move).
void FormText(const ui::FormSnapshot& f, Members& m) {
  m.Add("caption").Str(f.caption);
  m.Add("document").Str(f.document);
  m.Add("document_name").Str(f.document_name);
  m.Add("focus").Str(f.focus);
  m.Add("height").Num(f.height);
  m.Add("id").Int(f.id);
  m.Add("left").Num(f.left);
  m.Add("moved").Int(static_cast<long long>(f.focus_moves));
  m.Add("name").Str(f.name);
  m.Add("starting").Bool(f.starting);
  m.Add("top").Num(f.top);
  m.Add("visible").Bool(f.visible);
  m.Add("width").Num(f.width);
  m.Close();
}

// A grid's cell formats where a cell is not drawn plainly: each such cell
// as [bold, fore, back] (colours 0x00BBGGRR), null for a plain one.
void FormatsText(const ui::ControlSnapshot& c, Writer& w) {
  w.Raw("[");
  for (std::size_t r = 0; r < c.formats.size(); ++r) {
    if (r > 0) w.Raw(",");
    w.Raw("[");
    for (std::size_t k = 0; k < c.formats[r].size(); ++k) {
      if (k > 0) w.Raw(",");
      const ui::CellFormat& f = c.formats[r][k];
      if (f == ui::CellFormat{}) {
        w.Null();
        continue;
      }
      w.Raw("[");
      w.Bool(f.bold);
      w.Raw(",");
      w.Int(f.fore);
      w.Raw(",");
      w.Int(f.back);
      w.Raw("]");
    }
    w.Raw("]");
  }
  w.Raw("]");
}

bool Styled(const ui::ControlSnapshot& c) {
  for (const auto& line : c.formats) {
    for (const ui::CellFormat& f : line) {
      if (!(f == ui::CellFormat{})) return true;
    }
  }
  return false;
}

// A control: a grid carries its columns, cells and rows; a field edit
// control (buttons without columns) its buttons, style and mask; a report
// view its headers and cells; a tree or list view its levels.
void ControlText(const ui::ControlSnapshot& c, Members& m) {
  const bool grid = !c.columns.empty();
  const bool edit = !grid && !c.buttons.empty();
  const bool report = !c.headers.empty();
  const bool tree = !c.levels.empty();
  if (grid) {
    m.Add("aligns").Array(c.alignments);
    m.Add("blank").Int(c.blank_row);
    if (std::find(c.buttons.begin(), c.buttons.end(), true) != c.buttons.end()) {
      m.Add("buttons").Array(c.buttons);
    }
  } else if (edit) {
    m.Add("buttons").Array(c.buttons);  // a field edit control's {finder, New, zoom}
  }
  m.Add("caption").Str(c.caption);
  if (grid) {
    m.Add("captions").Array(c.captions);
    m.Add("cells").Rows(c.cells);
  }
  if (report) m.Add("cells").Rows(c.cells);
  if (tree) {
    m.Add("checkboxes").Bool(c.checkboxes);
    m.Add("checked").Array(c.checked);
  }
  if (c.kind == "Menu" && !c.checked.empty() && c.checked.front()) m.Add("checked").Bool(true);
  if (grid) m.Add("columns").Array(c.columns);
  m.Add("container").Str(c.container);
  if (grid && c.control_row > 0) {
    Writer& w = m.Add("control");
    w.Key("col", true).Int(c.control_col);
    w.Key("row").Int(c.control_row);
    w.Key("text").Str(c.control_text);
    w.End();
  }
  if (grid && c.counting) m.Add("counting").Bool(true);
  if (c.drag) m.Add("drag").Bool(true);
  if (grid && c.edit_count > 0) {
    Writer& w = m.Add("edit");
    w.Key("col", true).Int(c.edit_col);
    w.Key("count").Int(c.edit_count);
    w.Key("row").Int(c.edit_row);
    w.End();
  }
  m.Add("enabled").Bool(c.enabled);
  // The font only where it is not the standard one (most controls).
  if (c.has_font && !(c.font == ui::Font{})) {
    Writer& w = m.Add("font");
    w.Key("bold", true).Bool(c.font.bold);
    w.Key("italic").Bool(c.font.italic);
    w.Key("name").Str(c.font.name);
    w.Key("size").Num(c.font.size);
    w.Key("strike").Bool(c.font.strikethrough);
    w.Key("underline").Bool(c.font.underline);
    w.End();
  }
  m.Add("form").Int(c.form);
  if (grid && Styled(c)) FormatsText(c, m.Add("formats"));
  if (report) m.Add("headers").Array(c.headers);
  m.Add("height").Num(c.height);
  if (grid) m.Add("hidden").Array(c.hidden);
  if (c.index != ui::kNoIndex) m.Add("index").Int(c.index);
  if (!c.items.empty()) m.Add("items").Array(c.items);
  m.Add("kind").Str(c.kind);
  if (c.label_width > 0) m.Add("labelwidth").Num(c.label_width);
  m.Add("left").Num(c.left);
  if (tree) m.Add("levels").Array(c.levels);
  if (edit && !c.mask.empty()) m.Add("mask").Str(c.mask);
  m.Add("name").Str(c.name);
  const bool picker = c.kind == "AccpacPeriodPicker";
  if (picker) m.Add("period").Int(c.period);
  if (grid) m.Add("readonly").Array(c.read_only);
  if (grid || report) m.Add("row").Int(c.row);
  if (grid) m.Add("rows").Int(c.rows);
  if (c.kind == "SSTab" || c.kind == "TabStrip") m.Add("selected").Int(c.selected);
  if (edit && !c.style.empty()) m.Add("style").Str(c.style);
  m.Add("text").Str(c.text);
  if (!c.tooltip.empty()) m.Add("tooltip").Str(c.tooltip);
  m.Add("top").Num(c.top);
  if (grid) m.Add("toprow").Int(c.top_row);
  m.Add("value").Str(c.value);
  m.Add("visible").Bool(c.visible);
  m.Add("width").Num(c.width);
  if (grid) m.Add("widths").Array(c.widths);
  if (picker) m.Add("year").Int(c.year);
  if (edit && c.zoom_enabled) m.Add("zoomenabled").Bool(true);
  m.Close();
}

}  // namespace

std::string SnapshotText(const ui::Snapshot& s, const Question& question) {
  std::string out;
  out.reserve(4096);
  Writer w(&out);
  Members m(&out);
  w.Raw("{\"boxes\":[");
  for (std::size_t i = 0; i < s.boxes.size(); ++i) {
    if (i > 0) w.Raw(",");
    w.Raw(BoxJson(s.boxes[i]).dump());
  }
  w.Raw("],\"controls\":[");
  for (std::size_t i = 0; i < s.controls.size(); ++i) {
    if (i > 0) w.Raw(",");
    ControlText(s.controls[i], m);
  }
  w.Raw("],\"forms\":[");
  for (std::size_t i = 0; i < s.forms.size(); ++i) {
    if (i > 0) w.Raw(",");
    FormText(s.forms[i], m);
  }
  w.Raw("],\"help\":");
  w.Key("count", true).Raw(std::to_string(s.help_pages));
  w.Key("page").Str(s.help_page);
  w.End();
  w.Raw(",\"modal\":[");
  for (std::size_t i = 0; i < s.modal_stack.size(); ++i) {
    if (i > 0) w.Raw(",");
    w.Int(s.modal_stack[i]);
  }
  w.Raw("],\"pointer\":");
  w.Int(s.mouse_pointer);
  w.Raw(",\"popup\":");
  w.Str(s.popup);
  w.Raw(",\"question\":");
  w.Raw(QuestionJson(question).dump());
  w.Raw(",\"revision\":");
  w.Raw(std::to_string(s.revision));
  w.Raw("}");
  return out;
}

bool ParseInput(const std::string& body, const ui::Snapshot& snapshot, ui::Input* out,
                InputError* error) {
  const json j = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return Malformed(error, "not a JSON object");
  static const std::map<std::string, ui::Input::Kind> kKinds = {
      {"click", ui::Input::Kind::kClick}, {"type", ui::Input::Kind::kType},
      {"key", ui::Input::Kind::kKey},     {"close", ui::Input::Kind::kClose},
      {"button", ui::Input::Kind::kButton}, {"cell", ui::Input::Kind::kCell},
      {"drag", ui::Input::Kind::kDrag},     {"scroll", ui::Input::Kind::kScroll},
      {"focus", ui::Input::Kind::kFocus}};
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
