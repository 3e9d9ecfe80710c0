#include "host/report/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "host/ui/control.h"

namespace host::report {

namespace fs = std::filesystem;

namespace {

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

bool Same(std::string_view a, std::string_view b) { return ui::Upper(a) == ui::Upper(b); }

std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The part of a name that may stand in a file name: letters, digits, "-"
// and "_" (a report ID such as "QMSPECS[CHEQUE.RPT]" holds others).
std::string FileStem(std::string_view name) {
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
  std::erase_if(c, [&](const ReportDefinition& d) { return Same(d.id, definition.id); });
  c.push_back(std::move(definition));
  return true;
}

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

std::string DefaultDirectory() {
  {
    std::lock_guard lock(CatalogMutex());
    if (!DefaultDir().empty()) return DefaultDir();
  }
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  return ((ec ? fs::path("/tmp") : tmp) / "qm-reports").string();
}

std::unique_ptr<Report> Report::Select(std::string_view report_id, std::string_view menu_name,
                                       std::string_view program_id, std::string* error) {
  ReportDefinition d;
  if (!FindDeclaration(report_id, &d)) {
    if (error != nullptr) *error = "There is no report " + std::string(report_id) + ".";
    return nullptr;
  }
  std::unique_ptr<Report> r(new Report());
  r->definition_ = std::move(d);
  r->menu_name_ = menu_name;
  r->program_id_ = program_id;
  for (const std::string& p : r->definition_.parameters) r->values_.emplace_back(p, std::string());
  return r;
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

bool Report::SetSelection(std::string formula) {
  if (!definition_.takes_selection) return false;
  selection_ = std::move(formula);
  return true;
}

bool Report::Print(std::string* error) {
  const fs::path dir = settings.directory.empty() ? fs::path(DefaultDirectory())
                                                  : fs::path(settings.directory);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    if (error != nullptr) *error = "The print directory " + dir.string() + " cannot be made.";
    return false;
  }
  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << Html(name())
       << "</title></head>\n<body>\n<h1>" << Html(name()) << "</h1>\n";
  if (!program_id_.empty() || !menu_name_.empty())
    page << "<p class=\"source\">" << Html(program_id_) << " " << Html(menu_name_) << "</p>\n";
  page << "<table>\n<tr><th>Parameter</th><th>Value</th></tr>\n";
  for (const auto& [n, v] : values_)
    page << "<tr><td>" << Html(n) << "</td><td>" << Html(v) << "</td></tr>\n";
  page << "</table>\n<p class=\"selection\">Selection: " << Html(selection_)
       << "</p>\n<p class=\"copies\">Copies: " << settings.copies << "</p>\n</body></html>\n";
  const std::string text = page.str();

  // A new file name (never one in use), written beside it and renamed once
  // whole, so a reader never sees half a page.
  const std::string stem = FileStem(name());
  for (int n = 1; n < 100000; ++n) {
    const fs::path final_path = dir / (stem + "-" + std::to_string(n) + ".html");
    const int fd = ::open(final_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    ::close(fd);  // the name is taken; the page follows under a name of its own
    const fs::path partial = final_path.string() + ".partial";
    bool ok = false;
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << text;
      out.flush();
      ok = static_cast<bool>(out);
    }
    if (ok) {
      fs::rename(partial, final_path, ec);
      ok = !ec;
    }
    if (!ok) {
      fs::remove(partial, ec);
      fs::remove(final_path, ec);
      break;
    }
    output_ = final_path.string();
    return true;
  }
  if (error != nullptr) *error = "The report could not be written in " + dir.string() + ".";
  return false;
}

bool AskDestination(ui::Desktop& desktop, Report& report, ui::Form* owner) {
  ui::Form& f = desktop.NewForm("frmPrintDestination");
  f.Set("Caption", std::string("Print Destination"));
  f.Move(0, 0, 4200, 2700);
  const char* captions[] = {"Printer", "File", "Preview"};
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
  const std::int32_t chosen = std::clamp(report.settings.destination, 0, 2);
  f.Item("optDestination", chosen).Set("Value", true);

  bool confirmed = false;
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
    confirmed = false;
  }
  desktop.DestroyForm(f);
  return confirmed;
}

ui::Form& ShowViewer(ui::Desktop& desktop, const std::string& output) {
  ui::Form& f = desktop.NewForm("frmReportViewer");
  f.Set("Caption", std::string("Report"));
  f.Move(0, 0, 9600, 7200);
  ui::Control& file = f.Add(ui::ControlKind::kLabel, "lblFile");
  file.Move(120, 120, 9240, 285);
  file.Set("Caption", output);
  ui::Control& page = f.Add(ui::ControlKind::kTextBox, "txtPage");
  page.Move(120, 480, 9240, 5880);
  page.Set("MultiLine", true);
  page.Set("Locked", true);
  std::ifstream in(output, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  page.Set("Text", text.str());
  ui::Control& close = f.Add(ui::ControlKind::kCommandButton, "cmdClose");
  close.Set("Caption", std::string("Close"));
  close.Set("Cancel", true);
  close.Move(8160, 6480, 1200, 375);
  close.On("Click", [&f](ui::Event&) { f.Unload(); });
  f.Show();
  return f;
}

}  // namespace host::report
