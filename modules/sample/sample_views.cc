/*
 * Feeds the non-host sections of a sample file to the view client, and creates the views' tables
 * from a list of roto IDs. Loading checks every section against the registry before the first view
 * is opened, so an unserved section further down stops it with nothing inserted. The outcome of
 * each client call passes through a ViewRow, which turns the first one that is not ok into the
 * error text and ends the work.
 */
#include "sample_views.h"

#include "host/runtime/registry.h"
#include "host/runtime/request.h"

namespace {

using host::client::Outcome;

// Escapes quotes and backslashes so that the value's end stays clear in an error: a"b comes out as
// "a\"b".
std::string Quoted(const std::string& value) {
  std::string q = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// The calls of one row (or one table, one open or close): the messages and
// trace lines of each call so far, so that a refusal shows all the row's.
class ViewRow {
 public:
  ViewRow(std::string where, std::string* error) : where_(std::move(where)), error_(error) {}

  // True when the call went through without an error; else *error is set.
  bool Took(const Outcome& o, const std::string& call) {
    // Lines are gathered before the outcome is tested, so what earlier successful calls wrote
    // still shows when a later one fails.
    for (const std::string& line : host::client::OutcomeLines(o)) lines_ += "\n  " + line;
    if (o.ok()) return true;
    *error_ = where_ + (o.reached() ? call + " answered " + std::to_string(o.status) : o.refused) +
              lines_;
    return false;
  }

 private:
  std::string where_;
  std::string* error_;
  std::string lines_;
};

std::string WhereInFile(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

}  // namespace

bool CheckViewSections(const SampleFile& file, std::string* error) {
  for (const SampleSection& section : file.sections) {
    host::runtime::RegistryEntry entry;
    if (!section.host && host::runtime::RegistryFind(section.name, &entry) != 0)
      return *error = WhereInFile(file.path, section.line) + "no view library serves " +
                      section.name,
             false;
  }
  return true;
}

bool CreateViewTables(host::client::Client& client, const std::vector<std::string>& roto_ids,
                      const SampleTick& tick, std::string* error) {
  for (std::size_t i = 0; i < roto_ids.size(); ++i) {
    ViewRow row(WhereInFile("creating the view tables", static_cast<int>(i) + 1), error);
    if (!row.Took(client.Create(roto_ids[i]), "create " + roto_ids[i])) return false;
    if (tick) tick(roto_ids[i]);
  }
  return true;
}

bool LoadViewSections(host::client::Client& client, const SampleFile& file,
                      const SampleTick& tick, std::string* error) {
  if (!CheckViewSections(file, error)) return false;
  for (const SampleSection& section : file.sections) {
    if (section.host) continue;
    const std::string& id = section.name;
    host::client::View view;
    // This ViewRow lasts for one statement, so messages from opening the view do not reappear in a
    // row's error.
    if (!ViewRow(WhereInFile(file.path, section.line), error)
             .Took(client.Open(id, &view), "open " + id + " " + id))
      return false;
    for (const SampleRow& values : section.rows) {
      ViewRow row(WhereInFile(file.path, values.line), error);
      if (!row.Took(view.Run(QM_OP_INIT), "init " + id)) return false;
      for (std::size_t c = 0; c < section.columns.size(); ++c) {
        // A blank sends no Put and leaves the field as the init left it. Indexing by column needs
        // each row to hold at least as many values as the section has columns.
        if (values.values[c].empty()) continue;
        const std::string& field = section.columns[c];
        if (!row.Took(view.Put(field, values.values[c]),
                      "put " + id + " " + field + " " + Quoted(values.values[c])))
          return false;
      }
      if (!row.Took(view.Run(QM_OP_INSERT), "insert " + id)) return false;
      if (tick) tick(id);
    }
    if (!ViewRow(WhereInFile(file.path, section.line), error).Took(view.Close(), "close " + id))
      return false;
  }
  return true;
}
