#include "host/impexp/impexp.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/core/text.h"
#include "host/db/database.h"
#include "host/db/filter.h"
#include "host/impexp/record_file.h"
#include "host/runtime/request.h"
#include "host/services/security.h"
#include "host/services/session.h"
#include "host/ui/common_dialog.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"

namespace host::impexp {

// A view as added, and while a run lasts its open instance.
struct ImportExport::ViewEntry {
  std::string roto_id;
  int parent = -1;  // index in views_; -1 for the root
  std::int32_t flags = 0;
  std::int32_t extra = 0;
  client::View view;
  std::vector<std::string> fields;  // exposed, in the view's order
  std::vector<std::string> keys;    // the first key's fields by name
  std::vector<std::string> left_out;  // never written, passed over when read

  bool LeftOut(std::string_view field) const {
    for (const std::string& f : left_out) {
      if (f == field) return true;
    }
    return false;
  }
};

namespace {

// Run-time attribute bits of a field: editable, and kept by the view or
// its partners (totals, counts, roll-ups), which an import leaves to them.
constexpr std::uint32_t kFieldEditable = 0x4;
constexpr std::uint32_t kFieldMaintained = 0x10;

// The text the outcome gives a refusal: its reason or its messages.
std::string Why(const client::Outcome& o) {
  if (!o.refused.empty()) return o.refused;
  std::string why;
  for (const auto& m : o.messages) why += (why.empty() ? "" : "; ") + m.text;
  return why.empty() ? "status " + std::to_string(o.status) : why;
}

// The field's run-time attributes as the view gives them now; 0 when it
// does not answer.
std::uint32_t Attributes(client::View& view, std::int32_t field) {
  std::uint32_t attributes = 0;
  QmRequest r{};
  r.operation = QM_OP_FIELD_ATTRIBS;
  r.word2 = field;
  r.ptr[0] = &attributes;
  return view.Send(r).ok() ? attributes : 0;
}

// The field's value as the file holds it: its text form, except that a
// text is taken from its stored bytes (the text form escapes control
// characters for terminals; the file keeps them as they are). False when the
// view refuses the get.
bool FileText(client::View& view, const client::Field& field, std::string* text) {
  if (field.shaped && field.shape.type == core::FieldType::kText) {
    std::vector<std::uint8_t> bytes;
    if (!view.GetBytes(field, &bytes).ok()) return false;
    *text = core::Cp1252ToUtf8(core::TextGet(bytes.data(), static_cast<int>(bytes.size())));
    return true;
  }
  return view.Get(field, text).ok();
}

// Opens the file at `path` for reading when it is a regular file within the
// size bound. False otherwise; *error then names a file too large (and is
// left empty for one that cannot be read).
bool OpenBounded(const std::string& path, std::ifstream* in, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (static_cast<std::uint64_t>(st.st_size) > kImportSizeLimit) {
    *error = "the file " + path + " is larger than " + std::to_string(kImportSizeLimit) +
             " bytes";
    return false;
  }
  in->open(path, std::ios::binary);
  return static_cast<bool>(*in);
}

}  // namespace

// What a run keeps: the views opened, and for an import the rows read and
// not yet saved.
struct ImportExport::Context {
  Context(std::vector<ViewEntry>& all, services::Session& session, runtime::LinkHandle link)
      : views(all), client(session, link, nullptr, client::ErrorListUse::kKeep) {}

  std::vector<ViewEntry>& views;
  client::Client client;
  std::string error;

  // File rows held: the view, the values by the file's field order, the
  // line, and the rows held under it.
  struct Row {
    int view = -1;
    std::size_t line = 0;
    std::vector<std::string> values;
    std::vector<std::size_t> children;
  };
  std::vector<Row> rows;
  std::vector<std::vector<std::string>> file_fields;  // per view: the file's field names
  std::vector<bool> declared;
  std::vector<std::vector<std::string>> saved_keys;  // per file row, once saved
  bool rows_seen = false;

