// The optional-field form "frmOpt": the optional fields of one record (an
// entry's header or one of its lines, a statement rule's header or line) in
// the host's optional-field grid, against the optional-field setup of its
// location (QM0500). The form is the same for every screen that shows it:
// the screen gives the values' data source, the location and whether the
// record may only be looked at; Close unloads it; resizing keeps it at
// least 10080 by 6225 twips with the grid and Close following its edges.
#pragma once

#include <cstdint>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"

namespace host::services {
class Session;
}

namespace screens::framework {

struct OptionalFieldsRequest {
  host::ui::DataSource* values = nullptr;  // the record's optional-field values
  std::int32_t location = 0;               // in the optional-field setup
  // The browse of the record's values (its parent's key, quoted).
  std::string values_filter;
  bool read_only = false;
  std::string program;  // the program name the setup source is opened for
  host::services::Session* session = nullptr;
  std::int32_t link = 0;
  std::string close_caption = "&Close";
};

class OptionalFieldsForm {
 public:
  static constexpr double kMinWidth = 10080, kMinHeight = 6225;

  OptionalFieldsForm(host::ui::Desktop& desktop, const OptionalFieldsRequest& request);
  ~OptionalFieldsForm();
  OptionalFieldsForm(const OptionalFieldsForm&) = delete;
  OptionalFieldsForm& operator=(const OptionalFieldsForm&) = delete;

  // The setup source (active while the form is loaded).
  host::ui::DataSource& setup() { return *setup_; }
  host::ui::ViewGrid& grid() { return *grid_; }
  host::ui::Form& form() { return *form_; }
  // Shows the form modally over `owner`; returns once it is closed.
  void Show(host::ui::Form* owner);

 private:
  void Resize();
  void Unloading();

  host::ui::Desktop& desktop_;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* setup_ = nullptr;
  host::ui::ViewGrid* grid_ = nullptr;
};

}  // namespace screens::framework
