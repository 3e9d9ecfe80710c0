// Every record operation a script can send, sent to every process view that
// ships (the traits rows with process fields), as a user's script sends it:
// each must answer a status and leave the process running and the instance
// still serving Process. A process view has no table, so any step that
// reaches for one (a cursor, a record lock) would take the process down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/view_traits.h"
#include "host/runtime/request.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::testing::Shell;
using host::testing::ShellQuote;

// The script lines of the plain operations, then every other code through
// `op` (Open, OpenEx and Close have their own lines and stay out).
constexpr const char* kNamedOperations[] = {
    "init", "read", "readlock", "insert", "update", "delete", "verify",
    "post", "cancel", "fetch", "unlock", "readlock", "unlock", "process"};
constexpr std::int32_t kCodes[] = {
    QM_OP_COMPOSE_INFO, QM_OP_COMPOSE, QM_OP_FIELD_COUNT, QM_OP_FIELD_BY_INDEX,
    QM_OP_FIELD_ATTRIBS, QM_OP_FIELD_INFO, QM_OP_GET, QM_OP_PUT, QM_OP_VERIFY, QM_OP_EXISTS,
    QM_OP_DIRTY, QM_OP_INIT, QM_OP_READ, QM_OP_INSERT, QM_OP_UPDATE, QM_OP_DELETE,
    QM_OP_BROWSE, QM_OP_FETCH, QM_OP_CAPABILITIES, QM_OP_ORDER, QM_OP_KEY_COUNT,
    QM_OP_KEY_INFO, QM_OP_FIELD_NAME, QM_OP_POST, QM_OP_CANCEL, QM_OP_PRESENTATION,
    QM_OP_BLK_GET, QM_OP_BLK_PUT, QM_OP_FETCH_LOCK, QM_OP_READ_LOCK,
    QM_OP_UNLOCK, QM_OP_NOTIFY, QM_OP_PERMISSIONS, QM_OP_ID_LIST, QM_OP_NO_OP,
    QM_OP_FILTER_DELETE, QM_OP_FILTER_FETCH, QM_OP_FILTER_SELECT, QM_OP_FILTER_COUNT,
    QM_OP_REVISION_CANCEL, QM_OP_REVISION_POST, QM_OP_REVISION_QUERY, QM_OP_REVISION_DIRTY,
    QM_OP_REVISION_LIST, QM_OP_TABLE_HANDLES, QM_OP_DELETE_ALL, QM_OP_RECORD_CLEAR,
    QM_OP_RECORD_INIT_EX, QM_OP_FIELD_DESCRIPTION, QM_OP_FIELD_EXISTS};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// "SCRIPT:LINE: SOURCE answered STATUS, an error that no expect line accepts".
bool AnsweredError(const std::string& output, const std::string& script, int* line,
                   int* status) {
  const std::size_t at = output.find(script + ":");
  if (at == std::string::npos) return false;
  const std::size_t end = output.find('\n', at);
  const std::string text = output.substr(at + script.size() + 1, end - at - script.size() - 1);
  const std::size_t answered = text.find(" answered ");
  if (answered == std::string::npos ||
      text.find(", an error that no expect line accepts") == std::string::npos)
    return false;
  *line = std::stoi(text);
  *status = std::stoi(text.substr(answered + 10));
  return true;
}

TEST(ProcessViewOperations, EveryOperationAnswersAndProcessStillRuns) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-process-ops");
  const std::string qm = ShellQuote(QM_PROGRAM);
  const std::string company = (dir / "company.db").string();
  const auto made = Shell(qm + " company create " + ShellQuote(company) + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
  int views = 0;
  for (const qm::framework::ViewTraits& row : qm::framework::TraitsRows()) {
    if (!row.IsProcessView() || row.planned) continue;
    ++views;
    const std::string roto(row.roto_id);
    std::vector<std::string> lines = {"open w " + roto};
    for (const char* op : kNamedOperations) lines.push_back(std::string(op) + " w");
    for (std::int32_t code : kCodes) lines.push_back("op w " + std::to_string(code));
    // Still open and serving: a process run after all of them.
    lines.push_back("process w");
    lines.push_back("close w");
    // An error status stops a run unless an expect line accepts it: each
    // error answered is accepted and the script run again, until the run
    // reaches its end (or fails otherwise, a crash included).
    const fs::path script = dir / (roto + ".qms");
    for (std::size_t tries = 0;; ++tries) {
      ASSERT_LT(tries, lines.size()) << roto;
      std::ofstream(script) << Joined(lines);
      const auto run =
          Shell(qm + " run " + ShellQuote(script.string()) + " --company " + ShellQuote(company));
      if (run.exit == 0) {
        EXPECT_NE(run.output.find("close w -> 0"), std::string::npos) << roto << run.output;
        break;
      }
      int line = 0, status = 0;
      ASSERT_TRUE(AnsweredError(run.output, script.string(), &line, &status))
          << roto << " (exit " << run.exit << ")\n" << run.output;
      lines.insert(lines.begin() + line, "expect " + std::to_string(status));
    }
  }
  EXPECT_GT(views, 0);
}

}  // namespace