  bool OpenViews() {
    for (ViewEntry& v : views) {
      client::Outcome o = client.Open(v.roto_id, &v.view);
      if (!o.ok()) return Fail("view " + v.roto_id + " cannot be opened: " + Why(o));
      v.fields.clear();
      for (const auto& [name, number] : v.view.Fields()) {
        if (!v.LeftOut(name)) v.fields.push_back(name);
      }
      client::Outcome k;
      const std::vector<std::int32_t> numbers = ui::KeyFieldNumbers(v.view, 0, &k, nullptr);
      v.keys.clear();
      for (std::int32_t n : numbers) {
        for (const auto& [name, number] : v.view.Fields()) {
          if (number == n) v.keys.push_back(name);
        }
      }
    }
    return true;
  }

  // Composes every view with the added views its slots name (ComposeInfo).
  bool ComposeViews() {
    for (std::size_t i = 0; i < views.size(); ++i) {
      ViewEntry& v = views[i];
      char ids[64 * 7] = {};
      std::int16_t count = 0;
      QmRequest info{};
      info.operation = QM_OP_COMPOSE_INFO;
      info.ptr[0] = ids;
      info.ptr[1] = &count;
      // ComposeInfo takes no instance; sent through the view's library.
      client::Outcome o = v.view.Send(info);
      if (!o.ok() || count <= 0) continue;
      std::vector<QmViewHandle> partners(static_cast<std::size_t>(std::min<int>(count, 64)));
      bool any = false;
      for (std::size_t s = 0; s < partners.size(); ++s) {
        const std::string id = std::string(ids + s * 7, 7).c_str();  // up to its NUL
        for (std::size_t j = 0; j < views.size(); ++j) {
          const bool related = static_cast<int>(j) == v.parent ||
                               views[j].parent == static_cast<int>(i);
          if (j != i && related && views[j].roto_id == id) {
            partners[s] = views[j].view.handle();
            any = true;
          }
        }
      }
      if (!any) continue;
      o = v.view.Compose(partners);
      if (!o.ok()) return Fail("view " + v.roto_id + " cannot be composed: " + Why(o));
    }
    return true;
  }

  bool Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }

  // ---- Export ----

  // The rows the filter selects, each as its values in the view's order.
  bool Select(ViewEntry& v, const std::string& filter, std::vector<std::vector<std::string>>* out) {
    client::Outcome o = v.view.Browse(filter, true);
    if (!o.ok()) return Fail("view " + v.roto_id + " cannot be read: " + Why(o));
    for (;;) {
      o = v.view.Run(QM_OP_FETCH);
      if (o.status == status::kNoMoreRecords || o.status == status::kRecordNotFound) break;
      if (!o.ok()) return Fail("view " + v.roto_id + " cannot be read: " + Why(o));
      std::vector<std::string> values;
      for (const auto& [name, number] : v.view.Fields()) {
        if (v.LeftOut(name)) continue;
        // A field the row does not use (the view refuses its get) is
        // written empty; an import leaves it alone.
        std::string text;
        const std::size_t mark = client.Mark();
        client::Field field;
        if (!v.view.FindField(name, &field).ok() || !FileText(v.view, field, &text)) text.clear();
        client.DropSince(mark);
        values.push_back(std::move(text));
      }
      out->push_back(std::move(values));
    }
    return true;
  }

  static std::string ValueOf(const ViewEntry& v, const std::vector<std::string>& row,
                             std::string_view field) {
    for (std::size_t i = 0; i < v.fields.size(); ++i) {
      if (v.fields[i] == field) return row[i];
    }
    return {};
  }

  // The filter selecting the rows of child view `c` under its parent's row
  // `row` (values in the parent's field order): the child's key fields that
  // are the parent's key fields. A field the parent has outside its key
  // (the format header's FIELDTYPE, the line group it shows) selects
  // nothing: every row under the parent's key is the parent's.
  bool ChildFilter(int c, const std::vector<std::string>& row, std::string* filter) {
    const ViewEntry& child = views[c];
    const ViewEntry& parent = views[child.parent];
    filter->clear();
    for (const std::string& k : child.keys) {
      bool shared = false;
      for (const std::string& f : parent.keys) shared = shared || f == k;
      if (!shared) continue;
      if (!filter->empty()) *filter += " AND ";
      *filter += k + " = " + db::FilterQuote(ValueOf(parent, row, k));
    }
    if (filter->empty()) {
      return Fail("view " + child.roto_id + " shares no key field with " + parent.roto_id);
    }
    return true;
  }

