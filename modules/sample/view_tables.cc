#include "view_tables.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "host/db/dictionary.h"
#include "sample_views.h"

namespace {

namespace fs = std::filesystem;

// `word` as a whole decimal number, nothing else in it.
template <typename T>
bool Number(std::string_view word, T* out) {
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, *out);
  return ec == std::errc() && p == end && !word.empty();
}

struct Writer {
  std::ostringstream text;
  fs::path dir;

  std::string FileName(const std::string& path) const {
    const fs::path relative = fs::path(path).lexically_relative(dir);
    const bool inside = !relative.empty() && *relative.begin() != "..";
    return inside ? relative.string() : path;
  }
};

// Reads one line's words into a table of the list; false when the line is
// not one the file may hold.
class Reader {
 public:
  explicit Reader(fs::path dir, ViewTables* out) : dir_(std::move(dir)), out_(out) {}

  bool Line(const std::vector<std::string_view>& w) {
    if (w[0] == "entry" && w.size() == 6) return Entry(w);
    if (w[0] == "table" && w.size() == 3) {
      host::db::TableDef t;
      t.name = w[1];
      if (!Number(w[2], &t.record_length)) return false;
      out_->tables.push_back(std::move(t));
      return true;
    }
    if (out_->tables.empty()) return false;
    host::db::TableDef& t = out_->tables.back();
    if (w[0] == "field" && w.size() == 6) {
      host::db::FieldDef f;
      int type = 0;
      f.name = w[1];
      if (!Number(w[2], &f.offset) || !Number(w[3], &f.size) || !Number(w[4], &type) ||
          !Number(w[5], &f.decimals))
        return false;
      f.type = static_cast<host::core::FieldType>(type);
      t.fields.push_back(std::move(f));
      return true;
    }
    if (w[0] == "key" && w.size() >= 3) {
      host::db::KeyDef k;
      if (!Number(w[1], &k.flags)) return false;
      for (std::size_t i = 2; i < w.size(); ++i) {
        int position = 0;
        if (!Number(w[i], &position)) return false;
        k.segments.push_back(position);
      }
      t.keys.push_back(std::move(k));
      return true;
    }
    return false;
  }

 private:
  bool Entry(const std::vector<std::string_view>& w) {
    if (w[2] != "plain" && w[2] != "layer") return false;
    ViewTablesEntry e;
    e.roto_id = w[1];
    e.layer = w[2] == "layer";
    fs::path file(w[3]);
    if (file.is_relative()) file = dir_ / file;
    e.path = file.lexically_normal().string();
    if (!Number(w[4], &e.size) || !Number(w[5], &e.mtime_ns)) return false;
    out_->entries.push_back(std::move(e));
    return true;
  }

  fs::path dir_;
  ViewTables* out_;
};

// The words of `line`, split at blanks and tabs, into `words`.
void Words(std::string_view line, std::vector<std::string_view>* words) {
  words->clear();
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words->push_back(line.substr(at, end - at));
    at = end;
  }
}

// Roto IDs of `entries` whose tables a new company holds, sorted and once
// each.
std::set<std::string> RotoIds(const std::vector<ViewTablesEntry>& entries) {
  std::set<std::string> ids;
  for (const ViewTablesEntry& e : entries)
    if (!UpgradeOnlyView(e.roto_id)) ids.insert(e.roto_id);
  return ids;
}

}  // namespace

bool UpgradeOnlyView(std::string_view roto_id) {
  constexpr std::string_view kViews[] = {"QM0900", "QM0901", "QM0902", "QM0903", "QM0904",
                                         "QM0910", "QM0911", "QM0912", "QM0913", "QM0914"};
  for (std::string_view v : kViews)
    if (roto_id == v) return true;
  return false;
}

std::string ViewTablesPath() {
  const std::string registry = host::runtime::DefaultRegistryPath();
  if (registry.empty()) return {};
  return fs::path(registry).replace_extension(".tables").string();
}

bool FingerprintEntries(const std::vector<host::runtime::RegistryEntry>& entries,
                        std::vector<ViewTablesEntry>* out, std::string* error) {
  std::vector<ViewTablesEntry> list;
  for (const host::runtime::RegistryEntry& r : entries) {
    struct stat st {};
    if (::stat(r.path.c_str(), &st) != 0)
      return *error = r.path + ": " + std::strerror(errno), false;
    list.push_back({r.roto_id, r.layer, r.path, static_cast<std::uintmax_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                        st.st_mtim.tv_nsec});
  }
  *out = std::move(list);
  return true;
}

