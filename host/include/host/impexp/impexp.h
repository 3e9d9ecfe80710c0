// The import and export object: a screen's File > Import and File > Export
// (and any program that moves records between companies) write the rows of a
// set of views to a record file (record_file.h) and read them back.
//
// The calls, in the order a caller makes them:
//
//   ImportExport io;
//   io.Open(session, link);                       // the screen's company link
//   io.AddView("QM0009", "", 4);                  // root: no parent
//   io.AddView("QM0010", "QM0009", 1);            // children, each after its parent
//   io.SetKey("000001");                          // the root row's key value
//   io.SetRight("QMEXPORT");                      // the right of the command
//   io.Export(path);  or  io.ExportWithDialog(desktop, owner);
//   io.result();
//   io.Close();
//
// The flags (docs/host.md has the table): kRows, the view's rows are
// exported under its parent's current row and imported by the view's own
// Insert after its parent is saved; kUpdate, an imported row whose key
// exists is updated instead; kRoot, the key value selects the view's rows
// and each imported row is inserted, or updated when its key exists;
// kWithParent, the rows are exported, and imported before their parent is
// saved, which writes them, its view posted after the parent's save.
//
// Before it reads or writes anything a run checks the right it was given on
// the session ("ADMIN" holds every right); a run without a right is
// refused. An import reads the file a record at a time inside one
// transaction of the company link, putting every row through its view with
// verified puts as soon as the rows saved with it have been read; a line
// that does not parse, names a view or field not added, or holds a row whose
// parent row is not before it refuses the file, naming the line, and any
// refusal (the file's or a view's) rolls everything back. A file larger than
// kImportSizeLimit is refused before anything is read. An export writes beside the final
// name and renames the file when it is complete. Every refusal is posted to
// the session's error list, after what the views posted.
//
// One thread at a time; the session and link must outlive the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/client/client.h"
#include "host/runtime/links.h"

namespace host::services {
class Session;
}
namespace host::ui {
class Desktop;
}

namespace host::impexp {

// View flags.
inline constexpr std::int32_t kRows = 1;
inline constexpr std::int32_t kUpdate = 2;
inline constexpr std::int32_t kRoot = 4;
inline constexpr std::int32_t kWithParent = 8;

// The largest file an import reads (bytes), as the statement readers bound
// theirs: a batch of a busy month is a few megabytes; anything near this is
// not a batch. A larger file is refused whole, naming it, before anything is
// read. The rows are read a record at a time, so what an import holds does
// not grow with the file.
inline constexpr std::uint64_t kImportSizeLimit = 64ull << 20;

// Result codes of a run.
inline constexpr std::int32_t kResultSuccess = 0;
inline constexpr std::int32_t kResultCancelled = 1;
inline constexpr std::int32_t kResultFailed = 2;
// An import script run without the dialog: cancelled by its user, and a
// script that is missing, no regular file, unreadable or not a record file.
inline constexpr std::int32_t kResultCancelledByUser = 5;
inline constexpr std::int32_t kResultScriptInvalid = 161;

class ImportExport {
 public:
  ImportExport();
  ~ImportExport();
  ImportExport(const ImportExport&) = delete;
  ImportExport& operator=(const ImportExport&) = delete;

  // On the session's company link. False (posted) when already open.
  bool Open(services::Session& session, runtime::LinkHandle link);
  // A view by roto ID under the parent view given (empty: the root), with
  // its flags and the caller's extra argument (kept, not used). False
  // (posted) for a second root, an unknown parent or a roto ID added twice.
  bool AddView(std::string_view roto_id, std::string_view parent, std::int32_t flags,
               std::int32_t extra = 0);
  // Fields of an added view that never travel: an export leaves them out of
  // the file and an import passes over them where a file names them (a
  // password, or what the view derives from one). False (posted) for a view
  // not added.
  bool LeaveOut(std::string_view roto_id, std::vector<std::string> fields);
  // The key value of the root view's first key field; none exports every
  // row of the root view.
  void SetKey(std::string key) { key_ = std::move(key); }
  // The right of the command that runs the object ("QMIMPORT", "QMEXPORT").
  void SetRight(std::string resource) { right_ = std::move(resource); }

  // Runs with the path given; answers the result code (also result()).
  std::int32_t Export(const std::string& path);
  std::int32_t Import(const std::string& path);
  // Runs with the file the save or open dialog answers inside the desktop's
  // file folders; kResultCancelled when the dialog is cancelled.
  std::int32_t ExportWithDialog(ui::Desktop& desktop, std::int32_t owner = 0);
  std::int32_t ImportWithDialog(ui::Desktop& desktop, std::int32_t owner = 0);
  // Runs the import script at `path` (a record file) without a dialog, as
  // Import does; a script that is missing, no regular file, unreadable,
  // larger than kImportSizeLimit, or no record file (it does not parse, or
  // does not begin with the file's mark) answers kResultScriptInvalid with
  // nothing written.
  std::int32_t RunScript(const std::string& path);

  std::int32_t result() const { return result_; }
  // Forgets the views and the link; the object may be opened again.
  void Close();

  struct ViewEntry;
  struct Context;

 private:
  std::int32_t Finish(std::int32_t result);
  bool Allowed();
  void Refuse(const std::string& why);
  std::string DialogPath(ui::Desktop& desktop, bool save, std::int32_t owner, bool* cancelled);

  services::Session* session_ = nullptr;
  runtime::LinkHandle link_ = 0;
  std::vector<ViewEntry> views_;
  std::string key_;
  std::string right_;
  std::int32_t result_ = kResultSuccess;
};

}  // namespace host::impexp
