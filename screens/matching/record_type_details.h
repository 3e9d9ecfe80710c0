// The Details dialog frmQMZqdt of the import formats screen: one record
// type's settings in four frames, each enabled as the type's import rule
// leaves it (record_types.h). It works on the screen's record-type source:
// Close posts the row at level 1, the close box keeps the changes in the
// data source only (they reach the database through the screen's Save).
// Its Save stays disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class RecordTypeDetails {
 public:
  // `text` gives the screen library's texts; `loading` is the screen's
  // guard of its data sources' events, on while the dialog reads its row.
  RecordTypeDetails(framework::ScreenShell& screen, host::ui::DataSource& details,
                    std::function<std::string(std::int32_t)> text, bool& loading);
  ~RecordTypeDetails();
  RecordTypeDetails(const RecordTypeDetails&) = delete;
  RecordTypeDetails& operator=(const RecordTypeDetails&) = delete;

  // Shows the dialog modally over `owner` on the record type `counter` of
  // format `format`; `fixed` (single-format mode) leaves its settings
  // disabled. The dialog is gone when it returns.
  void Show(std::int16_t format, const std::string& counter, bool fixed, host::ui::Form* owner);
  // The frames and fields enabled again for the record type's import rule.
  void ApplyRule();
  // The dialog while it is shown (null otherwise).
  host::ui::Form* form() const { return form_; }

 private:
  void Build(std::int16_t format, const std::string& counter);
  void Close(bool save);

  framework::ScreenShell& screen_;
  host::ui::DataSource& details_;
  std::function<std::string(std::int32_t)> text_;
  bool& loading_;
  host::ui::Form* form_ = nullptr;
  bool fixed_ = false;
};

}  // namespace screens::matching
