/*
 * Creates view tables and loads sample rows by running steps built in code through the Console
 * that also runs scripts. CreateViewTables and LoadViewSections each keep one Runner for their
 * whole job; it owns the console and two in-memory logs and turns a refusal into one error text.
 * Loading checks the section names first, then opens each view, inserts its rows one at a time and
 * closes it. Both functions stop at the first refusal and do not undo what earlier steps did.
 */
#include "sample_views.h"

#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"

namespace {

// Adds the escapes that SplitWords takes away: the value a"b becomes "a\"b".
std::string Quoted(const std::string& value) {
  std::string q = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// These steps do not pass through ParseScript, so kind and operation must already be the pair that
// kVerbs gives the verb.
Step MakeStep(int line, StepKind kind, std::int32_t operation, std::string verb,
              std::vector<std::string> args) {
  Step s;
  s.line = line;
  s.kind = kind;
  s.operation = operation;
  s.source = std::move(verb);
  // The source has to be built before args is moved away below. A put's third argument is its
  // value, which may hold blanks, so that one alone is quoted.
  for (std::size_t i = 0; i < args.size(); ++i)
    s.source += " " + (kind == StepKind::kPut && i == 2 ? Quoted(args[i]) : args[i]);
  s.args = std::move(args);
  return s;
}

// A console whose log is kept in memory: on a refusal the error carries the
// console's reason and the messages of the steps that ran for the failing
// row, not the whole log.
class Runner {
 public:
  Runner(const SampleTarget& target, std::string script) : script_(std::move(script)) {
    // The stream keeps the addresses of these two members and brings them up to date on fflush or
    // fclose. A copied or moved Runner would leave it writing to the old object.
    out_ = ::open_memstream(&out_text_, &out_size_);
    err_ = ::open_memstream(&err_text_, &err_size_);
    if (out_ != nullptr && err_ != nullptr)
      console_ = std::make_unique<Console>(target.on, target.trace, out_, err_);
  }
  ~Runner() {
    console_.reset();  // closes the views left open
    for (std::FILE* f : {out_, err_})
      if (f != nullptr) std::fclose(f);
    // The buffers can be freed only after fclose, which may still write to them and set the
    // pointers.
    std::free(out_text_);
    std::free(err_text_);
  }
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  bool Run(const std::vector<Step>& steps, std::string* error) {
    if (console_ == nullptr) return *error = "cannot keep the console's log", false;
    std::fflush(out_);
    // An offset rather than a pointer, because the buffer may move as it grows. It keeps the log
    // of earlier runs out of this run's error.
    const std::size_t mark = out_size_;
    if (console_->Run(steps, script_)) return true;
    std::fflush(out_);
    std::fflush(err_);
    std::string reason(err_text_, err_size_);
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    // No expect lines stand behind these steps, so this ending is cut from the console's reason.
    const std::string_view script_words = ", an error that no expect line accepts";
    if (reason.size() > script_words.size() &&
        reason.compare(reason.size() - script_words.size(), script_words.size(), script_words) == 0)
      reason.erase(reason.size() - script_words.size());
    const std::string_view log(out_text_ + mark, out_size_ - mark);
    for (std::size_t start = 0; start < log.size();) {
      std::size_t end = log.find('\n', start);
      if (end == std::string_view::npos) end = log.size();
      const std::string_view line = log.substr(start, end - start);
      if (line.rfind("  ", 0) == 0) reason += "\n" + std::string(line);
      start = end + 1;
    }
    *error = reason;
    return false;
  }

 private:
  std::string script_;
  char* out_text_ = nullptr;
  char* err_text_ = nullptr;
  std::size_t out_size_ = 0;
  std::size_t err_size_ = 0;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
  std::unique_ptr<Console> console_;
};

}  // namespace

bool CheckViewSections(const SampleFile& file, std::string* error) {
  for (const SampleSection& section : file.sections) {
    host::runtime::RegistryEntry entry;
    if (!section.host && host::runtime::RegistryFind(section.name, &entry) != 0)
      return *error = file.path + ":" + std::to_string(section.line) +
                      ": no view library serves " + section.name,
             false;
  }
  return true;
}

bool CreateViewTables(const SampleTarget& target, const std::vector<std::string>& roto_ids,
                      const SampleTick& tick, std::string* error) {
  Runner runner(target, "creating the view tables");
  for (std::size_t i = 0; i < roto_ids.size(); ++i) {
    // There is no file to point at, so the line is the ID's position in the list, counted from 1.
    const int line = static_cast<int>(i) + 1;
    if (!runner.Run({MakeStep(line, StepKind::kCreate, QM_OP_CREATE, "create", {roto_ids[i]})},
                    error))
      return false;
    if (tick) tick(roto_ids[i]);
  }
  return true;
}

bool LoadViewSections(const SampleTarget& target, const SampleFile& file, const SampleTick& tick,
                      std::string* error) {
  // Comes before the Runner, so an unknown view in the last section is found before the first row
  // is inserted.
  if (!CheckViewSections(file, error)) return false;
  Runner runner(target, file.path);
  for (const SampleSection& section : file.sections) {
    if (section.host) continue;
    const std::string& view = section.name;
    // The section's name serves both as the roto ID and as the name that later steps use for the
    // view.
    if (!runner.Run({MakeStep(section.line, StepKind::kOpen, QM_OP_OPEN_EX, "open", {view, view})},
                    error))
      return false;
    for (const SampleRow& row : section.rows) {
      // An empty value gets no put, so the column keeps what init gave it. A row with the values
      // x, empty and z becomes init, two puts and insert, all under the row's line number.
      std::vector<Step> steps{MakeStep(row.line, StepKind::kPlain, QM_OP_INIT, "init", {view})};
      for (std::size_t c = 0; c < section.columns.size(); ++c)
        if (!row.values[c].empty())
          steps.push_back(MakeStep(row.line, StepKind::kPut, QM_OP_PUT, "put",
                                   {view, section.columns[c], row.values[c]}));
      steps.push_back(MakeStep(row.line, StepKind::kPlain, QM_OP_INSERT, "insert", {view}));
      // One run for each row keeps the log lines in an error down to the failing row's.
      if (!runner.Run(steps, error)) return false;
      if (tick) tick(view);
    }
    if (!runner.Run({MakeStep(section.line, StepKind::kClose, QM_OP_CLOSE, "close", {view})},
                    error))
      return false;
  }
  return true;
}
