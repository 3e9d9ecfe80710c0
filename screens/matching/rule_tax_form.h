// The Tax form frmTax of a rule row of the rules screen, and of a
// statement line of the matching editor (any data source with the tax
// fields below): the tax group and tax type, and for each authority of the group the detail tax
// class with its tax-included switch (tab 0, "Detail Tax") and the entry
// tax class (tab 1, "Entry Tax"). The form works on the rules grid's data
// source directly: every change is put into the row at once, and the
// caller updates the row afterwards when `changed()` says so. The two
// grids are TaxAuthorityGrid (screens/setup) named to the rule's fields:
// TAXCLASSn/SWTAXINCLn on the item axis (2) and HTAXCLASSn on the entry
// axis (1).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/form.h"
#include "screens/framework/screen_messages.h"
#include "screens/setup/tax_authority_grid.h"

namespace host::services {
class Session;
}

namespace screens::matching {

struct RuleTaxRequest {
  host::ui::DataSource* rule = nullptr;  // the rules grid's data source (QM0051)
  std::string program;                   // the program name dsTXGRP is opened for
  host::services::Session* session = nullptr;
  std::int32_t link = 0;
  // The names of the group and type field controls: this prefix and the
  // field's name ("fecQMRIMP_" on a statement line).
  std::string controls = "fecQMZQDF_";
};

class RuleTaxForm {
 public:
  RuleTaxForm(host::ui::Desktop& desktop, framework::MessageModule& messages,
              const RuleTaxRequest& request);
  ~RuleTaxForm();
  RuleTaxForm(const RuleTaxForm&) = delete;
  RuleTaxForm& operator=(const RuleTaxForm&) = delete;

  host::ui::Form& form() { return *form_; }
  // 0 the detail grid, 1 the entry grid.
  const setup::TaxAuthorityGrid& grid(int which) const { return *grids_[which]; }
  // Whether the form changed the rule.
  bool changed() const;
  // Fills both grids from the rule's group and type.
  void Refill();
  // Shows the form modally over `owner`; returns once it is closed.
  void Show(host::ui::Form* owner);

 private:
  void TabChanged();
  std::vector<host::ui::Value> TaxFields();

  host::ui::Desktop& desktop_;
  framework::MessageModule& messages_;
  host::ui::DataSource* rule_ = nullptr;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* groups_ = nullptr;  // dsTXGRP, TX0003
  std::array<std::unique_ptr<setup::TaxAuthorityGrid>, 2> grids_;
  std::vector<host::ui::Value> before_;
};

}  // namespace screens::matching