  // Writes the row, then the rows of each child view under it.
  bool ExportUnder(int index, const std::vector<std::string>& row, std::string* out) {
    std::vector<std::string> line{std::string(kRowLine), views[index].roto_id};
    line.insert(line.end(), row.begin(), row.end());
    *out += RecordLine(line);
    for (std::size_t c = 0; c < views.size(); ++c) {
      ViewEntry& child = views[c];
      if (child.parent != index || (child.flags & (kRows | kWithParent)) == 0) continue;
      std::string filter;
      if (!ChildFilter(static_cast<int>(c), row, &filter)) return false;
      std::vector<std::vector<std::string>> rows;
      if (!Select(child, filter, &rows)) return false;
      for (const auto& r : rows) {
        if (!ExportUnder(static_cast<int>(c), r, out)) return false;
      }
    }
    return true;
  }

  // ---- Import ----

  int ViewIndex(std::string_view roto_id) const {
    for (std::size_t i = 0; i < views.size(); ++i) {
      if (views[i].roto_id == roto_id) return static_cast<int>(i);
    }
    return -1;
  }

  bool Line(std::size_t line, const std::string& why) {
    return Fail("line " + std::to_string(line) + ": " + why);
  }

  // ---- Reading the file, a record at a time ----
  //
  // A row saved with its parent (kWithParent) is held with it until the
  // parent's save; any other row is saved once the rows held with it have
  // been read, that is when the next row that is not one of them comes. So
  // the rows held at any time are one row and those saved with it (an entry
  // and its lines), never the file.

  static constexpr long kNoRow = -1;  // no row of the view is open
  static constexpr long kSaved = -2;  // the view's open row is saved

  std::vector<long> open_rows;  // per view: its open row, held (index) or saved
  bool header_read = false;

  bool HeldWithParent(int view) const {
    return views[view].parent >= 0 && (views[view].flags & kWithParent) != 0;
  }

  // The held row and those held with it saved; nothing is held afterwards.
  bool SaveHeld() {
    if (rows.empty()) return true;
    const bool saved = Import(0);
    for (long& open : open_rows) {
      if (open >= 0) open = kSaved;
    }
    rows.clear();
    saved_keys.clear();
    return saved;
  }

  // One record of the file, checked and linked to the row it belongs under;
  // the rows before it are saved as soon as it shows that they are complete.
  bool Take(const Record& rec) {
    const auto& v = rec.values;
    if (!header_read) {
      header_read = true;
      if (v.size() != 2 || v[0] != kFileMark || v[1] != kFileVersion) {
        return Line(1, "not a record file of this system");
      }
      file_fields.assign(views.size(), {});
      declared.assign(views.size(), false);
      open_rows.assign(views.size(), kNoRow);
      return true;
    }
    if (v.size() >= 3 && v[0] == kViewLine) {
      if (rows_seen) return Line(rec.line, "a view is named after the rows");
      const int i = ViewIndex(v[1]);
      if (i < 0) return Line(rec.line, "view " + v[1] + " was not added");
      const std::string parent = views[i].parent < 0 ? "" : views[views[i].parent].roto_id;
      if (v[2] != parent) return Line(rec.line, "view " + v[1] + " has another parent");
      if (declared[i]) return Line(rec.line, "view " + v[1] + " is named twice");
      declared[i] = true;
      for (std::size_t f = 3; f < v.size(); ++f) {
        bool known = false;
        for (const std::string& name : views[i].fields) known = known || name == v[f];
        known = known || views[i].LeftOut(v[f]);
        if (!known) return Line(rec.line, "view " + v[1] + " has no field " + v[f]);
        file_fields[i].push_back(v[f]);
      }
      return true;
    }
    if (v.size() < 2 || v[0] != kRowLine) return Line(rec.line, "neither a view nor a row");
    rows_seen = true;
    const int i = ViewIndex(v[1]);
    if (i < 0 || !declared[i]) return Line(rec.line, "view " + v[1] + " was not added");
    if (v.size() - 2 != file_fields[i].size()) {
      return Line(rec.line, "the row has " + std::to_string(v.size() - 2) + " values for " +
                                std::to_string(file_fields[i].size()) + " fields");
    }
    const int p = views[i].parent;
    if (p >= 0 && open_rows[p] == kNoRow) {
      return Line(rec.line,
                  "a row of " + v[1] + " without a row of " + views[p].roto_id + " before it");
    }
    if (HeldWithParent(i) && open_rows[p] == kSaved) {
      return Line(rec.line, "a row of " + v[1] + ", saved with its row of " + views[p].roto_id +
                                ", comes after rows saved after that row");
    }
    // Any other row than one saved with the held rows: those are complete.
    if (!HeldWithParent(i) && !SaveHeld()) return false;
    if (p >= 0 && open_rows[p] >= 0) {
      rows[static_cast<std::size_t>(open_rows[p])].children.push_back(rows.size());
    }
    // A new row ends the rows under the one before it.
    for (std::size_t d = 0; d < views.size(); ++d) {
      for (int a = views[d].parent; a >= 0; a = views[a].parent) {
        if (a == i) open_rows[d] = kNoRow;
      }
    }
    open_rows[i] = static_cast<long>(rows.size());
    rows.push_back(Row{i, rec.line, std::vector<std::string>(v.begin() + 2, v.end()), {}});
    saved_keys.emplace_back();
    return true;
  }

