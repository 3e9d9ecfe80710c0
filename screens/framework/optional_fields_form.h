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
#include <string_view>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"

namespace host::services {
class Session;
}

namespace screens::framework {

// The filter of a statement line's optional-field values (and a bank
// adjustment's, which share the line's key): bank, reference and counter.
std::string StatementLineValuesFilter(std::string_view bank, std::string_view reference,
                                      std::int64_t counter);

// One level of a record whose optional fields stand at several levels (a
// rules template's category: its batch header and batch detail values).
struct OptionalFieldsLocation {
  std::string caption;
  host::ui::DataSource* values = nullptr;
  std::int32_t location = 0;
  std::string values_filter;
};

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
  // The form's name (a screen may show the form under its own) and the
  // caption of the list of levels.
  std::string form_name = "frmOpt";
  std::string location_caption = "Location";
  // Two or more levels: the list lLocation (after the label lblLocation,
  // "Location") switches the grid between them; the first is shown first
  // and takes the place of `values`, `location` and `values_filter`.
  std::vector<OptionalFieldsLocation> locations;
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
  void ShowLocation(std::size_t index);

  host::ui::Desktop& desktop_;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* setup_ = nullptr;
  host::ui::ViewGrid* grid_ = nullptr;
  std::vector<OptionalFieldsLocation> locations_;
};

}  // namespace screens::framework
