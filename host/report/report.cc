/*
 * Finds a report by its ID, takes its parameters and selection, and prints it as a new PDF file.
 * Select prefers a definition file from the report folder and falls back to the declarations held
 * in memory; Print lays out the former through PrintLayout and draws the latter as a single page
 * listing its values. Attach has to come before SetSelection for a formula to be checked when it
 * is set. The declarations and both directories are shared by the whole process under one mutex,
 * while a Report's own state has no lock. AskDestination and ShowViewer put forms around a print.
 */
#include "host/report/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <atomic>
#include <cstdio>

#include "host/ui/control.h"
#include "layout.h"
#include "pdf_document.h"

namespace host::report {

namespace fs = std::filesystem;

namespace {

// Built on first use, like the other statics here, so a call made during another file's static
// initialisation finds it ready.
std::mutex& CatalogMutex() {
  static std::mutex m;
  return m;
}
std::vector<ReportDefinition>& Catalog() {
  static std::vector<ReportDefinition> c;
  return c;
}
std::string& DefaultDir() {
  static std::string d;
  return d;
}

// Empty until SetReportFolder is called; FindDefinitionFile then finds nothing and Select uses the
// declarations alone.
std::string& ReportDir() {
  static std::string d;
  return d;
}
// Atomic because WriteAll reads it without holding the catalog's mutex.
std::atomic<bool>& FailNextWrite() {
  static std::atomic<bool> f{false};
  return f;
}

// The base name a report ID asks for: "QMSPECS[CHEQUE.RPT]" asks for
// "CHEQUE", "qmbank" for "qmbank"; a trailing ".rpt" goes.
std::string DefinitionBase(std::string_view id) {
  std::string base(id);
  const std::string upper = ui::Upper(base);
  // The prefix takes 8 characters and the bracket 1, so more than 9 means there is a name between
  // them. "QMSPECS[CHEQUE.RPT]" has 19: the 10 from position 8 are "CHEQUE.RPT", which the next
  // step cuts to "CHEQUE".
  if (upper.rfind("QMSPECS[", 0) == 0 && upper.size() > 9 && upper.back() == ']')
    base = base.substr(8, base.size() - 9);
  // Compares base afresh, since it may just have been shortened. A bare ".RPT" ends up empty,
  // which FindDefinitionFile turns down.
  if (ui::Upper(base).ends_with(".RPT")) base.resize(base.size() - 4);
  return base;
}

// The definition file of `base` in the language's folder, else in English:
// found by listing the folder and comparing names without regard to case,
// so no path is ever built from the name.
bool FindDefinitionFile(const std::string& root, std::string_view language,
                        const std::string& base, std::string* out) {
  if (root.empty() || base.empty()) return false;
  const std::string wanted = ui::Upper(base) + ".RPT";
  for (const std::string lang : {std::string(language), std::string("ENG")}) {
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: its listing just
    // ends and the search goes on.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_directory(ec) || ui::Upper(it->path().filename().string()) != ui::Upper(lang))
        continue;
      for (fs::directory_iterator f(it->path(), ec); !ec && f != end; f.increment(ec)) {
        if (f->is_regular_file(ec) && ui::Upper(f->path().filename().string()) == wanted) {
          *out = f->path().string();
          return true;
        }
      }
    }
  }
  return false;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  // The exchange clears the flag as it reads it, so exactly one write fails, looking like a full
  // disk.
  if (FailNextWrite().exchange(false)) {
    errno = ENOSPC;
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal can interrupt a write before any byte is taken; that is retried, while a short
    // write simply continues from done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before WriteNewFile gives the file its final name, or a crash
  // could leave a complete-looking name on incomplete contents.
  return ::fsync(fd) == 0;
}

// Writes `bytes` as a new file "<stem>-<n>.pdf" of `dir` (the first n free)
// that appears only complete and never replaces another: written into an
// unnamed file (O_TMPFILE; where the file system has none, a hidden file of
// its own) and then linked, or renamed without replacing, onto the name.
bool WriteNewFile(const fs::path& dir, const std::string& stem,
                  const std::vector<std::uint8_t>& bytes, std::string* out) {
  // A file opened this way has no name, so if the process dies the kernel discards it and no
  // remnant stays in the directory.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  std::string partial;
  if (fd < 0) {
    std::string pattern = (dir / ("." + stem + "-XXXXXX")).string();
    // mkostemp replaces the X's in pattern with the name it chose. A non-empty partial later tells
    // that this file has a name to rename or remove.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    partial = pattern;
  } else {
    ::fchmod(fd, 0644 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }());
  }
  bool ok = WriteAll(fd, bytes);
  // Trying the name is itself the test for whether it is free, so two prints running at once
  // cannot take the same number. With "CHEQUE_RPT-1.pdf" and "-2.pdf" present, the first two tries
  // fail with EEXIST and the third makes "-3.pdf".
  for (int n = 1; ok && n < 100000; ++n) {
    const fs::path final_path = dir / (stem + "-" + std::to_string(n) + ".pdf");
    int rc;
    if (partial.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      // The /proc entry is a link to the open file; AT_SYMLINK_FOLLOW makes linkat name the file
      // behind it instead of the entry itself.
      rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, final_path.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      rc = ::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, final_path.c_str(), RENAME_NOREPLACE);
    }
    if (rc == 0) {
      ::close(fd);
      // Syncing the directory makes the new name durable as well. Its result is not checked, since
      // the file already stands complete under its name.
      const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
      }
      *out = final_path.string();
      return true;
    }
    // Only a taken name is worth another number; other errors end the search.
    if (errno != EEXIST) break;
  }
  ::close(fd);
  if (!partial.empty()) ::unlink(partial.c_str());
  return false;
}