  // The whole file read from `in` and every row saved; the first refusal
  // ends it (the caller's transaction then takes everything back).
  bool ReadAndSave(std::istream& in) {
    RecordReader reader(in);
    Record rec;
    while (reader.Next(&rec)) {
      if (!Take(rec)) return false;
    }
    if (!reader.error().empty()) return Fail(reader.error());
    if (in.bad()) return Fail("the file cannot be read");
    if (!header_read) return Line(1, "not a record file of this system");
    return SaveHeld();
  }

  // Puts the row's values that differ from the view's, verified; twice
  // round, since a verified put may default fields put before it.
  bool PutValues(const Row& row) {
    ViewEntry& v = views[row.view];
    for (int round = 0; round < 2; ++round) {
      for (std::size_t f = 0; f < row.values.size(); ++f) {
        if (v.LeftOut(file_fields[row.view][f])) continue;
        client::Field field;
        client::Outcome o = v.view.FindField(file_fields[row.view][f], &field);
        if (!o.ok()) return Line(row.line, Why(o));
        const std::uint32_t attributes = Attributes(v.view, field.number);
        if ((attributes & kFieldEditable) == 0 ||
            (attributes & kFieldMaintained) != 0) {
          continue;
        }
        std::string now;
        const std::size_t mark = client.Mark();
        const bool unused = !FileText(v.view, field, &now);
        client.DropSince(mark);
        if (unused ? row.values[f].empty() : now == row.values[f]) continue;
        o = v.view.Put(field, row.values[f], true);
        if (!o.ok()) {
          return Line(row.line, v.roto_id + "." + file_fields[row.view][f] + ": " + Why(o));
        }
      }
    }
    return true;
  }

  // Puts the root row's key fields (from the row) and reads: true when the
  // key exists.
  bool Exists(const Row& row, bool* exists) {
    ViewEntry& v = views[row.view];
    for (const std::string& k : v.keys) {
      for (std::size_t f = 0; f < row.values.size(); ++f) {
        if (file_fields[row.view][f] != k) continue;
        client::Outcome o = v.view.Put(k, row.values[f], true);
        if (!o.ok()) return Line(row.line, v.roto_id + "." + k + ": " + Why(o));
      }
    }
    // A key not found is no refusal: what the read posts is dropped.
    const std::size_t mark = client.Mark();
    *exists = v.view.Run(QM_OP_READ).ok();
    client.DropSince(mark);
    return true;
  }