bool ListViewTables(host::client::Client& client, host::db::Database& db,
                    const std::vector<std::string>& roto_ids, ViewTables* out,
                    std::string* error) {
  ViewTables list;
  std::vector<std::string> before;
  if (host::db::ListLayouts(db, &before) != 0) return *error = db.last_error(), false;
  for (const std::string& id : roto_ids) {
    if (!CreateViewTables(client, {id}, {}, error)) return false;
    std::vector<std::string> after;
    if (host::db::ListLayouts(db, &after) != 0) return *error = db.last_error(), false;
    for (const std::string& name : after) {
      if (std::binary_search(before.begin(), before.end(), name)) continue;
      host::db::TableDef def;
      if (db.DescribeTable(name, &def) != 0) return *error = db.last_error(), false;
      list.tables.push_back(std::move(def));
    }
    before = std::move(after);
  }
  if (!FingerprintEntries(host::runtime::RegistryList(), &list.entries, error)) return false;
  *out = std::move(list);
  return true;
}

bool WriteViewTables(const std::string& path, const ViewTables& tables, std::string* error) {
  Writer w;
  w.dir = fs::absolute(fs::path(path)).parent_path().lexically_normal();
  w.text << "# Generated by qm_view_tables: the tables the views of the registry make at "
            "Create.\n";
  for (const ViewTablesEntry& e : tables.entries)
    w.text << "entry " << e.roto_id << (e.layer ? " layer " : " plain ") << w.FileName(e.path)
           << ' ' << e.size << ' ' << e.mtime_ns << '\n';
  for (const host::db::TableDef& t : tables.tables) {
    w.text << "table " << t.name << ' ' << t.record_length << '\n';
    for (const host::db::FieldDef& f : t.fields)
      w.text << "field " << f.name << ' ' << f.offset << ' ' << f.size << ' '
             << static_cast<int>(f.type) << ' ' << f.decimals << '\n';
    for (const host::db::KeyDef& k : t.keys) {
      w.text << "key " << k.flags;
      for (int s : k.segments) w.text << ' ' << s;
      w.text << '\n';
    }
  }
  // Written whole beside the target, then moved over it: a reader never
  // sees half a list.
  const std::string temp = path + ".new";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << w.text.str();
    if (!file.flush()) return *error = temp + ": cannot be written", false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) return *error = path + ": " + ec.message(), false;
  return true;
}

bool ReadViewTables(const std::string& path, ViewTables* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return *error = path + ": cannot be read", false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return *error = path + ": cannot be read", false;
  ViewTables list;
  Reader reader(fs::absolute(fs::path(path)).parent_path(), &list);
  std::vector<std::string_view> w;
  std::size_t at = 0;
  for (int number = 1; at < text.size(); ++number) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    Words(line, &w);
    if (w.empty() || !reader.Line(w))
      return *error = path + " line " + std::to_string(number) + ": not a line of a table list",
             false;
  }
  *out = std::move(list);
  return true;
}

bool ViewTablesCurrent(const ViewTables& tables,
                       const std::vector<host::runtime::RegistryEntry>& registry,
                       const std::vector<std::string>& roto_ids) {
  std::vector<ViewTablesEntry> now;
  std::string ignored;
  if (!FingerprintEntries(registry, &now, &ignored)) return false;
  auto order = [](const ViewTablesEntry& a, const ViewTablesEntry& b) {
    return std::tie(a.roto_id, a.layer) < std::tie(b.roto_id, b.layer);
  };
  std::vector<ViewTablesEntry> listed = tables.entries;
  std::sort(listed.begin(), listed.end(), order);
  std::sort(now.begin(), now.end(), order);
  return listed == now &&
         RotoIds(listed) == std::set<std::string>(roto_ids.begin(), roto_ids.end());
}

ListedTables CreateListedViewTables(host::db::Database& db,
                                    const std::vector<std::string>& roto_ids,
                                    const SampleTick& tick, std::string* error) {
  const std::string path = ViewTablesPath();
  ViewTables list;
  std::string unread;
  if (path.empty() || !ReadViewTables(path, &list, &unread) ||
      !ViewTablesCurrent(list, host::runtime::RegistryList(), roto_ids))
    return ListedTables::kNotListed;
  if (db.CreateTables(list.tables) != 0) {
    *error = "creating the view tables listed in " + path + ": " + db.last_error();
    return ListedTables::kFailed;
  }
  if (tick)
    for (const std::string& id : roto_ids) tick(id);
  return ListedTables::kMade;
}
