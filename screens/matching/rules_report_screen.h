// The rules template report screen QM6410: prints the matching rules of one
// rules template (QM0051, table QMZQDF) over a range of categories as the
// report "qmzqdf", with or without their header and detail optional fields
// and their tax. The rules screen opens it with the key template + "," +
// template; the template read is the part after the first comma (the whole
// key without one; an empty key: "NETBANK"). The template code can be typed
// again on the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/ui/data_source.h"
#include "screens/reports/report_screen.h"

namespace screens::matching {

// The template a key names: after its first comma, else the whole key;
// "NETBANK" for an empty key.
std::string RulesReportTemplate(const std::string& key);

class RulesReportScreen final : public reports::ReportScreen {
 public:
  RulesReportScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                    const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& rules() const { return *rules_; }
  // The template code shown (trimmed).
  std::string TemplateCode() const;
  // What the last print set: its parameters in the order set.
  const std::vector<std::pair<std::string, std::string>>& parameters_set() const {
    return parameters_;
  }

 protected:
  void OpenDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void DoPrint() override;
  void CloseDataSources() override;
  std::string GetPrintSetupId() override { return "QM6400"; }

 private:
  void Build();
  void ReadTemplate(const std::string& code);
  void CategoryFinder(int index, host::ui::Event& e);
  void SetParameter(framework::ReportPrinter& printer, const char* name, const std::string& value);
  std::string OptionValue(const char* check_box) const;

  host::ui::DataSource* rules_ = nullptr;
  host::ui::DataSource* banks_ = nullptr;
  std::string report_title_, print_prompt_;
  bool reading_ = false;
  std::vector<std::pair<std::string, std::string>> parameters_;
};

}  // namespace screens::matching