bool Same(std::string_view a, std::string_view b) { return ui::Upper(a) == ui::Upper(b); }

// The part of a name that may stand in a file name: letters, digits, "-"
// and "_" (a report ID such as "QMSPECS[CHEQUE.RPT]" holds others).
std::string FileStem(std::string_view name) {
  // Path separators and dots become "_", so the result cannot lead out of the print directory:
  // "QMSPECS[CHEQUE.RPT]" gives "QMSPECS_CHEQUE_RPT_". The cast is needed because isalnum is
  // undefined for negative values, which bytes above 127 can be as plain char.
  std::string out;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += (std::isalnum(u) != 0 || c == '-' || c == '_') ? c : '_';
  }
  return out.empty() ? std::string("report") : out;
}

}  // namespace

bool Declare(ReportDefinition definition) {
  if (definition.id.empty()) return false;
  if (definition.name.empty()) definition.name = definition.id;
  std::lock_guard lock(CatalogMutex());
  auto& c = Catalog();
  // A later declaration replaces an earlier one whose ID differs at most in case. This must run
  // before the move below, as it still reads definition.id.
  std::erase_if(c, [&](const ReportDefinition& d) { return Same(d.id, definition.id); });
  c.push_back(std::move(definition));
  return true;
}

// Copies the entry while the lock is held, so the caller keeps no reference into a vector that
// Declare may change. *out is untouched when nothing matches.
bool FindDeclaration(std::string_view id, ReportDefinition* out) {
  std::lock_guard lock(CatalogMutex());
  for (const ReportDefinition& d : Catalog()) {
    if (Same(d.id, id)) {
      *out = d;
      return true;
    }
  }
  return false;
}

void SetDefaultDirectory(std::string dir) {
  std::lock_guard lock(CatalogMutex());
  DefaultDir() = std::move(dir);
}

// The lock covers only the read of the set directory. When none is set, the reports go to
// "qm-reports" under the system's temporary directory, or under /tmp if that cannot be found.
std::string DefaultDirectory() {
  {
    std::lock_guard lock(CatalogMutex());
    if (!DefaultDir().empty()) return DefaultDir();
  }
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  return ((ec ? fs::path("/tmp") : tmp) / "qm-reports").string();
}

void SetReportFolder(std::string dir) {
  std::lock_guard lock(CatalogMutex());
  ReportDir() = std::move(dir);
}

std::string ReportFolder() {
  std::lock_guard lock(CatalogMutex());
  return ReportDir();
}

void FailNextWriteForTesting() { FailNextWrite() = true; }

Report::~Report() = default;

std::unique_ptr<Report> Report::Select(std::string_view report_id, std::string_view menu_name,
                                       std::string_view program_id, std::string* error,
                                       std::string_view language) {
  std::unique_ptr<Report> r(new Report());
  std::string file, why;
  const std::string base = DefinitionBase(report_id);
  // Once a file is found it decides the outcome: if it cannot be read or parsed, Select fails with
  // that error and does not fall back to a declaration of the same ID.
  if (FindDefinitionFile(ReportFolder(), language, base, &file)) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto layout = std::make_unique<Layout>();
    if (!in || !ParseLayout(text.str(), fs::path(file).filename().string(), layout.get(), &why)) {
      if (error != nullptr) *error = why.empty() ? "The report " + base + " cannot be read." : why;
      return nullptr;
    }
    r->definition_.id = std::string(report_id);
    r->definition_.name = fs::path(file).filename().string();
    r->definition_.parameters = layout->parameters;
    ReportDefinition declared;
    // A declaration beside the file adds only these two settings; the name and parameters come
    // from the file.
    if (FindDeclaration(report_id, &declared)) {
      r->definition_.prompt_destination = declared.prompt_destination;
      r->definition_.takes_selection = declared.takes_selection;
    }
    r->layout_ = std::move(layout);
  } else if (!FindDeclaration(report_id, &r->definition_)) {
    if (error != nullptr) *error = "There is no report " + std::string(report_id) + ".";
    return nullptr;
  }
  r->menu_name_ = menu_name;
  r->program_id_ = program_id;
  // Each parameter starts out empty. SetParameter changes only names listed here and returns false
  // for others.
  for (const std::string& p : r->definition_.parameters) r->values_.emplace_back(p, std::string());
  return r;
}