  // The row's values in its view's field order (empty where the file has
  // none).
  std::vector<std::string> InViewOrder(const Row& row) const {
    const ViewEntry& v = views[row.view];
    std::vector<std::string> values(v.fields.size());
    for (std::size_t f = 0; f < row.values.size(); ++f) {
      for (std::size_t i = 0; i < v.fields.size(); ++i) {
        if (v.fields[i] == file_fields[row.view][f]) values[i] = row.values[f];
      }
    }
    return values;
  }

  // Just after the row's save, its view still on it: the rows of a child
  // view saved with it that the file names but does not hold under the row
  // (rows the view added on its own, such as a line's default optional
  // fields) are deleted, and the row saved again so that what it keeps of
  // them (their count) follows. The rows under an imported row are then the
  // file's.
  bool DropRowsNotInFile(std::size_t index) {
    const Row& row = rows[index];
    ViewEntry& v = views[row.view];
    bool dropped = false;
    for (std::size_t c = 0; c < views.size(); ++c) {
      ViewEntry& child = views[c];
      if (child.parent != row.view || !declared[c] || (child.flags & kWithParent) == 0) continue;
      std::vector<std::vector<std::string>> there;
      std::string filter;
      if (!ChildFilter(static_cast<int>(c), InViewOrder(row), &filter) ||
          !Select(child, filter, &there)) {
        return false;
      }
      for (const auto& t : there) {
        std::vector<std::string> key;
        for (const std::string& k : child.keys) key.push_back(ValueOf(child, t, k));
        const bool imported = std::any_of(row.children.begin(), row.children.end(),
                                          [&](std::size_t r) { return saved_keys[r] == key; });
        if (imported) continue;
        client::Outcome o;
        for (const std::string& k : child.keys) {
          if (o.ok()) o = child.view.Put(k, ValueOf(child, t, k), true);
        }
        if (o.ok()) o = child.view.Run(QM_OP_READ);
        if (o.ok()) o = child.view.Run(QM_OP_DELETE);
        if (!o.ok()) return Line(row.line, child.roto_id + " Delete: " + Why(o));
        dropped = true;
      }
    }
    if (!dropped) return true;
    client::Outcome o = v.view.Run(QM_OP_UPDATE);
    return o.ok() || Line(row.line, v.roto_id + " Update: " + Why(o));
  }

  bool Import(std::size_t index) {
    const Row& row = rows[index];
    ViewEntry& v = views[row.view];
    const bool root = v.parent < 0;
    bool exists = false;
    // A row saved with its parent may have been written already by the
    // parent's own puts (an entry writes its payee row when its code is
    // put): that row is updated, not inserted twice.
    if (root || (v.flags & (kUpdate | kWithParent)) != 0) {
      if (!Exists(row, &exists)) return false;
    }
    if (!exists) {
      client::Outcome o = v.view.Run(QM_OP_INIT);
      if (!o.ok()) return Line(row.line, v.roto_id + " Init: " + Why(o));
    }
    if (!PutValues(row)) return false;
    // Rows saved with this one go in first; its save writes them.
    for (std::size_t c : row.children) {
      if ((views[rows[c].view].flags & kWithParent) != 0 && !Import(c)) return false;
    }
    client::Outcome o = v.view.Run(exists ? QM_OP_UPDATE : QM_OP_INSERT);
    if (!o.ok()) return Line(row.line, v.roto_id + (exists ? " Update: " : " Insert: ") + Why(o));
    // The key the views gave the row (they may number it themselves).
    for (const std::string& k : v.keys) {
      client::Field field;
      std::string text;
      if (!v.view.FindField(k, &field).ok() || !FileText(v.view, field, &text)) {
        return Line(row.line, v.roto_id + "." + k + " cannot be read");
      }
      saved_keys[index].push_back(std::move(text));
    }
    if (!DropRowsNotInFile(index)) return false;
    std::vector<bool> posted(views.size(), false);
    for (std::size_t c : row.children) {
      const int cv = rows[c].view;
      if ((views[cv].flags & kWithParent) == 0 || posted[cv]) continue;
      posted[cv] = true;
      o = views[cv].view.Run(QM_OP_POST);
      if (!o.ok()) return Line(rows[c].line, views[cv].roto_id + " Post: " + Why(o));
    }
    for (std::size_t c : row.children) {
      if ((views[rows[c].view].flags & kWithParent) == 0 && !Import(c)) return false;
    }
    return true;
  }
};

