// The tax dialog frmTax of the Distribution Sets screen: for the current
// line of the set, the tax class and tax-included switch of each authority
// of the default tax group, purchases on tab 0 and sales on tab 1, each a
// TaxAuthorityGrid (suffix "_PU" or "_SA") in the frame gridQMDIST_TAX_PU or
// gridQMDIST_TAX_SA. Every change is put into the line at once (row r is
// PUTXCLASSr/PUTXINCLr or SATXCLASSr/SATXINCLr); the screen keeps the line
// and saves the set. The class cells' finder lists the authority's item
// classes of the tab's class type on TX0001 (dsTXClass), set up by the
// tax class cell editor that Batch Entry's tax grids use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/form.h"
#include "screens/framework/screen_messages.h"
#include "tax_authority_grid.h"

namespace host::services {
class Localizer;
class Session;
}  // namespace host::services

namespace screens::setup {

struct DistributionTaxRequest {
  host::ui::DataSource* lines = nullptr;   // the screen's line data source (QM0068)
  host::ui::DataSource* groups = nullptr;  // the screen's tax groups (TX0003)
  const std::vector<TaxAuthority>* purchases = nullptr;
  const std::vector<TaxAuthority>* sales = nullptr;
  std::int32_t class_type = 1;  // the screen's: 1 sales, 2 purchases
  std::int32_t show_type = 1;   // 2 shows the purchases tab, any other the sales tab
  std::string program;          // the program name dsTXClass is opened for
  host::services::Session* session = nullptr;
  std::int32_t link = 0;
  std::shared_ptr<const host::services::Localizer> texts;  // the screen's language library
};

class DistributionTaxForm {
 public:
  DistributionTaxForm(host::ui::Desktop& desktop, framework::MessageModule& messages,
                      const DistributionTaxRequest& request);
  ~DistributionTaxForm();
  DistributionTaxForm(const DistributionTaxForm&) = delete;
  DistributionTaxForm& operator=(const DistributionTaxForm&) = delete;

  host::ui::Form& form() { return *form_; }
  // 0 purchases, 1 sales.
  const TaxAuthorityGrid& grid(int side) const { return *grids_[side]; }
  // Fills both grids from the line and shows the form modally over `owner`;
  // returns once it is closed.
  void Show(host::ui::Form* owner);
  // Fills both grids again from the line.
  void Refill();

 private:
  void TabChanged();
  void ClassFinder(int side, int row, host::ui::Event& e);
  void Unloading();

  host::ui::Desktop& desktop_;
  framework::MessageModule& messages_;
  DistributionTaxRequest request_;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* classes_ = nullptr;
  std::unique_ptr<TaxAuthorityGrid> grids_[2];
};

}  // namespace screens::setup