// The pointer is kept and handed to PrintLayout by Print, so the database must outlive the prints.
// A report without a layout, or a null database, has nothing to check and succeeds.
bool Report::Attach(db::Database* db, std::string* error) {
  db_ = db;
  if (layout_ == nullptr || db == nullptr) return true;
  return CheckLayout(*layout_, *db, error);
}

void Report::SetBankAccess(bool restricted, std::vector<std::string> banks) {
  bank_restricted_ = restricted;
  banks_ = std::move(banks);
}

bool Report::SetParameter(std::string_view name, std::string value) {
  for (auto& [n, v] : values_) {
    if (Same(n, name)) {
      v = std::move(value);
      return true;
    }
  }
  return false;
}

bool Report::Parameter(std::string_view name, std::string* value) const {
  for (const auto& [n, v] : values_) {
    if (Same(n, name)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// A report that takes no selection returns false and leaves *error alone. Otherwise the formula is
// compiled only to test it: the clause is dropped and the text kept for Print.
bool Report::SetSelection(std::string formula, std::string* error) {
  if (!definition_.takes_selection) return false;
  if (layout_ != nullptr && db_ != nullptr) {
    db::SqlClause where;
    if (!CompileFormula(formula, LayoutLookup(*layout_, *db_), &where, error)) {
      // Remembered so that Print refuses too: a caller that ignores this false would otherwise get
      // a report with the previous selection, or with none. A later accepted formula lifts the
      // refusal.
      selection_refused_ = true;
      return false;
    }
  }
  selection_refused_ = false;
  selection_ = std::move(formula);
  return true;
}

bool Report::Print(std::string* error) {
  const fs::path dir = settings.directory.empty() ? fs::path(DefaultDirectory())
                                                  : fs::path(settings.directory);
  std::error_code ec;
  fs::create_directories(dir, ec);
  // This test decides, not the result of create_directories, so an existing directory is fine and
  // a plain file of that name is an error.
  if (!fs::is_directory(dir, ec)) {
    if (error != nullptr) *error = "The print directory " + dir.string() + " cannot be made.";
    return false;
  }
  if (selection_refused_) {
    if (error != nullptr) *error = "The selection formula was refused.";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  int pages = 0;
  if (layout_ != nullptr) {
    PdfDocument pdf(layout_->page_width, layout_->page_height);
    LayoutInput in;
    in.db = db_;
    in.formula = selection_;
    in.bank_restricted = bank_restricted_;
    in.banks = banks_;
    // LayoutInput expects parameter names in capitals, while values_ keeps them as the definition
    // spells them.
    for (const auto& [n, v] : values_) in.parameters[ui::Upper(n)] = v;
    in.on_page = on_page;
    if (!PrintLayout(*layout_, in, pdf, error) || !pdf.Save(&bytes, error)) return false;
    pages = pdf.pages();
  } else {
    PdfDocument pdf(612, 792);
    DrawDeclaration(pdf);
    // PrintLayout is given the callback in its input; this branch bypasses it, so the callback is
    // called here for the single page. A false return stops before anything is written.
    if (on_page && !on_page(pdf.pages())) {
      if (error != nullptr) *error = "The print was cancelled.";
      return false;
    }
    if (!pdf.Save(&bytes, error)) return false;
    pages = pdf.pages();
  }
  std::string path;
  if (!WriteNewFile(dir, FileStem(name()), bytes, &path)) {
    if (error != nullptr) *error = "The report could not be written in " + dir.string() + ".";
    return false;
  }
  // Set only once the file exists, so a failed print leaves the results of an earlier one in
  // place.
  output_ = path;
  pages_ = pages;
  return true;
}

void Report::DrawDeclaration(PdfDocument& pdf) const {
  // A report without its layout yet: its name, caller, parameters and
  // selection on one page (long values wrap; what does not fit is cut).
  constexpr double kLeft = 54, kBottom = 738, kSize = 9, kLine = 11;
  pdf.NewPage();
  double y = 54;
  pdf.Text(kLeft, y, 0, Align::kLeft, "Helvetica-Bold", 14, name());
  y += 22;
  if (!program_id_.empty() || !menu_name_.empty()) {
    pdf.Text(kLeft, y, 0, Align::kLeft, "Helvetica", kSize, program_id_ + " " + menu_name_);
    y += kLine * 2;
  }
  // Labels take 150 points from 54, and values start at 210 and run 348 to 558, leaving the same
  // 54 at the right edge of the 612 point page. Wrap gives at least one line, so an empty value
  // still moves y down.
  auto row = [&](const std::string& label, const std::string& value) {
    pdf.Text(kLeft, y, 150, Align::kLeft, "Helvetica-Bold", kSize, label);
    for (const std::string& line : pdf.Wrap("Helvetica", kSize, 348, value)) {
      if (y > kBottom) return;
      pdf.Text(kLeft + 156, y, 348, Align::kLeft, "Helvetica", kSize, line);
      y += kLine;
    }
  };
  for (const auto& [n, v] : values_) row(n, v);
  y += kLine;
  row("Selection", selection_);
  row("Copies", std::to_string(settings.copies));
}

bool AskDestination(ui::Desktop& desktop, Report& report, ui::Form* owner) {
  ui::Form& f = desktop.NewForm("frmPrintDestination");
  f.Set("Caption", std::string("Print Destination"));
  f.Move(0, 0, 4200, 2700);
  const char* captions[] = {"Printer", "File", "Preview"};
  // The buttons share one name and are told apart by index, which is also the number stored in
  // settings.destination.
  for (int i = 0; i < 3; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, "optDestination", i);
    o.Set("Caption", std::string(captions[i]));
    o.Move(240, 240 + 360 * i, 1800, 300);
  }
  ui::Control& dir = f.Add(ui::ControlKind::kTextBox, "txtDirectory");
  dir.Move(240, 1380, 3600, 315);
  dir.Set("Text", report.settings.directory);
  ui::Control& ok = f.Add(ui::ControlKind::kCommandButton, "cmdOK");
  ok.Set("Caption", std::string("OK"));
  ok.Set("Default", true);
  ok.Move(1440, 1860, 1140, 375);
  ui::Control& cancel = f.Add(ui::ControlKind::kCommandButton, "cmdCancel");
  cancel.Set("Caption", std::string("Cancel"));
  cancel.Set("Cancel", true);
  cancel.Move(2700, 1860, 1140, 375);
  // An out-of-range setting is brought to the nearest button, 7 to 2 for instance, as only indexes
  // 0 to 2 were added.
  const std::int32_t chosen = std::clamp(report.settings.destination, 0, 2);
  f.Item("optDestination", chosen).Set("Value", true);

  bool confirmed = false;
  // The handlers hold references to locals of this function, so the form must not outlive the
  // call; DestroyForm below sees to that. The choices are read before Unload closes the form.
  ok.On("Click", [&](ui::Event&) {
    for (int i = 0; i < 3; ++i)
      if (f.Item("optDestination", i).Get("Value").Bool()) report.settings.destination = i;
    report.settings.directory = f.Item("txtDirectory").Get("Text").Text();
    confirmed = true;
    f.Unload();
  });
  cancel.On("Click", [&](ui::Event&) { f.Unload(); });
  try {
    f.Show(true, owner);
  } catch (...) {
    // An exception from the form counts as a cancel, and catching it lets DestroyForm still run.
    confirmed = false;
  }
  desktop.DestroyForm(f);
  return confirmed;
}

ui::Form& ShowViewer(ui::Desktop& desktop, const std::string& output, int pages) {
  ui::Form& f = desktop.NewForm("frmReportViewer");
  f.Set("Caption", std::string("Report"));
  f.Move(0, 0, 9600, 1600);
  ui::Control& file = f.Add(ui::ControlKind::kLabel, "lblFile");
  file.Move(120, 120, 9240, 285);
  file.Set("Caption", output);
  ui::Control& count = f.Add(ui::ControlKind::kLabel, "lblPages");
  count.Move(120, 480, 9240, 285);
  count.Set("Caption", "Pages: " + std::to_string(pages));
  ui::Control& close = f.Add(ui::ControlKind::kCommandButton, "cmdClose");
  close.Set("Caption", std::string("Close"));
  close.Set("Cancel", true);
  close.Move(8160, 900, 1200, 375);
  // Captures only the form, because ShowViewer returns while the form is still in use and its
  // locals are gone by the time of a click.
  close.On("Click", [&f](ui::Event&) { f.Unload(); });
  // A front end that can show the file (qmdesk's page) opens it by the ID.
  desktop.OfferDocument(f, output);
  f.Show();
  return f;
}

}  // namespace host::report