ImportExport::ImportExport() = default;
ImportExport::~ImportExport() { Close(); }

bool ImportExport::Open(services::Session& session, runtime::LinkHandle link) {
  if (session_ != nullptr) {
    session.errors().PostText(services::kPriorityError, "The import and export object is open.");
    return false;
  }
  session_ = &session;
  link_ = link;
  return true;
}

bool ImportExport::LeaveOut(std::string_view roto_id, std::vector<std::string> fields) {
  for (ViewEntry& v : views_) {
    if (v.roto_id != roto_id) continue;
    v.left_out.insert(v.left_out.end(), fields.begin(), fields.end());
    return true;
  }
  Refuse("View " + std::string(roto_id) + " was not added.");
  return false;
}

void ImportExport::Refuse(const std::string& why) {
  if (session_ != nullptr) session_->errors().PostText(services::kPriorityError, why);
}

bool ImportExport::AddView(std::string_view roto_id, std::string_view parent, std::int32_t flags,
                           std::int32_t extra) {
  if (session_ == nullptr) return false;
  int parent_index = -1;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (views_[i].roto_id == roto_id) {
      Refuse("View " + std::string(roto_id) + " is added twice.");
      return false;
    }
    if (views_[i].roto_id == parent) parent_index = static_cast<int>(i);
  }
  if (parent.empty() != (parent_index < 0) || (parent.empty() && !views_.empty())) {
    Refuse("View " + std::string(roto_id) + " needs a parent added before it, or is a second root.");
    return false;
  }
  ViewEntry v;
  v.roto_id = std::string(roto_id);
  v.parent = parent_index;
  v.flags = flags;
  v.extra = extra;
  views_.push_back(std::move(v));
  return true;
}

void ImportExport::Close() {
  views_.clear();
  session_ = nullptr;
  link_ = 0;
  key_.clear();
  right_.clear();
}

std::int32_t ImportExport::Finish(std::int32_t result) {
  for (ViewEntry& v : views_) v.view = client::View();  // closes the instances
  result_ = result;
  return result;
}

bool ImportExport::Allowed() {
  if (session_ == nullptr || views_.empty()) return false;
  bool granted = false;
  if (right_.empty()) {
    Refuse("The import and export object was given no right to check.");
    return false;
  }
  if (services::HasRight(*session_, right_, &granted) != status::kOk || !granted) {
    Refuse("You do not have the right " + right_ + ".");
    return false;
  }
  return true;
}

std::int32_t ImportExport::Export(const std::string& path) {
  if (!Allowed()) return Finish(kResultFailed);
  Context c(views_, *session_, link_);
  std::string text = RecordLine({std::string(kFileMark), std::string(kFileVersion)});
  bool ok = c.OpenViews();
  const ViewEntry* root = ok ? &views_[0] : nullptr;
  if (ok && root->keys.empty()) ok = c.Fail("view " + root->roto_id + " has no key");
  if (ok) {
    for (const ViewEntry& v : views_) {
      std::vector<std::string> line{std::string(kViewLine), v.roto_id,
                                    v.parent < 0 ? "" : views_[v.parent].roto_id};
      line.insert(line.end(), v.fields.begin(), v.fields.end());
      text += RecordLine(line);
    }
    std::vector<std::vector<std::string>> rows;
    // No key: every row of the root view (a setup list exported whole).
    ok = c.Select(views_[0], key_.empty() ? std::string()
                                          : root->keys[0] + " = " + db::FilterQuote(key_),
                  &rows);
    for (std::size_t i = 0; ok && i < rows.size(); ++i) ok = c.ExportUnder(0, rows[i], &text);
  }
  if (ok) {
    // Written beside the final name, renamed when complete.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
      ok = c.Fail("the file cannot be written");
    } else {
      std::size_t done = 0;
      while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) ok = c.Fail("the file cannot be written");
        else done += static_cast<std::size_t>(n);
      }
      if (ok && ::fsync(fd) != 0) ok = c.Fail("the file cannot be written");
      ::close(fd);
      if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = c.Fail("the file cannot be written");
      }
      if (!ok) ::unlink(temp.c_str());
    }
  }
  if (!ok) Refuse("Export failed: " + c.error + ".");
  return Finish(ok ? kResultSuccess : kResultFailed);
}

