// The tables the views of the registry make at Create, listed once by the
// build (qm_view_tables writes views.tables beside views.registry), so that
// a new company gets every view's table without loading each view library
// to ask it: loading the hundred and fifty libraries costs more than making
// their tables. The sample loader and the activations' creation loop read
// it; this shared library is only the file and its check, so that a view
// library can link it as well as a program, one copy in the process.
//
// The list stands for the views only while nothing it was made from has
// changed: it names every registry entry with its library file's size and
// modification time, and a list whose entries differ from the registry as
// it is now is not used. The views' own Create runs then.
//
// The file, one item per line (names are letters, digits and _):
//   entry ROTOID plain|layer FILE SIZE MTIME_NS   a registry entry; FILE is
//                                                 relative to the list's
//                                                 directory when inside it
//   maker ROTOID                                  the tables after it are
//                                                 the ones ROTOID's Create
//                                                 makes on an empty company
//   table NAME RECORD_LENGTH                      then its fields and keys:
//   field NAME OFFSET SIZE TYPE DECIMALS
//   key FLAGS POSITION...                         positions in the fields
//   index POSITION...                             a storage index
//                                                 (TableDef::indexes)
// Lines starting with # are comments. A table that two views make is
// listed under each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/table_def.h"
#include "host/runtime/registry.h"

struct ViewTablesEntry {
  std::string roto_id;
  bool layer = false;
  std::string path;  // absolute
  std::uintmax_t size = 0;
  std::int64_t mtime_ns = 0;

  bool operator==(const ViewTablesEntry&) const = default;
};

struct ViewTables {
  std::vector<ViewTablesEntry> entries;
  std::vector<host::db::TableDef> tables;
  // The roto ID whose Create makes tables[i] (empty in a list without
  // maker lines); as long as `tables` once read or listed.
  std::vector<std::string> makers;
};

// views.tables beside the runtime's own views.registry; empty when that
// has no place.
std::string ViewTablesPath();

// The entries with their files' sizes and times; false with *error naming
// a file that cannot be read.
bool FingerprintEntries(const std::vector<host::runtime::RegistryEntry>& entries,
                        std::vector<ViewTablesEntry>* out, std::string* error);

bool WriteViewTables(const std::string& path, const ViewTables& tables, std::string* error);
// False with *error naming the file and line of the first malformed line.
bool ReadViewTables(const std::string& path, ViewTables* out, std::string* error);

// Whether the entries of `tables` are those of `registry` (RegistryList)
// with their files as they are now.
bool ViewTablesMatchRegistry(const ViewTables& tables,
                             const std::vector<host::runtime::RegistryEntry>& registry);

// The build's list (ViewTablesPath) when it matches the runtime's registry
// as it is now; null when there is none, it cannot be read or it no longer
// matches. The file is read once a process while its size and time stay
// the same (the library is shared, so the loader and every activation
// library of a process read it once); the match is checked at each call
// outside a ViewTablesHold.
std::shared_ptr<const ViewTables> CurrentViewTables();

// For one step that asks for the list many times while no library is
// linked (the sample load and the activations it runs): while a hold is
// alive, CurrentViewTables answers what it answered when the first hold
// was made, without checking the registry's files again (a check looks at
// every library file). Holds nest.
class ViewTablesHold {
 public:
  ViewTablesHold();
  ~ViewTablesHold();
  ViewTablesHold(const ViewTablesHold&) = delete;
  ViewTablesHold& operator=(const ViewTablesHold&) = delete;
};

// The tables the Create of `roto_id` makes, by the list's maker lines:
// false when the list names none for it (a view without a table, or a list
// without maker lines).
bool TablesMadeBy(const ViewTables& tables, std::string_view roto_id,
                  std::vector<host::db::TableDef>* out);