std::int32_t ImportExport::Import(const std::string& path) {
  if (!Allowed()) return Finish(kResultFailed);
  Context c(views_, *session_, link_);
  std::ifstream in;
  bool ok = OpenBounded(path, &in, &c.error) ||
            c.Fail("the file cannot be read");
  ok = ok && c.OpenViews();
  runtime::Link link;
  if (ok && runtime::LinkFind(link_, &link) != status::kOk) ok = c.Fail("no company link");
  if (ok && link.database->Begin() != status::kOk) ok = c.Fail("no transaction can begin");
  if (ok) {
    bool done = c.ComposeViews() && c.ReadAndSave(in);
    // Views that hold their writes until Post (the setup views) write them
    // now, inside the run's transaction; the root's were never posted.
    for (std::size_t v = 0; done && v < views_.size(); ++v) {
      const client::Outcome o = views_[v].view.Run(QM_OP_POST);
      done = o.ok() || c.Fail("view " + views_[v].roto_id + " Post: " + Why(o));
    }
    // The views let go of their compositions before the outcome is final.
    for (ViewEntry& v : views_) v.view = client::View();
    if (done) {
      done = link.database->Commit() == status::kOk || c.Fail("the changes cannot be saved");
    } else {
      link.database->Rollback();
    }
    ok = done;
  }
  if (!ok) Refuse("Import failed: " + c.error + ". Nothing was imported.");
  return Finish(ok ? kResultSuccess : kResultFailed);
}

std::int32_t ImportExport::RunScript(const std::string& path) {
  if (!Allowed()) return Finish(kResultFailed);
  // The script is checked whole before anything is imported: every record
  // parses and the first is the file's mark. Read a record at a time.
  std::string error;
  std::ifstream in;
  bool valid = OpenBounded(path, &in, &error);
  if (valid) {
    RecordReader reader(in);
    Record rec;
    valid = reader.Next(&rec) && !rec.values.empty() && rec.values[0] == kFileMark;
    while (valid && reader.Next(&rec)) {
    }
    error = reader.error();
    valid = valid && error.empty() && !in.bad();
  }
  if (!valid) {
    Refuse("The import script " + path + " cannot be read." + (error.empty() ? "" : " " + error));
    return Finish(kResultScriptInvalid);
  }
  return Import(path);
}

std::string ImportExport::DialogPath(ui::Desktop& desktop, bool save, std::int32_t owner,
                                     bool* cancelled) {
  ui::clsCommonDialog dialog(desktop);
  dialog.hWnd = owner;
  dialog.Filter = "Import and export files (*.txt)|*.txt|All files (*.*)|*.*";
  dialog.DialogTitle = save ? "Export" : "Import";
  if (save) dialog.ShowSave();
  else dialog.ShowOpen();
  *cancelled = dialog.APIReturn() == 0;
  if (*cancelled || !desktop.InFileFolders(dialog.filename)) return {};
  return dialog.filename;
}

std::int32_t ImportExport::ExportWithDialog(ui::Desktop& desktop, std::int32_t owner) {
  if (!Allowed()) return Finish(kResultFailed);
  bool cancelled = false;
  const std::string path = DialogPath(desktop, true, owner, &cancelled);
  if (cancelled) return Finish(kResultCancelled);
  if (path.empty()) {
    Refuse("The file is outside the desktop's folders.");
    return Finish(kResultFailed);
  }
  return Export(path);
}

std::int32_t ImportExport::ImportWithDialog(ui::Desktop& desktop, std::int32_t owner) {
  if (!Allowed()) return Finish(kResultFailed);
  bool cancelled = false;
  const std::string path = DialogPath(desktop, false, owner, &cancelled);
  if (cancelled) return Finish(kResultCancelled);
  if (path.empty()) {
    Refuse("The file is outside the desktop's folders.");
    return Finish(kResultFailed);
  }
  return Import(path);
}

}  // namespace host::impexp
